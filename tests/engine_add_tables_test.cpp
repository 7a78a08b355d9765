// Statistics counted in two parts and added together are those of one count over every line,
// whichever part saw a key first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RealData.h"
#include "TablesText.h"
#include "engine/tables/AddTables.h"
#include "engine/tables/LogStatistics.h"

namespace quelbrin {
namespace {

namespace fs = std::filesystem;

// The text of the tables without the totals and the malformed line numbers, which AddTables
// leaves to its caller.
std::string KeyedTablesOf(const CLogStatistics& stats) {
    std::string text = test::TablesOf(stats);
    return text.substr(text.find('\n', text.find('\n') + 1) + 1);
}

TEST(AddTables, TwoPartsAddUpToOneCountOverTheirLines) {
    QUELBRIN_NEED_REAL_DATA(QUELBRIN_REAL_DATA_DIR);
    std::vector<std::string> lines;
    std::vector<fs::path> logs;
    for (const auto& entry : fs::directory_iterator(QUELBRIN_REAL_DATA_DIR))
        if (entry.path().extension() == ".log") logs.push_back(entry.path());
    std::sort(logs.begin(), logs.end());
    for (const fs::path& log : logs) {
        std::ifstream in(log, std::ios::binary);
        for (std::string strLine; std::getline(in, strLine);) lines.push_back(strLine);
    }
    ASSERT_GT(lines.size(), 10000U);
    AnalysisOptions options;
    options.nPanels = kPanelAll;
    options.vecStatuses = {"2xx", "3xx", "404", "5xx"};
    CLogStatistics whole;
    whole.SetAnalysisOptions(options);
    for (std::size_t i = 0; i < lines.size(); ++i)
        whole.ParseLine(static_cast<std::int64_t>(i) + 1, lines[i]);
    ASSERT_GT(whole.m_nFiltered, 0U);
    ASSERT_GT(whole.m_panels.m_tableAgents.size(), 100U);

    // Lines dealt to the parts in turns of this many (0: all to the second, the first empty).
    for (const std::size_t nTurn : {std::size_t{1}, std::size_t{700}, std::size_t{0}}) {
        SCOPED_TRACE(nTurn);
        CLogStatistics parts[2];
        for (CLogStatistics& part : parts) part.SetAnalysisOptions(options);
        std::int64_t nLines[2] = {0, 0};
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::size_t nPart = nTurn == 0 ? 1 : (i / nTurn) % 2;
            parts[nPart].ParseLine(++nLines[nPart], lines[i]);
        }
        AddTables(parts[0], parts[1]);
        EXPECT_EQ(KeyedTablesOf(parts[0]), KeyedTablesOf(whole));
    }
}

}  // namespace
}  // namespace quelbrin
