#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/run/AnalysisView.h"
#include "engine/tables/LogStatistics.h"
#include "report/FormSnapshot.h"
#include "report/ListCtrlEx.h"
#include "report/ReportTexts.h"
#include "report/TableRefill.h"

namespace quelbrin {
namespace {

std::string Line(const std::string& host, const std::string& status, const std::string& size) {
    return host + R"( - - [10/Oct/2012:13:55:36 +0800] "GET / HTTP/1.1" )" + status + " " + size;
}

std::vector<std::vector<std::string>> Rows(const CListCtrlEx& list) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < list.GetItemCount(); ++r) {
        std::vector<std::string>& row = rows.emplace_back();
        for (int c = 0; c < list.GetColumnCount(); ++c) row.emplace_back(list.GetItemText(r, c));
    }
    return rows;
}

using Table = std::vector<std::vector<std::string>>;

class Refill : public testing::Test {
protected:
    Refill() {
        InsertStatusColumns(m_listStatus);
        InsertHostColumns(m_listHost);
    }
    void Parse(const std::vector<std::string>& lines) {
        std::int64_t n = 0;
        for (const std::string& line : lines) m_stats.ParseLine(++n, line);
    }

    CLogStatistics m_stats;
    CListCtrlEx m_listStatus;
    CListCtrlEx m_listHost;
};

TEST(Columns, HaveTheFormsHeadingsAlignmentsAndWidths) {
    CListCtrlEx listHost;
    CListCtrlEx listStatus;
    InsertHostColumns(listHost);
    InsertStatusColumns(listStatus);
    struct Expected {
        const char* heading;
        int nFormat;
        int nWidth;
    };
    const std::vector<Expected> host = {{"IP地址", LVCFMT_LEFT, 130},
                                        {"访问次数", LVCFMT_RIGHT, 72},
                                        {"总流量(字节)", LVCFMT_RIGHT, 100},
                                        {"百分比", LVCFMT_RIGHT, 60}};
    const std::vector<Expected> status = {
        {"错误码", LVCFMT_LEFT, 55}, {"次数", LVCFMT_RIGHT, 70}, {"百分比", LVCFMT_RIGHT, 55}};
    for (const auto& [pList, expected] :
         {std::pair{&listHost, host}, std::pair{&listStatus, status}}) {
        ASSERT_EQ(pList->GetColumnCount(), static_cast<int>(expected.size()));
        for (int c = 0; c < pList->GetColumnCount(); ++c) {
            EXPECT_EQ(pList->GetColumn(c).strHeading,
                      expected[static_cast<std::size_t>(c)].heading);
            EXPECT_EQ(pList->GetColumn(c).nFormat, expected[static_cast<std::size_t>(c)].nFormat);
            EXPECT_EQ(pList->GetColumn(c).nWidth, expected[static_cast<std::size_t>(c)].nWidth);
        }
    }
}

TEST(Columns, SortByTheirTypes) {
    // Each column's type shows in how it orders "10" and "9": numeric, text or percent.
    CListCtrlEx listHost;
    InsertHostColumns(listHost);
    listHost.ReplaceRows({ListRow{{"9", "9", "9", "9%"}}, ListRow{{"10", "10", "10", "10%"}}});
    const std::vector<std::string> descendingFirst = {"9", "10", "10", "10%"};
    for (int c = 0; c < 4; ++c) {
        listHost.SortTextItems(c, false);
        EXPECT_EQ(listHost.GetItemText(0, c), descendingFirst[static_cast<std::size_t>(c)])
            << "column " << c;
    }
    CListCtrlEx listStatus;
    InsertStatusColumns(listStatus);
    listStatus.ReplaceRows({ListRow{{"9", "9", "9%"}}, ListRow{{"10", "10", "10%"}}});
    for (int c = 0; c < 3; ++c) {
        listStatus.SortTextItems(c, false);
        EXPECT_EQ(listStatus.GetItemText(0, c), c == 2 ? "10%" : "10") << "column " << c;
    }
}

TEST_F(Refill, StatusRowsByCountWithShareOfRequests) {
    std::vector<std::string> lines;
    for (int i = 0; i < 5; ++i) lines.push_back(Line("h", "200", "1"));
    lines.push_back(Line("h", "404", "1"));
    lines.push_back(Line("h", "404", "1"));
    Parse(lines);
    RefillTables(m_stats, m_listStatus, m_listHost);
    EXPECT_EQ(Rows(m_listStatus), (Table{{"200", "5", "71.43%"}, {"404", "2", "28.57%"}}));
}

