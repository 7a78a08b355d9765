#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/util/ExactSum.h"
#include "engine/util/SameBytes.h"

namespace quelbrin {

// What the counted lines of one block add to a table keyed by log bytes (paths, errors,
// referrers, agents): each distinct key once, in the order it first came, with its hits and the
// sum of its sizes. The splitting side fills it (through a CTallyIndex), on both cores, so that
// counting looks each key up once per block instead of once per line: in a block of some 4,500
// lines an agent comes back dozens of times and a path about twice, and each lookup in a table
// larger than the caches waits for memory.
class CKeyTally {
public:
    struct Key {
        std::string_view key;
        std::uint32_t nHash = 0;  // the lower half of HashBytes(key), all that the tables use
        std::uint64_t nHits = 0;
        CExactSum nBytes;
    };

    const std::vector<Key>& Keys() const noexcept { return m_vecKeys; }
    // Forgets the keys. The memory stays for the next block, unless this one needed far less
    // of it than an earlier block did.
    void Clear();

private:
    friend class CTallyIndex;
    std::string_view Copy(std::string_view key) {
        // Strictly more room than the key, so that an empty key too has a chunk to point into.
        if (key.size() >= m_nFree) return CopyToNewChunk(key);
        char* const p = m_pFree;
        std::memcpy(p, key.data(), key.size());
        m_pFree += key.size();
        m_nFree -= key.size();
        return {p, key.size()};
    }
    std::string_view CopyToNewChunk(std::string_view key);

    std::vector<Key> m_vecKeys;
    // Copies of the keys, in chunks that never move (the keys' views point into them) and serve
    // block after block; a key as long as a chunk or longer gets one of its own for the block.
    std::vector<std::unique_ptr<char[]>> m_vecChunks;
    std::size_t m_nChunk = 0;  // the chunk being filled, if any
    char* m_pFree = nullptr;   // in it
    std::size_t m_nFree = 0;
    std::vector<std::unique_ptr<char[]>> m_vecLongKeys;
};

// Finds the keys of the tally being filled. One per splitting thread and panel: it stays in that
// core's cache from block to block, where a block's own would come from whichever core split
// that block last.
class CTallyIndex {
public:
    CTallyIndex();

    // From now on, fills `tally`, which is cleared first.
    void Start(CKeyTally& tally);
    // One line of `key`, with nBytes added to its sum. A new key is copied: the lines that
    // repeat it are compared with bytes this core wrote a moment ago, where the first line with
    // it may lie anywhere in the block's megabyte, out of the cache.
    void Add(std::string_view key, std::uint32_t nHash, std::int64_t nBytes) {
        CKeyTally::Key& counted = KeyOf(key, nHash);
        ++counted.nHits;
        counted.nBytes += nBytes;
    }

private:
    // Most keys of a block come again: their lookup is inlined, a new key's is not.
    CKeyTally::Key& KeyOf(std::string_view key, std::uint32_t nHash) {
        const std::uint64_t nMark = MarkOf(nHash);
        CKeyTally::Key* const pKeys = m_pTally->m_vecKeys.data();
        const std::size_t nMask = m_vecSlots.size() - 1;
        std::size_t i = nHash & nMask;
        for (;; i = (i + 1) & nMask) {
            const std::uint64_t slot = m_vecSlots[i];
            if ((slot >> 48) != m_nEpoch) break;
            if ((slot & ~std::uint64_t{0xFFFFFFFF}) == nMark) {
                CKeyTally::Key& found = pKeys[(slot & 0xFFFFFFFF) - 1];
                if (found.key.size() == key.size() &&
                    SameBytes(found.key.data(), key.data(), key.size()))
                    return found;
            }
        }
        return Insert(key, nHash, i);
    }
    // The slot's upper half for a key of this hash in the current epoch.
    std::uint64_t MarkOf(std::uint32_t nHash) const noexcept {
        return m_nEpoch << 48 | std::uint64_t{nHash >> 16} << 32;
    }
    // Adds a key not in the tally, whose probe ended at the empty slot i.
    CKeyTally::Key& Insert(std::string_view key, std::uint32_t nHash, std::size_t i);
    // The first empty slot where a key of this hash is probed for.
    std::size_t EmptySlotFor(std::uint32_t nHash) const noexcept;
    void Grow();

    CKeyTally* m_pTally = nullptr;
    // A slot whose upper 16 bits are not m_nEpoch is empty, so that starting a tally is one
    // increment; else the next 16 bits are the upper half of the key's hash and the lower 32 its
    // index plus one.
    std::vector<std::uint64_t> m_vecSlots;
    std::uint64_t m_nEpoch = 1;
    std::size_t m_nKeys = 0;  // in the tally being filled
};

// The tallies of a block for the panels keyed by the lines' fields; only those of the panels
// asked are filled.
struct KeyTallies {
    CKeyTally paths;      // "METHOD PATH", hits and bytes
    CKeyTally errors;     // "STATUS METHOD PATH" of the statuses of 400 or more, hits
    CKeyTally referrers;  // hits
    CKeyTally agents;     // hits and bytes
};

// A splitting thread's indexes of the tallies of the block it splits.
struct KeyTallyIndexes {
    CTallyIndex paths;
    CTallyIndex errors;
    CTallyIndex referrers;
    CTallyIndex agents;

    void Start(KeyTallies& tallies) {
        paths.Start(tallies.paths);
        errors.Start(tallies.errors);
        referrers.Start(tallies.referrers);
        agents.Start(tallies.agents);
    }
};

}  // namespace quelbrin
