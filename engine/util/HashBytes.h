#pragma once

#include <cstdint>
#include <string_view>

namespace quelbrin {

// The hash of the tables keyed by log bytes (hosts, paths, agents...): fast on short keys, where
// most of them lie. The splitting side computes it and the counting side looks it up, so both
// must use this one function.
std::uint64_t HashBytes(std::string_view bytes) noexcept;

}  // namespace quelbrin
