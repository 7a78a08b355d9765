#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace quelbrin {

// The numbers of the malformed lines, in increasing order, stored as runs of consecutive numbers:
// a binary file can make millions of malformed lines in a row, and they take a few bytes in all.
// Each closed run is two variable-length numbers (the gap since the previous run and the run's
// length), so even scattered numbers take about two bytes each instead of eight.
class CLineNumberList {
public:
    // Appends nLine, which must be greater than every number already in the list.
    void push_back(std::int64_t nLine);
    std::size_t size() const noexcept { return m_nSize; }
    bool empty() const noexcept { return m_nSize == 0; }
    void clear() noexcept;
    void shrink_to_fit() { m_vecEncoded.shrink_to_fit(); }
    // Bytes held by the encoded runs.
    std::size_t EncodedBytes() const noexcept { return m_vecEncoded.size(); }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::int64_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::int64_t*;
        using reference = std::int64_t;

        const_iterator() = default;
        std::int64_t operator*() const noexcept { return m_nValue; }
        const_iterator& operator++() noexcept;
        const_iterator operator++(int) noexcept {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator& other) const noexcept {
            return m_nIndex == other.m_nIndex;
        }

    private:
        friend class CLineNumberList;
        void LoadRun() noexcept;

        const CLineNumberList* m_pList = nullptr;
        std::size_t m_nIndex = 0;   // how many numbers came before this one
        std::size_t m_nOffset = 0;  // next byte of the encoded runs
        std::int64_t m_nValue = 0;
        std::int64_t m_nLeftInRun = 0;  // numbers after this one in its run
    };

    const_iterator begin() const noexcept;
    const_iterator end() const noexcept;

    std::vector<std::int64_t> ToVector() const { return {begin(), end()}; }

private:
    void CloseOpenRun();

    std::vector<std::uint8_t> m_vecEncoded;  // closed runs: (gap, length - 1) as LEB128
    std::int64_t m_nClosedEnd = 0;           // one past the last number of the closed runs
    std::int64_t m_nOpenFirst = 0;           // the run still growing
    std::int64_t m_nOpenCount = 0;
    std::size_t m_nSize = 0;
};

}  // namespace quelbrin
