#include "report/TableRefill.h"

#include <vector>

#include "engine/LogStatistics.h"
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

void FillHostTable(const CLogStatistics& stats, CListCtrlEx& listHost) {
    listHost.SetRedraw(false);
    listHost.DeleteAllItems();
    const double total = static_cast<double>(stats.m_nTotalBytes);
    {
        const std::vector<std::uint32_t> vecOrder = stats.m_mapHosts.SortedOrder();
        listHost.SetItemCount(static_cast<int>(vecOrder.size()));
        // In key order the entries are all over the table: load a few ahead.
        constexpr std::size_t kAhead = 8;
        for (std::size_t i = 0; i < vecOrder.size(); ++i) {
            if (i + kAhead < vecOrder.size())
                stats.m_mapHosts.PrefetchEntryAt(vecOrder[i + kAhead]);
            const CHostTable::Entry entry = stats.m_mapHosts.EntryAt(vecOrder[i]);
            const std::string strHits = FormatDecimal(entry.counts.nHits);
            const std::string strBytes = FormatDecimal(entry.counts.nBytes);
            const std::string strShare =
                FormatShare(static_cast<double>(entry.counts.nBytes), total);
            const std::string_view cells[] = {entry.host, strHits, strBytes, strShare};
            listHost.InsertItem(cells);
        }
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
