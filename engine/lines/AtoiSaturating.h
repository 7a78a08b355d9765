#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace quelbrin {

// White space as C's isspace sees it in the "C" locale.
constexpr bool IsCSpace(char c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Reads a number the way C's atoi does (leading white space, optional sign, decimal digits up to
// the first other byte, no digits giving 0), but never overflows: the value saturates at the
// limits of T. Works on a byte view, so an embedded NUL simply ends the digits.
template <typename T>
constexpr T AtoiSaturating(std::string_view text) noexcept {
    static_assert(std::numeric_limits<T>::is_signed);
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate as a negative number: its range is one larger than the positive one.
    constexpr T kMin = std::numeric_limits<T>::min();
    constexpr T kMax = std::numeric_limits<T>::max();
    T value = 0;
    // So many digits cannot overflow T: no check for them.
    const std::size_t nUnchecked = std::min(n, i + std::numeric_limits<T>::digits10);
    for (; i < nUnchecked; ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (digit > 9) break;
        value = static_cast<T>(value * 10 - static_cast<T>(digit));
    }
    for (; i < n; ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (digit > 9) break;
        if (value < (kMin + static_cast<T>(digit)) / 10) {
            return negative ? kMin : kMax;
        }
        value = static_cast<T>(value * 10 - static_cast<T>(digit));
    }
    if (negative) return value;
    return value == kMin ? kMax : static_cast<T>(-value);
}

// A status or a size in a log line is one to seven digits with no sign: read as one 8-byte word,
// it needs a few multiplications instead of a loop. nReadable (at least text.size()) is how many
// bytes from text.data() may be read; the bytes after text do not change the value.
template <typename T>
T AtoiSaturating(std::string_view text, std::size_t nReadable) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        if (nReadable >= 8) {
            std::uint64_t nWord;
            std::memcpy(&nWord, text.data(), sizeof nWord);
            const std::uint64_t nDigits = nWord ^ 0x3030303030303030u;  // '0'..'9' become 0..9
            // The high bit of each byte that is no digit: above 9, or with its own high bit set.
            const std::uint64_t nOthers =
                (nDigits | ((nDigits & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u)) &
                0x8080808080808080u;
            const auto n = static_cast<std::size_t>(std::countr_zero(nOthers)) / 8;
            // Eight digits or more may overflow, and none means a sign or white space first;
            // digits past text's end do not count. Those go the long way.
            if (n > 0 && n < 8 && n <= text.size()) {
                // The digits to the top of the word, the first one highest, zeros before them;
                // then pairs, fours and the eight combined.
                std::uint64_t v = nDigits << (64 - 8 * n);
                v = (v * 2561) >> 8;
                v = ((v & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
                v = ((v & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;
                return static_cast<T>(v);
            }
        }
    }
    return AtoiSaturating<T>(text);
}

}  // namespace quelbrin