TEST_F(Refill, EqualCountsKeepTheInsertionOrderOfTheFirstCells) {
    // Statuses arrive as 200, 1000 (numeric order) but "1000" sorts before "200" on insertion;
    // with identical counts no row is exchanged.
    Parse({Line("b", "200", "10"), Line("a", "1000", "10"), Line("10.0.0.9", "1000", "10"),
           Line("10.0.0.10", "200", "10")});
    RefillTables(m_stats, m_listStatus, m_listHost);
    EXPECT_EQ(Rows(m_listStatus), (Table{{"1000", "2", "50.00%"}, {"200", "2", "50.00%"}}));
    EXPECT_EQ(Rows(m_listHost), (Table{{"10.0.0.10", "1", "10", "25.00%"},
                                       {"10.0.0.9", "1", "10", "25.00%"},
                                       {"a", "1", "10", "25.00%"},
                                       {"b", "1", "10", "25.00%"}}));
    // The same counts but a status past "200" in byte order.
    CLogStatistics stats;
    stats.ParseLine(1, Line("h", "200", "1"));
    stats.ParseLine(2, Line("h", "302", "1"));
    RefillTables(stats, m_listStatus, m_listHost);
    EXPECT_EQ(Rows(m_listStatus), (Table{{"200", "1", "50.00%"}, {"302", "1", "50.00%"}}));
}

TEST_F(Refill, HostRowsByCountWithShareOfTraffic) {
    Parse({Line("10.0.0.1", "200", "3000000000"), Line("10.0.0.2", "200", "1000000000"),
           Line("10.0.0.1", "200", "-"), Line("10.0.0.1", "404", "0"),
           Line("10.0.0.3", "200", "-1000000000")});
    const std::string strCaption = RefillTables(m_stats, m_listStatus, m_listHost).value();
    // Total traffic 4000000000: the negative size lowers its host only.
    EXPECT_EQ(Rows(m_listHost), (Table{{"10.0.0.1", "3", "3000000000", "75.00%"},
                                       {"10.0.0.2", "1", "1000000000", "25.00%"},
                                       {"10.0.0.3", "1", "-1000000000", "-25.00%"}}));
    EXPECT_EQ(strCaption, "主机地址分析结果(IP数3):");
}

TEST_F(Refill, NoTrafficGivesZeroShares) {
    Parse({Line("a", "200", "-"), Line("b", "200", "-7")});
    RefillTables(m_stats, m_listStatus, m_listHost);
    EXPECT_EQ(Rows(m_listHost), (Table{{"a", "1", "0", "0.00%"}, {"b", "1", "-7", "0.00%"}}));
}

TEST_F(Refill, EmptyStatisticsEmptyBothTables) {
    Parse({Line("a", "200", "1"), "malformed"});
    RefillTables(m_stats, m_listStatus, m_listHost);
    ASSERT_EQ(m_listHost.GetItemCount(), 1);
    m_stats.ResetStatistics();
    m_stats.ParseLine(1, "malformed");
    EXPECT_EQ(RefillTables(m_stats, m_listStatus, m_listHost), "主机地址分析结果(IP数0):");
    EXPECT_EQ(m_listHost.GetItemCount(), 0);
    EXPECT_EQ(m_listStatus.GetItemCount(), 0);
    // The columns stay.
    EXPECT_EQ(m_listHost.GetColumnCount(), 4);
    EXPECT_EQ(m_listStatus.GetColumnCount(), 3);
}

class CountingObserver final : public IListObserver {
public:
    void OnRowsAboutToBeReset() override { ++nResetsBegun; }
    void OnRowsReset() override { ++nResets; }
    void OnRowsAboutToBeSorted() override { ++nSorts; }
    void OnRowsSorted(int, const std::vector<int>&) override { ++nSorts; }
    void OnRowsChanged(int, int) override { ++nChanges; }
    int nResetsBegun = 0;
    int nResets = 0;
    int nSorts = 0;
    int nChanges = 0;
};

// The status table as the list built it when each row was inserted in its place: the statuses
// in numeric order, each placed by the byte order of its text, then the sort by count.
Table StatusTableByInsertion(const CLogStatistics& stats) {
    CListCtrlEx list;
    InsertStatusColumns(list);
    for (const auto& [nStatus, nCount] : stats.m_mapStatusCount.Entries()) {
        const std::string strStatus = FormatDecimal(std::int64_t{nStatus});
        const std::string strCount = FormatDecimal(nCount);
        const std::string strShare =
            FormatShare(static_cast<double>(nCount), static_cast<double>(stats.m_nRequests));
        const std::string_view cells[] = {strStatus, strCount, strShare};
        list.InsertItem(cells);
    }
    list.SortTextItems(1, false);
    return Rows(list);
}

