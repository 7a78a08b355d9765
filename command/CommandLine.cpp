/*
 * Turns argv into a CommandLine in two steps: one pass over the arguments fills in the fields,
 * then, with all options known, the mode is chosen and, for the report command, the combinations
 * are checked. Option values go through the small parsers here or the engine's filter checks, and
 * a refused value ends as a message in strError for the caller to show. All messages pass through
 * one lambda that keeps the first, so an error met in the pass wins over an error of combination.
 * The usage text is plain text beside the parser and has to be kept in step with it by hand.
 */
#include "command/CommandLine.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "engine/input/LogFile.h"
#include "engine/lines/LineFilter.h"
#include "report/ReportPrinter.h"

namespace quelbrin {

// The header's extern declaration gives this constant external linkage; without it a const at
// namespace scope would be private to this file. The adjacent literals join into one string, so a
// line ends only where \n is written. The window's picture and timing options (--screenshot,
// --scroll-right, --details, --quit-after-run, --rerun-period) are not listed.
const char* const kUsageText =
    "Usage: quelbrin [LOG...]\n"
    "       quelbrin --report [--tsv | --json] [PANEL OPTIONS] [FILTER] LOG...\n"
    "       quelbrin --report --html FILE [--tsv | --json] [PANEL OPTIONS] [FILTER] LOG...\n"
    "       quelbrin --report [OPTIONS] LOG... --save DB [--label TEXT] [--replace]\n"
    "       quelbrin --report [--tsv | --json] [--html FILE] [PANEL OPTIONS]\n"
    "                [--since T] [--until T] --from DB [--label PATTERN]\n"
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
    "  --json      with --report: print one JSON document instead (see docs/json.md)\n"
    "  --html FILE with --report: write the report as one self-contained HTML page to FILE\n"
    "              (charts and tables; it loads nothing from anywhere); standard output\n"
    "              then gets only the records that --tsv asks for\n"
    "  --save DB   with --report: also save the run in the database DB (SQLite, created\n"
    "              when missing); a log it holds already, by content, is refused\n"
    "  --label TEXT  with --save: the run's label (a server's name, say); with --from:\n"
    "              report only the runs whose label matches the pattern (* ? [...])\n"
    "  --replace   with --save: replace the saved runs that hold one of the logs\n"
    "  --from DB   with --report: report the runs saved in DB, added up, reading no log;\n"
    "              the panels asked must have been saved; --since and --until take whole\n"
    "              runs, leaving out (with a note) a run that lies partly outside; --host\n"
    "              and --status do not apply (see docs/store.md)\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "  --          end of options: what follows is a log even if it starts with '-'\n"
    "\n"
    "Panels, computed in the same pass and only when asked:\n"
    "  --panels LIST   LIST of time,paths,errors,referrers,agents,hoststatus, or all:\n"
    "                  time        requests, bytes and status classes per time bucket,\n"
    "                              and per hour of the day and day of the week\n"
    "                  paths       hits and bytes per method and path\n"
    "                  errors      hits per status (400 and up), method and path\n"
    "                  referrers   hits per referrer (Combined format; absent: -)\n"
    "                  agents      hits and bytes per user agent\n"
    "                  hoststatus  per host the counts of 2xx, 3xx, 4xx, 5xx and other\n"
    "  --bucket SIZE   minute, hour or day: the time panel's buckets (by default the finest\n"
    "                  that gives at most 2000 buckets); times as the log writes them,\n"
    "                  a change of offset starting buckets of its own\n"
    "  --keep-query    paths and errors keep the query string (by default cut at '?')\n"
    "  --top N         print the first N rows of each panel table (the report prints 20,\n"
    "                  --tsv and --json every row unless given)\n"
    "\n"
    "Filter: only the lines that match are counted; the report says how many it left out.\n"
    "A malformed line stays malformed. Options of one kind match any of their values,\n"
    "and a line must match every kind given.\n"
    "  --since T       from T on: YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS], optionally with Z or\n"
    "                  an offset (+HH:MM, -HH:MM); without one, the log's own local time\n"
    "  --until T       before T (T itself excluded); as --since\n"
    "  --host H        the host H (exact text) or in the IPv4 or IPv6 block H (10.0.0.0/8);\n"
    "                  repeatable\n"
    "  --status S      the status S (404) or class S (5xx); repeatable\n"
    "Lines whose time cannot be read never match --since or --until.\n"
    "\n"
    "LOG may be - for standard input, once: it is read as it is, from where it stands.\n"
    "A log compressed with gzip or zstd (rotated logs such as access.log.2.gz) is\n"
    "recognised by its content and read as it is. Several logs are read one after the\n"
    "other in one run: line numbers continue, and the end of each log ends its last line.\n"
    "A line longer than 16 MiB counts as one malformed line.\n"
    "\n"
    "The report and its messages are in English where the first of LC_ALL, LC_MESSAGES\n"
    "and LANG that is set names an English locale (en_US.UTF-8), in Chinese otherwise;\n"
    "--tsv and --json are the same in every language.\n"
    "\n"
    "Exit status:\n"
    "  0  the logs were read to their end and the report written\n"
    "  1  a log could not be opened or read to its end (or its compressed data is damaged)\n"
    "  2  usage error\n"
    "  3  the report could not be written (standard output or the page's file failed),\n"
    "     or the run could not be saved (a full disk): the database is then as it was\n"
    "  4  the database was refused (not one of saved runs, or from a newer version), or\n"
    "     a log is saved in it already; nothing was changed\n";

namespace {

// "-", or the name the report command reads it by, which means the same descriptor.
bool IsStandardInput(const std::string& strLog) {
    // Both spellings have to match, or "-" together with the path form would pass the check for
    // standard input given twice.
    return strLog == "-" || strLog == kStandardInputPath;
}

// The panels of a --panels list ("time,paths" or "all"); false with a message for anything else.
bool ParsePanels(std::string_view list, unsigned& nPanels, std::string& strError) {
    // Names match exactly, spaces included: "time, paths" fails at " paths". "all" is an ordinary
    // entry, so it may stand beside other names.
    static constexpr std::pair<std::string_view, unsigned> kPanels[] = {
        {"time", kPanelTime},     {"paths", kPanelPaths},
        {"errors", kPanelErrors}, {"referrers", kPanelReferrers},
        {"agents", kPanelAgents}, {"hoststatus", kPanelHostStatus},
        {"all", kPanelAll}};
    // For "time,paths" the first round takes "time", up to the comma at 4, and drops five
    // characters; the second finds no comma, takes "paths" and returns. An empty list or a comma
    // at the end leaves an empty name, which matches no entry and is refused.
    for (;;) {
        const std::size_t nComma = list.find(',');
        // Without a comma nComma is npos, and substr then takes the rest of the list.
        const std::string_view name = list.substr(0, nComma);
        const auto* pFound =
            std::find_if(std::begin(kPanels), std::end(kPanels),
                         [name](const auto& panel) { return panel.first == name; });
        if (pFound == std::end(kPanels)) {
            strError = "unknown panel '" + EscapeForTerminal(name) +
                       "' in --panels (time, paths, errors, referrers, agents, hoststatus or all)";
            return false;
        }
        // The bits are added to what nPanels holds, so --panels given twice asks for both lists.
        // Names before a bad one have set their bits by the time false is returned.
        nPanels |= pFound->second;
        if (nComma == std::string_view::npos) return true;
        list.remove_prefix(nComma + 1);
    }
}

// Writes bucket only on an exact match, so a refused word leaves the earlier value in place.
bool ParseBucket(std::string_view text, Bucket& bucket) {
    static constexpr std::pair<std::string_view, Bucket> kBuckets[] = {
        {"minute", Bucket::kMinute}, {"hour", Bucket::kHour}, {"day", Bucket::kDay}};
    for (const auto& [name, value] : kBuckets) {
        if (text == name) {
            bucket = value;
            return true;
        }
    }
    return false;
}

// A positive decimal number of rows, at most a billion.
bool ParseTop(std::string_view text, std::size_t& nTop) {
    constexpr std::size_t kMaxTop = 1000000000;
    // The length test comes before the sum to keep it from wrapping round: ten digits give at most
    // 9,999,999,999, which a 64-bit size_t holds. Leading zeros count towards the ten, so
    // "0000000020" is 20 but one more zero is refused. A sign or a space fails the digit test.
    if (text.empty() || text.size() > 10 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    std::size_t n = 0;
    for (const char c : text) n = n * 10 + static_cast<std::size_t>(c - '0');
    // Zero is refused because nTop == 0 in CommandLine means that --top was not given.
    if (n == 0 || n > kMaxTop) return false;
    nTop = n;
    return true;
}

// Qt's own command-line options, which it takes out of argv itself: those followed by a value,
// then those that stand alone. Either form, "-style x" or "-style=x", with one dash or two.
constexpr std::string_view kToolkitValueOptions[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "title",         "name",   "visual",
    "fontengine",
};
// Which of the two lists a name is in decides whether the next argument goes with it: a flag
// listed among the value options would swallow a log, and a value option listed here would leave
// its value to be read as a log.
constexpr std::string_view kToolkitFlagOptions[] = {
    "reverse", "widgetcount", "nograb", "dograb", "sync", "qmljsdebugger",
};

// The option's name without its dashes and any "=value".
std::string_view ToolkitOptionName(std::string_view arg) {
    // The argument must start with '-', which holds at the call below because logs, "-" and "--"
    // have been dealt with before it. "-style" and "--style=x" both give "style".
    arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
    return arg.substr(0, arg.find('='));
}

// The arrays come by reference to keep their lengths, which differ; as pointers they would give
// std::end nothing to work with.
bool IsIn(std::string_view name, const auto& names) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

}  // namespace

// What depends on several options waits until the loop has ended, so --bucket may stand before
// --panels and --tsv before --report.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine cmd;
    bool bReport = false;
    bool bHelp = false;
    bool bVersion = false;
    bool bOptionsEnd = false;
    // Remembers that the option was given at all, which the check after the loop asks and the
    // bucket's value does not tell.
    bool bBucket = false;
    // Parsing goes on after an error, so the mode is still found and a later --help still wins.
    // With "--top x --tsv --json" the message kept is the one about --top.
    const auto fail = [&cmd](std::string strError) {
        if (cmd.strError.empty()) cmd.strError = std::move(strError);
    };
    // A branch that takes a separate value advances i itself; the loop's own step then moves past
    // that value.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The value of an option that takes one, given as "--name VALUE" or "--name=VALUE".
        std::string_view value;
        // On a match this sets value and may move i, so value counts only after true. A separate
        // value is taken whatever it looks like: "--top --tsv" hands "--tsv" to ParseTop. arg
        // still names the option afterwards.
        const auto takes = [&](std::string_view name) {
            if (bOptionsEnd || !arg.starts_with(name)) return false;
            if (arg.size() == name.size()) {
                if (i + 1 < argc) {
                    value = argv[++i];
                } else {
                    // The option was the last argument. Returning false keeps the caller from
                    // parsing an empty value and adding a second complaint; the argument then
                    // falls through to the empty branch further down instead of ending as an
                    // unknown option.
                    fail(std::string(name) + " needs a value");
                    value = {};
                    return false;
                }
                return true;
            }
            // arg is longer than name here, so the index is in range. "--hosts" starts with
            // "--host" but has 's' where '=' is needed, so it is not taken. "--top=" is taken with
            // an empty value, which ParseTop refuses.
            if (arg[name.size()] != '=') return false;
            value = arg.substr(name.size() + 1);
            return true;
        };
        // Has to be the first branch: after "--" a log named "--tsv" must not reach the options.
        // An empty argument does not start with '-' and so also lands among the logs.
        if (bOptionsEnd || arg == "-" || !arg.starts_with('-')) {
            cmd.vecLogs.emplace_back(arg);
        } else if (arg == "--") {
            bOptionsEnd = true;
        } else if (arg == "--report") {
            bReport = true;
        } else if (arg == "--tsv") {
            cmd.bTsv = true;
        } else if (arg == "--html") {
            // "-" and an empty name are not consumed, so the next round files them as logs, with
            // the error already recorded. Any other text is taken as the name, even one that looks
            // like an option. The name has to be a separate argument: "--html=FILE" does not match
            // this branch.
            if (i + 1 < argc && std::string_view(argv[i + 1]) != "-" && argv[i + 1][0] != '\0') {
                cmd.strHtml = argv[++i];
            } else {
                fail("--html needs the name of the page's file");
            }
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
            // The reference picks the field, so one assignment serves all three options, and a
            // repeated option replaces its earlier value.
            std::string& strValue = arg == "--save"   ? cmd.strSaveDb
                                    : arg == "--from" ? cmd.strFromDb
                                                      : cmd.strLabel;
            strValue = argv[++i];
            // An empty label is accepted, so its presence needs a flag of its own. An empty
            // database name is refused below, since the later checks read an empty string as "not
            // given".
            if (arg == "--label") cmd.bLabel = true;
            if (strValue.empty() && arg != "--label") fail(std::string(arg) + " needs a database");
        } else if (arg == "--replace") {
            cmd.bReplace = true;
        } else if (arg == "--scroll-right") {
            cmd.bScrollRight = true;
        } else if (arg == "--json") {
            cmd.bJson = true;
        } else if (arg == "--keep-query") {
            cmd.options.bKeepQuery = true;
        } else if (takes("--panels")) {
            std::string strError;
            if (!ParsePanels(value, cmd.options.nPanels, strError)) fail(strError);
        } else if (takes("--bucket")) {
            bBucket = true;
            if (!ParseBucket(value, cmd.options.bucket))
                fail("--bucket takes minute, hour or day, not '" + EscapeForTerminal(value) + "'");
        } else if (takes("--top")) {
            if (!ParseTop(value, cmd.nTop))
                fail("--top takes a number of rows from 1 on, not '" + EscapeForTerminal(value) +
                     "'");
        } else if (takes("--since") || takes("--until")) {
            // Given twice, the last one counts, as for any option with one value.
            const bool bSince = arg.starts_with("--since");
            // Filled apart and copied only when accepted, so a refused date leaves an earlier
            // bound as it was.
            TimeBound bound;
            if (ParseTimeBound(value, bound)) {
                (bSince ? cmd.options.since : cmd.options.until) = bound;
            } else {
                fail(std::string(bSince ? "--since" : "--until") + " takes a date or date-time " +
                     "(2012-10-10, 2012-10-10T13:00, 2012-10-10T13:00:00+08:00), not '" +
                     EscapeForTerminal(value) + "'");
            }
        } else if (takes("--host")) {
            // Values add up here instead of replacing each other, and a refused one is not added.
            if (IsValidHostFilter(value)) {
                cmd.options.vecHosts.emplace_back(value);
            } else {
                fail(
                    "--host takes a host or an address block such as 10.0.0.0/8 or 2001:db8::/32, "
                    "not '" +
                    EscapeForTerminal(value) +
                    "' (the prefix length is 0-32 for IPv4, "
                    "0-128 for IPv6)");
            }
        } else if (takes("--status")) {
            if (IsValidStatusFilter(value)) {
                cmd.options.vecStatuses.emplace_back(value);
            } else {
                fail("--status takes a status code such as 404 or a class from 1xx to 5xx, not '" +
                     EscapeForTerminal(value) + "'");
            }
        } else if (arg == "--panels" || arg == "--bucket" || arg == "--top" || arg == "--since" ||
                   arg == "--until" || arg == "--host" || arg == "--status") {
            // The value was missing: takes() has said so.
        } else if (arg == "--details") {
            cmd.bDetails = true;
        } else if (arg == "--quit-after-run") {
            cmd.bQuitAfterRun = true;
        } else if (arg == "--rerun-period") {
            cmd.bRerunPeriod = true;
        } else if (const std::string_view name = ToolkitOptionName(arg);
                   IsIn(name, kToolkitValueOptions) || IsIn(name, kToolkitFlagOptions)) {
            // Kept as written, dashes included, with a separate value right behind it: "-style
            // fusion" makes two entries, "-style=fusion" one.
            cmd.vecToolkitArgs.emplace_back(arg);
            const bool bNeedsValue =
                IsIn(name, kToolkitValueOptions) && arg.find('=') == std::string_view::npos;
            // At the end of the line the option goes in alone, and no error is recorded for the
            // missing value.
            if (bNeedsValue && i + 1 < argc) cmd.vecToolkitArgs.emplace_back(argv[++i]);
        } else {
            fail("unknown option '" + std::string(arg) + "'");
        }
    }

