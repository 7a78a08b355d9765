#pragma once

#include <QDialog>

namespace quelbrin {

// About box 100: icon, version, the maker's texts and a link to the home page; OK closes it.
class CAboutDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* pParent = nullptr);
    // The control with the template's number (1 is OK, 1008 the link), or nullptr.
    QWidget* GetDlgItem(int nId) const;
};

}  // namespace quelbrin
