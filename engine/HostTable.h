#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quelbrin {

std::uint64_t HashBytes(std::string_view bytes) noexcept;

// Per-host counters. Hits and bytes live in one entry so that the two tables can never disagree
// on which hosts exist.
struct HostCounts {
    std::uint64_t nHits = 0;
    std::int64_t nBytes = 0;  // sum of sign-extended sizes, wrapping in two's complement
};

// Hash table from the raw host bytes of a log line to its counters. Lookups are by byte view and
// allocate only when a new host arrives; the key bytes of all hosts live in a few large blocks.
// Iteration in key order (unsigned byte order, a proper prefix first) is by SortedEntries().
class CHostTable {
public:
    struct Entry {
        std::string_view host;
        HostCounts counts;
    };

    CHostTable();

    // The counters of `host`, created at zero when the host is new, with the table's own copy of
    // the key. Both stay valid until the next FindOrInsert or clear.
    struct Found {
        std::string_view host;
        HostCounts* pCounts;
    };
    Found FindOrInsert(std::string_view host) { return FindOrInsert(host, HashBytes(host)); }
    // The same with the key's HashBytes already computed.
    Found FindOrInsert(std::string_view host, std::uint64_t nHash);
    // Starts loading the slot where a key of this hash is looked for first.
    void Prefetch(std::uint64_t nHash) const noexcept {
        __builtin_prefetch(&m_vecSlots[nHash & (m_vecSlots.size() - 1)]);
    }
    // The counters of `host`, or nullptr.
    const HostCounts* Find(std::string_view host) const;

    std::size_t size() const noexcept { return m_nSize; }
    bool empty() const noexcept { return m_nSize == 0; }
    void clear();

    // Every entry, ordered by unsigned byte order of the host text. The views point into the
    // table: they stay valid until it changes.
    std::vector<Entry> SortedEntries() const;

private:
    // One cache line per slot, with short keys (every IPv4 and most IPv6 addresses) inside it,
    // so that a lookup usually touches a single line of memory.
    static constexpr std::size_t kInlineKey = 24;
    static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);
    struct alignas(64) Slot {
        std::uint64_t nHash = 0;
        std::size_t nKeyLen = kEmpty;
        union {
            char szInline[kInlineKey];
            const char* pKey;  // in m_vecKeyBlocks, for longer keys
        };
        HostCounts counts;

        bool IsEmpty() const noexcept { return nKeyLen == kEmpty; }
        std::string_view Key() const noexcept {
            return {nKeyLen <= kInlineKey ? szInline : pKey, nKeyLen};
        }
        bool Holds(std::string_view host, std::uint64_t hash) const noexcept;
    };

    const char* StoreLongKey(std::string_view host);
    void Grow();

    std::vector<Slot> m_vecSlots;
    std::size_t m_nSize = 0;
    std::vector<std::unique_ptr<char[]>> m_vecKeyBlocks;
    std::size_t m_nBlockUsed = 0;
    std::size_t m_nBlockSize = 0;
};

}  // namespace quelbrin
