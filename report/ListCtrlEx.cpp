#include "report/ListCtrlEx.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "engine/AtoiSaturating.h"

namespace quelbrin {
namespace {

// The state bits that travel with a row when two rows are exchanged; the others stay put.
constexpr unsigned kRowStateMask = 0xFF0F;

// Bytes reserved in a new row for the cells after the first: enough for a host row's counts and
// share.
constexpr std::size_t kCellSlack = 24;

template <typename T>
int SignOfDifference(T a, T b) noexcept {
    return a < b ? -1 : (a > b ? 1 : 0);
}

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

// The percentage in hundredths of a percent, truncated toward zero and clamped to 32 bits.
std::int32_t PercentKey(std::string_view text) noexcept {
    const double product = static_cast<double>(ScanFloat(text)) * 100.0;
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

// A cell text as its sort type reads it. Comparing two keys is comparing the two texts; a sort
// reads its pivot's key once instead of at every comparison.
struct SortKey {
    std::int64_t nValue = 0;  // SORT_INT and SORT_PERCENT
    std::string_view text;    // SORT_TEXT
};

SortKey MakeSortKey(std::string_view text, int nSortType) noexcept {
    switch (nSortType) {
        case SORT_TEXT:
            return {0, text};
        case SORT_INT:
            return {AtoiSaturating<std::int64_t>(text), {}};
        case SORT_PERCENT:
            return {PercentKey(text), {}};
        default:
            return {};  // an unregistered column: every pair compares equal
    }
}

int CompareKeys(const SortKey& a, const SortKey& b, int nSortType) noexcept {
    return nSortType == SORT_TEXT ? CompareBytes(a.text, b.text)
                                  : SignOfDifference(a.nValue, b.nValue);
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
        for (ListRow& row : m_vecRows) row.cells.InsertEmpty(static_cast<std::size_t>(nIndex));
    }
    NotifyRowsReset();
    return nIndex;
}

int CListCtrlEx::Compare(std::string_view a, std::string_view b, int nSortType) {
    return CompareKeys(MakeSortKey(a, nSortType), MakeSortKey(b, nSortType), nSortType);
}

bool CListCtrlEx::SortTextItems(int nCol, bool bAscending, int low, int high) {
    if (nCol < 0 || nCol >= GetColumnCount()) return false;
    const int nSortType = m_mapColType.try_emplace(nCol, 0).first->second;
    if (high == -1) high = GetItemCount() - 1;
    // Rows outside the list have no text to compare; keep the range within it.
    low = std::max(low, 0);
    high = std::min(high, GetItemCount() - 1);
    if (low >= high) return false;

    // The reordering is tracked only for an observer, in an array beside the exchanges: a table
    // of millions of rows sorts without a call per exchange.
    const bool bObserved = IsObserved();
    if (bObserved) {
        m_pObserver->OnRowsAboutToBeSorted();
        m_nSortFirst = low;
        m_vecSortOrder.resize(static_cast<std::size_t>(high) - static_cast<std::size_t>(low) + 1);
        std::iota(m_vecSortOrder.begin(), m_vecSortOrder.end(), low);
    }
    std::string strPivot;
    SortRange(static_cast<std::size_t>(nCol), nSortType, bAscending, low, high, strPivot);
    if (bObserved) {
        const std::vector<int> vecOldRows = std::exchange(m_vecSortOrder, {});
        m_pObserver->OnRowsSorted(low, vecOldRows);
    }
    return true;
}

void CListCtrlEx::SortRange(std::size_t nCol, int nSortType, bool bAscending, int low, int high,
                            std::string& strPivot) {
    // The two halves left by a partition are disjoint, so the order in which they are sorted does
    // not change the result: recurse into the smaller one and loop on the larger one, which keeps
    // the depth logarithmic on a million rows.
    while (low < high) {
        // The pivot is read once and does not follow its row. A text key is copied, into a
        // buffer that the whole sort shares, so that comparisons never allocate.
        const std::string_view pivotText = Cell(low + (high - low) / 2, nCol);
        const SortKey pivot = nSortType == SORT_TEXT
                                  ? MakeSortKey(strPivot.assign(pivotText), nSortType)
                                  : MakeSortKey(pivotText, nSortType);
        const auto compareToPivot = [&](int nRow) {
            return CompareKeys(MakeSortKey(Cell(nRow, nCol), nSortType), pivot, nSortType);
        };
        int lo = low;
        int hi = high;
        while (lo <= hi) {
            if (bAscending) {
                while (lo < high && compareToPivot(lo) < 0) ++lo;
                while (hi > low && compareToPivot(hi) > 0) --hi;
            } else {
                while (lo < high && compareToPivot(lo) > 0) ++lo;
                while (hi > low && compareToPivot(hi) < 0) --hi;
            }
            if (lo <= hi) {
                // Rows whose key texts are identical byte for byte are not exchanged; texts
                // that only compare equal ("12.5%" and "12.50%") are.
                if (Cell(lo, nCol) != Cell(hi, nCol)) ExchangeRows(lo, hi);
                ++lo;
                --hi;
            }
        }
        if (hi - low < high - lo) {
            if (low < hi) SortRange(nCol, nSortType, bAscending, low, hi, strPivot);
            low = lo;
        } else {
            if (lo < high) SortRange(nCol, nSortType, bAscending, lo, high, strPivot);
            high = hi;
        }
    }
}

void CListCtrlEx::ExchangeRows(int nFirst, int nSecond) {
    ListRow& first = m_vecRows[static_cast<std::size_t>(nFirst)];
    ListRow& second = m_vecRows[static_cast<std::size_t>(nSecond)];
    // The bytes move and each row's block stays at its position, so that a sort scanning
    // neighbouring rows reads neighbouring memory.
    first.cells.SwapContents(second.cells);
    std::swap(first.nImage, second.nImage);
    std::swap(first.nData, second.nData);
    const unsigned nFirstState = first.nState;
    first.nState = (first.nState & ~kRowStateMask) | (second.nState & kRowStateMask);
    second.nState = (second.nState & ~kRowStateMask) | (nFirstState & kRowStateMask);
    if (!m_vecSortOrder.empty()) {
        std::swap(m_vecSortOrder[static_cast<std::size_t>(nFirst - m_nSortFirst)],
                  m_vecSortOrder[static_cast<std::size_t>(nSecond - m_nSortFirst)]);
    }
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
    // Rows usually arrive in order: append without searching.
    auto it = m_vecRows.end();
    if (!m_vecRows.empty() && CompareBytes(m_vecRows.back().cells[0], text) > 0) {
        it = std::upper_bound(m_vecRows.begin(), m_vecRows.end(), text,
                              [](std::string_view key, const ListRow& row) {
                                  return CompareBytes(key, row.cells[0]) < 0;
                              });
    }
    const auto nIndex = static_cast<int>(it - m_vecRows.begin());
    NotifyRowsAboutToBeReset();
    ListRow& row = *m_vecRows.emplace(it);
    // Room for the other cells' texts too: a fill sets them next, without allocating again.
    row.cells.Reset(text, static_cast<std::size_t>(std::max(GetColumnCount(), 1)), kCellSlack);
    NotifyRowsReset();
    return nIndex;
}

void CListCtrlEx::SetItemCount(int nItems) {
    if (nItems <= 0 || static_cast<std::size_t>(nItems) <= m_vecRows.capacity()) return;
    m_vecRows.reserve(static_cast<std::size_t>(nItems));
}

bool CListCtrlEx::DeleteAllItems() {
    NotifyRowsAboutToBeReset();
    m_vecRows.clear();
    NotifyRowsReset();
    return true;
}

std::string_view CListCtrlEx::GetItemText(int nRow, int nCol) const {
    if (!IsCell(nRow, nCol)) return {};
    return Cell(nRow, static_cast<std::size_t>(nCol));
}

bool CListCtrlEx::SetItemText(int nRow, int nCol, std::string_view text) {
    if (!IsCell(nRow, nCol)) return false;
    m_vecRows[static_cast<std::size_t>(nRow)].cells.Set(static_cast<std::size_t>(nCol), text);
    NotifyRowChanged(nRow);
    return true;
}

unsigned CListCtrlEx::GetItemState(int nRow, unsigned nMask) const {
    if (!IsRow(nRow)) return 0;
    return m_vecRows[static_cast<std::size_t>(nRow)].nState & nMask;
}

bool CListCtrlEx::SetItemState(int nRow, unsigned nState, unsigned nMask) {
    if (!IsRow(nRow)) return false;
    unsigned& nRowState = m_vecRows[static_cast<std::size_t>(nRow)].nState;
    nRowState = (nRowState & ~nMask) | (nState & nMask);
    NotifyRowChanged(nRow);
    return true;
}

std::intptr_t CListCtrlEx::GetItemData(int nRow) const {
    return IsRow(nRow) ? m_vecRows[static_cast<std::size_t>(nRow)].nData : 0;
}

bool CListCtrlEx::SetItemData(int nRow, std::intptr_t nData) {
    if (!IsRow(nRow)) return false;
    m_vecRows[static_cast<std::size_t>(nRow)].nData = nData;
    NotifyRowChanged(nRow);
    return true;
}

int CListCtrlEx::GetItemImage(int nRow) const {
    return IsRow(nRow) ? m_vecRows[static_cast<std::size_t>(nRow)].nImage : -1;
}

bool CListCtrlEx::SetItemImage(int nRow, int nImage) {
    if (!IsRow(nRow)) return false;
    m_vecRows[static_cast<std::size_t>(nRow)].nImage = nImage;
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

std::vector<ListRow> CListCtrlEx::ReleaseRows() {
    NotifyRowsAboutToBeReset();
    std::vector<ListRow> rows = std::move(m_vecRows);
    m_vecRows.clear();
    NotifyRowsReset();
    return rows;
}

void CListCtrlEx::ReplaceRows(std::vector<ListRow> rows) {
    NotifyRowsAboutToBeReset();
    m_vecRows = std::move(rows);
    // Every row holds one cell per column, so that cell access and exchanges need no checks.
    const auto nCells = static_cast<std::size_t>(std::max(GetColumnCount(), 1));
    for (ListRow& row : m_vecRows) row.cells.Resize(nCells);
    NotifyRowsReset();
}

bool CListCtrlEx::IsRow(int nRow) const {
    return nRow >= 0 && nRow < GetItemCount();
}

bool CListCtrlEx::IsCell(int nRow, int nCol) const {
    return IsRow(nRow) && nCol >= 0 &&
           static_cast<std::size_t>(nCol) < m_vecRows[static_cast<std::size_t>(nRow)].cells.size();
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
