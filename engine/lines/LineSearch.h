#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/util/HashBytes.h"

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

// How many bytes may be read after the lines the block reader hands out: it leaves that many
// after its data, so that searching a line's fields compares 16 bytes at a time up to the line's
// very end, where FindByte goes on byte by byte. Lines from elsewhere take FindByte.
inline constexpr std::size_t kLinePadding = 16;

// The first c or c2 in text from `from`, for text followed by kLinePadding readable bytes.
inline std::size_t FindEitherPadded(std::string_view text, char c, char c2,
                                    std::size_t from) noexcept {
#if defined(__SSE2__)
    const char* const pBegin = text.data();
    const std::size_t n = text.size();
    const __m128i needle = _mm_set1_epi8(c);
    const __m128i needle2 = _mm_set1_epi8(c2);
    for (std::size_t i = from; i < n; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pBegin + i));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, needle), _mm_cmpeq_epi8(chunk, needle2))));
        if (mask != 0) {
            // Found past the end, it is in what follows the text, and the text has neither.
            const std::size_t nAt = i + static_cast<std::size_t>(__builtin_ctz(mask));
            return nAt < n ? nAt : std::string_view::npos;
        }
    }
    return std::string_view::npos;
#else
    return std::min(FindByte(text, c, from), FindByte(text, c2, from));
#endif
}
inline std::size_t FindBytePadded(std::string_view text, char c, std::size_t from) noexcept {
    return FindEitherPadded(text, c, c, from);
}

// The closing quote of a quoted field that opens at `open`. Apache writes a quote inside the
// field as \" and a backslash as \\, so a quote preceded by an odd run of backslashes (counted
// back to the opening quote) is part of the field. kPadded: the line is followed by kLinePadding
// readable bytes.
template <bool kPadded = false>
inline std::size_t FindClosingQuote(std::string_view line, std::size_t open) noexcept {
    const auto find = [line](std::size_t from) {
        return kPadded ? FindBytePadded(line, '"', from) : FindByte(line, '"', from);
    };
    std::size_t q = find(open + 1);
    while (q != std::string_view::npos) {
        std::size_t backslashes = 0;
        while (q - backslashes > open + 1 && line[q - backslashes - 1] == '\\') ++backslashes;
        if (backslashes % 2 == 0) return q;
        q = find(q + 1);
    }
    return std::string_view::npos;
}

// A quoted field of a line followed by kLinePadding readable bytes: where its closing quote is
// (npos when the line does not close it) and the HashBytes of the text between the quotes.
struct QuotedField {
    std::size_t nClose = std::string_view::npos;
    std::uint64_t nHash = 0;
};

// The field whose opening quote is at `open`, found and hashed in one pass over its bytes: every
// 16 bytes without a quote are mixed into the hash as they are searched. A quote behind a
// backslash (rare: an escaped quote, or an escaped backslash before the closing one) takes
// FindClosingQuote's rule, and the hash a second pass.
inline QuotedField ScanQuotedField(std::string_view line, std::size_t open) noexcept {
#if defined(__SSE2__)
    using namespace hash_detail;
    const char* const pStart = line.data() + open + 1;
    const char* const pEnd = line.data() + line.size();
    const __m128i quote = _mm_set1_epi8('"');
    std::uint64_t h = k0;
    const char* p = pStart;
    // Two chunks a step while both lie in the line and hold no quote: a referrer or an agent runs
    // to 100 bytes and more, and this halves the branches on the way. The chunk with the quote is
    // then read again below.
    for (; pEnd - p >= 32; p += 32) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i chunk2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        if (_mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk2, quote))) != 0)
            break;
        h = MixChunk(h, LowWord(chunk), HighWord(chunk));
        h = MixChunk(h, LowWord(chunk2), HighWord(chunk2));
    }
    for (; p < pEnd; p += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, quote)));
        const std::size_t nLeft = static_cast<std::size_t>(pEnd - p);
        if (nLeft < 16) mask &= (1U << nLeft) - 1;  // what follows the line is not the field
        if (mask == 0) {
            if (nLeft < 16) break;  // not closed
            h = MixChunk(h, LowWord(chunk), HighWord(chunk));
            continue;
        }
        const int nQuote = __builtin_ctz(mask);
        // The byte before the quote is the field's, or the opening quote.
        if (p[nQuote - 1] == '\\') break;
        const std::size_t nLength =
            static_cast<std::size_t>(p - pStart) + static_cast<std::size_t>(nQuote);
        const __m128i tail = FirstBytes(chunk, static_cast<std::size_t>(nQuote));
        return {open + 1 + nLength, MixTail(h, LowWord(tail), HighWord(tail), nLength)};
    }
#endif
    const std::size_t nClose = FindClosingQuote<true>(line, open);
    if (nClose == std::string_view::npos) return {};
    return {nClose, HashBytesPadded(line.substr(open + 1, nClose - open - 1))};
}

// The paths panel's key at the start of a request's text that is followed by kLinePadding
// readable bytes: the method, a space, and the path, which ends at the first ' ' or cEnd from
// nPathStart on, else with the text. Found and hashed in one pass, as ScanQuotedField does: where
// the path ends (text.size() when the text does) and the HashBytes of the key before it.
struct PathKeyScan {
    std::size_t nEnd = 0;
    std::uint64_t nHash = 0;
};

inline PathKeyScan ScanPathKey(std::string_view text, std::size_t nPathStart, char cEnd) noexcept {
#if defined(__SSE2__)
    using namespace hash_detail;
    const char* const pText = text.data();
    const std::size_t n = text.size();
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i end = _mm_set1_epi8(cEnd);
    std::uint64_t h = k0;
    for (std::size_t i = 0;; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pText + i));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, space), _mm_cmpeq_epi8(chunk, end))));
        // The method and its space are the key's, and what follows the text is not.
        if (i < nPathStart) mask &= ~0U << std::min<std::size_t>(nPathStart - i, 16);
        const std::size_t nLeft = n - i;
        if (nLeft < 16) mask &= (1U << nLeft) - 1;
        if (mask == 0) {
            if (nLeft >= 16) {
                h = MixChunk(h, LowWord(chunk), HighWord(chunk));
                continue;
            }
            const __m128i tail = FirstBytes(chunk, nLeft);
            return {n, MixTail(h, LowWord(tail), HighWord(tail), n)};
        }
        const std::size_t nInChunk = static_cast<std::size_t>(__builtin_ctz(mask));
        const __m128i tail = FirstBytes(chunk, nInChunk);
        return {i + nInChunk, MixTail(h, LowWord(tail), HighWord(tail), i + nInChunk)};
    }
#else
    std::size_t nEnd = std::min(text.find(' ', nPathStart), text.find(cEnd, nPathStart));
    if (nEnd == std::string_view::npos) nEnd = text.size();
    return {nEnd, HashBytes(text.substr(0, nEnd))};
#endif
}

}  // namespace quelbrin
