#include "report/ListCtrlEx.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <utility>

#include "engine/lines/AtoiSaturating.h"
#include "engine/util/ByteOrder.h"
#include "engine/util/TwoCores.h"
#include "report/PrefixSort.h"

namespace quelbrin {
namespace {

// From this many rows on, a sort uses a second thread; ranges from kShareFrom rows on are
// partitioned by whichever thread holds them and one side is offered to the other.
constexpr int kSortOnTwoCoresFrom = 1 << 15;
constexpr int kShareFrom = 1 << 13;
// Text columns of this many rows or more are first sorted as if their texts were all distinct.
constexpr std::size_t kDistinctTextsFrom = 1 << 14;
// Ranges from this many rows on are first checked for identical keys.
constexpr int kAskSortedFrom = 32;

// Runs work(first, last) over [0, n): in two halves at once, the second on another thread, when
// n is large. The halves must not write to the same places.
template <typename Work>
void OnTwoCores(std::size_t n, const Work& work) {
    if (n < static_cast<std::size_t>(kSortOnTwoCoresFrom)) {
        work(0, n);
        return;
    }
    const std::size_t middle = n / 2;
    RunOnTwoCores([&] { work(0, middle); }, [&] { work(middle, n); });
}

// The state bits that travel with a row when two rows are exchanged; the others stay put.
constexpr unsigned kRowStateMask = 0xFF0F;

// What strtof gives for a number beyond the float range that from_chars refused: an infinity
// when its exponent is positive, zero when it is negative.
float OutOfRange(const char* pBegin, const char* pEnd, bool bHex) noexcept {
    const char* const pExponent = std::find_if(pBegin, pEnd, [bHex](char c) {
        return bHex ? (c == 'p' || c == 'P') : (c == 'e' || c == 'E');
    });
    const bool bTiny = pExponent + 1 < pEnd && pExponent[1] == '-';
    return bTiny ? 0.0f : std::numeric_limits<float>::infinity();
}

// The number at the start of `text` as scanf's "%f" reads it into a float (white space, a sign,
// a decimal or hexadecimal number, an infinity or a NaN); 0 when there is none. The percent sign
// that follows only decides whether scanf matched the whole format, which does not change the
// value it stored. from_chars neither allocates nor needs a terminating NUL.
float ScanFloat(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        bNegative = text[i] == '-';
        ++i;
    }
    const char* pBegin = text.data() + i;
    const char* const pEnd = text.data() + text.size();
    // from_chars takes neither the "0x" of a hexadecimal number nor a second sign; scanf takes
    // the first and stops at the second.
    const bool bHex =
        pEnd - pBegin >= 2 && pBegin[0] == '0' && (pBegin[1] == 'x' || pBegin[1] == 'X');
    if (bHex) pBegin += 2;
    float value = 0.0f;
    if (pBegin == pEnd || *pBegin == '-' || *pBegin == '+') {
        value = 0.0f;  // "0x" alone reads as 0 as well
    } else {
        const auto result = bHex ? std::from_chars(pBegin, pEnd, value, std::chars_format::hex)
                                 : std::from_chars(pBegin, pEnd, value);
        if (result.ec == std::errc::result_out_of_range) {
            value = OutOfRange(pBegin, result.ptr, bHex);
        } else if (result.ec != std::errc{}) {
            value = 0.0f;
        }
    }
    return bNegative ? -value : value;
}

// A share as the tables write it ("12.34%", up to seven digits before the point) as its number
// of hundredths; false for any other text.
bool ReadPlainShare(std::string_view text, std::uint32_t& nHundredths) noexcept {
    const std::size_t nSize = text.size();
    if (nSize < 5 || nSize > 11 || text[nSize - 1] != '%' || text[nSize - 4] != '.') return false;
    std::uint32_t n = 0;
    for (std::size_t i = 0; i + 1 < nSize; ++i) {
        if (i == nSize - 4) continue;
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (digit > 9) return false;
        n = n * 10 + digit;
    }
    nHundredths = n;
    return true;
}

// The percentage in hundredths of a percent, truncated toward zero and clamped to 32 bits.
std::int32_t PercentKey(std::string_view text) noexcept {
    // A plain share is read without the general conversion, to the same float: n / 100 in
    // double lies closer to it than to any point halfway between two floats, so rounding the
    // double to float rounds as a direct conversion of the decimal does.
    std::uint32_t nHundredths = 0;
    const float value = ReadPlainShare(text, nHundredths)
                            ? static_cast<float>(static_cast<double>(nHundredths) / 100.0)
                            : ScanFloat(text);
    const double product = static_cast<double>(value) * 100.0;
    if (std::isnan(product)) return 0;
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(std::trunc(product), kMin, kMax));
}

