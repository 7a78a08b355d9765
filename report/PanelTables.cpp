/*
 * Turns the counted tables of a run into rows of list controls, ordered by count, and finds text
 * in such lists. RefreshPanels leads the work: for each table panel asked for, a fill function
 * builds rows in key order in a local store, hands them to the list whole and then sorts the list
 * by its count column. Columns must exist before a fill, which takes its cell count from them, so
 * the PanelSnapshot constructor inserts them. Column order, cell order and PanelCountColumn
 * describe one layout and must change together. A false result from a fill or from RefreshPanels
 * means that a stop was asked for.
 */
#include "report/PanelTables.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/util/DecimalText.h"
#include "report/RefillSupport.h"
#include "res/PanelStrings.h"
#include "res/Strings.h"

namespace quelbrin {
namespace {

// The part of `key` before its first space, and the rest after that space; a key without one is
// all rest ("" first), as the engine never writes such a key for these tables.
std::pair<std::string_view, std::string_view> SplitFirst(std::string_view key) {
    // Both results are views into `key` and last only as long as its bytes. "GET /a b" gives "GET"
    // and "/a b": later spaces stay in the rest.
    const std::size_t nSpace = key.find(' ');
    if (nSpace == std::string_view::npos) return {std::string_view{}, key};
    return {key.substr(0, nSpace), key.substr(nSpace + 1)};
}

// The cells of one row of a keyed table: the key's parts, then hits, then (for the tables that
// count them) bytes.
std::size_t RowCells(PanelTable table, std::string_view key, std::string_view hits,
                     std::string_view bytes, std::array<std::string_view, 4>& cells) {
    // The order of the cells must be that of InsertPanelColumns for the same table. The result
    // says how many of the four cells are in use, so that the caller passes on no more than the
    // table has columns.
    switch (table) {
        case PanelTable::kPaths: {
            const auto [method, path] = SplitFirst(key);
            cells = {method, path, hits, bytes};
            return 4;
        }
        case PanelTable::kErrors: {
            // Two splits take the key apart from the left: "404 GET /a b" gives "404", then "GET",
            // and the path "/a b" keeps its space.
            const auto [status, request] = SplitFirst(key);
            const auto [method, path] = SplitFirst(request);
            cells = {status, method, path, hits};
            return 4;
        }
        case PanelTable::kAgents:
            cells = {key, hits, bytes, {}};
            return 3;
        default:
            cells = {key, hits, {}, {}};
            return 2;
    }
}

bool SortByCount(PanelTable table, CListCtrlEx& list, const std::atomic<bool>* pStop) {
    // A false from the sort counts as a failure only if a stop was asked for; without one the fill
    // still succeeds.
    return list.SortTextItems(PanelCountColumn(table), false, 0, -1, pStop) || !IsStopped(pStop);
}

bool AsciiContains(std::string_view text, std::string_view needle) {
    // Folds only A to Z, on both sides, so "GET" finds "get", while bytes outside ASCII must match
    // exactly.
    if (needle.size() > text.size()) return false;
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

}  // namespace

void InsertPanelColumns(PanelTable table, CListCtrlEx& list) {
    switch (table) {
        case PanelTable::kPaths:
            list.InsertColumn(0, res::kPanelHeadingMethod, LVCFMT_LEFT, SORT_TEXT, 60);
            list.InsertColumn(1, res::kPanelHeadingPath, LVCFMT_LEFT, SORT_TEXT, 320);
            list.InsertColumn(2, res::kHeadingHits, LVCFMT_RIGHT, SORT_INT, 72);
            list.InsertColumn(3, res::kHeadingBytes, LVCFMT_RIGHT, SORT_INT, 100);
            break;
        case PanelTable::kErrors:
            list.InsertColumn(0, res::kHeadingStatus, LVCFMT_LEFT, SORT_INT, 55);
            list.InsertColumn(1, res::kPanelHeadingMethod, LVCFMT_LEFT, SORT_TEXT, 60);
            list.InsertColumn(2, res::kPanelHeadingPath, LVCFMT_LEFT, SORT_TEXT, 320);
            list.InsertColumn(3, res::kHeadingCount, LVCFMT_RIGHT, SORT_INT, 72);
            break;
        case PanelTable::kReferrers:
            list.InsertColumn(0, res::kPanelHeadingReferrer, LVCFMT_LEFT, SORT_TEXT, 420);
            list.InsertColumn(1, res::kHeadingHits, LVCFMT_RIGHT, SORT_INT, 72);
            break;
        case PanelTable::kAgents:
            list.InsertColumn(0, res::kPanelHeadingAgent, LVCFMT_LEFT, SORT_TEXT, 380);
            list.InsertColumn(1, res::kHeadingHits, LVCFMT_RIGHT, SORT_INT, 72);
            list.InsertColumn(2, res::kHeadingBytes, LVCFMT_RIGHT, SORT_INT, 100);
            break;
        case PanelTable::kHostStatus:
            list.InsertColumn(0, res::kHeadingHost, LVCFMT_LEFT, SORT_TEXT, 130);
            list.InsertColumn(1, res::kHeadingHits, LVCFMT_RIGHT, SORT_INT, 72);
            // Class c goes into column 2 + c, after host and hits. FillHostStatusPanel writes its
            // class counts in a fixed order, which the class names must follow.
            for (std::size_t c = 0; c < kStatusClasses; ++c) {
                list.InsertColumn(static_cast<int>(2 + c), res::kStatusClassNames[c], LVCFMT_RIGHT,
                                  SORT_INT, 64);
            }
            break;
    }
}

// The index of the hits or count column as InsertPanelColumns places it, for example 2 for paths,
// where method and path come first. A column added before it must be counted here, or the list is
// sorted by the wrong one.
int PanelCountColumn(PanelTable table) {
    switch (table) {
        case PanelTable::kPaths:
            return 2;
        case PanelTable::kErrors:
            return 3;
        default:
            return 1;
    }
}

bool FillKeyedPanel(PanelTable table, const CKeyedTable& keys, CListCtrlEx& list,
                    const std::atomic<bool>* pStop) {
    {
        // The inner block ends this guard before the sort starts.
        const CRedrawOff redrawOff(list);
        const std::vector<std::uint32_t> vecOrder = keys.SortedOrder();
        // Until ReplaceRows the new rows are only in a local store, so a stop here or in the loop
        // leaves the list's earlier rows in place.
        if (IsStopped(pStop)) return false;
        CRowStore rows;
        rows.SetCellCount(static_cast<std::size_t>(std::max(list.GetColumnCount(), 1)));
        rows.Reserve(vecOrder.size());
        constexpr std::size_t kAhead = 32;
        std::array<std::string_view, 4> cells;
        for (std::size_t i = 0; i < vecOrder.size(); ++i) {
            if (i % kRowsPerStopCheck == 0 && IsStopped(pStop)) return false;
            // Key order jumps about in the table, so the entry needed 32 rows later is fetched
            // early. The bound keeps the index inside vecOrder: with 100 rows the last prefetch is
            // at i = 67, for row 99.
            if (i + kAhead < vecOrder.size()) keys.PrefetchEntryAt(vecOrder[i + kAhead]);
            const CHostTable::Entry entry = keys.EntryAt(vecOrder[i]);
            // The cells view these two texts, which therefore have to live until InsertRow has
            // read them.
            const CDecimalText hits(entry.counts.nHits);
            const CDecimalText bytes(entry.counts.nBytes.Value());
            const std::size_t nCells = RowCells(table, entry.host, hits, bytes, cells);
            rows.InsertRow(rows.size(), std::span<const std::string_view>(cells.data(), nCells));
        }
        // Keys are distinct and in ascending byte order: appending is what inserting does.
        list.ReplaceRows(std::move(rows));
    }
    // If the sort is stopped, the list already has all its new rows, but the result is false.
    return SortByCount(table, list, pStop);
}

bool FillHostStatusPanel(const CHostTable& hosts, const CPanels& panels, CListCtrlEx& list,
                         const std::atomic<bool>* pStop) {
    {
        const CRedrawOff redrawOff(list);
        const std::vector<std::uint32_t> vecOrder = hosts.SortedOrder();
        if (IsStopped(pStop)) return false;
        CRowStore rows;
        rows.SetCellCount(static_cast<std::size_t>(std::max(list.GetColumnCount(), 1)));
        rows.Reserve(vecOrder.size());
        for (std::size_t i = 0; i < vecOrder.size(); ++i) {
            if (i % kRowsPerStopCheck == 0 && IsStopped(pStop)) return false;
            const CHostTable::Entry entry = hosts.EntryAt(vecOrder[i]);
            // The same entry number selects the host and its class counts, so `hosts` and `panels`
            // must belong to the same run.
            const ClassCounts& classes = panels.HostClasses(vecOrder[i]);
            const CDecimalText hits(entry.counts.nHits);
            const CDecimalText c2(classes[kClass2xx]);
            const CDecimalText c3(classes[kClass3xx]);
            const CDecimalText c4(classes[kClass4xx]);
            const CDecimalText c5(classes[kClass5xx]);
            const CDecimalText cOther(classes[kClassOther]);
            // Seven cells, in the column order of the host-by-status table.
            const std::string_view cells[] = {entry.host, hits, c2, c3, c4, c5, cOther};
            rows.InsertRow(rows.size(), cells);
        }
        list.ReplaceRows(std::move(rows));
    }
    return SortByCount(PanelTable::kHostStatus, list, pStop);
}

PanelSnapshot::PanelSnapshot() {
    // The table's enum value is also its index in `lists`, so the values must run from 0 without
    // gaps.
    for (std::size_t i = 0; i < kPanelTables; ++i)
        InsertPanelColumns(static_cast<PanelTable>(i), lists[i]);
}

bool RefreshPanels(const CPanels& panels, const CHostTable& hosts, PanelSnapshot& snapshot,
                   const std::atomic<bool>* pStop) {
    snapshot.nAsked = panels.Asked();
    struct Keyed {
        Panel panel;
        PanelTable table;
        const CKeyedTable& keys;
    };
    // Ties the flag that asks for a panel to the table that names its list and layout, and to its
    // keys, held by reference and not copied.
    const Keyed keyed[] = {
        {kPanelPaths, PanelTable::kPaths, panels.m_tablePaths},
        {kPanelErrors, PanelTable::kErrors, panels.m_tableErrors},
        {kPanelReferrers, PanelTable::kReferrers, panels.m_tableReferrers},
        {kPanelAgents, PanelTable::kAgents, panels.m_tableAgents},
    };
    for (const Keyed& k : keyed) {
        // A panel that was not asked for is skipped, and its list keeps the rows it had.
        if (!panels.IsAsked(k.panel)) continue;
        if (!FillKeyedPanel(k.table, k.keys, snapshot.lists[static_cast<std::size_t>(k.table)],
                            pStop)) {
            return false;
        }
    }
    if (panels.IsAsked(kPanelHostStatus) &&
        !FillHostStatusPanel(hosts, panels,
                             snapshot.lists[static_cast<std::size_t>(PanelTable::kHostStatus)],
                             pStop)) {
        return false;
    }
    if (panels.IsAsked(kPanelTime)) snapshot.time = panels.m_time;
    // A stop that comes after the last fill still gives false, even though every list asked for is
    // filled.
    return !IsStopped(pStop);
}

int FindRow(const CListCtrlEx& list, std::string_view needle, int nStart, int nFirstColumn,
            int nLastColumn) {
    const int nRows = list.GetItemCount();
    // An empty needle finds nothing. Leaving on an empty list also keeps the remainder below from
    // dividing by zero.
    if (needle.empty() || nRows == 0) return -1;
    // A large nLastColumn thus means up to the last column.
    nLastColumn = std::min(nLastColumn, list.GetColumnCount() - 1);
    // After the last row comes the first.
    if (nStart < 0 || nStart >= nRows) nStart = 0;
    for (int i = 0; i < nRows; ++i) {
        // Visits each row once, beginning with nStart itself: with 10 rows and nStart 8 the order
        // is 8, 9, 0 and on to 7. To go on from a match, pass its row plus one, or the same row is
        // found again.
        const int nRow = (nStart + i) % nRows;
        for (int c = nFirstColumn; c <= nLastColumn; ++c) {
            if (AsciiContains(list.GetItemText(nRow, c), needle)) return nRow;
        }
    }
    return -1;
}

}  // namespace quelbrin
