#pragma once

#include <cstddef>
#include <vector>

#include "engine/input/LogReader.h"
#include "engine/tables/HostTable.h"

namespace quelbrin {

// Before counting record i: the host slots of lines well ahead, then the entries those slots
// name for lines nearer, start loading while this line is counted. A host table of a few
// hundred thousand hosts is far larger than the caches, so every lookup would otherwise wait
// for memory twice.
[[gnu::always_inline]] inline void PrefetchHosts(const CHostTable& table,
                                                 const std::vector<LineRecord>& records,
                                                 std::size_t i) noexcept {
    constexpr std::size_t kAhead = 8;
    if (i + 2 * kAhead < records.size() && records[i + 2 * kAhead].bWellFormed)
        table.Prefetch(records[i + 2 * kAhead].nHostHash);
    if (i + kAhead < records.size() && records[i + kAhead].bWellFormed)
        table.PrefetchEntry(records[i + kAhead].nHostHash);
}

}  // namespace quelbrin
