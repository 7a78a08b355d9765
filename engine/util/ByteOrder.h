#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace quelbrin {

// The sizeof(T) bytes at p, wherever they lie, as a T of this machine's byte order: for comparing
// and hashing bytes a word at a time.
template <class T>
inline T LoadNative(const char* p) noexcept {
    T n;
    std::memcpy(&n, p, sizeof n);
    return n;
}

// The eight bytes at p as a big-endian number: two of these compare as integers the way their
// bytes compare in unsigned byte order.
inline std::uint64_t LoadBigEndian64(const char* p) noexcept {
    std::uint64_t n;
    std::memcpy(&n, p, sizeof n);
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(n);
    return n;
}

}  // namespace quelbrin
