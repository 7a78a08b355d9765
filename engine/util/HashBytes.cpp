/*
 * Hashes a byte string by folding 128-bit products, sixteen bytes per step, then mixing in the
 * zero to fifteen bytes left over.
 */
#include "engine/util/HashBytes.h"

#include "engine/util/ByteOrder.h"

namespace quelbrin {
namespace {

std::uint64_t Mix(std::uint64_t a, std::uint64_t b) noexcept {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

}  // namespace

std::uint64_t HashBytes(std::string_view bytes) noexcept {
    constexpr std::uint64_t k0 = 0xa0761d6478bd642full;
    constexpr std::uint64_t k1 = 0xe7037ed1a0b428dbull;
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    // The length seeds the hash, so short keys that load the same words, such as one and two equal
    // bytes, still start apart.
    std::uint64_t h = k0 ^ n;
    while (n >= 16) {
        h = Mix(LoadNative<std::uint64_t>(p) ^ k1, LoadNative<std::uint64_t>(p + 8) ^ h);
        p += 16;
        n -= 16;
    }
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (n >= 8) {
        a = LoadNative<std::uint64_t>(p);
        // The two loads overlap: with 11 bytes left they cover 0 to 7 and 3 to 10, so no byte is
        // missed.
        b = LoadNative<std::uint64_t>(p + n - 8);
    } else if (n > 0) {
        // Up to 7 bytes: the first, middle and last bytes, as in the short-input path of wyhash.
        a = (std::uint64_t{static_cast<unsigned char>(p[0])} << 16) |
            (std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8) |
            static_cast<unsigned char>(p[n - 1]);
        if (n >= 4) {
            a = std::uint64_t{LoadNative<std::uint32_t>(p)} << 32 |
                LoadNative<std::uint32_t>(p + n - 4);
        }
    }
    return Mix(a ^ k1, b ^ h);
}

}  // namespace quelbrin
