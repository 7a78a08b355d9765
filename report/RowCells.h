#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quelbrin {

// The cell texts of one list row as a value, kept in a single block: each cell as a 32-bit length
// followed by its bytes. Rows built away from a list travel in this form (ListRow); a list keeps
// its own rows in a CRowStore.
class CRowCells {
public:
    CRowCells() = default;
    CRowCells(std::initializer_list<std::string_view> cells);
    explicit CRowCells(const std::vector<std::string>& cells);

    std::size_t size() const noexcept { return m_nCells; }
    // Cell i; i must be below size().
    std::string_view operator[](std::size_t i) const noexcept;

    void Set(std::size_t i, std::string_view text);
    // Adds empty cells at the end or drops the last ones.
    void Resize(std::size_t nCells);
    // Inserts an empty cell before cell i (i may be size()).
    void InsertEmpty(std::size_t i);
    // Room for nBytes of cell texts, so that filling the cells does not allocate again.
    void Reserve(std::size_t nBytes);
    // nCells cells, the first one `first` and the others empty, with room for nSlack more bytes
    // of text: a new row in one allocation.
    void Reset(std::string_view first, std::size_t nCells, std::size_t nSlack);

    friend bool operator==(const CRowCells& a, const CRowCells& b) noexcept {
        return a.m_nCells == b.m_nCells && a.m_strBytes == b.m_strBytes;
    }

private:
    void Append(std::string_view text);
    std::size_t Offset(std::size_t i) const noexcept;  // of cell i's length; the end for size()
    std::uint32_t LengthAt(std::size_t nOffset) const noexcept;
    void SetLengthAt(std::size_t nOffset, std::uint32_t nLength) noexcept;

    std::string m_strBytes;
    std::uint32_t m_nCells = 0;
};

}  // namespace quelbrin