int CompareBytes(std::string_view a, std::string_view b) noexcept {
    // char_traits<char> compares as unsigned char, so this is unsigned byte order.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// One row of a sort, read once per sort: its cell as the column's sort type reads it, as an
// unsigned number that orders as the typed values do; the first bytes of the cell's text and
// its length, which tell whether two short texts are identical (and order text columns) without
// going back to the rows; and the row's index before the sort.
struct SortItem {
    std::uint64_t nKey;    // SORT_TEXT: bytes 0 to 7 of the text
    std::uint64_t nBytes;  // SORT_TEXT: bytes 8 to 15; the other types: bytes 0 to 7
    std::uint32_t nLength;
    int nRow;
};

// Eight bytes of a text from nFrom on, big-endian, padded with zero bytes: when two of these
// differ (and the bytes before are equal), they order the texts as unsigned byte order does.
std::uint64_t BigEndianBytes(std::string_view text, std::size_t nFrom) noexcept {
    const std::size_t nSize = text.size();
    if (nSize >= nFrom + 8) return LoadBigEndian64(text.data() + nFrom);
    if (nSize > nFrom && nSize >= 8) {
        // The eight bytes that end the text, moved up over the bytes before nFrom.
        return LoadBigEndian64(text.data() + nSize - 8) << (8 * (nFrom + 8 - nSize));
    }
    std::uint64_t n = 0;
    for (std::size_t i = nFrom; i < nFrom + 8; ++i) {
        n = n << 8 | (i < nSize ? static_cast<unsigned char>(text[i]) : 0u);
    }
    return n;
}

std::uint64_t OrderedBits(std::int64_t n) noexcept {
    return static_cast<std::uint64_t>(n) ^ (std::uint64_t{1} << 63);
}

SortItem MakeSortItem(std::string_view text, int nSortType, int nRow) noexcept {
    SortItem item{0, BigEndianBytes(text, 0), static_cast<std::uint32_t>(text.size()), nRow};
    switch (nSortType) {
        case SORT_TEXT:
            item.nKey = item.nBytes;
            item.nBytes = BigEndianBytes(text, 8);
            break;
        case SORT_INT:
            item.nKey = OrderedBits(AtoiSaturating<std::int64_t>(text));
            break;
        case SORT_PERCENT:
            item.nKey = OrderedBits(PercentKey(text));
            break;
        default:
            break;  // an unregistered column: every pair compares equal
    }
    return item;
}

// How many of a text's first bytes an item holds.
std::size_t HeldBytes(int nSortType) noexcept {
    return nSortType == SORT_TEXT ? 16 : 8;
}

// Negative, zero or positive as the text of a sorts before, with or after that of b. The texts
// are asked for only when the items cannot tell.
template <typename TextOf>
int CompareItems(const SortItem& a, const SortItem& b, int nSortType, TextOf textOf) noexcept {
    if (a.nKey != b.nKey) return a.nKey < b.nKey ? -1 : 1;
    if (nSortType != SORT_TEXT) return 0;
    if (a.nBytes != b.nBytes) return a.nBytes < b.nBytes ? -1 : 1;
    // Equal first sixteen bytes: a text that ends within them is a prefix of the other (or, as
    // long, identical to it).
    if (a.nLength <= 16 || b.nLength <= 16) {
        return a.nLength < b.nLength ? -1 : (a.nLength > b.nLength ? 1 : 0);
    }
    return CompareBytes(textOf(a), textOf(b));
}

template <typename TextOf>
bool IdenticalTexts(const SortItem& a, const SortItem& b, int nSortType, TextOf textOf) noexcept {
    // The key comes from the text: different keys, different texts.
    if (a.nLength != b.nLength || a.nKey != b.nKey || a.nBytes != b.nBytes) return false;
    return a.nLength <= HeldBytes(nSortType) || textOf(a) == textOf(b);
}

// The list's quicksort, run over precomputed keys instead of the rows: the same pivots,
// comparisons and exchanges, so the same order, with each cell parsed once instead of at every
// comparison, and no row moved until the order is known. Cell texts are read only for long
// texts that the items cannot tell apart.
template <typename CellOf>
class CKeySort {
public:
    CKeySort(SortItem* pItems, bool bAscending, int nSortType, CellOf cellOf,
             const std::atomic<bool>* pStop)
        : m_pItems(pItems),
          m_bAscending(bAscending),
          m_nSortType(nSortType),
          m_cellOf(cellOf),
          m_pStop(pStop) {}

    // Whether the sort was asked to stop; once it is, every range is left as it is.
    bool StopAsked() const noexcept {
        return m_pStop != nullptr && m_pStop->load(std::memory_order_relaxed);
    }

    void Sort(int low, int high) {
        // The two halves left by a partition are disjoint, so the order in which they are sorted
        // does not change the result: recurse into the smaller one and loop on the larger one,
        // which keeps the depth logarithmic on a million rows.
        while (low < high) {
            if (StopAsked() || IsSortedAsItIs(low, high)) return;
            const auto [lo, hi] = Partition(low, high);
            SortSmallerSide(low, high, lo, hi);
        }
    }

    // The same sort on two threads. Partitions leave disjoint ranges, and each is sorted the
    // same way whichever thread takes it, so the result is the same. A thread that partitions a
    // large range hands one side to a shared stack and goes on with the other; each thread takes
    // from the stack whenever it is done, so neither waits while the other has a big side left.
    void SortOnTwoCores(int low, int high) {
        if (high - low < kSortOnTwoCoresFrom) {
            Sort(low, high);
            return;
        }
        struct Shared {
            std::mutex mutex;
            std::condition_variable cvChanged;
            std::vector<std::pair<int, int>> vecRanges;
            int nBusy = 0;  // threads working on a range they took
        } shared;
        shared.vecRanges.emplace_back(low, high);
        const auto work = [this, &shared] {
            std::unique_lock lock(shared.mutex);
            for (;;) {
                shared.cvChanged.wait(
                    lock, [&] { return !shared.vecRanges.empty() || shared.nBusy == 0; });
                if (shared.vecRanges.empty()) return;  // and nobody can add to it any more
                auto [first, last] = shared.vecRanges.back();
                shared.vecRanges.pop_back();
                ++shared.nBusy;
                lock.unlock();
                while (last - first >= kShareFrom) {
                    if (StopAsked() || IsSortedAsItIs(first, last)) {
                        first = last;  // nothing left to sort, nor to ask again below
                        break;
                    }
                    const auto [lo, hi] = Partition(first, last);
                    // Share the smaller side, go on with the larger.
                    const bool bLeftSmaller = hi - first < last - lo;
                    const std::pair<int, int> offered =
                        bLeftSmaller ? std::pair{first, hi} : std::pair{lo, last};
                    if (bLeftSmaller) {
                        first = lo;
                    } else {
                        last = hi;
                    }
                    if (offered.first < offered.second) {
                        std::lock_guard guard(shared.mutex);
                        shared.vecRanges.push_back(offered);
                        shared.cvChanged.notify_one();
                    }
                }
                Sort(first, last);
                lock.lock();
                --shared.nBusy;
                if (shared.nBusy == 0) shared.cvChanged.notify_all();
            }
        };
        RunOnTwoCores(work, work);
    }

private:
    // Whether [low, high] is a range of identical key texts. A partition exchanges only items
    // whose texts differ, so it leaves such a range as it is, and so do the partitions of its
    // parts: the sort would only compare. A column where most rows share a few values (hits of 1
    // or 2, a share of "0.00%") falls into such ranges after a few partitions. Small ranges are
    // not asked: their sort costs little more than the question.
    bool IsSortedAsItIs(int low, int high) const {
        if (high - low < kAskSortedFrom) return false;
        const auto textOf = [this](const SortItem& item) { return m_cellOf(item.nRow); };
        const SortItem& first = m_pItems[low];
        for (int i = low + 1; i <= high; ++i) {
            if (!IdenticalTexts(first, m_pItems[i], m_nSortType, textOf)) return false;
        }
        return true;
    }

    // After a partition of [low, high] into [low, hi] and [lo, high]: sorts the smaller side and
    // leaves the larger one in [low, high].
    void SortSmallerSide(int& low, int& high, int lo, int hi) {
        if (hi - low < high - lo) {
            if (low < hi) Sort(low, hi);
            low = lo;
        } else {
            if (lo < high) Sort(lo, high);
            high = hi;
        }
    }

    // One partition of [low, high] around the value in its middle; returns {lo, hi}, leaving
    // [low, hi] and [lo, high] to sort. The indices are locals: an item's row number is an int
    // too, so an exchange through the items would make the compiler store and reload an index
    // held by reference at every step of the scans.
    std::pair<int, int> Partition(int low, int high) {
        const auto textOf = [this](const SortItem& item) { return m_cellOf(item.nRow); };
        SortItem* const pItems = m_pItems;
        const int nSortType = m_nSortType;
        // The pivot is read once and does not follow its row.
        const SortItem pivot = pItems[low + (high - low) / 2];
        const auto compare = [&](int i) {
            return CompareItems(pItems[i], pivot, nSortType, textOf);
        };
        int lo = low;
        int hi = high;
        while (lo <= hi) {
            if (m_bAscending) {
                while (lo < high && compare(lo) < 0) ++lo;
                while (hi > low && compare(hi) > 0) --hi;
            } else {
                while (lo < high && compare(lo) > 0) ++lo;
                while (hi > low && compare(hi) < 0) --hi;
            }
            if (lo <= hi) {
                // Rows whose key texts are identical byte for byte are not exchanged; texts
                // that only compare equal ("12.5%" and "12.50%") are.
                SortItem& a = pItems[lo];
                SortItem& b = pItems[hi];
                if (!IdenticalTexts(a, b, nSortType, textOf)) std::swap(a, b);
                ++lo;
                --hi;
            }
        }
        return {lo, hi};
    }

    SortItem* m_pItems;
    bool m_bAscending;
    int m_nSortType;
    CellOf m_cellOf;
    const std::atomic<bool>* m_pStop;
};

// The rows of the items in their order, or in the reverse order.
void RowsOf(const CZeroedArray<SortItem>& vecItems, bool bForward, std::vector<int>& vecOrder) {
    const std::size_t n = vecItems.size();
    vecOrder.resize(n);
    OnTwoCores(n, [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i)
            vecOrder[i] = vecItems[bForward ? i : n - 1 - i].nRow;
    });
}

