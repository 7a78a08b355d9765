#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quelbrin {

// Status classes, in the order every panel lists them.
enum StatusClass : std::size_t { kClass2xx, kClass3xx, kClass4xx, kClass5xx, kClassOther };
inline constexpr std::size_t kStatusClasses = 5;
using ClassCounts = std::array<std::uint64_t, kStatusClasses>;

inline StatusClass ClassOf(std::int32_t nStatus) noexcept {
    if (nStatus < 200 || nStatus > 599) return kClassOther;
    return static_cast<StatusClass>(nStatus / 100 - 2);
}

}  // namespace quelbrin
