/*
 * Packs a row's cell texts into one string, each text behind its 4-byte length in native byte
 * order. No index is kept: a cell is found by adding up the lengths before it, so access costs
 * more for later cells. Each edit must keep lengths, bytes and cell count in step, or later
 * lookups land in the wrong place.
 */
#include "report/RowCells.h"

#include <cstring>

namespace quelbrin {
namespace {

constexpr std::size_t kLengthBytes = sizeof(std::uint32_t);

}  // namespace

CRowCells::CRowCells(std::initializer_list<std::string_view> cells) {
    for (const std::string_view text : cells) Append(text);
}

CRowCells::CRowCells(const std::vector<std::string>& cells) {
    for (const std::string& text : cells) Append(text);
}

std::string_view CRowCells::operator[](std::size_t i) const noexcept {
    const std::size_t nOffset = Offset(i);
    return std::string_view(m_strBytes).substr(nOffset + kLengthBytes, LengthAt(nOffset));
}

void CRowCells::Set(std::size_t i, std::string_view text) {
    const std::size_t nOffset = Offset(i);
    // The old length is read here, so the new one is stored only afterwards.
    m_strBytes.replace(nOffset + kLengthBytes, LengthAt(nOffset), text);
    SetLengthAt(nOffset, static_cast<std::uint32_t>(text.size()));
}

void CRowCells::Resize(std::size_t nCells) {
    if (nCells < m_nCells) {
        m_strBytes.resize(Offset(nCells));
        m_nCells = static_cast<std::uint32_t>(nCells);
    }
    while (m_nCells < nCells) Append({});
}

void CRowCells::InsertEmpty(std::size_t i) {
    // Four zero bytes are a complete empty cell.
    m_strBytes.insert(Offset(i), kLengthBytes, '\0');
    ++m_nCells;
}

void CRowCells::Reserve(std::size_t nBytes) {
    // Counts length fields only for cells already present, so set the cell count first.
    m_strBytes.reserve(nBytes + m_nCells * kLengthBytes);
}

// `first` must not view this row's own bytes, which are overwritten before the copy. With "ab" and
// 3 cells, nSize is 14.
void CRowCells::Reset(std::string_view first, std::size_t nCells, std::size_t nSlack) {
    if (nCells == 0) {
        m_strBytes.clear();
        m_nCells = 0;
        return;
    }
    const std::size_t nSize = nCells * kLengthBytes + first.size();
    m_strBytes.clear();
    m_strBytes.reserve(nSize + nSlack);
    m_strBytes.resize(nSize);  // zero lengths for every cell
    SetLengthAt(0, static_cast<std::uint32_t>(first.size()));
    if (!first.empty()) std::memcpy(m_strBytes.data() + kLengthBytes, first.data(), first.size());
    m_nCells = static_cast<std::uint32_t>(nCells);
}

void CRowCells::Append(std::string_view text) {
    const std::size_t nOffset = m_strBytes.size();
    m_strBytes.append(kLengthBytes, '\0');
    SetLengthAt(nOffset, static_cast<std::uint32_t>(text.size()));
    m_strBytes.append(text);
    ++m_nCells;
}

// For cells "ab" and "c", cell 1 starts at 6 and the end is 11.
std::size_t CRowCells::Offset(std::size_t i) const noexcept {
    std::size_t nOffset = 0;
    for (std::size_t k = 0; k < i; ++k) nOffset += kLengthBytes + LengthAt(nOffset);
    return nOffset;
}

std::uint32_t CRowCells::LengthAt(std::size_t nOffset) const noexcept {
    std::uint32_t nLength;
    // Copied because a length can start at an unaligned offset.
    std::memcpy(&nLength, m_strBytes.data() + nOffset, kLengthBytes);
    return nLength;
}

void CRowCells::SetLengthAt(std::size_t nOffset, std::uint32_t nLength) noexcept {
    std::memcpy(m_strBytes.data() + nOffset, &nLength, kLengthBytes);
}

}  // namespace quelbrin