// Equal counts keep the order the quicksort leaves them in, which starts from the byte order of
// the status texts: negative statuses, statuses past 999 (kept apart from the common ones), the
// saturated extremes, and counts that repeat a lot.
TEST_F(Refill, StatusRowsAreThoseOfInsertingEachStatusInItsPlace) {
    std::mt19937 random(20261220);
    const std::vector<std::int32_t> vecFixed = {
        0,     1,    2,      9,  10, 99,  100,  200,   404,        999,
        1000,  1001, 10000,  -1, -2, -10, -100, 65535, 2147483647, -2147483647 - 1,
        30000, 3000, 300000, 3};
    for (const int nStatuses : {5, 40, 300, 5000}) {
        SCOPED_TRACE(nStatuses);
        CLogStatistics stats;
        std::int64_t nLine = 0;
        for (int i = 0; i < nStatuses; ++i) {
            std::int32_t nStatus = 0;
            switch (random() % 4) {
                case 0:
                    nStatus = vecFixed[random() % vecFixed.size()];
                    break;
                case 1:
                    nStatus = static_cast<std::int32_t>(random() % 1000);
                    break;
                case 2:
                    nStatus = static_cast<std::int32_t>(random() % 200000) - 100000;
                    break;
                default:
                    nStatus = static_cast<std::int32_t>(random());
            }
            const int nHits = 1 + static_cast<int>(random() % 3);
            for (int h = 0; h < nHits; ++h)
                stats.ParseLine(++nLine, Line("h", std::to_string(nStatus), "1"));
        }
        ASSERT_TRUE(RefillTables(stats, m_listStatus, m_listHost));
        EXPECT_EQ(Rows(m_listStatus), StatusTableByInsertion(stats));
    }
}

// Two million distinct statuses, as a log that swaps the status and size fields gives. Inserting
// each row in its place took over five minutes; built in order and sorted once, a second.
TEST(RefillManyStatuses, TwoMillionDistinctStatusesFillTheTable) {
    constexpr std::int32_t kStatuses = 2000000;
    CLogStatistics stats;
    for (std::int32_t i = 0; i < kStatuses; ++i) {
        // Ascending numbers whose texts are far from byte order; every third one seen twice.
        const std::int32_t nStatus = 1000 + i;
        const int nHits = i % 3 == 0 ? 2 : 1;
        for (int h = 0; h < nHits; ++h) stats.m_mapStatusCount.Increment(nStatus);
        stats.m_nRequests += nHits;
    }
    CListCtrlEx listStatus;
    CListCtrlEx listHost;
    InsertStatusColumns(listStatus);
    InsertHostColumns(listHost);
    ASSERT_TRUE(RefillTables(stats, listStatus, listHost));
    ASSERT_EQ(listStatus.GetItemCount(), kStatuses);
    // Counts of 2 first, then 1; each row whole.
    const int nTwice = (kStatuses + 2) / 3;
    EXPECT_EQ(listStatus.GetItemText(0, 1), "2");
    EXPECT_EQ(listStatus.GetItemText(nTwice - 1, 1), "2");
    EXPECT_EQ(listStatus.GetItemText(nTwice, 1), "1");
    EXPECT_EQ(listStatus.GetItemText(kStatuses - 1, 1), "1");
    for (const int nRow : {0, nTwice - 1, nTwice, kStatuses - 1}) {
        const std::int64_t nStatus = std::stoll(std::string(listStatus.GetItemText(nRow, 0)));
        EXPECT_EQ(stats.m_mapStatusCount.Count(static_cast<std::int32_t>(nStatus)),
                  std::stoll(std::string(listStatus.GetItemText(nRow, 1))));
    }
}

// A stop set while the run fills its tables (File New, closing the window) makes the refill give
// up: no caption, and the form says it has no tables to show.
TEST_F(Refill, AStoppedRefillGivesNoCaptionAndNoTablesToShow) {
    Parse({Line("a", "200", "1"), Line("b", "404", "2")});
    const std::atomic<bool> bStop{true};
    EXPECT_EQ(RefillTables(m_stats, m_listStatus, m_listHost, &bStop), std::nullopt);
    FormSnapshot form;
    EXPECT_FALSE(RefreshForm(m_stats, kHintRunFinished, form, &bStop));
    EXPECT_FALSE(form.bHasTables);
    EXPECT_EQ(form.strRequests, "2");  // the counters are still those of the statistics
    // An observer still hears the reset closed.
    CountingObserver observer;
    m_listStatus.SetObserver(&observer);
    RefillTables(m_stats, m_listStatus, m_listHost, &bStop);
    EXPECT_EQ(observer.nResetsBegun, observer.nResets);
    const std::atomic<bool> bGo{false};
    EXPECT_TRUE(RefreshForm(m_stats, kHintRunFinished, form, &bGo));
    EXPECT_TRUE(form.bHasTables);
}

TEST_F(Refill, TellsEachTableOnceAtTheEnd) {
    Parse({Line("a", "200", "1"), Line("b", "404", "2"), Line("b", "404", "2")});
    CountingObserver hostObserver;
    CountingObserver statusObserver;
    m_listHost.SetObserver(&hostObserver);
    m_listStatus.SetObserver(&statusObserver);
    RefillTables(m_stats, m_listStatus, m_listHost);
    for (const CountingObserver* pObserver : {&hostObserver, &statusObserver}) {
        EXPECT_EQ(pObserver->nResetsBegun, 1);
        EXPECT_EQ(pObserver->nResets, 1);
        EXPECT_EQ(pObserver->nChanges, 0);
        EXPECT_EQ(pObserver->nSorts, 0);
    }
}

}  // namespace
}  // namespace quelbrin
