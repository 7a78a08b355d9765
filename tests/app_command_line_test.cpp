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

TEST(CommandLine, KeepsTheBytesOfAFileName) {
    const CommandLine cmd = Parse({"--report", "\xff\xfe.log"});
    EXPECT_EQ(cmd.vecLogs, std::vector<std::string>{"\xff\xfe.log"});
}

}  // namespace
}  // namespace quelbrin
