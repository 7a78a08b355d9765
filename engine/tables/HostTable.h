#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/util/ExactSum.h"
#include "engine/util/HashBytes.h"
#include "engine/util/ZeroedPages.h"

namespace quelbrin {

// Per-host counters. Hits and bytes live in one entry so that the two tables can never disagree
// on which hosts exist.
struct HostCounts {
    std::uint64_t nHits = 0;
    CExactSum nBytes;  // the exact sum of the sizes, negative ones included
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
    // the key. Both stay valid until clear.
    struct Found {
        std::string_view host;
        HostCounts* pCounts;
        std::uint32_t nEntry;  // for EntryAt: the order in which keys arrived
    };
    Found FindOrInsert(std::string_view host) { return FindOrInsert(host, HashBytes(host)); }
    // The same with the key's HashBytes already computed; only its lower 32 bits count, so a
    // hash kept in 32 bits serves as well.
    Found FindOrInsert(std::string_view host, std::uint64_t nHash);
    // Gives the lookup index back once no more keys will come (a million keys hold 16 MB of
    // it): walking the entries needs none. A later FindOrInsert builds it again.
    void DropIndex() noexcept;

    // Starts loading the slot where a key of this hash is looked for first.
    [[gnu::always_inline]] void Prefetch(std::uint64_t nHash) const noexcept {
        __builtin_prefetch(&m_vecSlots[nHash & (m_vecSlots.size() - 1)]);
    }
    // Starts loading the entry that the first slot for this hash names, if its tag matches: best
    // called when the slot itself has been prefetched a while ago.
    [[gnu::always_inline]] void PrefetchEntry(std::uint64_t nHash) const noexcept {
        const std::size_t nEntry = FirstEntryOf(nHash);
        if (nEntry < m_nSize) {
            // An entry may straddle two cache lines.
            const char* pEntry = reinterpret_cast<const char*>(&At(nEntry));
            __builtin_prefetch(pEntry);
            __builtin_prefetch(pEntry + sizeof(Stored) - 1);
        }
    }
    // The entry that the first slot for this hash names if its tag matches (most likely the
    // key's entry), else a number not below size(): for loading what belongs to the entry.
    [[gnu::always_inline]] std::size_t FirstEntryOf(std::uint64_t nHash) const noexcept {
        const Slot slot = m_vecSlots[nHash & (m_vecSlots.size() - 1)];
        return slot != 0 && (slot >> 32) == (nHash & 0xFFFFFFFFu) ? IndexOf(slot) : m_nSize;
    }
    // Starts loading the bytes of a long key (one kept outside its entry) that the first slot for
    // this hash names: best called when the entry has been prefetched a while ago.
    [[gnu::always_inline]] void PrefetchLongKey(std::uint64_t nHash) const noexcept {
        const Slot slot = m_vecSlots[nHash & (m_vecSlots.size() - 1)];
        if (slot != 0 && (slot >> 32) == (nHash & 0xFFFFFFFFu)) {
            const Stored& stored = At(IndexOf(slot));
            if (stored.nKeyLen > kInlineKey) {
                __builtin_prefetch(stored.pKey);
                __builtin_prefetch(stored.pKey + stored.nKeyLen - 1);
            }
        }
    }
    // The counters of `host`, or nullptr.
    const HostCounts* Find(std::string_view host) const;

    std::size_t size() const noexcept { return m_nSize; }
    bool empty() const noexcept { return m_nSize == 0; }
    void clear();

    // Every entry, ordered by unsigned byte order of the host text. The views point into the
    // table: they stay valid until it changes.
    std::vector<Entry> SortedEntries() const;
    // The same as entry numbers for EntryAt, four bytes each instead of forty: two million
    // hosts are listed in 8 MB.
    std::vector<std::uint32_t> SortedOrder() const;
    // Starts loading entry n, for a walk in another order than arrival.
    [[gnu::always_inline]] void PrefetchEntryAt(std::uint32_t n) const noexcept {
        __builtin_prefetch(&At(n));
    }
    // Entry n (below size()) in the order hosts arrived.
    Entry EntryAt(std::uint32_t n) const noexcept {
        const Stored& stored = At(n);
        return {stored.Key(), stored.counts};
    }

private:
    // The hosts themselves, in arrival order, in blocks that never move: a new host is written
    // once and growing the table moves only slots. Keys up to 16 bytes (every IPv4 address)
    // are kept in the entry, longer ones in the key blocks.
    static constexpr std::size_t kInlineKey = 16;
    struct Stored {
        HostCounts counts;
        union {
            char szInline[kInlineKey];
            const char* pKey;
        };
        std::uint32_t nKeyLen;

        std::string_view Key() const noexcept {
            return {nKeyLen <= kInlineKey ? szInline : pKey, nKeyLen};
        }
    };
    // 2^18 entries of 48 bytes fill six huge pages exactly.
    static constexpr std::size_t kEntriesPerBlockShift = 18;
    static_assert(sizeof(Stored) == 48);

    // A slot is 0 when empty, else the lower half of the key's hash above the entry's index plus
    // one. Eight slots share a cache line, so a probe rarely leaves the first one; growing writes
    // eight bytes per slot and finds each slot's new place in the slot itself (tables stay below
    // 2^32 slots, so the place is part of the half kept).
    using Slot = std::uint64_t;
    static Slot MakeSlot(std::uint64_t nHash, std::size_t nIndex) noexcept {
        return nHash << 32 | (nIndex + 1);
    }
    static std::size_t IndexOf(Slot slot) noexcept { return (slot & 0xFFFFFFFFu) - 1; }
    Stored& At(std::size_t nIndex) const noexcept {
        return m_vecEntryBlocks[nIndex >> kEntriesPerBlockShift]
                               [nIndex & ((std::size_t{1} << kEntriesPerBlockShift) - 1)];
    }
    bool Holds(Slot slot, std::string_view host, std::uint64_t nHash) const noexcept;
    std::size_t FindSlot(std::string_view host, std::uint64_t nHash) const noexcept;
    Stored& Append(std::string_view host);
    const char* StoreLongKey(std::string_view host);
    void Grow();
    void RebuildIndex();

    CZeroedArray<Slot> m_vecSlots;
    // The index was given back: m_vecSlots is one empty slot, which finds no key.
    bool m_bIndexDropped = false;
    std::size_t m_nSize = 0;
    std::vector<CZeroedArray<Stored>> m_vecEntryBlocks;
    std::vector<std::unique_ptr<char[]>> m_vecKeyBlocks;
    std::size_t m_nBlockUsed = 0;
    std::size_t m_nBlockSize = 0;
};

}  // namespace quelbrin
