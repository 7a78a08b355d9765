#pragma once

#include <algorithm>
#include <cstdint>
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

}  // namespace quelbrin
