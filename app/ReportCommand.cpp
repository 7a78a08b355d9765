// `quelbrin --report [--tsv] LOG`: the document, its worker and the form's tables without a
// window; prints what the window shows once the run has ended.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "app/Commands.h"
#include "app/ReportView.h"
#include "engine/LogAnalyzerDoc.h"
#include "report/ReportPrinter.h"

namespace quelbrin {
namespace {

constexpr int kExitOk = 0;
// Also the status when standard output cannot be written, or when the run ends with a result other
// than 1.
constexpr int kExitUnreadable = 1;
constexpr int kExitUsage = 2;

// Repeats the options of ParseOptions and the exit statuses above in words, so a change to either
// belongs here too.
constexpr std::string_view kUsage =
    "Usage: quelbrin [LOG]\n"
    "       quelbrin --report [--tsv] LOG\n"
    "\n"
    "Analyses an Apache access log (Common or Combined Log Format): requests, traffic,\n"
    "malformed lines, and per client host and per status code the counts and shares.\n"
    "\n"
    "Without --report the window opens, with LOG analysed when one is given.\n"
    "\n"
    "  --report    analyse LOG without a window and print what the window would show\n"
    "  --tsv       with --report: print tab-separated records instead of aligned tables\n"
    "              (backslash, TAB, LF, CR and NUL in a field as \\\\, \\t, \\n, \\r and \\0)\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "LOG may be - for standard input. Exit status: 0 after a complete run, 1 when the\n"
    "log cannot be read, 2 for a usage error.\n";

struct Options {
    bool bReport = false;
    bool bTsv = false;
    bool bHelp = false;
    bool bVersion = false;
    std::string strLog;
    // Counts the log arguments, while strLog keeps just the last one; this is how two logs are
    // noticed.
    int nLogs = 0;
    std::string strError;  // the first usage error, if any
};

// Reads the whole command line even after an error, so options may follow the log and a later
// --help is still seen.
Options ParseOptions(int argc, char** argv) {
    Options options;
    bool bOptionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!bOptionsEnd && arg == "--") {
            // What follows is taken as a log name: `--report -- --tsv` analyses a file called
            // "--tsv".
            bOptionsEnd = true;
        } else if (!bOptionsEnd && arg == "--report") {
            options.bReport = true;
        } else if (!bOptionsEnd && arg == "--tsv") {
            options.bTsv = true;
        } else if (!bOptionsEnd && (arg == "--help" || arg == "-h")) {
            options.bHelp = true;
        } else if (!bOptionsEnd && arg == "--version") {
            options.bVersion = true;
        } else if (!bOptionsEnd && arg.size() > 1 && arg.front() == '-') {
            // A lone "-" does not come here, because the test asks for more than one character; it
            // counts as a log and means standard input.
            if (options.strError.empty())
                options.strError = "unknown option '" + std::string(arg) + "'";
        } else {
            options.strLog = arg;
            ++options.nLogs;
        }
    }
    // An unknown option is reported ahead of a wrong combination, which may only be its
    // consequence.
    if (!options.strError.empty()) return options;
    if (!options.bReport) {
        if (options.bTsv) options.strError = "--tsv needs --report";
    } else if (options.nLogs == 0) {
        options.strError = "no log given";
    } else if (options.nLogs > 1) {
        options.strError = "more than one log given";
    }
    return options;
}

// The framework's prompts on a terminal: warnings go to standard error, questions are answered
// No (nothing is ever asked while the command runs).
class CConsolePrompts final : public IDocumentPrompts {
public:
    explicit CConsolePrompts(CReportView& view) : m_view(view) {}
    void ShowWarning(std::string_view text) override {
        // Takes the bar off the terminal first, so that the warning does not run into it.
        m_view.ClearProgress();
        // The precision passes the length along, since a string_view need not end in a NUL.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
    bool AskYesNo(std::string_view) override { return false; }

private:
    // Borrowed, not owned: the view must still exist whenever a warning is shown.
    CReportView& m_view;
};

// The flush is part of the test, because a full disk may only show when the buffered bytes are
// written out.
bool WriteAll(std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

// Prompts and view are attached before the document is opened, since opening starts the worker
// that reports to them.
int RunReport(const Options& options) {
    // /dev/stdin names whatever standard input is: a pipe is read as a stream, a file as a file.
    const std::string strPath = options.strLog == "-" ? "/dev/stdin" : options.strLog;

    const std::shared_ptr<CLogAnalyzerDoc> pDoc = CLogAnalyzerDoc::Create();
    // The progress bar is drawn only when standard error is a terminal, which keeps it out of a
    // redirected file.
    CReportView view(::isatty(STDERR_FILENO) == 1);
    pDoc->SetPrompts(std::make_shared<CConsolePrompts>(view));
    pDoc->AddView(&view);
    // The columns exist before the run starts, so its final update always finds them.
    view.OnInitialUpdate();
    if (!pDoc->OnOpenDocument(strPath)) return kExitUnreadable;
    // Blocks until the worker has ended. The tables and the list of bad lines are read after this
    // point, when the worker no longer changes them.
    const unsigned nResult = pDoc->m_pAnalyzeThread->Join();
    view.ClearProgress();
    // Only a result of 1 leads to a report; otherwise nothing is printed to standard output.
    if (nResult != 1) return kExitUnreadable;

    bool bWritten = true;
    const ReportWriter write = [&](std::string_view text) {
        // After the first failed write the && skips the later ones, so no text follows a gap.
        bWritten = bWritten && std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    };
    if (options.bTsv) {
        // Only the tab-separated form is given the malformed lines themselves.
        WriteTsvReport(view.GetForm(), view.GetHostList(), view.GetStatusList(),
                       pDoc->m_listBadLines, write);
    } else {
        WriteHumanReport(view.GetForm(), view.GetHostList(), view.GetStatusList(), write);
    }
    if (!bWritten || std::fflush(stdout) != 0) {
        std::fputs("quelbrin: cannot write the report\n", stderr);
        return kExitUnreadable;
    }
    return kExitOk;
}

}  // namespace

// Help and version are answered before errors are looked at: `--help --bogus` prints the help and
// ends with 0.
int RunReportCommand(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    if (options.bHelp) return WriteAll(kUsage) ? kExitOk : kExitUnreadable;
    if (options.bVersion)
        return WriteAll("quelbrin " QUELBRIN_VERSION "\n") ? kExitOk : kExitUnreadable;
    if (!options.strError.empty()) {
        std::fprintf(stderr, "quelbrin: %s\nTry 'quelbrin --help' for more information.\n",
                     options.strError.c_str());
        return kExitUsage;
    }
    return RunReport(options);
}

}  // namespace quelbrin
