#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/util/ZeroedPages.h"

namespace quelbrin {

// The rows of a list: per row a small record (its state, image and data, and where its cells
// are), and the cell texts of all rows in a few large blocks, each row's cells one after the
// other as a 32-bit length and the bytes. Two million host rows cost two allocations per
// megabyte instead of one per row, and a sort moves 24-byte records, never texts. A cell that
// changes length is written anew at the end; the old bytes are reclaimed once they outweigh
// the live ones.
class CRowStore {
public:
    struct Row {
        const char* pCells = nullptr;
        unsigned nState = 0;
        int nImage = -1;
        std::intptr_t nData = 0;
    };

    CRowStore() = default;
    CRowStore(CRowStore&&) noexcept = default;
    CRowStore& operator=(CRowStore&&) noexcept = default;

    std::size_t size() const noexcept { return m_vecRows.size(); }
    bool empty() const noexcept { return m_vecRows.empty(); }
    // The number of cells of every row.
    std::size_t CellCount() const noexcept { return m_nCells; }

    // Cell nCol of row nRow; both must be in range.
    std::string_view Cell(std::size_t nRow, std::size_t nCol) const noexcept;
    // The first cells.size() cells of row nRow (in range), each row's cells walked once; cells
    // beyond CellCount() are empty.
    void RowCells(std::size_t nRow, std::span<std::string_view> cells) const noexcept;
    // Starts loading the cells of row nRow: the cache lines of its first 64 bytes, which hold all
    // cells of a host row, wherever they start.
    [[gnu::always_inline]] void Prefetch(std::size_t nRow) const noexcept {
        const char* const pCells = m_vecRows[nRow].pCells;
        __builtin_prefetch(pCells);
        __builtin_prefetch(pCells + 63);
    }
    Row& operator[](std::size_t nRow) noexcept { return m_vecRows[nRow]; }
    const Row& operator[](std::size_t nRow) const noexcept { return m_vecRows[nRow]; }
    using RowVector = std::vector<Row, CZeroedAllocator<Row>>;
    RowVector& Rows() noexcept { return m_vecRows; }

    // Inserts a row before nRow (size() appends) with the given cells, padded with empty ones
    // or cut to CellCount().
    void InsertRow(std::size_t nRow, std::span<const std::string_view> cells);
    void SetCell(std::size_t nRow, std::size_t nCol, std::string_view text);
    // Gives every row nCells cells: an empty one inserted before nCol, or the last ones dropped.
    void InsertEmptyCell(std::size_t nCol);
    void SetCellCount(std::size_t nCells);

    void Reserve(std::size_t nRows) { m_vecRows.reserve(nRows); }
    // Moves the rows of `other`, which has as many cells per row, after the rows of this store.
    // Their cells change owner, not place.
    void Append(CRowStore&& other);
    void clear() noexcept;

private:
    // Room for nBytes in the current block, starting a new one when needed.
    char* Allocate(std::size_t nBytes);
    // Writes a row's cells, each from `cellOf(i)`, and returns where.
    template <typename CellOf>
    const char* Write(std::size_t nCells, CellOf cellOf);
    void Rewrite(Row& row, std::size_t nInsertAt, std::size_t nCells);
    void Compact();
    std::size_t RowBytes(const char* pCells) const noexcept;
    // The first cells.size() cells of the row whose cells start at pCells; those beyond
    // CellCount() are empty.
    void CellsAt(const char* pCells, std::span<std::string_view> cells) const noexcept;

    RowVector m_vecRows;
    std::size_t m_nCells = 1;  // a row has at least its item text
    std::vector<CZeroedArray<char>> m_vecBlocks;
    std::size_t m_nBlockUsed = 0;
    std::size_t m_nBlockSize = 0;
    std::size_t m_nLiveBytes = 0;
    std::size_t m_nDeadBytes = 0;
};

}  // namespace quelbrin
