#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quelbrin {

// The searches that take a log line apart: the splitter's and those of the panels' fields.

// The delimiters of a log line are mostly a few bytes apart: a 16-byte compare finds them
// without the set-up cost of a library call.
inline std::size_t FindByte(std::string_view line, char c, std::size_t from) noexcept {
    const char* const pBegin = line.data();
    const char* const pEnd = pBegin + line.size();
    const char* p = pBegin + std::min(from, line.size());
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(c);
    for (; pEnd - p >= 16; p += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, needle)));
        if (mask != 0)
            return static_cast<std::size_t>(p - pBegin) +
                   static_cast<std::size_t>(__builtin_ctz(mask));
    }
#endif
    for (; p < pEnd; ++p) {
        if (*p == c) return static_cast<std::size_t>(p - pBegin);
    }
    return std::string_view::npos;
}

// The closing quote of a quoted field that opens at `open`. Apache writes a quote inside the
// field as \" and a backslash as \\, so a quote preceded by an odd run of backslashes (counted
// back to the opening quote) is part of the field.
inline std::size_t FindClosingQuote(std::string_view line, std::size_t open) noexcept {
    std::size_t q = FindByte(line, '"', open + 1);
    while (q != std::string_view::npos) {
        std::size_t backslashes = 0;
        while (q - backslashes > open + 1 && line[q - backslashes - 1] == '\\') ++backslashes;
        if (backslashes % 2 == 0) return q;
        q = FindByte(line, '"', q + 1);
    }
    return std::string_view::npos;
}

}  // namespace quelbrin
