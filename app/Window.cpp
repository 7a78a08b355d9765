// The window command: `quelbrin [LOG...]`, and
// `quelbrin --screenshot PNG [--scroll-right] [LOG...]`, which saves a picture of the window once
// the run on the LOGs has finished; with --scroll-right, after widening the host column to the
// table's width and scrolling the host table fully right.
#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QScrollBar>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

#include "app/LogAnalyzerApp.h"
#include "app/MainFrame.h"
#include "app/Window.h"
#include "command/CommandLine.h"
#include "command/Commands.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "res/Strings.h"
#include "ui/LogAnalyzerView.h"
#include "ui/ReportTable.h"
#include "ui/Text.h"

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

// Qt maps a PNG quality of 80 to zlib level 1.
constexpr int kPngQuality = 80;

// Waits for the run to end and its last reports to reach the window, then saves the window.
int SaveScreenshot(CLogAnalyzerApp& theApp, const QString& strPng, bool bScrollRight) {
    // Short slices: the picture is taken at most this long after the run's end, and a look at
    // the flag costs nothing beside the run.
    while (theApp.GetDocument()->IsAnalysisRunning()) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QApplication::processEvents();
    if (bScrollRight) {
        // What a user does to read long hosts: the host column's border dragged to the table's
        // right edge, then the scroll bar to its end.
        CReportTable* pHosts = theApp.GetView()->HostTable();
        pHosts->horizontalHeader()->resizeSection(0, pHosts->viewport()->width());
        QApplication::processEvents();
        pHosts->horizontalScrollBar()->setValue(pHosts->horizontalScrollBar()->maximum());
    }
    QApplication::processEvents();
    // zlib's fastest level: a tenth of the default's time for a few more kilobytes.
    if (!theApp.GetMainWnd()->grab().save(strPng, nullptr, kPngQuality)) {
        std::fprintf(stderr, "quelbrin: cannot write %s\n", strPng.toLocal8Bit().constData());
        return kExitWriteFailed;
    }
    return kExitOk;
}

}  // namespace

int RunWindow(const CommandLine& cmd, const char* pszProgram) {
    if (!HasDisplay()) {
        std::fputs(
            "quelbrin: no display to show the window on (DISPLAY is not set); "
            "use: quelbrin --report LOG\n",
            stderr);
        return kExitUsage;
    }
    // Qt sees the program and its own options only; it keeps argc and argv for its lifetime.
    std::vector<std::string> vecArgs{pszProgram};
    vecArgs.insert(vecArgs.end(), cmd.vecToolkitArgs.begin(), cmd.vecToolkitArgs.end());
    std::vector<char*> vecArgv;
    for (std::string& strArg : vecArgs) vecArgv.push_back(strArg.data());
    vecArgv.push_back(nullptr);
    int argc = static_cast<int>(vecArgs.size());
    QApplication app(argc, vecArgv.data());
    QApplication::setOrganizationName(QString::fromUtf8(res::kAppName));
    QApplication::setApplicationName(QString::fromUtf8(res::kAppName));
    QApplication::setApplicationVersion(QStringLiteral(QUELBRIN_VERSION));
    InstallTranslations(app);

    const QString strScreenshot = FromFileName(cmd.strScreenshot);

    CLogAnalyzerApp theApp;
    if (!theApp.InitInstance(cmd.vecLogs)) return kExitUnreadable;
    const int nResult = strScreenshot.isEmpty()
                            ? QApplication::exec()
                            : SaveScreenshot(theApp, strScreenshot, cmd.bScrollRight);
    theApp.ExitInstance();
    return nResult;
}

}  // namespace quelbrin
