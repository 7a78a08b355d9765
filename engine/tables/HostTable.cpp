#include "engine/tables/HostTable.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/util/ByteOrder.h"
#include "engine/util/SameBytes.h"
#include "engine/util/TwoCores.h"

namespace quelbrin {
namespace {

constexpr std::size_t kInitialSlots = 1024;  // a power of two
constexpr std::size_t kKeyBlockSize = std::size_t{256} << 10;

}  // namespace

CHostTable::CHostTable() : m_vecSlots(kInitialSlots) {}

void CHostTable::clear() {
    m_vecSlots = CZeroedArray<Slot>(kInitialSlots);
    m_bIndexDropped = false;
    m_nSize = 0;
    m_vecEntryBlocks.clear();
    m_vecKeyBlocks.clear();
    m_nBlockUsed = 0;
    m_nBlockSize = 0;
}

bool CHostTable::Holds(Slot slot, std::string_view host, std::uint64_t nHash) const noexcept {
    if ((slot >> 32) != (nHash & 0xFFFFFFFFu)) return false;
    const Stored& stored = At(IndexOf(slot));
    return stored.nKeyLen == host.size() &&
           SameBytes(stored.Key().data(), host.data(), host.size());
}

std::size_t CHostTable::FindSlot(std::string_view host, std::uint64_t nHash) const noexcept {
    const std::size_t mask = m_vecSlots.size() - 1;
    std::size_t i = nHash & mask;
    while (m_vecSlots[i] != 0 && !Holds(m_vecSlots[i], host, nHash)) i = (i + 1) & mask;
    return i;
}

const char* CHostTable::StoreLongKey(std::string_view host) {
    if (m_nBlockSize - m_nBlockUsed < host.size()) {
        m_nBlockSize = std::max(kKeyBlockSize, host.size());
        m_vecKeyBlocks.push_back(std::make_unique_for_overwrite<char[]>(m_nBlockSize));
        m_nBlockUsed = 0;
    }
    char* p = m_vecKeyBlocks.back().get() + m_nBlockUsed;
    std::memcpy(p, host.data(), host.size());
    m_nBlockUsed += host.size();
    return p;
}

CHostTable::Stored& CHostTable::Append(std::string_view host) {
    if ((m_nSize >> kEntriesPerBlockShift) == m_vecEntryBlocks.size()) {
        m_vecEntryBlocks.emplace_back(std::size_t{1} << kEntriesPerBlockShift);
    }
    Stored& stored = At(m_nSize);
    stored.counts = HostCounts{};
    stored.nKeyLen = static_cast<std::uint32_t>(host.size());
    if (host.size() <= kInlineKey) {
        // The bytes after the key stay zero: the sort reads all sixteen.
        std::memset(stored.szInline, 0, kInlineKey);
        std::memcpy(stored.szInline, host.data(), host.size());
    } else {
        stored.pKey = StoreLongKey(host);
    }
    ++m_nSize;
    return stored;
}

CHostTable::Found CHostTable::FindOrInsert(std::string_view host, std::uint64_t nHash) {
    std::size_t i = FindSlot(host, nHash);
    if (m_vecSlots[i] == 0 && m_bIndexDropped) {
        // Only a miss can be the index's absence: the key may be in the table after all.
        RebuildIndex();
        i = FindSlot(host, nHash);
    }
    if (m_vecSlots[i] != 0) {
        const std::size_t nIndex = IndexOf(m_vecSlots[i]);
        Stored& stored = At(nIndex);
        return {stored.Key(), &stored.counts, static_cast<std::uint32_t>(nIndex)};
    }
    // Keep the load factor at or below three quarters so that probe chains stay short.
    if ((m_nSize + 1) * 4 > m_vecSlots.size() * 3) {
        Grow();
        i = FindSlot(host, nHash);
    }
    const std::size_t nIndex = m_nSize;
    Stored& stored = Append(host);
    m_vecSlots[i] = MakeSlot(nHash, nIndex);
    return {stored.Key(), &stored.counts, static_cast<std::uint32_t>(nIndex)};
}

const HostCounts* CHostTable::Find(std::string_view host) const {
    if (m_bIndexDropped) {
        // Without its index the table is only walked: so is this lookup.
        for (std::size_t n = 0; n < m_nSize; ++n) {
            if (At(n).Key() == host) return &At(n).counts;
        }
        return nullptr;
    }
    const std::uint64_t nHash = HashBytes(host);
    const Slot slot = m_vecSlots[FindSlot(host, nHash)];
    return slot == 0 ? nullptr : &At(IndexOf(slot)).counts;
}

void CHostTable::DropIndex() noexcept {
    try {
        m_vecSlots = CZeroedArray<Slot>(1);
        m_bIndexDropped = true;
    } catch (const std::bad_alloc&) {
        // Not even one slot: the index stays, and with it only the memory.
    }
}

void CHostTable::RebuildIndex() {
    std::size_t nSlots = kInitialSlots;
    while ((m_nSize + 1) * 4 > nSlots * 3) nSlots *= 2;
    CZeroedArray<Slot> slots(nSlots);
    const std::size_t mask = nSlots - 1;
    for (std::size_t n = 0; n < m_nSize; ++n) {
        const std::uint64_t nHash = HashBytes(At(n).Key());
        std::size_t i = nHash & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = MakeSlot(nHash, n);
    }
    m_vecSlots.swap(slots);
    m_bIndexDropped = false;
}

void CHostTable::Grow() {
    CZeroedArray<Slot> old(m_vecSlots.size() * 2);
    old.swap(m_vecSlots);
    const std::size_t mask = m_vecSlots.size() - 1;
    for (const Slot slot : old) {
        if (slot == 0) continue;
        std::size_t i = (slot >> 32) & mask;
        while (m_vecSlots[i] != 0) i = (i + 1) & mask;
        m_vecSlots[i] = slot;
    }
}

std::vector<std::uint32_t> CHostTable::SortedOrder() const {
    // Sorting a million hosts with memcmp through scattered keys is slow: the first sixteen
    // bytes (all of an IPv4 address), loaded big-endian, order almost every pair as two integer
    // comparisons in a compact array.
    struct Keyed {
        std::uint64_t nHigh;
        std::uint64_t nLow;
        std::uint32_t nEntry;
    };
    const auto less = [this](const Keyed& a, const Keyed& b) {
        if (a.nHigh != b.nHigh) return a.nHigh < b.nHigh;
        if (a.nLow != b.nLow) return a.nLow < b.nLow;
        // A shorter key padded with zero bytes ties with a longer one that has real zero bytes
        // there, and longer keys tie on their first sixteen bytes: the whole keys decide, in
        // char_traits<char> order, which compares bytes as unsigned.
        return At(a.nEntry).Key() < At(b.nEntry).Key();
    };
    CZeroedArray<Keyed> keyed(m_nSize);
    const auto sortKeys = [&](std::size_t nFirst, std::size_t nLast) {
        for (std::size_t n = nFirst; n < nLast; ++n) {
            // At least sixteen bytes are readable at every key: an inline key is padded with zero
            // bytes (Append), a longer one is longer.
            const char* pKey = At(n).Key().data();
            keyed[n] = {LoadBigEndian64(pKey), LoadBigEndian64(pKey + 8),
                        static_cast<std::uint32_t>(n)};
        }
        std::sort(keyed.begin() + nFirst, keyed.begin() + nLast, less);
    };
    std::vector<std::uint32_t> order(m_nSize);
    // The keys are distinct, so the order is the same however it is reached. A large table is
    // sorted in two halves at once, on this core and the other. The sorted halves are then merged
    // from both ends at once: the smaller half of the hosts from the front, the rest from the back.
    constexpr std::size_t kSortAloneBelow = 1 << 16;
    if (m_nSize < kSortAloneBelow) {
        sortKeys(0, m_nSize);
        for (std::size_t n = 0; n < m_nSize; ++n) order[n] = keyed[n].nEntry;
        return order;
    }
    const std::size_t nMiddle = m_nSize / 2;
    RunOnTwoCores([&] { sortKeys(0, nMiddle); }, [&] { sortKeys(nMiddle, m_nSize); });
    const Keyed* const pBegin = keyed.begin();
    const Keyed* const pMiddle = pBegin + nMiddle;
    const Keyed* const pEnd = keyed.end();
    RunOnTwoCores(
        [&] {
            const Keyed* a = pBegin;
            const Keyed* b = pMiddle;
            for (std::size_t n = 0; n < nMiddle; ++n) {
                // Neither side runs out before nMiddle hosts are taken: the first half alone has
                // that many.
                const bool bTakeB = b != pEnd && (a == pMiddle || less(*b, *a));
                order[n] = (bTakeB ? b++ : a++)->nEntry;
            }
        },
        [&] {
            const Keyed* a = pMiddle;  // one past the last unmerged key of each half
            const Keyed* b = pEnd;
            for (std::size_t n = m_nSize; n > nMiddle; --n) {
                const bool bTakeA = a != pBegin && (b == pMiddle || less(b[-1], a[-1]));
                order[n - 1] = (bTakeA ? --a : --b)->nEntry;
            }
        });
    return order;
}

std::vector<CHostTable::Entry> CHostTable::SortedEntries() const {
    std::vector<Entry> entries;
    entries.reserve(m_nSize);
    for (const std::uint32_t n : SortedOrder()) entries.push_back(EntryAt(n));
    return entries;
}

}  // namespace quelbrin
