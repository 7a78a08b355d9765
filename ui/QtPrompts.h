#pragma once

#include <QPointer>
#include <QWidget>

#include "report/Messages.h"

namespace quelbrin {

// The document's prompts as Qt message boxes over `pParent`, captioned with the application name.
class CQtPrompts final : public CTextPrompts {
public:
    explicit CQtPrompts(QWidget* pParent = nullptr) : m_pParent(pParent) {}
    void SetParent(QWidget* pParent) { m_pParent = pParent; }

protected:
    void ShowWarning(std::string_view text) override;
    bool AskYesNo(std::string_view text) override;

private:
    QPointer<QWidget> m_pParent;
};

}  // namespace quelbrin
