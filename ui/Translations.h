#pragma once

#include <QStringList>

class QCoreApplication;

namespace quelbrin {

// The window speaks English where the desktop's first language is English; Chinese, the texts'
// own language, everywhere else.
bool PrefersEnglish(const QStringList& uiLanguages);

// Installs the window's translation for the desktop's languages (QLocale::uiLanguages()), and
// Qt's own for its dialogs and buttons: Chinese ones unless the window speaks English. True when
// the window's English was installed.
bool InstallWindowTranslations(QCoreApplication& app, const QStringList& uiLanguages);

}  // namespace quelbrin
