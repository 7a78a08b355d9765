#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/util/ByteOrder.h"

namespace quelbrin {

// The hash of the tables keyed by log bytes (hosts, paths, agents...). The splitting side computes
// it and the counting side looks it up, so every key must be hashed by this function, in whichever
// of its forms below: they give the same value for the same bytes.
//
// Each whole 16 bytes from the start are mixed in turn, then the last 0 to 15 bytes, padded with
// zero bytes, together with the length. So a key can be hashed while it is still being searched
// for its end (ScanQuotedField), and where the bytes after a key may be read, its last bytes take
// one masked load instead of a branch on how many there are (HashBytesPadded).
std::uint64_t HashBytes(std::string_view bytes) noexcept;

namespace hash_detail {

inline constexpr std::uint64_t k0 = 0xa0761d6478bd642full;
inline constexpr std::uint64_t k1 = 0xe7037ed1a0b428dbull;

inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b) noexcept {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}
// One whole 16 bytes, as the two words that hold them.
inline std::uint64_t MixChunk(std::uint64_t h, std::uint64_t nLow, std::uint64_t nHigh) noexcept {
    return Mix(nLow ^ k1, nHigh ^ h);
}
// The whole 16-byte chunks of the n bytes at p, mixed from the start; p is left at the rest.
inline std::uint64_t MixWholeChunks(const char*& p, std::size_t n) noexcept {
    const char* const pTail = p + (n & ~std::size_t{15});
    std::uint64_t h = k0;
    for (; p < pTail; p += 16)
        h = MixChunk(h, LoadNative<std::uint64_t>(p), LoadNative<std::uint64_t>(p + 8));
    return h;
}
// The last bytes padded with zero bytes to two words, and the length of the whole key.
inline std::uint64_t MixTail(std::uint64_t h, std::uint64_t nLow, std::uint64_t nHigh,
                             std::size_t nLength) noexcept {
    return Mix(nLow ^ k1, nHigh ^ h ^ nLength);
}

#if defined(__SSE2__)
inline std::uint64_t LowWord(__m128i chunk) noexcept {
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(chunk));
}
inline std::uint64_t HighWord(__m128i chunk) noexcept {
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(chunk, chunk)));
}
// The first n (0 to 16) bytes of a chunk, the others zero.
inline __m128i FirstBytes(__m128i chunk, std::size_t n) noexcept {
    alignas(16) static constexpr signed char kMask[32] = {
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0};
    return _mm_and_si128(chunk, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kMask + 16 - n)));
}
#endif

}  // namespace hash_detail

// HashBytes of bytes after which 15 more may be read, such as a line of the block reader's (see
// kLinePadding).
inline std::uint64_t HashBytesPadded(std::string_view bytes) noexcept {
#if defined(__SSE2__)
    using namespace hash_detail;
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    const std::uint64_t h = MixWholeChunks(p, n);
    const __m128i tail = FirstBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), n & 15);
    return MixTail(h, LowWord(tail), HighWord(tail), n);
#else
    return HashBytes(bytes);
#endif
}

}  // namespace quelbrin
