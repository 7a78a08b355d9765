/*
 * Shows the document's prompts as modal message boxes in the interface language.
 */
#include "ui/QtPrompts.h"

#include <QMessageBox>

#include "res/Strings.h"
#include "ui/Text.h"

namespace quelbrin {

void CQtPrompts::ShowWarning(std::string_view text) {
    QMessageBox::warning(m_pParent, Tr(res::kAppName), Tr(text));
}

bool CQtPrompts::AskYesNo(std::string_view text) {
    // No is the default button, and anything but Yes counts as no.
    return QMessageBox::question(m_pParent, Tr(res::kAppName), Tr(text),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace quelbrin