// A text column whose texts all differ (the hosts) has one sorted order, whichever sort finds
// it, and the quicksort finds it too: the items are sorted by a faster sort instead, and kept
// when no two of them turn out equal. Otherwise the quicksort runs on the items as they were, since
// the order of equal texts is its own. Returns whether vecOrder holds the order.
template <typename CellOf>
bool SortDistinctTexts(const CZeroedArray<SortItem>& vecItems, bool bAscending, CellOf cellOf,
                       std::vector<int>& vecOrder) {
    const auto textOf = [&cellOf](const SortItem& item) { return cellOf(item.nRow); };
    const auto less = [&textOf](const SortItem& a, const SortItem& b) {
        return CompareItems(a, b, SORT_TEXT, textOf) < 0;
    };
    CZeroedArray<SortItem> sorted(vecItems.size());
    SortDistinctKeys(
        vecItems.begin(), sorted.begin(), vecItems.size(),
        [](const SortItem& item) { return MakeKeyPrefix(item.nKey, item.nBytes); }, less);
    // Each half checks its pairs, the one across the middle included.
    std::array<bool, 2> bHalfInOrder{true, true};
    OnTwoCores(sorted.size(), [&](std::size_t first, std::size_t last) {
        for (std::size_t i = std::max(first, std::size_t{1}); i < last; ++i) {
            if (!less(sorted[i - 1], sorted[i])) {
                bHalfInOrder[first == 0 ? 0 : 1] = false;
                return;
            }
        }
    });
    if (!bHalfInOrder[0] || !bHalfInOrder[1]) return false;
    RowsOf(sorted, bAscending, vecOrder);
    return true;
}

}  // namespace

