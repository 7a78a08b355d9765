#include "app/RunTiming.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "app/LogAnalyzerApp.h"
#include "command/Commands.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "ui/DetailsWindow.h"
#include "ui/TimeChart.h"

namespace quelbrin {
namespace {

// The event loop's pulse while a run goes on: a tick this often, and the longest gap between two
// ticks is how long a click or a key would have waited at worst. Coarse enough to take no core
// from the run.
constexpr int kTickMs = 10;

double Milliseconds(qint64 nNanoseconds) {
    return static_cast<double>(nNanoseconds) / 1e6;
}

// Turns the event loop until the run has ended and its last reports have reached both windows;
// returns the longest gap between ticks meanwhile, in milliseconds.
double WaitForRun(CLogAnalyzerApp& theApp) {
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(kTickMs);
    QElapsedTimer sinceTick;
    qint64 nWorst = 0;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        nWorst = std::max(nWorst, sinceTick.nsecsElapsed());
        sinceTick.restart();
        if (!theApp.GetDocument()->IsAnalysisRunning()) loop.quit();
    });
    sinceTick.start();
    tick.start();
    loop.exec();
    // The finished form and panels are posted by the worker before it ends.
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    return Milliseconds(nWorst);
}

// Ends the application once it has started, however the timing ends.
struct ExitOnReturn {
    CLogAnalyzerApp& theApp;
    ~ExitOnReturn() { theApp.ExitInstance(); }
};

}  // namespace

int RunTimed(CLogAnalyzerApp& theApp, const std::vector<std::string>& vecLogs, bool bDetails,
             bool bRerunPeriod, const QElapsedTimer& sinceStart) {
    QElapsedTimer sinceOpen;
    sinceOpen.start();
    if (!theApp.InitInstance(bDetails ? std::vector<std::string>() : vecLogs))
        return kExitUnreadable;
    const ExitOnReturn exit{theApp};
    if (bDetails) {
        theApp.OnViewDetails();
        QApplication::processEvents();
        sinceOpen.restart();
        if (!theApp.OpenDocumentFiles(vecLogs)) return kExitUnreadable;
    }
    WaitForRun(theApp);
    const double first = Milliseconds(sinceOpen.nsecsElapsed());
    std::fprintf(stderr, "quelbrin: %s shown %.1f ms after the start, %.1f ms after the open\n",
                 bDetails ? "panels" : "tables", Milliseconds(sinceStart.nsecsElapsed()), first);
    if (!bRerunPeriod) return kExitOk;

    CDetailsWindow* pDetails = theApp.GetDetailsWindow();
    const int nBuckets =
        pDetails != nullptr ? static_cast<int>(pDetails->Chart()->Rows().size()) : 0;
    if (nBuckets < 2) {
        std::fputs("quelbrin: the chart has fewer than two buckets to choose a period from\n",
                   stderr);
        return kExitUnreadable;
    }
    pDetails->Chart()->SetSelection(
        std::pair(nBuckets / 4, std::max(nBuckets / 4, 3 * nBuckets / 4 - 1)));
    QElapsedTimer sinceRerun;
    sinceRerun.start();
    theApp.OnFilterPeriod();
    const double worst = WaitForRun(theApp);
    std::fprintf(stderr,
                 "quelbrin: period rerun shown %.1f ms after the command (first run %.1f ms); "
                 "longest event-loop gap %.1f ms (ticks every %d ms)\n",
                 Milliseconds(sinceRerun.nsecsElapsed()), first, worst, kTickMs);
    return kExitOk;
}

}  // namespace quelbrin
