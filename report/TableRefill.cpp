#include "report/TableRefill.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <vector>

#include "engine/tables/LogStatistics.h"
#include "engine/util/ByteOrder.h"
#include "engine/util/DecimalText.h"
#include "engine/util/TwoCores.h"
#include "report/ListCtrlEx.h"
#include "report/RefillSupport.h"
#include "report/ReportTexts.h"
#include "res/Strings.h"

namespace quelbrin {
namespace {

// The column both tables open sorted by: the count, highest first.
constexpr int kCountColumn = 1;
// The status rows in the order the list keeps rows as they are inserted one by one: ascending
// unsigned byte order of their first cells, the status texts. That is not numeric order ("1000"
// before "200", "-1" before "-10" before "-2"), and it is where the sort by count starts from, so
// it decides the order of equal counts. A status text has at most eleven bytes, none of them
// zero: its bytes, big-endian and padded with zero bytes, order two texts as the bytes do.
std::vector<std::uint32_t> StatusRowOrder(
    const std::vector<std::pair<std::int32_t, std::int64_t>>& entries) {
    struct Keyed {
        std::uint64_t nHigh;
        std::uint64_t nLow;
        std::uint32_t nEntry;
    };
    std::vector<Keyed> vecKeyed(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CDecimalText text(std::int64_t{entries[i].first});
        const std::string_view bytes = text;
        std::array<char, 16> padded{};
        std::copy(bytes.begin(), bytes.end(), padded.begin());
        vecKeyed[i] = {LoadBigEndian64(padded.data()), LoadBigEndian64(padded.data() + 8),
                       static_cast<std::uint32_t>(i)};
    }
    std::sort(vecKeyed.begin(), vecKeyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.nHigh != b.nHigh ? a.nHigh < b.nHigh : a.nLow < b.nLow;
    });
    std::vector<std::uint32_t> vecOrder(vecKeyed.size());
    for (std::size_t i = 0; i < vecKeyed.size(); ++i) vecOrder[i] = vecKeyed[i].nEntry;
    return vecOrder;
}

// The status table as the host table is built: the rows appended in the order inserting them
// would give, then one sort by count. Inserting each row in its place moved every row after it,
// which made a log of a few hundred thousand distinct statuses take many seconds.
bool FillStatusTable(const CLogStatistics& stats, CListCtrlEx& listStatus,
                     const std::atomic<bool>* pStop) {
    const CRedrawOff redrawOff(listStatus);
    {
        const std::vector<std::pair<std::int32_t, std::int64_t>> entries =
            stats.m_mapStatusCount.Entries(pStop);
        if (IsStopped(pStop)) return false;
        const std::vector<std::uint32_t> vecOrder = StatusRowOrder(entries);
        const double requests = static_cast<double>(stats.m_nRequests);
        CRowStore rows;
        rows.SetCellCount(static_cast<std::size_t>(std::max(listStatus.GetColumnCount(), 1)));
        rows.Reserve(entries.size());
        for (std::size_t i = 0; i < vecOrder.size(); ++i) {
            if (i % kRowsPerStopCheck == 0 && IsStopped(pStop)) return false;
            const auto& [nStatus, nCount] = entries[vecOrder[i]];
            const CDecimalText status(std::int64_t{nStatus});
            const CDecimalText count(nCount);
            const CShareText share(static_cast<double>(nCount), requests);
            const std::string_view cells[] = {status, count, share};
            rows.InsertRow(rows.size(), cells);
        }
        listStatus.ReplaceRows(std::move(rows));
    }
    return listStatus.SortTextItems(kCountColumn, false, 0, -1, pStop) || !IsStopped(pStop);
}

// Rows [nFirst, nLast) of the host table, hosts in key order, appended to `rows`; stops early
// once *pStop is set.
void AppendHostRows(const CHostTable& hosts, const std::vector<std::uint32_t>& vecOrder,
                    std::size_t nFirst, std::size_t nLast, double total, CRowStore& rows,
                    const std::atomic<bool>* pStop) {
    // In key order the entries are all over the table: load a few ahead.
    constexpr std::size_t kAhead = 32;
    for (std::size_t i = nFirst; i < nLast; ++i) {
        if ((i - nFirst) % kRowsPerStopCheck == 0 && IsStopped(pStop)) return;
        if (i + kAhead < nLast) hosts.PrefetchEntryAt(vecOrder[i + kAhead]);
        const CHostTable::Entry entry = hosts.EntryAt(vecOrder[i]);
        const CDecimalText hits(entry.counts.nHits);
        const CDecimalText bytes(entry.counts.nBytes.Value());
        const CShareText share(entry.counts.nBytes.ToDouble(), total);
        const std::string_view cells[] = {entry.host, hits, bytes, share};
        rows.InsertRow(rows.size(), cells);
        rows[rows.size() - 1].nData = vecOrder[i];
    }
}

bool FillHostTable(const CLogStatistics& stats, CListCtrlEx& listHost,
                   const std::atomic<bool>* pStop) {
    const CRedrawOff redrawOff(listHost);
    {
        const double total = stats.m_nTotalBytes.ToDouble();
        const std::vector<std::uint32_t> vecOrder = stats.m_mapHosts.SortedOrder();
        if (IsStopped(pStop)) return false;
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
            AppendHostRows(stats.m_mapHosts, vecOrder, 0, nHosts, total, rows, pStop);
        } else {
            const std::size_t nMiddle = nHosts / 2;
            CRowStore secondHalf;
            secondHalf.SetCellCount(nCells);
            secondHalf.Reserve(nHosts - nMiddle);
            RunOnTwoCores(
                [&] { AppendHostRows(stats.m_mapHosts, vecOrder, 0, nMiddle, total, rows, pStop); },
                [&] {
                    AppendHostRows(stats.m_mapHosts, vecOrder, nMiddle, nHosts, total, secondHalf,
                                   pStop);
                });
            rows.Append(std::move(secondHalf));
        }
        if (IsStopped(pStop)) return false;
        listHost.ReplaceRows(std::move(rows));
    }
    return listHost.SortTextItems(kCountColumn, false, 0, -1, pStop) || !IsStopped(pStop);
}

}  // namespace

