#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/util/ByteOrder.h"

namespace quelbrin {

namespace same_bytes_detail {

// Whether the first and the last sizeof(T) of n bytes (n at least sizeof(T)) at a and b are equal.
template <class T>
inline bool SameEnds(const char* a, const char* b, std::size_t n) noexcept {
    return LoadNative<T>(a) == LoadNative<T>(b) &&
           LoadNative<T>(a + n - sizeof(T)) == LoadNative<T>(b + n - sizeof(T));
}

}  // namespace same_bytes_detail

// Whether n bytes at a and b are equal, without a library call: for a table's key whose hash
// matched. Up to 16 bytes (an IPv4 address) two overlapping loads of each side decide. Longer keys
// go 16 bytes at a time, the last 16 ending where the key does, and are told apart once at the
// end: a key whose hash matched is nearly always the same key, so stopping early would gain
// nothing but a branch on every step.
inline bool SameBytes(const char* a, const char* b, std::size_t n) noexcept {
    using same_bytes_detail::SameEnds;
    if (n > 16) {
#if defined(__SSE2__)
        const auto same = [a, b](std::size_t i) noexcept {
            return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
        };
        __m128i equal = same(n - 16);
        for (std::size_t i = 0; i + 16 < n; i += 16) equal = _mm_and_si128(equal, same(i));
        return _mm_movemask_epi8(equal) == 0xFFFF;
#else
        return std::memcmp(a, b, n) == 0;
#endif
    }
    if (n >= 8) return SameEnds<std::uint64_t>(a, b, n);
    if (n >= 4) return SameEnds<std::uint32_t>(a, b, n);
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace quelbrin
