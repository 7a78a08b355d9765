// The window command: `quelbrin [LOG...]`, and
// `quelbrin --screenshot PNG [--scroll-right] [--details] [LOG...]`, which saves a picture of the
// window once the run on the LOGs has finished; with --scroll-right, after widening the host
// column to the table's width and scrolling the host table fully right; with --details, the
// details window beside it (showing it runs the analysis again, asking for every panel).
// `--quit-after-run` and `--rerun-period` time the window instead (app/RunTiming.h).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/LogAnalyzerApp.h"
#include "app/MainFrame.h"
#include "app/RunTiming.h"
#include "app/Window.h"
#include "command/CommandLine.h"
#include "command/Commands.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "report/TextLanguage.h"
#include "res/Strings.h"
#include "ui/DetailsWindow.h"
#include "ui/LogAnalyzerView.h"
#include "ui/ReportTable.h"
#include "ui/Text.h"
#include "ui/Translations.h"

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

// Qt maps a PNG quality of 80 to zlib level 1.
constexpr int kPngQuality = 80;

// Lets the run end and its last reports reach the window.
void WaitForRun(CLogAnalyzerApp& theApp) {
    // Short slices: the picture is taken at most this long after the run's end, and a look at
    // the flag costs nothing beside the run.
    while (theApp.GetDocument()->IsAnalysisRunning()) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QApplication::processEvents();
}

// Waits for the run to end and its last reports to reach the window, then saves the window (and
// the details window to its right).
int SaveScreenshot(CLogAnalyzerApp& theApp, const QString& strPng, bool bScrollRight,
                   bool bDetails) {
    WaitForRun(theApp);
    if (bDetails) {
        theApp.OnViewDetails();
        WaitForRun(theApp);
    }
    if (bScrollRight) {
        // What a user does to read long hosts: the host column's border dragged to the table's
        // right edge, then the scroll bar to its end.
        CReportTable* pHosts = theApp.GetView()->HostTable();
        pHosts->horizontalHeader()->resizeSection(0, pHosts->viewport()->width());
        QApplication::processEvents();
        pHosts->horizontalScrollBar()->setValue(pHosts->horizontalScrollBar()->maximum());
    }
    QApplication::processEvents();
    QPixmap picture = theApp.GetMainWnd()->grab();
    if (bDetails && theApp.GetDetailsWindow() != nullptr) {
        const QPixmap details = theApp.GetDetailsWindow()->grab();
        constexpr int kGap = 8;
        QPixmap both(picture.width() + kGap + details.width(),
                     std::max(picture.height(), details.height()));
        both.fill(Qt::white);
        QPainter painter(&both);
        painter.drawPixmap(0, 0, picture);
        painter.drawPixmap(picture.width() + kGap, 0, details);
        painter.end();
        picture = both;
    }
    // zlib's fastest level: a tenth of the default's time for a few more kilobytes.
    if (!picture.save(strPng, nullptr, kPngQuality)) {
        std::fprintf(stderr, "quelbrin: cannot write %s\n", strPng.toLocal8Bit().constData());
        return kExitWriteFailed;
    }
    return kExitOk;
}

}  // namespace

int RunWindow(const CommandLine& cmd, const char* pszProgram) {
    QElapsedTimer sinceStart;
    sinceStart.start();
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
    // The messages made outside the window (report/Messages, with a file's name in them) speak
    // the window's language too.
    if (InstallWindowTranslations(app, QLocale::system().uiLanguages()))
        SetTextLanguage(TextLanguage::kEnglish);

    const QString strScreenshot = FromFileName(cmd.strScreenshot);

    CLogAnalyzerApp theApp;
    if (cmd.bQuitAfterRun || cmd.bRerunPeriod) {
        return RunTimed(theApp, cmd.vecLogs, cmd.bDetails || cmd.bRerunPeriod, cmd.bRerunPeriod,
                        sinceStart);
    }
    if (!theApp.InitInstance(cmd.vecLogs)) return kExitUnreadable;
    const int nResult = strScreenshot.isEmpty()
                            ? QApplication::exec()
                            : SaveScreenshot(theApp, strScreenshot, cmd.bScrollRight, cmd.bDetails);
    theApp.ExitInstance();
    return nResult;
}

}  // namespace quelbrin
