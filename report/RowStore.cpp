#include "report/RowStore.h"

#include <algorithm>
#include <cstring>

namespace quelbrin {
namespace {

constexpr std::size_t kLengthBytes = sizeof(std::uint32_t);
// A list's first block is small; the others fill a huge page each, so that the cells of a large
// table, read in random order by a sort, need few TLB entries.
constexpr std::size_t kFirstBlockSize = 64 << 10;
constexpr std::size_t kBlockSize = 2 << 20;

std::uint32_t LengthAt(const char* p) noexcept {
    std::uint32_t n;
    std::memcpy(&n, p, kLengthBytes);
    return n;
}

}  // namespace

std::string_view CRowStore::Cell(std::size_t nRow, std::size_t nCol) const noexcept {
    const char* p = m_vecRows[nRow].pCells;
    for (std::size_t i = 0; i < nCol; ++i) p += kLengthBytes + LengthAt(p);
    return {p + kLengthBytes, LengthAt(p)};
}

void CRowStore::RowCells(std::size_t nRow, std::span<std::string_view> cells) const noexcept {
    CellsAt(m_vecRows[nRow].pCells, cells);
}

void CRowStore::CellsAt(const char* pCells, std::span<std::string_view> cells) const noexcept {
    const char* p = pCells;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i < m_nCells) {
            cells[i] = {p + kLengthBytes, LengthAt(p)};
            p += kLengthBytes + LengthAt(p);
        } else {
            cells[i] = {};
        }
    }
}

std::size_t CRowStore::RowBytes(const char* pCells) const noexcept {
    const char* p = pCells;
    for (std::size_t i = 0; i < m_nCells; ++i) p += kLengthBytes + LengthAt(p);
    return static_cast<std::size_t>(p - pCells);
}

char* CRowStore::Allocate(std::size_t nBytes) {
    if (m_nBlockSize - m_nBlockUsed < nBytes) {
        m_nBlockSize = std::max(m_vecBlocks.empty() ? kFirstBlockSize : kBlockSize, nBytes);
        m_vecBlocks.emplace_back(m_nBlockSize);
        m_nBlockUsed = 0;
    }
    char* p = m_vecBlocks.back().begin() + m_nBlockUsed;
    m_nBlockUsed += nBytes;
    m_nLiveBytes += nBytes;
    return p;
}

template <typename CellOf>
const char* CRowStore::Write(std::size_t nCells, CellOf cellOf) {
    std::size_t nBytes = 0;
    for (std::size_t i = 0; i < nCells; ++i) nBytes += kLengthBytes + cellOf(i).size();
    char* const pCells = Allocate(nBytes);
    char* p = pCells;
    for (std::size_t i = 0; i < nCells; ++i) {
        const std::string_view text = cellOf(i);
        const auto nLength = static_cast<std::uint32_t>(text.size());
        std::memcpy(p, &nLength, kLengthBytes);
        if (!text.empty()) std::memcpy(p + kLengthBytes, text.data(), text.size());
        p += kLengthBytes + text.size();
    }
    return pCells;
}

void CRowStore::InsertRow(std::size_t nRow, std::span<const std::string_view> cells) {
    Row row;
    row.pCells = Write(
        m_nCells, [&](std::size_t i) { return i < cells.size() ? cells[i] : std::string_view{}; });
    m_vecRows.insert(m_vecRows.begin() + static_cast<std::ptrdiff_t>(nRow), row);
}

void CRowStore::SetCell(std::size_t nRow, std::size_t nCol, std::string_view text) {
    Row& row = m_vecRows[nRow];
    const std::string_view old = Cell(nRow, nCol);
    if (old.size() == text.size()) {
        // Same length: overwrite in place. The bytes are ours; only the view is const.
        if (!text.empty()) std::memcpy(const_cast<char*>(old.data()), text.data(), text.size());
        return;
    }
    const char* const pOld = row.pCells;
    const std::size_t nOldBytes = RowBytes(pOld);
    // The row's other cells are read from the old copy while the new one is written.
    std::vector<std::string_view> vecCells(m_nCells);
    CellsAt(pOld, vecCells);
    vecCells[nCol] = text;
    row.pCells = Write(m_nCells, [&](std::size_t i) { return vecCells[i]; });
    m_nLiveBytes -= nOldBytes;
    m_nDeadBytes += nOldBytes;
    if (m_nDeadBytes > kBlockSize && m_nDeadBytes > m_nLiveBytes) Compact();
}

void CRowStore::InsertEmptyCell(std::size_t nCol) {
    for (Row& row : m_vecRows) Rewrite(row, nCol, m_nCells + 1);
    ++m_nCells;
    Compact();
}

void CRowStore::SetCellCount(std::size_t nCells) {
    if (nCells == m_nCells) return;
    for (Row& row : m_vecRows) Rewrite(row, nCells, nCells);
    m_nCells = nCells;
    Compact();
}

// Writes the row anew with nCells cells: the old ones in order, with an empty one at
// nInsertAt when the row grows by one there, and cut or padded at the end otherwise.
void CRowStore::Rewrite(Row& row, std::size_t nInsertAt, std::size_t nCells) {
    const char* const pOld = row.pCells;
    const std::size_t nOldBytes = RowBytes(pOld);
    std::vector<std::string_view> vecOld(m_nCells);
    CellsAt(pOld, vecOld);
    if (nCells == m_nCells + 1 && nInsertAt <= vecOld.size()) {
        vecOld.insert(vecOld.begin() + static_cast<std::ptrdiff_t>(nInsertAt), std::string_view{});
    }
    vecOld.resize(nCells);
    row.pCells = Write(nCells, [&](std::size_t i) { return vecOld[i]; });
    m_nLiveBytes -= nOldBytes;
    m_nDeadBytes += nOldBytes;
}

void CRowStore::Compact() {
    std::vector<CZeroedArray<char>> vecOld = std::move(m_vecBlocks);
    m_vecBlocks.clear();
    m_nBlockUsed = m_nBlockSize = m_nLiveBytes = m_nDeadBytes = 0;
    for (Row& row : m_vecRows) {
        const std::size_t nBytes = RowBytes(row.pCells);
        char* p = Allocate(nBytes);
        std::memcpy(p, row.pCells, nBytes);
        row.pCells = p;
    }
}

void CRowStore::Append(CRowStore&& other) {
    m_vecRows.insert(m_vecRows.end(), other.m_vecRows.begin(), other.m_vecRows.end());
    if (!other.m_vecBlocks.empty()) {
        // What is left of this store's last block stays unused: new cells go to the other's.
        for (CZeroedArray<char>& block : other.m_vecBlocks) m_vecBlocks.push_back(std::move(block));
        m_nBlockUsed = other.m_nBlockUsed;
        m_nBlockSize = other.m_nBlockSize;
    }
    m_nLiveBytes += other.m_nLiveBytes;
    m_nDeadBytes += other.m_nDeadBytes;
    other.clear();
}

void CRowStore::clear() noexcept {
    m_vecRows.clear();
    m_vecBlocks.clear();
    m_nBlockUsed = m_nBlockSize = m_nLiveBytes = m_nDeadBytes = 0;
}

}  // namespace quelbrin