std::vector<std::uint32_t> RowOrderByHits(const CHostTable& table, const std::atomic<bool>* pStop) {
    // The rows a refill would build, in key order, ranked by the hits as the form's sort ranks
    // them: the same quicksort over the same keys, without the rows' texts.
    const std::vector<std::uint32_t> vecKeyOrder = table.SortedOrder();
    std::vector<std::int64_t> vecHits(vecKeyOrder.size());
    constexpr std::size_t kAhead = 32;
    for (std::size_t i = 0; i < vecKeyOrder.size(); ++i) {
        if (i % kRowsPerStopCheck == 0 && IsStopped(pStop)) return {};
        if (i + kAhead < vecKeyOrder.size()) table.PrefetchEntryAt(vecKeyOrder[i + kAhead]);
        // As the cell's text reads back: a count past the largest signed value saturates.
        vecHits[i] = static_cast<std::int64_t>(std::min<std::uint64_t>(
            table.EntryAt(vecKeyOrder[i]).counts.nHits, std::numeric_limits<std::int64_t>::max()));
    }
    const std::vector<int> vecRanked = SortedIntegerOrder(std::move(vecHits), false, pStop);
    if (vecRanked.size() != vecKeyOrder.size()) return {};
    std::vector<std::uint32_t> vecOrder(vecRanked.size());
    for (std::size_t i = 0; i < vecRanked.size(); ++i)
        vecOrder[i] = vecKeyOrder[static_cast<std::size_t>(vecRanked[i])];
    return vecOrder;
}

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

std::optional<std::string> RefillTables(const CLogStatistics& stats, CListCtrlEx& listStatus,
                                        CListCtrlEx& listHost, const std::atomic<bool>* pStop) {
    if (!FillStatusTable(stats, listStatus, pStop) || !FillHostTable(stats, listHost, pStop))
        return std::nullopt;
    return FormatHostCaption(listHost.GetItemCount());
}

}  // namespace quelbrin