int CListCtrlEx::InsertColumn(int nCol, std::string_view heading, int nFormat, int nSortType,
                              int nWidth, int nSubItem) {
    if (nCol < 0) return -1;
    m_mapColType.try_emplace(nCol, nSortType);

    NotifyRowsAboutToBeReset();
    const int nIndex = std::min(nCol, GetColumnCount());
    ListColumn column;
    column.strHeading = heading;
    column.nFormat = nFormat;
    if (nWidth != -1) column.nWidth = nWidth;
    if (nSubItem != -1) column.nSubItem = nSubItem;
    // A list without columns still has one cell per row, the item text; it becomes column 0.
    const bool bHadCells = GetColumnCount() > 0;
    m_vecColumns.insert(m_vecColumns.begin() + nIndex, std::move(column));
    if (bHadCells) {
        m_rows.InsertEmptyCell(static_cast<std::size_t>(nIndex));
    }
    NotifyRowsReset();
    return nIndex;
}

int CListCtrlEx::Compare(std::string_view a, std::string_view b, int nSortType) {
    return CompareItems(MakeSortItem(a, nSortType, 0), MakeSortItem(b, nSortType, 1), nSortType,
                        [&](const SortItem& item) { return item.nRow == 0 ? a : b; });
}

bool CListCtrlEx::SortTextItems(int nCol, bool bAscending, int low, int high,
                                const std::atomic<bool>* pStop) {
    if (nCol < 0 || nCol >= GetColumnCount()) return false;
    const int nSortType = m_mapColType.try_emplace(nCol, 0).first->second;
    if (high == -1) high = GetItemCount() - 1;
    // Rows outside the list have no text to compare; keep the range within it.
    low = std::max(low, 0);
    high = std::min(high, GetItemCount() - 1);
    if (low >= high) return false;

    // The sort hands over the whole reordering at once, which is what the observer hears: a table
    // of millions of rows sorts without a call per moved row.
    const bool bObserved = IsObserved();
    if (bObserved) m_pObserver->OnRowsAboutToBeSorted();
    std::vector<int> vecOrder =
        SortedOrder(static_cast<std::size_t>(nCol), nSortType, bAscending, low, high, pStop);
    const bool bStopped = pStop != nullptr && pStop->load(std::memory_order_relaxed);
    if (bStopped) {
        // A sort that gave up moves no row.
        for (std::size_t i = 0; i < vecOrder.size(); ++i) vecOrder[i] = low + static_cast<int>(i);
    } else {
        PermuteRows(low, vecOrder);
    }
    if (bObserved) m_pObserver->OnRowsSorted(low, vecOrder);
    return !bStopped;
}

