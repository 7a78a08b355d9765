#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quelbrin {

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
    Found FindOrInsert(std::string_view host);
    // The counters of `host`, or nullptr.
    const HostCounts* Find(std::string_view host) const;

    std::size_t size() const noexcept { return m_nSize; }
    bool empty() const noexcept { return m_nSize == 0; }
    void clear();

    // Every entry, ordered by unsigned byte order of the host text.
    std::vector<Entry> SortedEntries() const;

private:
    struct Slot {
        std::uint64_t nHash = 0;
        const char* pKey = nullptr;  // nullptr marks an empty slot
        std::size_t nKeyLen = 0;
        HostCounts counts;
    };

    std::string_view StoreKey(std::string_view host);
    void Grow();

    std::vector<Slot> m_vecSlots;
    std::size_t m_nSize = 0;
    std::vector<std::unique_ptr<char[]>> m_vecKeyBlocks;
    std::size_t m_nBlockUsed = 0;
    std::size_t m_nBlockSize = 0;
};

std::uint64_t HashBytes(std::string_view bytes) noexcept;

}  // namespace quelbrin
