#pragma once

#include <cstddef>
#include <vector>

#include "engine/input/LogReader.h"
#include "engine/tables/HostTable.h"
#include "engine/tables/Panels.h"

namespace quelbrin {

// Before counting record i: the host slots of lines well ahead, then the entries those slots
// name for lines nearer, start loading while this line is counted. A host table of a few
// hundred thousand hosts is far larger than the caches, so every lookup would otherwise wait
// for memory twice.
// How many lines ahead of the one counted a host's entry is loaded (its slot twice as many).
inline constexpr std::size_t kHostEntryAhead = 8;

[[gnu::always_inline]] inline void PrefetchHosts(const CHostTable& table,
                                                 const LineRecords& records,
                                                 std::size_t i) noexcept {
    constexpr std::size_t kAhead = kHostEntryAhead;
    if (i + 2 * kAhead < records.size() && records[i + 2 * kAhead].bWellFormed)
        table.Prefetch(records[i + 2 * kAhead].nHostHash);
    if (i + kAhead < records.size() && records[i + kAhead].bWellFormed)
        table.PrefetchEntry(records[i + kAhead].nHostHash);
}

// Before counting record i, for the host-by-status panel: the class counts of the host of a line
// ahead, whose host entry PrefetchHosts is loading. They are as scattered as the hosts.
[[gnu::always_inline]] inline void PrefetchHostClasses(const CPanels& panels,
                                                       const CHostTable& hosts,
                                                       const LineRecords& records,
                                                       std::size_t i) noexcept {
    constexpr std::size_t kAhead = kHostEntryAhead;
    if (i + kAhead < records.size() && records[i + kAhead].bWellFormed)
        panels.PrefetchHostClasses(hosts.FirstEntryOf(records[i + kAhead].nHostHash));
}

}  // namespace quelbrin
