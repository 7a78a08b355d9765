// The details window's time chart of a log: how long it takes to build its series and draw them,
// and to draw them again at other sizes (a resize), offscreen.
//   quelbrin-chart-bench LOG [ROUNDS]
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/run/LogAnalyzerDoc.h"
#include "ui/TimeChart.h"

using namespace quelbrin;

namespace {

// Takes its own copy, so the sort leaves the caller's order alone. Needs at least one value; for
// an even count it returns the upper of the middle two, e.g. the third smallest of four.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication is constructed, which picks the platform then; a value already
    // set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: quelbrin-chart-bench LOG [ROUNDS]\n", stderr);
        return 2;
    }
    // atoi gives 0 for text that is no number, so the floor of 1 also keeps Median from getting an
    // empty vector.
    const int nRounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    const auto pDoc = CLogAnalyzerDoc::Create();
    AnalysisOptions options;
    options.nPanels = kPanelTime;
    pDoc->SetAnalysisOptions(options);
    if (!pDoc->OnOpenDocument(argv[1])) return 1;
    // The run fills the panels on its own thread, so they are read only after the join.
    pDoc->m_pAnalyzeThread->Join();
    const CTimePanel& time = pDoc->m_panels.m_time;
    const Bucket bucket = time.AutoBucket();
    const std::vector<TimeRow> vecRows = time.Rows(bucket);

    CTimeChart chart;
    chart.resize(900, 480);
    chart.show();
    QApplication::processEvents();
    std::vector<double> build, draw, resized;
    const QSize sizes[] = {QSize(1200, 640), QSize(700, 400)};
    for (int i = 0; i < nRounds; ++i) {
        // The previous round left the chart at another size; going back happens before the timer
        // starts.
        chart.resize(900, 480);
        QElapsedTimer timer;
        timer.start();
        chart.SetRows(vecRows, bucket);
        build.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        // grab() renders at once, without waiting for a paint event, so the timer covers the
        // drawing.
        const QPixmap first = chart.grab();
        draw.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        // Even rounds use 1200x640, odd ones 700x400, and one median covers both.
        chart.resize(sizes[i % 2]);
        timer.restart();
        const QPixmap second = chart.grab();
        resized.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf(
        "buckets %zu (%s)\nbuild series  median %.1f ms\ndraw          median %.1f ms\n"
        "draw resized  median %.1f ms\n",
        vecRows.size(),
        bucket == Bucket::kMinute ? "minute"
        : bucket == Bucket::kHour ? "hour"
                                  : "day",
        Median(build), Median(draw), Median(resized));
    return 0;
}
