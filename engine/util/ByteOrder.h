#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace quelbrin {

// The eight bytes at p as a big-endian number: two of these compare as integers the way their
// bytes compare in unsigned byte order.
inline std::uint64_t LoadBigEndian64(const char* p) noexcept {
    std::uint64_t n;
    std::memcpy(&n, p, sizeof n);
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(n);
    return n;
}

}  // namespace quelbrin