    // Help and the version win over an otherwise incomplete command line.
    if (bHelp) {
        // An error from the loop stays in strError, so the mode has to be looked at first. With
        // both --help and --version, help is chosen.
        cmd.mode = CommandLine::Mode::kHelp;
    } else if (bVersion) {
        cmd.mode = CommandLine::Mode::kVersion;
    } else if (bReport || cmd.bTsv || cmd.bJson || !cmd.strHtml.empty() || !cmd.strSaveDb.empty() ||
               !cmd.strFromDb.empty() || cmd.bLabel || cmd.bReplace) {
        // An option that belongs to the report selects this mode even without --report, so "--tsv
        // access.log" gets a message instead of a window.
        cmd.mode = CommandLine::Mode::kReport;
        if (!bReport) {
            // The order decides which option is named when several are given; the last text also
            // answers for --label or --replace alone.
            fail(cmd.bTsv               ? "--tsv needs --report"
                 : cmd.bJson            ? "--json needs --report"
                 : !cmd.strHtml.empty() ? "--html needs --report"
                                        : "--save and --from need --report");
        }
        if (cmd.bTsv && cmd.bJson) fail("--tsv and --json exclude each other");
        if (!cmd.strScreenshot.empty() || cmd.bScrollRight || cmd.bDetails || cmd.bQuitAfterRun ||
            cmd.bRerunPeriod)
            fail(
                "--screenshot, --scroll-right, --details, --quit-after-run and --rerun-period are "
                "options of the window");
        if (!cmd.strSaveDb.empty() && !cmd.strFromDb.empty())
            fail("--save and --from cannot be given together");
        if (cmd.bReplace && cmd.strSaveDb.empty()) fail("--replace needs --save");
        if (cmd.bLabel && cmd.strSaveDb.empty() && cmd.strFromDb.empty())
            fail("--label needs --save or --from");
        // The saved runs take the place of the logs, so a missing log is an error only in the
        // other branch.
        if (!cmd.strFromDb.empty()) {
            if (!cmd.vecLogs.empty()) fail("--from reads no log: give either logs or --from");
            // The saved tables are per host and per status, not per line: a host or status
            // filter cannot be applied to them.
            if (!cmd.options.vecHosts.empty() || !cmd.options.vecStatuses.empty())
                fail(
                    "--host and --status do not apply to --from: the saved tables are not kept "
                    "per line (save runs made with the filter instead)");
        } else if (cmd.vecLogs.empty()) {
            fail("no log given");
        }
        if (!cmd.vecToolkitArgs.empty())
            fail("'" + cmd.vecToolkitArgs.front() + "' is an option of the window");
        // Standard input can be read once: a second "-" would find it at its end (or, for a
        // file, reopened, count it twice).
        if (std::count_if(cmd.vecLogs.begin(), cmd.vecLogs.end(), IsStandardInput) > 1)
            fail("standard input given twice");
        // Options that would change nothing are mistakes worth hearing about.
        if (bBucket && (cmd.options.nPanels & kPanelTime) == 0)
            fail("--bucket needs the time panel (--panels time)");
        // The panels are bits, so either of the two is enough: "--panels paths" passes, "--panels
        // agents" does not.
        if (cmd.options.bKeepQuery && (cmd.options.nPanels & (kPanelPaths | kPanelErrors)) == 0)
            fail("--keep-query needs the paths or errors panel");
        // The time panel is left out on purpose: "--panels time --top 5" is refused, "--panels
        // time,paths --top 5" passes.
        constexpr unsigned kTablePanels =
            kPanelPaths | kPanelErrors | kPanelReferrers | kPanelAgents | kPanelHostStatus;
        if (cmd.nTop != 0 && (cmd.options.nPanels & kTablePanels) == 0)
            fail(
                "--top needs a panel with a table (paths, errors, referrers, agents or "
                "hoststatus)");
    }
    // Returned after errors too, with whatever was parsed. In window mode none of the combination
    // checks above has run.
    return cmd;
}

}  // namespace quelbrin
