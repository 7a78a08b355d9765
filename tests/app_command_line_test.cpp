// The one command-line reader of both modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/CommandLine.h"

namespace quelbrin {
namespace {

using Mode = CommandLine::Mode;

CommandLine Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "quelbrin");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

struct Case {
    std::vector<const char*> args;
    Mode mode;
    std::vector<std::string> vecLogs;
    bool bError;
};

TEST(CommandLine, ReadsModesLogsAndErrors) {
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
        // Options are options wherever they stand before "--".
        {{"a.log", "--report"}, Mode::kReport, {"a.log"}, false},
        {{"--report", "-h"}, Mode::kHelp, {}, false},
        {{"--version", "--report"}, Mode::kVersion, {}, false},
        {{"--", "--report"}, Mode::kWindow, {"--report"}, false},
    };
    for (const Case& c : cases) {
        std::string strArgs;
        for (const char* psz : c.args) strArgs += std::string(psz) + " ";
        SCOPED_TRACE(strArgs);
        const CommandLine cmd = Parse(c.args);
        EXPECT_EQ(cmd.mode, c.mode);
        EXPECT_EQ(cmd.vecLogs, c.vecLogs);
        EXPECT_EQ(!cmd.strError.empty(), c.bError) << cmd.strError;
    }
}

TEST(CommandLine, TakesTheScreenshotFileOfTheWindow) {
    const CommandLine cmd = Parse({"--screenshot", "w.png", "a.log"});
    EXPECT_EQ(cmd.mode, Mode::kWindow);
    EXPECT_EQ(cmd.strScreenshot, "w.png");
    EXPECT_EQ(cmd.vecLogs, std::vector<std::string>{"a.log"});
    EXPECT_FALSE(cmd.bScrollRight);
    EXPECT_FALSE(Parse({"--screenshot"}).strError.empty());
    const CommandLine scrolled = Parse({"--screenshot", "w.png", "--scroll-right", "a.log"});
    EXPECT_TRUE(scrolled.bScrollRight);
    EXPECT_EQ(scrolled.vecLogs, std::vector<std::string>{"a.log"});
    EXPECT_TRUE(scrolled.strError.empty());
}

TEST(CommandLine, HandsTheToolkitItsOwnOptionsWithTheirValues) {
    // Qt's options are taken out of the window's logs: "-style fusion" must not open "fusion".
    const CommandLine cmd = Parse({"-platform", "offscreen", "a.log", "--style=fusion", "-reverse",
                                   "-qwindowtitle", "t", "b.log"});
    EXPECT_EQ(cmd.mode, CommandLine::Mode::kWindow);
    EXPECT_EQ(cmd.vecLogs, (std::vector<std::string>{"a.log", "b.log"}));
    EXPECT_EQ(cmd.vecToolkitArgs,
              (std::vector<std::string>{"-platform", "offscreen", "--style=fusion", "-reverse",
                                        "-qwindowtitle", "t"}));
    EXPECT_TRUE(cmd.strError.empty());
    // After "--" it is a log; the report command has no toolkit and refuses its options.
    EXPECT_EQ(Parse({"--", "-style", "a.log"}).vecLogs,
              (std::vector<std::string>{"-style", "a.log"}));
    EXPECT_NE(Parse({"--report", "-style", "fusion", "a.log"}).strError.find("-style"),
              std::string::npos);
}

// The panel options: what each good one sets, and that each bad one is refused with a message.
TEST(CommandLine, ReadsThePanelOptions) {
    struct PanelCase {
        std::vector<const char*> args;
        unsigned nPanels;
        Bucket bucket;
        bool bKeepQuery;
        std::size_t nTop;
        bool bJson;
        const char* pszError;  // a part of the message, or nullptr when there is none
    };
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
        EXPECT_EQ(cmd.mode, Mode::kReport);
        EXPECT_EQ(cmd.options.nPanels, c.nPanels);
        EXPECT_EQ(cmd.options.bucket, c.bucket);
        EXPECT_EQ(cmd.options.bKeepQuery, c.bKeepQuery);
        EXPECT_EQ(cmd.nTop, c.nTop);
        EXPECT_EQ(cmd.bJson, c.bJson);
        if (c.pszError == nullptr) {
            EXPECT_EQ(cmd.strError, "");
        } else {
            EXPECT_NE(cmd.strError.find(c.pszError), std::string::npos) << cmd.strError;
        }
    }
}

TEST(CommandLine, KeepsTheBytesOfAFileName) {
    const CommandLine cmd = Parse({"--report", "\xff\xfe.log"});
    EXPECT_EQ(cmd.vecLogs, std::vector<std::string>{"\xff\xfe.log"});
}

}  // namespace
}  // namespace quelbrin
