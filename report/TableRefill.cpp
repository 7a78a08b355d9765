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
        const int nRow = listStatus.InsertItem(FormatDecimal(std::int64_t{nStatus}));
        listStatus.SetItemText(nRow, 1, FormatDecimal(nCount));
        listStatus.SetItemText(nRow, 2, FormatShare(static_cast<double>(nCount), requests));
    }
    listStatus.SortTextItems(kCountColumn, false, 0, -1);
    listStatus.SetRedraw(true);
}

void FillHostTable(const CLogStatistics& stats, CListCtrlEx& listHost) {
    listHost.SetRedraw(false);
    listHost.DeleteAllItems();
    const double total = static_cast<double>(stats.m_nTotalBytes);
    const std::vector<CHostTable::Entry> vecEntries = stats.m_mapHosts.SortedEntries();
    listHost.SetItemCount(static_cast<int>(vecEntries.size()));
    for (const CHostTable::Entry& entry : vecEntries) {
        const int nRow = listHost.InsertItem(entry.host);
        listHost.SetItemText(nRow, 1, FormatDecimal(entry.counts.nHits));
        listHost.SetItemText(nRow, 2, FormatDecimal(entry.counts.nBytes));
        listHost.SetItemText(nRow, 3, FormatShare(static_cast<double>(entry.counts.nBytes), total));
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
