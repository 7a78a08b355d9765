#include "command/CommandLine.h"

#include <algorithm>
#include <string_view>

#include "engine/input/LogFile.h"

namespace quelbrin {

const char* const kUsageText =
    "Usage: quelbrin [LOG...]\n"
    "       quelbrin --report [--tsv] LOG... [--save DB [--label TEXT] [--replace]]\n"
    "       quelbrin --report [--tsv] --from DB [--label PATTERN]\n"
    "\n"
    "Analyses an Apache access log (Common or Combined Log Format): requests, traffic,\n"
    "malformed lines, and per client host and per status code the counts and shares.\n"
    "\n"
    "Without --report the window opens, with the LOGs analysed when given.\n"
    "\n"
    "  --report    analyse the logs without a window and print what the window would show\n"
    "  --tsv       with --report: print tab-separated records instead of aligned tables\n"
    "              (backslash, TAB, LF, CR and NUL in a field as \\\\, \\t, \\n, \\r and \\0;\n"
    "              the other control bytes, and each byte of a C1 control (U+0080-U+009F)\n"
    "              or a bidirectional control (U+202A-U+202E, U+2066-U+2069), as \\xhh)\n"
    "  --save DB   with --report: also save the run in the database DB (SQLite, created\n"
    "              when missing); a log it holds already, by content, is refused\n"
    "  --label TEXT  with --save: the run's label (a server's name, say); with --from:\n"
    "              report only the runs whose label matches the pattern (* ? [...])\n"
    "  --replace   with --save: replace the saved runs that hold one of the logs\n"
    "  --from DB   with --report: report the runs saved in DB, added up, reading no log\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "  --          end of options: what follows is a log even if it starts with '-'\n"
    "\n"
    "LOG may be - for standard input, once: it is read as it is, from where it stands.\n"
    "A log compressed with gzip or zstd (rotated logs such as access.log.2.gz) is\n"
    "recognised by its content and read as it is. Several logs are read one after the\n"
    "other in one run: line numbers continue, and the end of each log ends its last line.\n"
    "A line longer than 16 MiB counts as one malformed line.\n"
    "\n"
    "Exit status:\n"
    "  0  the logs were read to their end and the report written\n"
    "  1  a log could not be opened or read to its end (or its compressed data is damaged)\n"
    "  2  usage error\n"
    "  3  the report could not be written (standard output failed), or the run could\n"
    "     not be saved (a full disk): the database is then as it was\n"
    "  4  the database was refused (not one of saved runs, or from a newer version), or\n"
    "     a log is saved in it already; nothing was changed\n";

namespace {

// "-", or the name the report command reads it by, which means the same descriptor.
bool IsStandardInput(const std::string& strLog) {
    return strLog == "-" || strLog == kStandardInputPath;
}

// Qt's own command-line options, which it takes out of argv itself: those followed by a value,
// then those that stand alone. Either form, "-style x" or "-style=x", with one dash or two.
constexpr std::string_view kToolkitValueOptions[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "title",         "name",   "visual",
    "fontengine",
};
constexpr std::string_view kToolkitFlagOptions[] = {
    "reverse", "widgetcount", "nograb", "dograb", "sync", "qmljsdebugger",
};

// The option's name without its dashes and any "=value".
std::string_view ToolkitOptionName(std::string_view arg) {
    arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
    return arg.substr(0, arg.find('='));
}

bool IsIn(std::string_view name, const auto& names) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine cmd;
    bool bReport = false;
    bool bHelp = false;
    bool bVersion = false;
    bool bOptionsEnd = false;
    const auto fail = [&cmd](std::string strError) {
        if (cmd.strError.empty()) cmd.strError = std::move(strError);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (bOptionsEnd || arg == "-" || !arg.starts_with('-')) {
            cmd.vecLogs.emplace_back(arg);
        } else if (arg == "--") {
            bOptionsEnd = true;
        } else if (arg == "--report") {
            bReport = true;
        } else if (arg == "--tsv") {
            cmd.bTsv = true;
        } else if (arg == "--help" || arg == "-h") {
            bHelp = true;
        } else if (arg == "--version") {
            bVersion = true;
        } else if (arg == "--screenshot") {
            if (i + 1 < argc) {
                cmd.strScreenshot = argv[++i];
            } else {
                fail("--screenshot needs a PNG file name");
            }
        } else if (arg == "--save" || arg == "--from" || arg == "--label") {
            if (i + 1 >= argc) {
                fail(std::string(arg) + (arg == "--label" ? " needs a text" : " needs a database"));
                continue;
            }
            std::string& strValue = arg == "--save"   ? cmd.strSaveDb
                                    : arg == "--from" ? cmd.strFromDb
                                                      : cmd.strLabel;
            strValue = argv[++i];
            if (arg == "--label") cmd.bLabel = true;
            if (strValue.empty() && arg != "--label") fail(std::string(arg) + " needs a database");
        } else if (arg == "--replace") {
            cmd.bReplace = true;
        } else if (arg == "--scroll-right") {
            cmd.bScrollRight = true;
        } else if (const std::string_view name = ToolkitOptionName(arg);
                   IsIn(name, kToolkitValueOptions) || IsIn(name, kToolkitFlagOptions)) {
            cmd.vecToolkitArgs.emplace_back(arg);
            const bool bNeedsValue =
                IsIn(name, kToolkitValueOptions) && arg.find('=') == std::string_view::npos;
            if (bNeedsValue && i + 1 < argc) cmd.vecToolkitArgs.emplace_back(argv[++i]);
        } else {
            fail("unknown option '" + std::string(arg) + "'");
        }
    }

    // Help and the version win over an otherwise incomplete command line.
    if (bHelp) {
        cmd.mode = CommandLine::Mode::kHelp;
    } else if (bVersion) {
        cmd.mode = CommandLine::Mode::kVersion;
    } else if (bReport || cmd.bTsv || !cmd.strSaveDb.empty() || !cmd.strFromDb.empty() ||
               cmd.bLabel || cmd.bReplace) {
        cmd.mode = CommandLine::Mode::kReport;
        if (!bReport) fail("--tsv, --save and --from need --report");
        if (!cmd.strScreenshot.empty() || cmd.bScrollRight)
            fail("--screenshot and --scroll-right are options of the window");
        if (!cmd.strSaveDb.empty() && !cmd.strFromDb.empty())
            fail("--save and --from cannot be given together");
        if (cmd.bReplace && cmd.strSaveDb.empty()) fail("--replace needs --save");
        if (cmd.bLabel && cmd.strSaveDb.empty() && cmd.strFromDb.empty())
            fail("--label needs --save or --from");
        if (!cmd.strFromDb.empty()) {
            if (!cmd.vecLogs.empty()) fail("--from reads no log: give either logs or --from");
        } else if (cmd.vecLogs.empty()) {
            fail("no log given");
        }
        if (!cmd.vecToolkitArgs.empty())
            fail("'" + cmd.vecToolkitArgs.front() + "' is an option of the window");
        // Standard input can be read once: a second "-" would find it at its end (or, for a
        // file, reopened, count it twice).
        if (std::count_if(cmd.vecLogs.begin(), cmd.vecLogs.end(), IsStandardInput) > 1)
            fail("standard input given twice");
    }
    return cmd;
}

}  // namespace quelbrin
