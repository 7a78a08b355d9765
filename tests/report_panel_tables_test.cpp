// The details window's keyed tables: the form's row order (ascending key, then the list's sort by
// count, highest first), each key split into its columns, and finding a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "TextSortReference.h"
#include "report/ListCtrlEx.h"
#include "report/PanelTables.h"

namespace quelbrin {
namespace {

using Table = std::vector<std::vector<std::string>>;

// Copies out the text of each cell in the list's current row order, so comparing two Tables checks
// order and content together.
Table Rows(const CListCtrlEx& list) {
    Table rows;
    for (int r = 0; r < list.GetItemCount(); ++r) {
        std::vector<std::string>& row = rows.emplace_back();
        for (int c = 0; c < list.GetColumnCount(); ++c) row.emplace_back(list.GetItemText(r, c));
    }
    return rows;
}

// One key before it reaches the table. A key of several parts is a single string with one space
// between them, such as "404 GET /a".
struct Counted {
    std::string key;
    std::uint64_t nHits;
    std::int64_t nBytes;
};

// Counts are added to the entry rather than set, so a key filled twice ends as one entry holding
// both sums.
void Fill(CKeyedTable& table, const std::vector<Counted>& keys) {
    for (const Counted& k : keys) {
        HostCounts& counts = *table.FindOrInsert(k.key).pCounts;
        counts.nHits += k.nHits;
        counts.nBytes += k.nBytes;
    }
}

// The rows written out by hand from the keys: ascending unsigned byte order, the key's parts as
// columns, then the text-comparing quicksort by the count column, descending.
Table Expected(PanelTable table, std::vector<Counted> keys) {
    std::sort(keys.begin(), keys.end(), [](const Counted& a, const Counted& b) {
        return std::lexicographical_compare(
            a.key.begin(), a.key.end(), b.key.begin(), b.key.end(), [](char x, char y) {
                // Without the casts, bytes from 0x80 up would be negative where char is signed,
                // and "/\xFF" would sort before "/A" instead of after it.
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
            });
    });
    std::vector<reference::Row> rows;
    for (const Counted& k : keys) {
        const std::string hits = std::to_string(k.nHits);
        const std::string bytes = std::to_string(k.nBytes);
        std::vector<std::string> cells;
        // Returns the text before the first space and removes it, with the space, from rest: "404
        // GET /a" gives "404" and leaves "GET /a". With no space, find gives npos, n + 1 wraps to
        // 0, and rest stays whole while also being returned.
        const auto cut = [](std::string& rest) {
            const std::size_t n = rest.find(' ');
            std::string first = rest.substr(0, n);
            rest.erase(0, n + 1);
            return first;
        };
        std::string rest = k.key;
        switch (table) {
            case PanelTable::kPaths: {
                std::string method = cut(rest);
                cells = {method, rest, hits, bytes};
                break;
            }
            // The status comes off first, then the method, and what remains is the path. This
            // table has no bytes column, so only the hits follow.
            case PanelTable::kErrors: {
                std::string status = cut(rest);
                std::string method = cut(rest);
                cells = {status, method, rest, hits};
                break;
            }
            case PanelTable::kAgents:
                cells = {k.key, hits, bytes};
                break;
            // Of the tables the test passes in, only the referrers come here: the key stays whole,
            // spaces included, beside its hits.
            default:
                cells = {k.key, hits};
                break;
        }
        rows.push_back({cells, 0});
    }
    const int nCount = PanelCountColumn(table);
    // A quicksort does not keep rows of equal count in their earlier order, so the result for ties
    // depends on the order going in. That is why the keys are sorted first. The last argument is
    // the index of the last row, not the row count.
    reference::SortRange(rows, static_cast<std::size_t>(nCount), SORT_INT, false, 0,
                         static_cast<int>(rows.size()) - 1);
    Table out;
    for (const reference::Row& row : rows) out.push_back(row.cells);
    return out;
}

TEST(PanelTables, KeyedTablesFollowTheFormsOrderWithTheKeySplitIntoColumns) {
    // The fixed seed gives the same keys and counts on every run, so a failure can be repeated.
    std::mt19937 random(7);
    const std::vector<std::string> methods = {"GET", "POST", "-", "HEAD"};
    const std::vector<std::string> paths = {"/",     "/a", "/b?q=1",      "/\xC3\xA9t\xC3\xA9",
                                            "/\xFF", "/A", "/index.html", "/a/b/c"};
    for (const PanelTable table :
         {PanelTable::kPaths, PanelTable::kErrors, PanelTable::kReferrers, PanelTable::kAgents}) {
        SCOPED_TRACE(static_cast<int>(table));
        std::vector<Counted> keys;
        for (const std::string& method : methods) {
            for (const std::string& path : paths) {
                std::string key = method;
                key += ' ';
                key += path;
                // Only the errors table has a status in front of the method. The referrers and
                // agents get the same "GET /a" keys, which must come out unsplit in one column.
                if (table == PanelTable::kErrors) key.insert(0, random() % 2 ? "404 " : "500 ");
                // Hits of few values, so that the sort meets many ties.
                keys.push_back({key, 1 + random() % 3, static_cast<std::int64_t>(random() % 1000)});
            }
        }
        // The same key twice is one row: the table adds up its counts.
        std::sort(keys.begin(), keys.end(),
                  [](const Counted& a, const Counted& b) { return a.key < b.key; });
        // Expected makes one row per element and adds nothing up, so a repeated key would give it
        // two rows against the table's one. std::unique drops only neighbours, hence the sort
        // before it. The 4 methods and 8 paths as listed make 32 different keys.
        keys.erase(std::unique(keys.begin(), keys.end(),
                               [](const Counted& a, const Counted& b) { return a.key == b.key; }),
                   keys.end());
        CKeyedTable counted;
        Fill(counted, keys);
        CListCtrlEx list;
        InsertPanelColumns(table, list);
        ASSERT_TRUE(FillKeyedPanel(table, counted, list));
        EXPECT_EQ(Rows(list), Expected(table, keys));
    }
}

TEST(PanelTables, ColumnsHaveTheirHeadingsAndTheCountColumnIsAnInteger) {
    // Inside this test the struct's name hides the Expected function above.
    struct Expected {
        PanelTable table;
        std::vector<std::string> headings;
        int nCount;
    };
    const Expected expected[] = {
        {PanelTable::kPaths, {"方法", "路径", "访问次数", "总流量(字节)"}, 2},
        {PanelTable::kErrors, {"错误码", "方法", "路径", "次数"}, 3},
        {PanelTable::kReferrers, {"来源页", "访问次数"}, 1},
        {PanelTable::kAgents, {"客户端", "访问次数", "总流量(字节)"}, 1},
        {PanelTable::kHostStatus, {"IP地址", "访问次数", "2xx", "3xx", "4xx", "5xx", "其他"}, 1},
    };
    for (const Expected& e : expected) {
        CListCtrlEx list;
        InsertPanelColumns(e.table, list);
        std::vector<std::string> headings;
        for (int c = 0; c < list.GetColumnCount(); ++c)
            headings.push_back(list.GetColumn(c).strHeading);
        EXPECT_EQ(headings, e.headings);
        EXPECT_EQ(PanelCountColumn(e.table), e.nCount);
        // nCount is an index from zero, so the paths table's 2 is its third heading, 访问次数.
        EXPECT_EQ(list.GetColumn(e.nCount).nFormat, LVCFMT_RIGHT);
    }
}

TEST(PanelTables, AStoppedRefillGivesUpAndSaysSo) {
    CKeyedTable counted;
    for (int i = 0; i < 10000; ++i) Fill(counted, {{"GET /" + std::to_string(i), 1, 1}});
    CListCtrlEx list;
    InsertPanelColumns(PanelTable::kPaths, list);
    // The flag is already set when the refill starts, so the outcome does not depend on timing.
    // Only the returned false is checked, not what the list holds afterwards.
    const std::atomic<bool> bStop{true};
    EXPECT_FALSE(FillKeyedPanel(PanelTable::kPaths, counted, list, &bStop));
}

TEST(PanelTables, FindRowLooksFromTheStartRowOnwardsWrapsAroundAndIgnoresAsciiCase) {
    CListCtrlEx list;
    InsertPanelColumns(PanelTable::kAgents, list);
    // Each row has one cell per column of the agents table: agent, hits, bytes. The expected
    // results below are indices into this order, so moving a row changes them.
    const std::vector<ListRow> rows = {
        {CRowCells({"Mozilla/5.0 (X11)", "5", "10"}), -1, 0, 0},
        {CRowCells({"curl/8.0", "4", "20"}), -1, 0, 0},
        {CRowCells({"MOZILLA-like bot", "3", "30"}), -1, 0, 0},
        {CRowCells({"Wget", "12", "40"}), -1, 0, 0},
    };
    list.ReplaceRows(rows);
    struct Case {
        const char* needle;
        int nStart;
        int nFirstColumn;
        int nLastColumn;
        int nExpected;
    };
    // Both the start row and the last column belong to the search: "mozilla" from row 0 finds row
    // 0 itself, and columns 0 to 0 still cover the agent. From row 1, curl does not match and row
    // 2 does. A result of -1 means no row matched.
    const Case cases[] = {
        {"mozilla", 0, 0, 0, 0}, {"mozilla", 1, 0, 0, 2},  // the next one on
        {"mozilla", 3, 0, 0, 0},                           // wraps around to the top
        {"CURL", 0, 0, 0, 1},                              // ASCII case does not matter
        {"12", 0, 0, 0, -1},                               // the host column alone: no
        {"12", 0, 0, 2, 3},                                // any column: the hits of Wget
        {"", 0, 0, 2, -1},                                 // nothing to look for
        {"absent", 0, 0, 2, -1}, {"wget", 99, 0, 0, 3},    // a start past the end is the last row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needle);
        EXPECT_EQ(FindRow(list, c.needle, c.nStart, c.nFirstColumn, c.nLastColumn), c.nExpected);
    }
}

}  // namespace
}  // namespace quelbrin
