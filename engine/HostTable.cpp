#include "engine/HostTable.h"

#include <algorithm>
#include <cstring>

namespace quelbrin {
namespace {

constexpr std::size_t kInitialSlots = 1024;  // a power of two
constexpr std::size_t kKeyBlockSize = std::size_t{256} << 10;

std::uint64_t Load64(const char* p) noexcept {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::uint64_t Mix(std::uint64_t a, std::uint64_t b) noexcept {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

}  // namespace

std::uint64_t HashBytes(std::string_view bytes) noexcept {
    constexpr std::uint64_t k0 = 0xa0761d6478bd642full;
    constexpr std::uint64_t k1 = 0xe7037ed1a0b428dbull;
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    std::uint64_t h = k0 ^ n;
    while (n >= 16) {
        h = Mix(Load64(p) ^ k1, Load64(p + 8) ^ h);
        p += 16;
        n -= 16;
    }
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (n >= 8) {
        a = Load64(p);
        b = Load64(p + n - 8);
    } else if (n > 0) {
        // Up to 7 bytes: the first, middle and last bytes, as in the short-input path of wyhash.
        a = (std::uint64_t{static_cast<unsigned char>(p[0])} << 16) |
            (std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8) |
            static_cast<unsigned char>(p[n - 1]);
        if (n >= 4) {
            std::uint32_t lo;
            std::uint32_t hi;
            std::memcpy(&lo, p, 4);
            std::memcpy(&hi, p + n - 4, 4);
            a = (std::uint64_t{lo} << 32) | hi;
        }
    }
    return Mix(a ^ k1, b ^ h);
}

CHostTable::CHostTable() : m_vecSlots(kInitialSlots) {}

void CHostTable::clear() {
    m_vecSlots.assign(kInitialSlots, Slot{});
    m_nSize = 0;
    m_vecKeyBlocks.clear();
    m_nBlockUsed = 0;
    m_nBlockSize = 0;
}

bool CHostTable::Slot::Holds(std::string_view host, std::uint64_t hash) const noexcept {
    return nHash == hash && nKeyLen == host.size() &&
           std::memcmp(Key().data(), host.data(), host.size()) == 0;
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

CHostTable::Found CHostTable::FindOrInsert(std::string_view host, std::uint64_t nHash) {
    std::size_t mask = m_vecSlots.size() - 1;
    std::size_t i = nHash & mask;
    for (; !m_vecSlots[i].IsEmpty(); i = (i + 1) & mask) {
        Slot& slot = m_vecSlots[i];
        if (slot.Holds(host, nHash)) return {slot.Key(), &slot.counts};
    }
    // Keep the load factor at or below one half so that probe chains stay short.
    if ((m_nSize + 1) * 2 > m_vecSlots.size()) {
        Grow();
        mask = m_vecSlots.size() - 1;
        for (i = nHash & mask; !m_vecSlots[i].IsEmpty(); i = (i + 1) & mask) {
        }
    }
    Slot& slot = m_vecSlots[i];
    slot.nHash = nHash;
    slot.nKeyLen = host.size();
    if (host.size() <= kInlineKey) {
        std::memcpy(slot.szInline, host.data(), host.size());
    } else {
        slot.pKey = StoreLongKey(host);
    }
    slot.counts = HostCounts{};
    ++m_nSize;
    return {slot.Key(), &slot.counts};
}

const HostCounts* CHostTable::Find(std::string_view host) const {
    const std::uint64_t hash = HashBytes(host);
    const std::size_t mask = m_vecSlots.size() - 1;
    for (std::size_t i = hash & mask; !m_vecSlots[i].IsEmpty(); i = (i + 1) & mask) {
        if (m_vecSlots[i].Holds(host, hash)) return &m_vecSlots[i].counts;
    }
    return nullptr;
}

void CHostTable::Grow() {
    std::vector<Slot> old(m_vecSlots.size() * 2);
    old.swap(m_vecSlots);
    const std::size_t mask = m_vecSlots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.IsEmpty()) continue;
        std::size_t i = slot.nHash & mask;
        while (!m_vecSlots[i].IsEmpty()) i = (i + 1) & mask;
        m_vecSlots[i] = slot;
    }
}

std::vector<CHostTable::Entry> CHostTable::SortedEntries() const {
    // Sorting a million hosts with memcmp through scattered keys is slow: the first sixteen
    // bytes (all of an IPv4 address), loaded big-endian, order almost every pair as two integer
    // comparisons in a compact array.
    struct Keyed {
        std::uint64_t nHigh;
        std::uint64_t nLow;
        const Slot* pSlot;
    };
    const auto bigEndian = [](std::string_view key, std::size_t nFrom) {
        std::uint64_t n = 0;
        for (std::size_t i = nFrom; i < nFrom + 8; ++i) {
            n = n << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
        }
        return n;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_nSize);
    for (const Slot& slot : m_vecSlots) {
        if (slot.IsEmpty()) continue;
        keyed.push_back({bigEndian(slot.Key(), 0), bigEndian(slot.Key(), 8), &slot});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.nHigh != b.nHigh) return a.nHigh < b.nHigh;
        if (a.nLow != b.nLow) return a.nLow < b.nLow;
        // A shorter key padded with zero bytes ties with a longer one that has real zero bytes
        // there, and longer keys tie on their first sixteen bytes: the whole keys decide, in
        // char_traits<char> order, which compares bytes as unsigned.
        return a.pSlot->Key() < b.pSlot->Key();
    });
    std::vector<Entry> entries;
    entries.reserve(keyed.size());
    for (const Keyed& k : keyed) entries.push_back({k.pSlot->Key(), k.pSlot->counts});
    return entries;
}

}  // namespace quelbrin
