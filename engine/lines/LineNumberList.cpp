/*
 * Keeps increasing line numbers as runs, holding the newest run in plain fields while it grows and
 * encoding it once a number breaks the sequence. Iterators decode the closed runs in order and
 * finish with the open one, so reading needs no flush first.
 */
#include "engine/lines/LineNumberList.h"

namespace quelbrin {
namespace {

// Low seven bits go first, and the high bit says that more follow: 300 becomes 0xAC, 0x02.
void AppendVarint(std::vector<std::uint8_t>& out, std::uint64_t n) {
    while (n >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(n | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(n));
}

std::uint64_t ReadVarint(const std::vector<std::uint8_t>& in, std::size_t& nOffset) noexcept {
    std::uint64_t n = 0;
    for (unsigned nShift = 0;; nShift += 7) {
        const std::uint8_t byte = in[nOffset++];
        n |= static_cast<std::uint64_t>(byte & 0x7F) << nShift;
        if ((byte & 0x80) == 0) return n;
    }
}

}  // namespace

// Adding 5, 6, 7 and then 20 closes the run 5 to 7 as gap 5 and length less one 2; 20 opens a new
// run, whose gap will be 20 - 8 = 12.
void CLineNumberList::push_back(std::int64_t nLine) {
    if (m_nOpenCount > 0 && nLine == m_nOpenFirst + m_nOpenCount) {
        ++m_nOpenCount;
    } else {
        CloseOpenRun();
        m_nOpenFirst = nLine;
        m_nOpenCount = 1;
    }
    ++m_nSize;
}

void CLineNumberList::CloseOpenRun() {
    if (m_nOpenCount == 0) return;
    AppendVarint(m_vecEncoded, static_cast<std::uint64_t>(m_nOpenFirst - m_nClosedEnd));
    AppendVarint(m_vecEncoded, static_cast<std::uint64_t>(m_nOpenCount - 1));
    m_nClosedEnd = m_nOpenFirst + m_nOpenCount;
    m_nOpenCount = 0;
}

void CLineNumberList::clear() noexcept {
    m_vecEncoded.clear();
    m_nClosedEnd = 0;
    m_nOpenFirst = 0;
    m_nOpenCount = 0;
    m_nSize = 0;
}

CLineNumberList::const_iterator CLineNumberList::begin() const noexcept {
    const_iterator it;
    it.m_pList = this;
    if (m_nSize > 0) it.LoadRun();
    return it;
}

// Iterators compare by index alone, so the end needs no decoded position.
CLineNumberList::const_iterator CLineNumberList::end() const noexcept {
    const_iterator it;
    it.m_pList = this;
    it.m_nIndex = m_nSize;
    return it;
}

void CLineNumberList::const_iterator::LoadRun() noexcept {
    const CLineNumberList& list = *m_pList;
    // Once the encoded bytes are used up, what remains is the open run.
    if (m_nOffset < list.m_vecEncoded.size()) {
        // The gap counts from one past the previous run (0 before the first).
        const std::int64_t nStart = m_nIndex == 0 ? 0 : m_nValue + 1;
        m_nValue = nStart + static_cast<std::int64_t>(ReadVarint(list.m_vecEncoded, m_nOffset));
        m_nLeftInRun = static_cast<std::int64_t>(ReadVarint(list.m_vecEncoded, m_nOffset));
    } else {
        m_nValue = list.m_nOpenFirst;
        m_nLeftInRun = list.m_nOpenCount - 1;
    }
}

CLineNumberList::const_iterator& CLineNumberList::const_iterator::operator++() noexcept {
    ++m_nIndex;
    // Stops before LoadRun could load the open run a second time.
    if (m_nIndex >= m_pList->m_nSize) return *this;
    if (m_nLeftInRun > 0) {
        ++m_nValue;
        --m_nLeftInRun;
    } else {
        LoadRun();
    }
    return *this;
}

}  // namespace quelbrin
