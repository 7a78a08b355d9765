#include "report/TableRefill.h"

#include <algorithm>
#include <vector>

#include "engine/DecimalText.h"
#include "engine/LogStatistics.h"
#include "engine/TwoCores.h"
#include "report/ListCtrlEx.h"
#include "report/ReportTexts.h"
#include "res/Strings.h"

namespace quelbrin {
namespace {

// The column both tables open sorted by: the count, highest first.
constexpr int kCountColumn = 1;

void FillStatusTable(const CLogStatistics& stats, CListCtrlEx& listStatus) {
    listStatus.SetRedraw(false);
    listStatus.DeleteAllItems();
    const double requests = static_cast<double>(stats.m_nRequests);
    for (const auto& [nStatus, nCount] : stats.m_mapStatusCount.Entries()) {
        const std::string strStatus = FormatDecimal(std::int64_t{nStatus});
        const std::string strCount = FormatDecimal(nCount);
        const std::string strShare = FormatShare(static_cast<double>(nCount), requests);
        const std::string_view cells[] = {strStatus, strCount, strShare};
        listStatus.InsertItem(cells);
    }
    listStatus.SortTextItems(kCountColumn, false, 0, -1);
    listStatus.SetRedraw(true);
}

// Rows [nFirst, nLast) of the host table, hosts in key order, appended to `rows`.
void AppendHostRows(const CHostTable& hosts, const std::vector<std::uint32_t>& vecOrder,
                    std::size_t nFirst, std::size_t nLast, double total, CRowStore& rows) {
    // In key order the entries are all over the table: load a few ahead.
    constexpr std::size_t kAhead = 32;
    for (std::size_t i = nFirst; i < nLast; ++i) {
        if (i + kAhead < nLast) hosts.PrefetchEntryAt(vecOrder[i + kAhead]);
        const CHostTable::Entry entry = hosts.EntryAt(vecOrder[i]);
        const CDecimalText hits(entry.counts.nHits);
        const CDecimalText bytes(entry.counts.nBytes);
        const CShareText share(static_cast<double>(entry.counts.nBytes), total);
        const std::string_view cells[] = {entry.host, hits, bytes, share};
        rows.InsertRow(rows.size(), cells);
    }
}

void FillHostTable(const CLogStatistics& stats, CListCtrlEx& listHost) {
    listHost.SetRedraw(false);
    {
        const double total = static_cast<double>(stats.m_nTotalBytes);
        const std::vector<std::uint32_t> vecOrder = stats.m_mapHosts.SortedOrder();
        const std::size_t nHosts = vecOrder.size();
        // The hosts are distinct and in ascending byte order, so appending each row is what
        // inserting it in order would do. A large table is built in two halves at once, each
        // writing its own cells; the second half's rows then follow the first's.
        const std::size_t nCells = static_cast<std::size_t>(std::max(listHost.GetColumnCount(), 1));
        CRowStore rows;
        rows.SetCellCount(nCells);
        rows.Reserve(nHosts);
        constexpr std::size_t kTwoHalvesFrom = 1 << 16;
        if (nHosts < kTwoHalvesFrom) {
            AppendHostRows(stats.m_mapHosts, vecOrder, 0, nHosts, total, rows);
        } else {
            const std::size_t nMiddle = nHosts / 2;
            CRowStore secondHalf;
            secondHalf.SetCellCount(nCells);
            secondHalf.Reserve(nHosts - nMiddle);
            RunOnTwoCores(
                [&] { AppendHostRows(stats.m_mapHosts, vecOrder, 0, nMiddle, total, rows); },
                [&] {
                    AppendHostRows(stats.m_mapHosts, vecOrder, nMiddle, nHosts, total, secondHalf);
                });
            rows.Append(std::move(secondHalf));
        }
        listHost.ReplaceRows(std::move(rows));
    }
    listHost.SortTextItems(kCountColumn, false, 0, -1);
    listHost.SetRedraw(true);
}

}  // namespace

void InsertHostColumns(CListCtrlEx& listHost) {
    listHost.InsertColumn(0, res::kHeadingHost, LVCFMT_LEFT, SORT_TEXT, 130);
    listHost.InsertColumn(1, res::kHeadingHits, LVCFMT_RIGHT, SORT_INT, 72);
    listHost.InsertColumn(2, res::kHeadingBytes, LVCFMT_RIGHT, SORT_INT, 100);
    listHost.InsertColumn(3, res::kHeadingPercent, LVCFMT_RIGHT, SORT_PERCENT, 60);
}

void InsertStatusColumns(CListCtrlEx& listStatus) {
    listStatus.InsertColumn(0, res::kHeadingStatus, LVCFMT_LEFT, SORT_INT, 55);
    listStatus.InsertColumn(1, res::kHeadingCount, LVCFMT_RIGHT, SORT_INT, 70);
    listStatus.InsertColumn(2, res::kHeadingPercent, LVCFMT_RIGHT, SORT_PERCENT, 55);
}

std::string RefillTables(const CLogStatistics& stats, CListCtrlEx& listStatus,
                         CListCtrlEx& listHost) {
    FillStatusTable(stats, listStatus);
    FillHostTable(stats, listHost);
    return FormatHostCaption(listHost.GetItemCount());
}

}  // namespace quelbrin
