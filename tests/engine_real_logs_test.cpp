// Runs the worker over real access logs that nobody on the project wrote and checks the facts
// their provenance notes state (line counts, distinct hosts, notable statuses).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RealData.h"
#include "engine/run/AnalyzeLogThread.h"
#include "engine/run/LogAnalyzerDoc.h"

namespace quelbrin {
namespace {

struct RealLog {
    const char* file;
    std::int64_t nLines;
    std::size_t nHosts;  // 0: not stated
    std::int32_t nStatus = 0;
    std::int64_t nStatusCount = -1;  // -1: no status checked
};

const RealLog kRealLogs[] = {
    {"elastic-apache.log", 10000, 1753},
    {"nasa-aug95-20k.log", 20000, 0},
    {"basjes-hackers.log", 3456, 520},
    // Every line wrapped in quotes, CRLF, no final newline, escaped quotes in attack payloads.
    {"scan-netsparker.log", 7314, 1},
    {"scan-w3af.log", 3996, 3},
    {"scan-acunetix.log", 6539, 1},
    {"attack-idn.log", 1791, 124, 101, 1},
    // Three timed-out connections: `"-" 408 -`.
    {"xampp-gyudev.log", 11536, 2, 408, 3},
    // `- -` for status and size when no response was sent: status 0.
    {"morgan-expense.log", 1783, 2, 0, 42},
};

void PrintTo(const RealLog& log, std::ostream* os) {
    *os << log.file;
}

class RealLogTest : public testing::TestWithParam<RealLog> {};

TEST_P(RealLogTest, EveryLineIsCountedAsItsProvenanceSays) {
    const RealLog& log = GetParam();
    const std::filesystem::path path = std::filesystem::path(QUELBRIN_REAL_DATA_DIR) / log.file;
    QUELBRIN_NEED_REAL_DATA(path);

    auto pDoc = CLogAnalyzerDoc::Create();
    pDoc->SetPathName(path.string());
    ASSERT_EQ(AnalyzeLogThread(*pDoc, nullptr), 1u);
    EXPECT_EQ(pDoc->m_nRequests, log.nLines);  // all of them are well-formed
    EXPECT_TRUE(pDoc->m_listBadLines.empty());
    if (log.nHosts != 0) {
        EXPECT_EQ(pDoc->m_mapHosts.size(), log.nHosts);
    }
    if (log.nStatusCount >= 0) {
        EXPECT_EQ(pDoc->m_mapStatusCount.Count(log.nStatus), log.nStatusCount);
    }
}

INSTANTIATE_TEST_SUITE_P(SharedData, RealLogTest, testing::ValuesIn(kRealLogs),
                         [](const testing::TestParamInfo<RealLog>& info) {
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace quelbrin
