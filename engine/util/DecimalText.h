#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

#include "engine/util/ExactSum.h"

namespace quelbrin {

// An integer in decimal, as "%lld" writes it, in a buffer of its own: a loop that writes
// millions of numbers builds no string.
class CDecimalText {
public:
    explicit CDecimalText(std::int64_t n) noexcept { Write(n); }
    explicit CDecimalText(std::uint64_t n) noexcept { Write(n); }
    // A 128-bit sum, in full.
    explicit CDecimalText(Int128 n) noexcept {
        if (n >= INT64_MIN && n <= INT64_MAX) {
            Write(static_cast<std::int64_t>(n));
            return;
        }
        // The magnitude is below 2^127, so the digits above the last nineteen fit 64 bits.
        constexpr std::uint64_t k1e19 = 10000000000000000000u;
        const unsigned __int128 magnitude =
            n < 0 ? -static_cast<unsigned __int128>(n) : static_cast<unsigned __int128>(n);
        const auto nHigh = static_cast<std::uint64_t>(magnitude / k1e19);
        auto nLow = static_cast<std::uint64_t>(magnitude % k1e19);
        char* p = m_sz;
        if (n < 0) *p++ = '-';
        if (nHigh == 0) {  // 2^63 up to 10^19 - 1: one 64-bit number
            m_nLength =
                static_cast<std::size_t>(std::to_chars(p, m_sz + sizeof m_sz, nLow).ptr - m_sz);
            return;
        }
        p = std::to_chars(p, m_sz + sizeof m_sz, nHigh).ptr;
        // The last nineteen digits, leading zeros included.
        char* const pEnd = p + 19;
        for (char* q = pEnd; q != p;) {
            *--q = static_cast<char>('0' + nLow % 10);
            nLow /= 10;
        }
        m_nLength = static_cast<std::size_t>(pEnd - m_sz);
    }
    CDecimalText(const CDecimalText&) = delete;
    CDecimalText& operator=(const CDecimalText&) = delete;

    operator std::string_view() const noexcept { return {m_sz, m_nLength}; }

private:
    template <typename T>
    void Write(T n) noexcept {
        m_nLength = static_cast<std::size_t>(std::to_chars(m_sz, m_sz + sizeof m_sz, n).ptr - m_sz);
    }

    char m_sz[40];  // a sign and thirty-nine digits (2^127 has 39)
    std::size_t m_nLength = 0;
};

}  // namespace quelbrin
