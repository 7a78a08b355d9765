#include "engine/util/HashBytes.h"

namespace quelbrin {

std::uint64_t HashBytes(std::string_view bytes) noexcept {
    using namespace hash_detail;
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    const std::uint64_t h = MixWholeChunks(p, n);
    // The last bytes as the words of a zero-padded copy would hold them (this machine's byte
    // order is little-endian wherever the padded form loads them whole), read without a byte
    // past the key.
    const std::size_t nTail = n & 15;
    std::uint64_t nLow = 0;
    std::uint64_t nHigh = 0;
    if (nTail == 0) {
        // Nothing is left.
    } else if (n >= 16) {
        // The 16 bytes that end the key, shifted so that only the last ones remain.
        const unsigned __int128 last =
            static_cast<unsigned __int128>(LoadNative<std::uint64_t>(p + nTail - 8)) << 64 |
            LoadNative<std::uint64_t>(p + nTail - 16);
        const unsigned __int128 tail = last >> (8 * (16 - nTail));
        nLow = static_cast<std::uint64_t>(tail);
        nHigh = static_cast<std::uint64_t>(tail >> 64);
    } else if (n >= 8) {
        // Two words that overlap below 16 bytes: the second's bytes that the first holds too are
        // shifted out.
        nLow = LoadNative<std::uint64_t>(p);
        if (n > 8) nHigh = LoadNative<std::uint64_t>(p + n - 8) >> (8 * (16 - n));
    } else if (n >= 4) {
        // The same with half words, or-ed: the bytes both hold are equal.
        nLow = LoadNative<std::uint32_t>(p) | std::uint64_t{LoadNative<std::uint32_t>(p + n - 4)}
                                                  << (8 * (n - 4));
    } else {
        for (std::size_t i = 0; i < n; ++i)
            nLow |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    }
    return MixTail(h, nLow, nHigh, n);
}

}  // namespace quelbrin