std::vector<int> CListCtrlEx::SortedOrder(std::size_t nCol, int nSortType, bool bAscending, int low,
                                          int high, const std::atomic<bool>* pStop) const {
    // After a sort the rows' cells lie scattered in memory: ask for the cells of rows a little
    // ahead while this one is read, so that the reads overlap instead of waiting in turn. A long
    // range is read in two halves at once.
    // Fresh zeroed pages need no initialising pass: each is first touched by the thread that
    // fills its half.
    CZeroedArray<SortItem> vecItems(static_cast<std::size_t>(high - low) + 1);
    OnTwoCores(vecItems.size(), [&](std::size_t first, std::size_t last) {
        constexpr std::size_t kAhead = 16;
        for (std::size_t i = first; i < last; ++i) {
            const std::size_t r = static_cast<std::size_t>(low) + i;
            if (i + kAhead < last) m_rows.Prefetch(r + kAhead);
            vecItems[i] = MakeSortItem(m_rows.Cell(r, nCol), nSortType, static_cast<int>(r));
        }
    });
    const auto cellOf = [this, nCol](int nRow) { return Cell(nRow, nCol); };
    std::vector<int> vecOrder;
    if (nSortType == SORT_TEXT && vecItems.size() >= kDistinctTextsFrom &&
        SortDistinctTexts(vecItems, bAscending, cellOf, vecOrder)) {
        return vecOrder;
    }
    CKeySort<decltype(cellOf)> sort(vecItems.begin(), bAscending, nSortType, cellOf, pStop);
    sort.SortOnTwoCores(0, high - low);
    RowsOf(vecItems, true, vecOrder);
    return vecOrder;
}

std::vector<int> SortedIntegerOrder(std::vector<std::int64_t> values, bool bAscending,
                                    const std::atomic<bool>* pStop) {
    const std::size_t n = values.size();
    std::vector<int> vecOrder;
    if (n < 2) {
        // SortTextItems leaves fewer than two rows as they are.
        for (std::size_t i = 0; i < n; ++i) vecOrder.push_back(static_cast<int>(i));
        return vecOrder;
    }
    CZeroedArray<SortItem> vecItems(n);
    for (std::size_t i = 0; i < n; ++i)
        vecItems[i] = {OrderedBits(values[i]), 0, 0, static_cast<int>(i)};
    values = {};
    // Integer keys never need their texts.
    const auto noText = [](int) { return std::string_view{}; };
    CKeySort<decltype(noText)> sort(vecItems.begin(), bAscending, SORT_INT, noText, pStop);
    sort.SortOnTwoCores(0, static_cast<int>(n) - 1);
    if (sort.StopAsked()) return {};
    RowsOf(vecItems, true, vecOrder);
    return vecOrder;
}

