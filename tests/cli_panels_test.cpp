// The panels and filters of the report command end to end, on the real logs nobody here wrote:
// the program's records equal those of an independent computation (tests/reference/panels.py,
// written from the log format), for each panel and several filters.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "FileBytes.h"

namespace quelbrin {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;

std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

int Status(int nSystem) {
    return WIFEXITED(nSystem) ? WEXITSTATUS(nSystem) : -1;
}

const fs::path kReal = QUELBRIN_REAL_DATA_DIR;

// The names of the real logs, one test each: the reference takes a few seconds per log and
// option set.
std::vector<std::string> RealLogs() {
    std::vector<std::string> vecLogs;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(kReal, error))
        if (entry.path().extension() == ".log") vecLogs.push_back(entry.path().stem().string());
    std::sort(vecLogs.begin(), vecLogs.end());
    return vecLogs;
}

class PanelsOnRealLogs : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (std::system("python3 -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
        m_dir = fs::path(testing::TempDir()) /
                ("quelbrin_panels_" + std::to_string(::getpid()) + "_" + GetParam());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_log = kReal / (GetParam() + ".log");
    }
    void TearDown() override {
        if (!m_dir.empty()) fs::remove_all(m_dir);
    }

    // The program and the reference on `log` with `args` (quoted already); empty when they
    // agree, else what differs.
    std::string Compare(const fs::path& log, const std::string& args) {
        const fs::path program = m_dir / "program.tsv";
        const fs::path reference = m_dir / "reference.tsv";
        const fs::path why = m_dir / "why";
        const std::string run = Quote(QUELBRIN_BINARY) + " --report --tsv " + args + " " +
                                Quote(log) + " >" + Quote(program) + " 2>" + Quote(why);
        if (Status(std::system(run.c_str())) != 0) return "the program failed: " + ReadFile(why);
        const std::string ref = "python3 " + Quote(kSource / "tests/reference/panels.py") + " " +
                                args + " " + Quote(log) + " >" + Quote(reference) + " 2>" +
                                Quote(why);
        if (Status(std::system(ref.c_str())) != 0) return "the reference failed: " + ReadFile(why);
        const std::string compare = "python3 " + Quote(kSource / "tests/tsv_matches_reference.py") +
                                    " " + Quote(program) + " " + Quote(reference) + " >" +
                                    Quote(why) + " 2>&1";
        if (Status(std::system(compare.c_str())) != 0) return ReadFile(why);
        return {};
    }

    // The records of kind `kind` that the program prints for `log` with `args`.
    std::vector<std::vector<std::string>> Records(const fs::path& log, const std::string& args,
                                                  const std::string& kind) {
        const fs::path out = m_dir / "records.tsv";
        const std::string run = Quote(QUELBRIN_BINARY) + " --report --tsv " + args + " " +
                                Quote(log) + " >" + Quote(out);
        EXPECT_EQ(Status(std::system(run.c_str())), 0);
        std::vector<std::vector<std::string>> records;
        std::istringstream lines(ReadFile(out));
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::istringstream split(line);
            for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
            if (!fields.empty() && fields[0] == kind)
                records.emplace_back(fields.begin() + 1, fields.end());
        }
        return records;
    }

    const fs::path kSource = QUELBRIN_SOURCE_DIR;
    fs::path m_dir;
    fs::path m_log;
};

TEST_P(PanelsOnRealLogs, EveryPanelEqualsTheReference) {
    for (const char* pszArgs : {"--panels all", "--panels all --keep-query --bucket day",
                                "--panels time,errors --bucket minute"}) {
        SCOPED_TRACE(pszArgs);
        EXPECT_EQ(Compare(m_log, pszArgs), "");
    }
}

TEST_P(PanelsOnRealLogs, FilteredRunsEqualTheReference) {
    // A time window inside the log: from the start of its middle day row (an instant, with the
    // log's offset) to the wall-clock midnight that starts its last row's day (no offset).
    const std::vector<std::vector<std::string>> days =
        Records(m_log, "--panels time --bucket day", "time");
    ASSERT_FALSE(days.empty());
    const std::string since = days[days.size() / 2][0];
    const std::string until = days.back()[0].substr(0, 10);
    // The busiest host, and the upper half of the IPv4 addresses.
    const std::vector<std::vector<std::string>> hosts = Records(m_log, "", "host");
    ASSERT_FALSE(hosts.empty());
    const std::string args[] = {
        "--panels all --since " + Quote(since) + " --until " + Quote(until),
        "--panels all --status 4xx --status 200",
        "--panels all --host " + Quote(hosts[0][0]) + " --host 128.0.0.0/1",
        "--panels paths,hoststatus --host ::/0 --status 5xx --until " + Quote(until),
        "--panels time,agents --since " + Quote(since) + " --host 0.0.0.0/0 --status 3xx",
    };
    for (const std::string& arg : args) {
        SCOPED_TRACE(arg);
        EXPECT_EQ(Compare(m_log, arg), "");
    }
}

// The JSON document of a run holds the TSV records of the same run (tests/json_matches_tsv.py).
TEST_P(PanelsOnRealLogs, JsonHoldsWhatTheTsvRecordsHold) {
    const std::string args = "--panels all --keep-query --bucket hour ";
    const fs::path json = m_dir / "report.json";
    const fs::path tsv = m_dir / "report.tsv";
    for (const auto& [pszFormat, path] : {std::pair{"--json ", json}, std::pair{"--tsv ", tsv}}) {
        const std::string run = Quote(QUELBRIN_BINARY) + " --report " + pszFormat + args +
                                Quote(m_log) + " >" + Quote(path);
        ASSERT_EQ(Status(std::system(run.c_str())), 0);
    }
    const fs::path why = m_dir / "why";
    const std::string compare = "python3 " + Quote(kSource / "tests/json_matches_tsv.py") + " " +
                                Quote(json) + " " + Quote(tsv) + " >" + Quote(why) + " 2>&1";
    EXPECT_EQ(Status(std::system(compare.c_str())), 0) << ReadFile(why);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PanelsOnRealLogs);
INSTANTIATE_TEST_SUITE_P(Real, PanelsOnRealLogs, testing::ValuesIn(RealLogs()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace quelbrin
