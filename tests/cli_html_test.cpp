// The report command's --html: the page beside (or instead of) the printed report, and its
// failures with their own status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FileBytes.h"

namespace quelbrin {
namespace {

namespace fs = std::filesystem;

// Runs the built program through the shell and checks its exit status, its two output streams and
// the page file it leaves. Each test composes an argument string with Quote, hands it to Run, and
// compares the Result that comes back. The fixture gives each test its own directory, which holds
// the captured streams as well as any page, so a page found there comes from that test. The
// parameterised suite reuses the same fixture for command lines that must be refused.
const fs::path kBasicLog = fs::path(QUELBRIN_SOURCE_DIR) / "tests/golden/basic.log";

using test::ReadFile;

// Makes one shell word of any text: inside single quotes only the quote itself is special, so it
// closes the string, adds an escaped quote and reopens. a'b becomes 'a'\''b'.
std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct Result {
    // Stays -1 unless the command exited normally, so it can't be mistaken for a status of the
    // program.
    int nExit = -1;
    std::string strOut;
    std::string strErr;
};

class HtmlCommand : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(testing::TempDir()) /
                ("quelbrin_html_" +
                 std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run left, since an old page would upset the test that
        // expects none.
        fs::remove_all(m_dir);
        // A parameterised test's name holds a slash, as in IsAnErrorWithStatus2/NoFile, so more
        // than one level may have to be made.
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The shell parses args, so paths in it must be quoted already. Each call overwrites the same
    // two capture files; the Result keeps its own copies, which lets a test compare two runs.
    Result Run(const std::string& args) {
        const fs::path out = m_dir / "out";
        const fs::path err = m_dir / "err";
        const std::string command =
            Quote(QUELBRIN_BINARY) + " " + args + " >" + Quote(out) + " 2>" + Quote(err);
        const int nStatus = std::system(command.c_str());
        Result result;
        result.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
        result.strOut = ReadFile(out);
        result.strErr = ReadFile(err);
        return result;
    }

    fs::path m_dir;
};

TEST_F(HtmlCommand, WritesThePageInsteadOfTheHumanReport) {
    const fs::path page = m_dir / "report.html";
    const Result result = Run("--report --html " + Quote(page) + " " + Quote(kBasicLog));
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(result.strOut, "");
    EXPECT_EQ(result.strErr, "");
    const std::string html = ReadFile(page);
    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
    EXPECT_TRUE(html.ends_with("</html>\n"));
    EXPECT_NE(html.find(kBasicLog.string()), std::string::npos);
}

TEST_F(HtmlCommand, TsvRecordsStayAsTheyAreBesideThePage) {
    const fs::path page = m_dir / "report.html";
    const Result plain = Run("--report --tsv " + Quote(kBasicLog));
    const Result both = Run("--report --tsv --html " + Quote(page) + " " + Quote(kBasicLog));
    EXPECT_EQ(both.nExit, 0) << both.strErr;
    EXPECT_EQ(both.strOut, plain.strOut);
    // The page shows the requests the records count.
    const std::size_t nAt = plain.strOut.find("requests\t");
    ASSERT_NE(nAt, std::string::npos);
    // The key and its tab take 9 characters. With "requests\t12\n" at 0 the line feed is at 11,
    // and 11 - 0 - 9 leaves the 2 characters "12".
    const std::string requests =
        plain.strOut.substr(nAt + 9, plain.strOut.find('\n', nAt) - nAt - 9);
    EXPECT_NE(ReadFile(page).find("<dd id=\"requests\">" + requests + "</dd>"), std::string::npos)
        << requests;
}

TEST_F(HtmlCommand, APageThatCannotBeWrittenHasTheWriteStatus) {
    // A folder where the file should be, and a device whose every write fails.
    Result result = Run("--report --html " + Quote(m_dir) + " " + Quote(kBasicLog));
    EXPECT_EQ(result.nExit, 3);
    EXPECT_NE(result.strErr.find("cannot write the page to '" + m_dir.string() + "'"),
              std::string::npos)
        << result.strErr;
    EXPECT_EQ(result.strOut, "");

    result = Run("--report --html /dev/full " + Quote(kBasicLog));
    EXPECT_EQ(result.nExit, 3);
    EXPECT_NE(result.strErr.find("cannot write the page to '/dev/full': No space left on device"),
              std::string::npos)
        << result.strErr;
    // Only a regular file that was cut short is removed, never the device.
    struct stat st {};
    // Run as root, the program would be able to delete the device node, so its survival is
    // checked.
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(HtmlCommand, NoPageForALogThatCannotBeRead) {
    const fs::path page = m_dir / "report.html";
    const Result result =
        Run("--report --html " + Quote(page) + " " + Quote(m_dir / "missing.log"));
    // Status 1 is for a log that can't be read, distinct from 3 for the page and 2 for usage.
    EXPECT_EQ(result.nExit, 1);
    EXPECT_FALSE(fs::exists(page));
}

struct UsageCase {
    const char* name;
    const char* args;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UsageCase; failures then show the command line instead of raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.args;
}

class HtmlUsage : public HtmlCommand, public testing::WithParamInterface<UsageCase> {};

TEST_P(HtmlUsage, IsAnErrorWithStatus2) {
    // These tests create no a.log, so status 2 rather than 1 means the command line is refused
    // before the log matters.
    const Result result = Run(GetParam().args);
    EXPECT_EQ(result.nExit, 2);
    EXPECT_EQ(result.strOut, "");
    EXPECT_NE(result.strErr.find("quelbrin --help"), std::string::npos) << result.strErr;
}

INSTANTIATE_TEST_SUITE_P(Errors, HtmlUsage,
                         testing::Values(UsageCase{"NoFile", "--report a.log --html"},
                                         UsageCase{"EmptyFile", "--report --html '' a.log"},
                                         UsageCase{"StandardOutput", "--report --html - a.log"},
                                         UsageCase{"WithoutReport", "--html p.html a.log"},
                                         UsageCase{"NoLog", "--report --html p.html"}),
                         [](const testing::TestParamInfo<UsageCase>& info) {
                             // Becomes the test's suffix, so each name must be unique and made of
                             // letters, digits or underscores.
                             return info.param.name;
                         });

}  // namespace
}  // namespace quelbrin