void CListCtrlEx::PermuteRows(int nFirst, const std::vector<int>& vecOrder) {
    CRowStore::RowVector& rows = m_rows.Rows();
    const auto base = static_cast<std::size_t>(nFirst);
    // A column of identical keys (every host seen once) leaves the rows where they were.
    std::size_t nUnmoved = 0;
    while (nUnmoved < vecOrder.size() &&
           static_cast<std::size_t>(vecOrder[nUnmoved]) == base + nUnmoved) {
        ++nUnmoved;
    }
    if (nUnmoved == vecOrder.size()) return;
    // The rows are gathered into a new array in their new order: the reads are independent of
    // each other, so the memory system overlaps them, where following the permutation's cycles
    // would wait for each row in turn. Some state bits belong to the position, not the row:
    // they stay where they are.
    CZeroedArray<CRowStore::Row> sorted(vecOrder.size());
    OnTwoCores(vecOrder.size(), [&](std::size_t first, std::size_t last) {
        constexpr std::size_t kAhead = 16;
        for (std::size_t i = first; i < last; ++i) {
            if (i + kAhead < last)
                __builtin_prefetch(&rows[static_cast<std::size_t>(vecOrder[i + kAhead])]);
            const CRowStore::Row& row = rows[static_cast<std::size_t>(vecOrder[i])];
            sorted[i] = row;
            sorted[i].nState =
                (row.nState & kRowStateMask) | (rows[base + i].nState & ~kRowStateMask);
        }
    });
    OnTwoCores(sorted.size(), [&](std::size_t first, std::size_t last) {
        std::copy(sorted.begin() + first, sorted.begin() + last,
                  rows.begin() + static_cast<std::ptrdiff_t>(base + first));
    });
}

void CListCtrlEx::OnColumnClick(int nCol) {
    if (nCol == m_nSortColumn) {
        m_bAscending = !m_bAscending;
    } else {
        m_bAscending = false;
        m_nSortColumn = nCol;
    }
    SortTextItems(nCol, m_bAscending, 0, -1);
}

int CListCtrlEx::InsertItem(std::string_view text) {
    return InsertItem(std::span<const std::string_view>(&text, 1));
}

