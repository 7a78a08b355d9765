// The report command over every golden case: both reports, byte for byte. Each case's expected
// reports were checked by hand against its log (counts, sums, shares, escapes and order).
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "GoldenCases.h"

namespace quelbrin {
namespace {

namespace fs = std::filesystem;

std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

TEST(GoldenReports, EveryCasePrintsItsReportsByteForByte) {
    std::string strProblems;
    const std::vector<test::GoldenCase> cases = test::GoldenCases(strProblems);
    EXPECT_EQ(strProblems, "") << "incomplete cases in " << test::GoldenDir();
    // The hand-checked case is there: the folder was found and read.
    ASSERT_TRUE(std::any_of(cases.begin(), cases.end(),
                            [](const test::GoldenCase& c) { return c.strName == "basic"; }));
    const fs::path out =
        fs::path(testing::TempDir()) / ("quelbrin-golden-report-" + std::to_string(::getpid()));
    for (const test::GoldenCase& golden : cases) {
        SCOPED_TRACE(golden.strName);
        std::string strLogs;
        for (const std::string& strLog : golden.vecLogs) strLogs.append(" ").append(Quote(strLog));
        for (const bool bTsv : {false, true}) {
            // The golden reports are Chinese, the language of a locale that is not English.
            std::string command = "LC_ALL=C " + Quote(QUELBRIN_BINARY);
            command.append(bTsv ? " --report --tsv --" : " --report --").append(strLogs);
            command.append(" >").append(Quote(out.string()));
            const int nStatus = std::system(command.c_str());
            ASSERT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << command;
            EXPECT_EQ(test::ReadFile(out), test::ReadFile(bTsv ? golden.tsv : golden.txt))
                << (bTsv ? golden.tsv : golden.txt);
        }
    }
    fs::remove(out);
}

}  // namespace
}  // namespace quelbrin
