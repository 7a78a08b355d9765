#pragma once

#include <string>
#include <vector>

class QElapsedTimer;

namespace quelbrin {

class CLogAnalyzerApp;

// The window's own timing for bench/window-costs (`--quit-after-run`, `--rerun-period`): opens
// `vecLogs` (with `bDetails`, in the details window opened first, so that the run computes
// every panel), waits until the finished run is shown, prints on standard error the
// milliseconds since `sinceStart` (the program's start) and since the open, and returns the
// exit status. With `bRerunPeriod` it then runs the middle half of the chart's period again as
// the Filter menu does and prints that run's milliseconds and the longest the event loop went
// without turning meanwhile. Nothing of the window changes: it only measures.
int RunTimed(CLogAnalyzerApp& theApp, const std::vector<std::string>& vecLogs, bool bDetails,
             bool bRerunPeriod, const QElapsedTimer& sinceStart);

}  // namespace quelbrin
