// The window command: `quelbrin [LOG]`, and `quelbrin --screenshot PNG [LOG]`, which saves a
// picture of the window once the run on LOG has finished.
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/LogAnalyzerApp.h"
#include "app/MainFrame.h"
#include "engine/LogAnalyzerDoc.h"
#include "res/Strings.h"

namespace quelbrin {

namespace {

// Qt aborts when its platform has no display to connect to: find out before it tries.
bool HasDisplay() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;
#else
    const auto isSet = [](const char* pszName) {
        const char* pszValue = std::getenv(pszName);
        return pszValue != nullptr && *pszValue != '\0';
    };
    if (isSet("QT_QPA_PLATFORM")) {
        const std::string_view platform = std::getenv("QT_QPA_PLATFORM");
        if (!platform.starts_with("xcb") && !platform.starts_with("wayland")) return true;
    }
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
#endif
}

// Qt's own dialogs and buttons in Chinese, as the rest of the window.
void InstallTranslations(QApplication& app) {
    auto* pTranslator = new QTranslator(&app);
    if (pTranslator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(pTranslator);
    }
}

// Waits for the run to end and its last reports to reach the window, then saves the window.
int SaveScreenshot(CLogAnalyzerApp& theApp, const QString& strPng) {
    while (theApp.GetDocument()->IsAnalysisRunning()) {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QApplication::processEvents();
    QApplication::processEvents();
    if (!theApp.GetMainWnd()->grab().save(strPng)) {
        std::fprintf(stderr, "quelbrin: cannot write %s\n", strPng.toLocal8Bit().constData());
        return kExitWriteFailed;
    }
    return kExitOk;
}

}  // namespace

int RunWindow(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fputs(
            "quelbrin: no display to show the window on (DISPLAY is not set); "
            "use: quelbrin --report LOG\n",
            stderr);
        return kExitUsage;
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QString::fromUtf8(res::kAppName));
    QApplication::setApplicationName(QString::fromUtf8(res::kAppName));
    QApplication::setApplicationVersion(QStringLiteral(QUELBRIN_VERSION));
    InstallTranslations(app);

    // QApplication has taken its own options (-platform, -style, …) out of argv by now.
    const CommandLine cmd = ParseCommandLine(argc, argv);
    const QString strScreenshot = QFile::decodeName(cmd.strScreenshot.c_str());

    CLogAnalyzerApp theApp;
    if (!theApp.InitInstance(argc, argv)) return kExitUnreadable;
    const int nResult =
        strScreenshot.isEmpty() ? QApplication::exec() : SaveScreenshot(theApp, strScreenshot);
    theApp.ExitInstance();
    return nResult;
}

}  // namespace quelbrin
