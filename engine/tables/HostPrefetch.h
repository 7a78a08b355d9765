#pragma once

#include <cstddef>
#include <vector>

#include "engine/input/LogReader.h"
#include "engine/lines/LineFields.h"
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

// The same for the tables of the panels keyed by log bytes, whose keys' hashes the splitting side
// computed: slots furthest ahead, then entries, then the bytes of long keys (agents, referrers,
// most paths) for lines nearer still. The tables are small but count-side work shares the caches
// with the host table, and without this every line waits on memory once per table.
class CPanelPrefetch {
public:
    explicit CPanelPrefetch(const CPanels& panels) noexcept
        : m_panels(panels),
          m_bPaths(panels.IsAsked(kPanelPaths)),
          m_bErrors(panels.IsAsked(kPanelErrors)),
          m_bReferrers(panels.IsAsked(kPanelReferrers)),
          m_bAgents(panels.IsAsked(kPanelAgents)),
          m_bHostStatus(panels.IsAsked(kPanelHostStatus)) {}

    // Before counting record i: the host-by-status counts of the host of a line ahead, whose
    // host entry PrefetchHosts is loading. They are as scattered as the hosts.
    [[gnu::always_inline]] void HostClasses(const CHostTable& hosts, const LineRecords& records,
                                            std::size_t i) const noexcept {
        constexpr std::size_t kAhead = kHostEntryAhead;
        if (m_bHostStatus && i + kAhead < records.size() && records[i + kAhead].bWellFormed)
            m_panels.PrefetchHostClasses(hosts.FirstEntryOf(records[i + kAhead].nHostHash));
    }

    // Before counting line i of n, whose fields are fields[i].
    [[gnu::always_inline]] void operator()(const KeyedFieldsList& fields, std::size_t i,
                                           std::size_t n) const noexcept {
        constexpr std::size_t kAhead = 4;
        const KeyedFields* pSlots = i + 4 * kAhead < n ? &fields[i + 4 * kAhead] : nullptr;
        const KeyedFields* pEntries = i + 2 * kAhead < n ? &fields[i + 2 * kAhead] : nullptr;
        const KeyedFields* pKeys = i + kAhead < n ? &fields[i + kAhead] : nullptr;
        // The key's bytes in the line too, every cache line of them (an agent spans two or
        // three): the other core split it, so they are in its cache.
        const auto line = [](std::string_view key) {
            if (key.empty()) return;  // a path key not in the line, or a malformed line's
            for (std::size_t nAt = 0; nAt < key.size(); nAt += 64)
                __builtin_prefetch(key.data() + nAt);
            __builtin_prefetch(key.data() + key.size() - 1);
        };
        const auto ahead = [&](const CKeyedTable& table, std::uint32_t KeyedFields::*pHash) {
            // A table of a few thousand keys (the agents) stays in the cache: there, loading
            // the addresses to prefetch cost more than it saved.
            if (table.size() < kCachedKeys) return;
            // A hash of 0 is none: a request without a method has no path key in the line, a
            // status below 400 no errors key.
            if (pSlots != nullptr && pSlots->*pHash != 0) table.Prefetch(pSlots->*pHash);
            if (pEntries != nullptr && pEntries->*pHash != 0) table.PrefetchEntry(pEntries->*pHash);
            if (pKeys != nullptr && pKeys->*pHash != 0) table.PrefetchLongKey(pKeys->*pHash);
        };
        if (m_bPaths) {
            ahead(m_panels.m_tablePaths, &KeyedFields::nPathHash);
            if (pKeys != nullptr) line(pKeys->PathKey());
        }
        if (m_bErrors) ahead(m_panels.m_tableErrors, &KeyedFields::nErrorHash);
        if (m_bReferrers) {
            ahead(m_panels.m_tableReferrers, &KeyedFields::nReferrerHash);
            if (pKeys != nullptr) line(pKeys->Referrer());
        }
        if (m_bAgents) {
            ahead(m_panels.m_tableAgents, &KeyedFields::nAgentHash);
            if (pKeys != nullptr) line(pKeys->Agent());
        }
    }

private:
    static constexpr std::size_t kCachedKeys = 4096;
    const CPanels& m_panels;
    const bool m_bPaths;
    const bool m_bErrors;
    const bool m_bReferrers;
    const bool m_bAgents;
    const bool m_bHostStatus;
};

}  // namespace quelbrin
