/*
 * Chooses by the first listed language alone and installs at most one translator per call, owned
 * by the application.
 */
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quelbrin {

bool PrefersEnglish(const QStringList& uiLanguages) {
    if (uiLanguages.isEmpty()) return false;
    const QString& first = uiLanguages.front();
    // The separator is part of the test, so "en-US" and "en_GB" match while a longer code such as
    // "enm" does not.
    return first == QStringLiteral("en") || first.startsWith(QStringLiteral("en-")) ||
           first.startsWith(QStringLiteral("en_"));
}

bool InstallWindowTranslations(QCoreApplication& app, const QStringList& uiLanguages) {
    if (PrefersEnglish(uiLanguages)) {
        // The translation is built from translations/quelbrin_en.ts and compiled in.
        auto* pTranslator = new QTranslator(&app);
        if (pTranslator->load(QStringLiteral(":/i18n/quelbrin_en.qm"))) {
            QCoreApplication::installTranslator(pTranslator);
            return true;
        }
        // Its parent would otherwise keep the unloaded translator until the application is
        // destroyed.
        delete pTranslator;
        return false;
    }
    // Qt's own dialogs and buttons in Chinese, as the rest of the window.
    auto* pTranslator = new QTranslator(&app);
    if (pTranslator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(pTranslator);
    } else {
        delete pTranslator;
    }
    // False even when Qt's Chinese texts were installed, since the result reports only the
    // window's English.
    return false;
}

}  // namespace quelbrin
