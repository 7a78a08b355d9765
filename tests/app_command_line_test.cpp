// The one command-line reader of both modes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "command/CommandLine.h"

namespace quelbrin {
namespace {

using Mode = CommandLine::Mode;

// Puts a program name in front, because the parser is handed an argument list shaped like main's.
// The vector is taken by value, so the caller's list stays unchanged. Unlike main's argv, this one
// has no null pointer after the last argument: the count alone marks the end, and a parser that
// looked for the null would read past the vector.
CommandLine Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "quelbrin");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

// One command line and what it must give. The mode and the logs are compared in rows with an error
// too, so an error must not stop the parser from filling them in.
struct Case {
    std::vector<const char*> args;
    Mode mode;
    std::vector<std::string> vecLogs;
    // Says only whether there is a message, not which one; the tests for panels and filters below
    // check the wording.
    bool bError;
};

// Covers how the mode is chosen, which arguments count as logs and which combinations are refused.
// Parsing goes on past a fault: in "--report --frobnicate a.log" the log after the unknown option
// is still listed.
TEST(CommandLine, ReadsModesLogsAndErrors) {
    // Some rows differ only in order or by one option. Help and version win over --report on
    // either side of it. "--report" alone is an error for want of a log, while "--report --from
    // r.db" is complete without one and becomes an error once a log is added. "--tsv" without
    // --report still expects the report mode, together with a message.
    const Case cases[] = {
        {{}, Mode::kWindow, {}, false},
        {{"a.log"}, Mode::kWindow, {"a.log"}, false},
        // "--" ends the options in the window as in the report.
        {{"--", "-x.log"}, Mode::kWindow, {"-x.log"}, false},
        {{"--report", "--", "-x.log"}, Mode::kReport, {"-x.log"}, false},
        // The window ignores what it does not know; the report command refuses it.
        {{"--frobnicate", "a.log"}, Mode::kWindow, {"a.log"}, true},
        {{"--report", "--frobnicate", "a.log"}, Mode::kReport, {"a.log"}, true},
        {{"--report", "-"}, Mode::kReport, {"-"}, false},
        // Standard input is read once; /dev/stdin is the same descriptor. The window opens a
        // file named "-", and reads none of them twice.
        {{"--report", "-", "a.log", "-"}, Mode::kReport, {"-", "a.log", "-"}, true},
        {{"--report", "-", "/dev/stdin"}, Mode::kReport, {"-", "/dev/stdin"}, true},
        {{"--report", "--", "-", "-"}, Mode::kReport, {"-", "-"}, true},
        {{"-", "-"}, Mode::kWindow, {"-", "-"}, false},
        // Several logs are read one after the other; the window opens the first.
        {{"--report", "a.log", "b.log.gz", "-"}, Mode::kReport, {"a.log", "b.log.gz", "-"}, false},
        {{"--report", "--tsv", "a.log"}, Mode::kReport, {"a.log"}, false},
        {{"--tsv", "a.log"}, Mode::kReport, {"a.log"}, true},
        {{"--report"}, Mode::kReport, {}, true},
        {{"--report", "--screenshot", "x.png", "a.log"}, Mode::kReport, {"a.log"}, true},
        {{"--report", "--scroll-right", "a.log"}, Mode::kReport, {"a.log"}, true},
        {{"--report", "--details", "a.log"}, Mode::kReport, {"a.log"}, true},
        // Saved runs: --from reads no log; it takes the panels, a period and every format,
        // but no host or status filter (the saved tables are not per line).
        {{"--report", "--from", "r.db"}, Mode::kReport, {}, false},
        {{"--report", "--from", "r.db", "a.log"}, Mode::kReport, {"a.log"}, true},
        {{"--report", "--from", "r.db", "--panels", "time", "--since", "2024-03-01", "--json"},
         Mode::kReport,
         {},
         false},
        {{"--report", "--from", "r.db", "--html", "p.html", "--tsv"}, Mode::kReport, {}, false},
        {{"--report", "--from", "r.db", "--host", "10.0.0.0/8"}, Mode::kReport, {}, true},
        {{"--report", "--from", "r.db", "--status", "404"}, Mode::kReport, {}, true},
        {{"--report", "--save", "r.db", "--from", "r.db", "a.log"}, Mode::kReport, {"a.log"}, true},
        // Options are options wherever they stand before "--".
        {{"a.log", "--report"}, Mode::kReport, {"a.log"}, false},
        {{"--report", "-h"}, Mode::kHelp, {}, false},
        {{"--version", "--report"}, Mode::kVersion, {}, false},
        {{"--", "--report"}, Mode::kWindow, {"--report"}, false},
    };
    for (const Case& c : cases) {
        // The joined arguments are attached to each failure within this pass of the loop; without
        // them a failed check would not tell which row it belongs to.
        std::string strArgs;
        for (const char* psz : c.args) strArgs += std::string(psz) + " ";
        SCOPED_TRACE(strArgs);
        const CommandLine cmd = Parse(c.args);
        // The checks are EXPECT and not ASSERT, so one wrong field hides neither the row's other
        // fields nor the rows after it.
        EXPECT_EQ(cmd.mode, c.mode);
        EXPECT_EQ(cmd.vecLogs, c.vecLogs);
        // The message itself is printed on failure, which shows at once why a good line was
        // refused.
        EXPECT_EQ(!cmd.strError.empty(), c.bError) << cmd.strError;
    }
}

// The file after --screenshot is its value and must not show up among the logs. --scroll-right and
// --details take no value, so the a.log that follows them must stay a log.
TEST(CommandLine, TakesTheScreenshotFileOfTheWindow) {
    const CommandLine cmd = Parse({"--screenshot", "w.png", "a.log"});
    EXPECT_EQ(cmd.mode, Mode::kWindow);
    EXPECT_EQ(cmd.strScreenshot, "w.png");
    EXPECT_EQ(cmd.vecLogs, std::vector<std::string>{"a.log"});
    EXPECT_FALSE(cmd.bScrollRight);
    // As the last argument the option has no value left to take, which must give a message.
    EXPECT_FALSE(Parse({"--screenshot"}).strError.empty());
    const CommandLine scrolled = Parse({"--screenshot", "w.png", "--scroll-right", "a.log"});
    EXPECT_TRUE(scrolled.bScrollRight);
    EXPECT_EQ(scrolled.vecLogs, std::vector<std::string>{"a.log"});
    EXPECT_TRUE(scrolled.strError.empty());
    // Each switch sets only its own flag: scrolling does not turn the details on.
    EXPECT_FALSE(scrolled.bDetails);
    const CommandLine details = Parse({"--screenshot", "w.png", "--details", "a.log"});
    EXPECT_TRUE(details.bDetails);
    EXPECT_EQ(details.vecLogs, std::vector<std::string>{"a.log"});
    EXPECT_TRUE(details.strError.empty());
}

// The panel options: what each good one sets, and that each bad one is refused with a message.
TEST(CommandLine, ReadsThePanelOptions) {
    // One command line with the state it must leave behind. The mode is not a field, since each
    // row expects the report mode. In rows with an error the other fields still count: they hold
    // what was accepted before or beside the fault.
    struct PanelCase {
        std::vector<const char*> args;
        // A set of kPanel bits, joined with | when several panels are asked for; 0 when none was
        // named or the name was refused.
        unsigned nPanels;
        Bucket bucket;
        bool bKeepQuery;
        // 0 when --top was not given or its value was refused. The option itself accepts no 0, so
        // the two cannot be confused with a real limit.
        std::size_t nTop;
        bool bJson;
        const char* pszError;  // a part of the message, or nullptr when there is none
    };
    // The refused rows tell a bad value from a bad combination. "--bucket week" leaves kAuto and
    // "--top 1e3" leaves 0, because the value was never taken. "--top 3" with only the time panel
    // keeps 3, as the number is good and only the panel does not fit. "--panels a.log" takes the
    // log's name as its value, so the message is about an unknown panel and not a missing value.
    // For --top, 1000000000 is the largest value accepted, and one more is refused.
    const PanelCase cases[] = {
        {{"--report", "a.log"}, 0, Bucket::kAuto, false, 0, false, nullptr},
        {{"--report", "--panels", "time", "a.log"},
         kPanelTime,
         Bucket::kAuto,
         false,
         0,
         false,
         nullptr},
        {{"--report", "--panels=paths,errors", "a.log"},
         kPanelPaths | kPanelErrors,
         Bucket::kAuto,
         false,
         0,
         false,
         nullptr},
        {{"--report", "--panels", "all", "a.log"},
         kPanelAll,
         Bucket::kAuto,
         false,
         0,
         false,
         nullptr},
        // Given twice, the lists add up.
        {{"--report", "--panels", "referrers", "--panels", "agents,hoststatus", "a.log"},
         kPanelReferrers | kPanelAgents | kPanelHostStatus,
         Bucket::kAuto,
         false,
         0,
         false,
         nullptr},
        {{"--report", "--panels", "time", "--bucket", "minute", "a.log"},
         kPanelTime,
         Bucket::kMinute,
         false,
         0,
         false,
         nullptr},
        {{"--report", "--panels", "time", "--bucket=hour", "a.log"},
         kPanelTime,
         Bucket::kHour,
         false,
         0,
         false,
         nullptr},
        {{"--report", "--panels", "all", "--bucket", "day", "a.log"},
         kPanelAll,
         Bucket::kDay,
         false,
         0,
         false,
         nullptr},
        {{"--report", "--panels", "paths", "--keep-query", "a.log"},
         kPanelPaths,
         Bucket::kAuto,
         true,
         0,
         false,
         nullptr},
        {{"--report", "--panels", "errors", "--keep-query", "a.log"},
         kPanelErrors,
         Bucket::kAuto,
         true,
         0,
         false,
         nullptr},
        {{"--report", "--panels", "agents", "--top", "5", "a.log"},
         kPanelAgents,
         Bucket::kAuto,
         false,
         5,
         false,
         nullptr},
        {{"--report", "--panels", "hoststatus", "--top=1000000000", "a.log"},
         kPanelHostStatus,
         Bucket::kAuto,
         false,
         1000000000,
         false,
         nullptr},
        {{"--report", "--json", "a.log"}, 0, Bucket::kAuto, false, 0, true, nullptr},
        {{"--report", "--json", "--panels", "all", "a.log"},
         kPanelAll,
         Bucket::kAuto,
         false,
         0,
         true,
         nullptr},
        // After "--" an option is a log.
        {{"--report", "--", "--panels", "a.log"}, 0, Bucket::kAuto, false, 0, false, nullptr},

        {{"--report", "--panels", "a.log"}, 0, Bucket::kAuto, false, 0, false, "unknown panel"},
        {{"--report", "--panels", "time,", "a.log"},
         kPanelTime,
         Bucket::kAuto,
         false,
         0,
         false,
         "unknown panel ''"},
        {{"--report", "--panels", "", "a.log"}, 0, Bucket::kAuto, false, 0, false, "unknown panel"},
        {{"--report", "--panels", "Time", "a.log"},
         0,
         Bucket::kAuto,
         false,
         0,
         false,
         "unknown panel 'Time'"},
        {{"--report", "a.log", "--panels"},
         0,
         Bucket::kAuto,
         false,
         0,
         false,
         "--panels needs a value"},
        {{"--report", "--panels", "time", "--bucket", "week", "a.log"},
         kPanelTime,
         Bucket::kAuto,
         false,
         0,
         false,
         "--bucket takes minute, hour or day"},
        {{"--report", "--bucket", "hour", "a.log"},
         0,
         Bucket::kHour,
         false,
         0,
         false,
         "--bucket needs the time panel"},
        {{"--report", "--panels", "paths", "--bucket", "hour", "a.log"},
         kPanelPaths,
         Bucket::kHour,
         false,
         0,
         false,
         "--bucket needs the time panel"},
        {{"--report", "--keep-query", "--panels", "time", "a.log"},
         kPanelTime,
         Bucket::kAuto,
         true,
         0,
         false,
         "--keep-query needs the paths or errors panel"},
        {{"--report", "--panels", "paths", "--top", "0", "a.log"},
         kPanelPaths,
         Bucket::kAuto,
         false,
         0,
         false,
         "--top takes a number of rows from 1 on"},
        {{"--report", "--panels", "paths", "--top", "-3", "a.log"},
         kPanelPaths,
         Bucket::kAuto,
         false,
         0,
         false,
         "--top takes"},
        {{"--report", "--panels", "paths", "--top", "1e3", "a.log"},
         kPanelPaths,
         Bucket::kAuto,
         false,
         0,
         false,
         "--top takes"},
        {{"--report", "--panels", "paths", "--top", "1000000001", "a.log"},
         kPanelPaths,
         Bucket::kAuto,
         false,
         0,
         false,
         "--top takes"},
        {{"--report", "--panels", "paths", "--top=", "a.log"},
         kPanelPaths,
         Bucket::kAuto,
         false,
         0,
         false,
         "--top takes"},
        {{"--report", "--top", "3", "--panels", "time", "a.log"},
         kPanelTime,
         Bucket::kAuto,
         false,
         3,
         false,
         "--top needs a panel with a table"},
        {{"--report", "--tsv", "--json", "a.log"},
         0,
         Bucket::kAuto,
         false,
         0,
         true,
         "--tsv and --json exclude each other"},
        {{"--json", "a.log"}, 0, Bucket::kAuto, false, 0, true, "--json needs --report"},
        {{"--report", "--panelsx", "a.log"},
         0,
         Bucket::kAuto,
         false,
         0,
         false,
         "unknown option '--panelsx'"},
    };
    for (const PanelCase& c : cases) {
        std::string strArgs;
        for (const char* psz : c.args) strArgs += std::string(psz) + " ";
        SCOPED_TRACE(strArgs);
        const CommandLine cmd = Parse(c.args);
        // Holds even for the row "--json a.log", which lacks --report: --json alone selects the
        // report mode, and the message then asks for the missing option.
        EXPECT_EQ(cmd.mode, Mode::kReport);
        EXPECT_EQ(cmd.options.nPanels, c.nPanels);
        EXPECT_EQ(cmd.options.bucket, c.bucket);
        EXPECT_EQ(cmd.options.bKeepQuery, c.bKeepQuery);
        EXPECT_EQ(cmd.nTop, c.nTop);
        EXPECT_EQ(cmd.bJson, c.bJson);
        // A null pointer asks for an empty message. An empty string would not do in its place,
        // because find("") succeeds in any text and the row would pass whatever the message was.
        if (c.pszError == nullptr) {
            EXPECT_EQ(cmd.strError, "");
        } else {
            // Only a part has to match, so a row can pin down the words that matter to it and
            // leave the rest of the message free.
            EXPECT_NE(cmd.strError.find(c.pszError), std::string::npos) << cmd.strError;
        }
    }
}

// The filter's options: each good value is kept as the engine reads it, each bad one refused.
TEST(CommandLine, ReadsTheFilterOptions) {
    // One command line with the filter it must produce. In rows with an error, the bounds and
    // lists hold only the values that were accepted.
    struct FilterCase {
        std::vector<const char*> args;
        // Empty when the option is absent or its value was refused. The offset inside a bound is
        // optional as well: it is empty when the text names no zone.
        std::optional<TimeBound> since;
        std::optional<TimeBound> until;
        std::vector<std::string> vecHosts;
        std::vector<std::string> vecStatuses;
        const char* pszError;  // a part of the message, or nullptr when there is none
    };
    // Midnight of 2012-10-10 in seconds since 1970: 15623 days of 86400 seconds. The expected
    // bounds in the table are built from it.
    constexpr std::int64_t k20121010 = 1349827200;
    // A bound keeps the clock time as written, with the zone beside it and not subtracted:
    // midnight at +08:00 is still k20121010, with an offset of 480 minutes. "-0330" becomes -(3 *
    // 60 + 30) = -210. 13:05:09 adds 13 * 3600 + 309 = 47109 seconds. "Z" is an offset of 0, which
    // differs from no offset at all.
    const FilterCase cases[] = {
        {{"--report", "--since", "2012-10-10", "a.log"},
         TimeBound{k20121010, std::nullopt},
         std::nullopt,
         {},
         {},
         nullptr},
        {{"--report", "--since=2012-10-10T13:05", "--until", "2012-10-10T13:05:09Z", "a.log"},
         TimeBound{k20121010 + std::int64_t{13} * 3600 + 300, std::nullopt},
         TimeBound{k20121010 + std::int64_t{13} * 3600 + 309, 0},
         {},
         {},
         nullptr},
        {{"--report", "--until", "2012-10-10T00:00:00+08:00", "a.log"},
         std::nullopt,
         TimeBound{k20121010, 480},
         {},
         {},
         nullptr},
        {{"--report", "--until", "2012-10-10-0330", "a.log"},
         std::nullopt,
         TimeBound{k20121010, -210},
         {},
         {},
         nullptr},
        // Given twice, the last one counts.
        {{"--report", "--since", "2000-01-01", "--since", "2012-10-10", "a.log"},
         TimeBound{k20121010, std::nullopt},
         std::nullopt,
         {},
         {},
         nullptr},
        // Hosts and statuses add up, in their order.
        {{"--report", "--host", "10.0.0.0/8", "--host=2001:db8::/32", "--host", "example.org",
          "--status", "404", "--status", "5xx", "--status=2XX", "a.log"},
         std::nullopt,
         std::nullopt,
         {"10.0.0.0/8", "2001:db8::/32", "example.org"},
         {"404", "5xx", "2XX"},
         nullptr},
        // A text that is no address block is a host to match exactly.
        {{"--report", "--host", "a/b", "--host", "10.0.0.1/", "a.log"},
         std::nullopt,
         std::nullopt,
         {"a/b"},
         {},
         "--host takes"},
        {{"--report", "--host", "a/b", "a.log"}, std::nullopt, std::nullopt, {"a/b"}, {}, nullptr},

        {{"--report", "--since", "2012-13-01", "a.log"},
         std::nullopt,
         std::nullopt,
         {},
         {},
         "--since takes a date"},
        {{"--report", "--since", "2012-02-30", "a.log"},
         std::nullopt,
         std::nullopt,
         {},
         {},
         "--since takes"},
        {{"--report", "--until", "2012-10-10 13:00", "a.log"},
         std::nullopt,
         std::nullopt,
         {},
         {},
         "--until takes"},
        {{"--report", "--until", "2012-10-10T24:00", "a.log"},
         std::nullopt,
         std::nullopt,
         {},
         {},
         "--until takes"},
        {{"--report", "--until", "yesterday", "a.log"},
         std::nullopt,
         std::nullopt,
         {},
         {},
         "not 'yesterday'"},
        {{"--report", "a.log", "--since"},
         std::nullopt,
         std::nullopt,
         {},
         {},
         "--since needs a value"},
        {{"--report", "--host", "10.0.0.0/33", "a.log"},
         std::nullopt,
         std::nullopt,
         {},
         {},
         "--host takes"},
        {{"--report", "--host", "::/129", "a.log"},
         std::nullopt,
         std::nullopt,
         {},
         {},
         "--host takes"},
        {{"--report", "--status", "4x", "a.log"},
         std::nullopt,
         std::nullopt,
         {},
         {},
         "--status takes"},
        {{"--report", "--status", "6xx", "a.log"},
         std::nullopt,
         std::nullopt,
         {},
         {},
         "--status takes"},
        {{"--report", "--status", "", "a.log"},
         std::nullopt,
         std::nullopt,
         {},
         {},
         "--status takes"},
        // A hostile value is named escaped.
        {{"--report", "--status", "\x1b[2J", "a.log"},
         std::nullopt,
         std::nullopt,
         {},
         {},
         "not '\\x1B[2J'"},
    };
    // These rows are all report lines, so the mode is checked once here for the whole table and
    // has no field of its own.
    for (const FilterCase& c : cases) {
        std::string strArgs;
        for (const char* psz : c.args) strArgs += std::string(psz) + " ";
        SCOPED_TRACE(strArgs);
        const CommandLine cmd = Parse(c.args);
        EXPECT_EQ(cmd.mode, Mode::kReport);
        // Two bounds are the same when both are absent, or when both the seconds and the offset
        // agree. The has_value test must come first: after it, an empty a means that b is empty
        // too, and neither is dereferenced. A missing offset does not equal an offset of 0, so a
        // lost "Z" would show.
        const auto same = [](const std::optional<TimeBound>& a, const std::optional<TimeBound>& b) {
            return a.has_value() == b.has_value() &&
                   (!a || (a->nSeconds == b->nSeconds && a->nOffsetMinutes == b->nOffsetMinutes));
        };
        EXPECT_TRUE(same(cmd.options.since, c.since));
        EXPECT_TRUE(same(cmd.options.until, c.until));
        EXPECT_EQ(cmd.options.vecHosts, c.vecHosts);
        EXPECT_EQ(cmd.options.vecStatuses, c.vecStatuses);
        if (c.pszError == nullptr) {
            EXPECT_EQ(cmd.strError, "");
        } else {
            // The bad value is part of some expected texts, such as "not 'yesterday'", which
            // checks that the message quotes what was typed.
            EXPECT_NE(cmd.strError.find(c.pszError), std::string::npos) << cmd.strError;
        }
    }
}

// The options differ in how they carry a value. "-platform" and "-qwindowtitle" take the next
// argument, "--style=fusion" holds its own, and "-reverse" has none, so the option after it must
// not be swallowed as its value.
TEST(CommandLine, HandsTheToolkitItsOwnOptionsWithTheirValues) {
    // Qt's options are taken out of the window's logs: "-style fusion" must not open "fusion".
    const CommandLine cmd = Parse({"-platform", "offscreen", "a.log", "--style=fusion", "-reverse",
                                   "-qwindowtitle", "t", "b.log"});
    EXPECT_EQ(cmd.mode, CommandLine::Mode::kWindow);
    // The outer parentheses are needed: the preprocessor does not treat braces as a group, so the
    // comma in the list would otherwise split the macro's arguments.
    EXPECT_EQ(cmd.vecLogs, (std::vector<std::string>{"a.log", "b.log"}));
    // The options keep their order, and each separate value stays right behind its option, where
    // the toolkit looks for it.
    EXPECT_EQ(cmd.vecToolkitArgs,
              (std::vector<std::string>{"-platform", "offscreen", "--style=fusion", "-reverse",
                                        "-qwindowtitle", "t"}));
    EXPECT_TRUE(cmd.strError.empty());
    // After "--" it is a log; the report command has no toolkit and refuses its options.
    EXPECT_EQ(Parse({"--", "-style", "a.log"}).vecLogs,
              (std::vector<std::string>{"-style", "a.log"}));
    // The message has to name the option itself, so a complaint about "fusion" or a.log alone
    // would not pass.
    EXPECT_NE(Parse({"--report", "-style", "fusion", "a.log"}).strError.find("-style"),
              std::string::npos);
}

// A file name is a run of bytes, not text in some encoding. 0xFF and 0xFE never occur in valid
// UTF-8, so decoding the name on the way would change it and the file could no longer be opened by
// it.
TEST(CommandLine, KeepsTheBytesOfAFileName) {
    const CommandLine cmd = Parse({"--report", "\xff\xfe.log"});
    EXPECT_EQ(cmd.vecLogs, std::vector<std::string>{"\xff\xfe.log"});
}

}  // namespace
}  // namespace quelbrin
