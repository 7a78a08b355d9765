#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/run/AnalysisOptions.h"

namespace quelbrin {

// The program's command line, read the same way for the window and for the report command.
struct CommandLine {
    enum class Mode { kWindow, kReport, kHelp, kVersion };
    Mode mode = Mode::kWindow;
    bool bTsv = false;
    bool bJson = false;
    // What the run computes and counts: --panels, --bucket, --keep-query and the filter's
    // --since, --until, --host and --status.
    AnalysisOptions options;
    std::size_t nTop = 0;  // --top N: rows of each panel table; 0 when not given
    std::string strHtml;   // report only: write the HTML page here (instead of the human report)
    std::string strScreenshot;  // window only: save a picture of the finished run here
    bool bScrollRight = false;  // window only: the picture with the host table scrolled right
    bool bDetails = false;      // window only: the picture with the details window beside it
    // Window only, for bench/window-costs: print to standard error how long the window took to
    // show the finished run (with --details: the details window open from the start, to its
    // finished panels) and quit; with --rerun-period, after a rerun of the middle half of the
    // chart's period, timed with the event loop's longest wait during it.
    bool bQuitAfterRun = false;
    bool bRerunPeriod = false;
    std::vector<std::string> vecLogs;  // as given, the file system's bytes; "-" is standard input
    // Saved runs: --save DB stores the run in the database DB, under --label TEXT; --replace
    // replaces the saved runs that hold one of its logs. --from DB reports the saved runs whose
    // label matches the --label pattern (all when none is given) instead of reading logs.
    std::string strSaveDb;
    std::string strFromDb;
    std::string strLabel;
    bool bLabel = false;
    bool bReplace = false;
    // The toolkit's own options (-platform offscreen, -style …), in their order, each with its
    // value: the window hands them to Qt; the report command refuses them.
    std::vector<std::string> vecToolkitArgs;
    // The first usage error. Only the report command reports it: the window ignores what it does
    // not know, because a desktop launcher has no terminal to show a usage message on.
    std::string strError;
};

// Options are recognised until "--"; everything after it, and every argument that does not start
// with '-' (or is "-" itself), is a log. argv[0] is the program.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The usage text of --help.
extern const char* const kUsageText;

}  // namespace quelbrin