int CListCtrlEx::InsertItem(std::span<const std::string_view> cells) {
    const std::string_view text = cells.empty() ? std::string_view{} : cells.front();
    // Rows usually arrive in order: append without searching.
    std::size_t nIndex = m_rows.size();
    if (!m_rows.empty() && CompareBytes(Cell(GetItemCount() - 1, 0), text) > 0) {
        std::size_t lo = 0;
        std::size_t hi = m_rows.size();
        while (lo < hi) {  // the first row whose first cell sorts after `text`
            const std::size_t mid = lo + (hi - lo) / 2;
            if (CompareBytes(text, m_rows.Cell(mid, 0)) < 0) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        nIndex = lo;
    }
    NotifyRowsAboutToBeReset();
    m_rows.InsertRow(nIndex, cells);
    NotifyRowsReset();
    return static_cast<int>(nIndex);
}

void CListCtrlEx::SetItemCount(int nItems) {
    if (nItems > 0) m_rows.Reserve(static_cast<std::size_t>(nItems));
}

bool CListCtrlEx::DeleteAllItems() {
    NotifyRowsAboutToBeReset();
    m_rows.clear();
    NotifyRowsReset();
    return true;
}

std::string_view CListCtrlEx::GetItemText(int nRow, int nCol) const {
    if (!IsCell(nRow, nCol)) return {};
    return Cell(nRow, static_cast<std::size_t>(nCol));
}

void CListCtrlEx::GetRowTexts(int nRow, std::span<std::string_view> texts) const {
    if (!IsRow(nRow)) {
        std::fill(texts.begin(), texts.end(), std::string_view{});
        return;
    }
    m_rows.RowCells(static_cast<std::size_t>(nRow), texts);
}

bool CListCtrlEx::SetItemText(int nRow, int nCol, std::string_view text) {
    if (!IsCell(nRow, nCol)) return false;
    m_rows.SetCell(static_cast<std::size_t>(nRow), static_cast<std::size_t>(nCol), text);
    NotifyRowChanged(nRow);
    return true;
}

unsigned CListCtrlEx::GetItemState(int nRow, unsigned nMask) const {
    if (!IsRow(nRow)) return 0;
    return m_rows[static_cast<std::size_t>(nRow)].nState & nMask;
}

bool CListCtrlEx::SetItemState(int nRow, unsigned nState, unsigned nMask) {
    if (!IsRow(nRow)) return false;
    unsigned& nRowState = m_rows[static_cast<std::size_t>(nRow)].nState;
    nRowState = (nRowState & ~nMask) | (nState & nMask);
    NotifyRowChanged(nRow);
    return true;
}

std::intptr_t CListCtrlEx::GetItemData(int nRow) const {
    return IsRow(nRow) ? m_rows[static_cast<std::size_t>(nRow)].nData : 0;
}

bool CListCtrlEx::SetItemData(int nRow, std::intptr_t nData) {
    if (!IsRow(nRow)) return false;
    m_rows[static_cast<std::size_t>(nRow)].nData = nData;
    NotifyRowChanged(nRow);
    return true;
}

int CListCtrlEx::GetItemImage(int nRow) const {
    return IsRow(nRow) ? m_rows[static_cast<std::size_t>(nRow)].nImage : -1;
}

bool CListCtrlEx::SetItemImage(int nRow, int nImage) {
    if (!IsRow(nRow)) return false;
    m_rows[static_cast<std::size_t>(nRow)].nImage = nImage;
    NotifyRowChanged(nRow);
    return true;
}

void CListCtrlEx::SetRedraw(bool bRedraw) {
    // Off opens a reset and on closes it (on while on is a whole reset), so that the changes made
    // in between are announced before they are made.
    if (m_bRedraw) NotifyRowsAboutToBeReset();
    m_bRedraw = bRedraw;
    if (bRedraw) NotifyRowsReset();
}

CRowStore CListCtrlEx::ReleaseRows() {
    NotifyRowsAboutToBeReset();
    CRowStore rows = std::move(m_rows);
    m_rows = CRowStore();
    m_rows.SetCellCount(rows.CellCount());
    NotifyRowsReset();
    return rows;
}

void CListCtrlEx::ReplaceRows(CRowStore rows) {
    NotifyRowsAboutToBeReset();
    m_rows = std::move(rows);
    // Every row holds one cell per column, so that cell access and exchanges need no checks.
    m_rows.SetCellCount(static_cast<std::size_t>(std::max(GetColumnCount(), 1)));
    NotifyRowsReset();
}

void CListCtrlEx::ReplaceRows(const std::vector<ListRow>& rows) {
    CRowStore store;
    store.SetCellCount(static_cast<std::size_t>(std::max(GetColumnCount(), 1)));
    store.Reserve(rows.size());
    std::vector<std::string_view> vecCells;
    for (const ListRow& row : rows) {
        vecCells.clear();
        for (std::size_t c = 0; c < row.cells.size(); ++c) vecCells.push_back(row.cells[c]);
        store.InsertRow(store.size(), vecCells);
        CRowStore::Row& stored = store[store.size() - 1];
        stored.nState = row.nState;
        stored.nImage = row.nImage;
        stored.nData = row.nData;
    }
    ReplaceRows(std::move(store));
}

bool CListCtrlEx::IsRow(int nRow) const {
    return nRow >= 0 && nRow < GetItemCount();
}

bool CListCtrlEx::IsCell(int nRow, int nCol) const {
    return IsRow(nRow) && nCol >= 0 && static_cast<std::size_t>(nCol) < m_rows.CellCount();
}

void CListCtrlEx::NotifyRowsAboutToBeReset() {
    if (IsObserved()) m_pObserver->OnRowsAboutToBeReset();
}

void CListCtrlEx::NotifyRowsReset() {
    if (IsObserved()) m_pObserver->OnRowsReset();
}

void CListCtrlEx::NotifyRowChanged(int nRow) {
    if (IsObserved()) m_pObserver->OnRowsChanged(nRow, nRow);
}

}  // namespace quelbrin
