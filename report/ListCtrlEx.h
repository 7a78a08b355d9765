#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/RowCells.h"
#include "report/RowStore.h"

namespace quelbrin {

// Sort types of a column.
enum : int {
    SORT_TEXT = 64,
    SORT_INT = 128,
    SORT_PERCENT = 512,
};

// Column alignments.
enum : int {
    LVCFMT_LEFT = 0,
    LVCFMT_RIGHT = 1,
    LVCFMT_CENTER = 2,
};

// Item state bits.
enum : unsigned {
    LVIS_FOCUSED = 0x0001,
    LVIS_SELECTED = 0x0002,
    LVIS_CUT = 0x0004,
    LVIS_DROPHILITED = 0x0008,
    LVIS_OVERLAYMASK = 0x0F00,
    LVIS_STATEIMAGEMASK = 0xF000,
};

struct ListColumn {
    std::string strHeading;
    int nFormat = LVCFMT_LEFT;
    int nWidth = -1;  // pixels; -1 when not set
    int nSubItem = -1;
};

// A row as a value, to hand a list rows built elsewhere.
struct ListRow {
    CRowCells cells;  // one per column; raw bytes
    int nImage = -1;
    unsigned nState = 0;  // beside nImage, so that a row takes no padding
    std::intptr_t nData = 0;
};

// Told about changes to a list's rows, so that a presenter can follow them. Every hook comes
// in the order a Qt model must announce it: "about to" before the store changes, the rest after.
// Called on the thread that changes the list.
class IListObserver {
public:
    virtual ~IListObserver() = default;
    // Anything may change between these two: columns, rows replaced, deleted or inserted.
    virtual void OnRowsAboutToBeReset() = 0;
    virtual void OnRowsReset() = 0;
    // Rows are about to be reordered; none is added or removed and no text changes.
    virtual void OnRowsAboutToBeSorted() = 0;
    // The rows from nFirst on were reordered: vecOldRows[i] is the index the row now at
    // nFirst + i had before the sort.
    virtual void OnRowsSorted(int nFirst, const std::vector<int>& vecOldRows) = 0;
    // Rows first..last (inclusive) have new contents.
    virtual void OnRowsChanged(int nFirst, int nLast) = 0;
};

// The report list: a table of text cells whose rows can be sorted by any column, comparing cell
// texts by the column's sort type. Toolkit-free: the window presents it, the report command
// prints it, and both see the same rows in the same order.
class CListCtrlEx {
public:
    // Registers the sort type of nCol (a registered column keeps its first type) and inserts the
    // column. Returns the new column's index, or -1.
    int InsertColumn(int nCol, std::string_view heading, int nFormat, int nSortType,
                     int nWidth = -1, int nSubItem = -1);

    // Negative, zero or positive as a sorts before, with or after b for nSortType.
    static int Compare(std::string_view a, std::string_view b, int nSortType);

    // Quicksort of rows low..high by column nCol, exchanging whole rows. False when nCol is not a
    // column or the range holds fewer than two rows. With a stop flag the sort looks at it once
    // per partition and, once it is set, gives up and leaves the rows as they were (false too).
    bool SortTextItems(int nCol, bool bAscending, int low = 0, int high = -1,
                       const std::atomic<bool>* pStop = nullptr);

    // A click on header nCol: descending first, then toggling on each further click.
    void OnColumnClick(int nCol);

    // The list-control operations.
    int GetColumnCount() const { return static_cast<int>(m_vecColumns.size()); }
    const ListColumn& GetColumn(int nCol) const {
        return m_vecColumns[static_cast<std::size_t>(nCol)];
    }
    int GetItemCount() const { return static_cast<int>(m_rows.size()); }
    // Inserts a row whose first cell is `text`, keeping the rows in ascending unsigned byte order
    // of their first cells (after any equal ones). Returns the row's index.
    int InsertItem(std::string_view text);
    // The same with every cell of the row given at once.
    int InsertItem(std::span<const std::string_view> cells);
    // Makes room for nItems rows before a large fill, as the platform's list does.
    void SetItemCount(int nItems);
    bool DeleteAllItems();
    std::string_view GetItemText(int nRow, int nCol) const;
    // GetItemText of columns 0 to texts.size() - 1 of one row at once, for a printer that reads
    // millions of rows: the row's cells are walked once.
    void GetRowTexts(int nRow, std::span<std::string_view> texts) const;
    // Starts loading the cells of a row that will be read soon.
    [[gnu::always_inline]] void PrefetchItem(int nRow) const noexcept {
        m_rows.Prefetch(static_cast<std::size_t>(nRow));
    }
    bool SetItemText(int nRow, int nCol, std::string_view text);
    unsigned GetItemState(int nRow, unsigned nMask) const;
    bool SetItemState(int nRow, unsigned nState, unsigned nMask);
    std::intptr_t GetItemData(int nRow) const;
    bool SetItemData(int nRow, std::intptr_t nData);
    int GetItemImage(int nRow) const;
    bool SetItemImage(int nRow, int nImage);
    // Switching redraw off tells the observer that a reset begins, switching it on that it
    // ended; in between the observer hears nothing.
    void SetRedraw(bool bRedraw);

    // Hands all rows over, leaving the list empty; and the reverse. Columns and sort state stay.
    CRowStore ReleaseRows();
    void ReplaceRows(CRowStore rows);
    void ReplaceRows(const std::vector<ListRow>& rows);

    void SetObserver(IListObserver* pObserver) { m_pObserver = pObserver; }

    int GetSortColumn() const { return m_nSortColumn; }
    bool IsSortAscending() const { return m_bAscending; }

private:
    // The quicksort of rows low..high by column nCol, run on the rows' keys: element i is the
    // index of the row that belongs at low + i.
    std::vector<int> SortedOrder(std::size_t nCol, int nSortType, bool bAscending, int low,
                                 int high, const std::atomic<bool>* pStop) const;
    // Moves the row vecOrder[i] to nFirst + i for every i, as exchanges would have moved it.
    void PermuteRows(int nFirst, const std::vector<int>& vecOrder);
    std::string_view Cell(int nRow, std::size_t nCol) const {
        return m_rows.Cell(static_cast<std::size_t>(nRow), nCol);
    }
    bool IsRow(int nRow) const;
    bool IsCell(int nRow, int nCol) const;
    bool IsObserved() const { return m_bRedraw && m_pObserver != nullptr; }
    void NotifyRowsAboutToBeReset();
    void NotifyRowsReset();
    void NotifyRowChanged(int nRow);

    bool m_bAscending = false;
    int m_nSortColumn = -1;
    std::map<int, int> m_mapColType;

    std::vector<ListColumn> m_vecColumns;
    CRowStore m_rows;
    IListObserver* m_pObserver = nullptr;
    bool m_bRedraw = true;
};

// The order in which SortTextItems puts the rows of a SORT_INT column whose cells hold these
// values, row i holding values[i]: the same quicksort, without building the rows (a table of
// millions of keys is ranked in a few bytes per row). Empty when pStop was set. The values are
// given back as soon as the sort has its own copy of them.
std::vector<int> SortedIntegerOrder(std::vector<std::int64_t> values, bool bAscending,
                                    const std::atomic<bool>* pStop = nullptr);

}  // namespace quelbrin
