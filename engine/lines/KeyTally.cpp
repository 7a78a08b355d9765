#include "engine/lines/KeyTally.h"

#include <algorithm>
#include <cstring>

namespace quelbrin {
namespace {

constexpr std::size_t kInitialSlots = 1024;  // a power of two
constexpr std::size_t kChunkSize = std::size_t{64} << 10;
// A tally that once held more keys than this gives its memory back after a block that needed
// an eighth of it: a block of short lines may have hundreds of thousands.
constexpr std::size_t kKeptKeys = std::size_t{1} << 16;
constexpr std::uint64_t kEpochs = 1 << 16;

}  // namespace

void CKeyTally::Clear() {
    if (m_vecKeys.capacity() > kKeptKeys && m_vecKeys.size() < m_vecKeys.capacity() / 8)
        m_vecKeys = {};
    m_vecKeys.clear();
    // As many chunks as this block needed stay for the next one.
    m_vecChunks.resize(std::min(m_vecChunks.size(), m_nChunk + 1));
    m_nChunk = 0;
    m_pFree = nullptr;
    m_nFree = 0;
    m_vecLongKeys.clear();
}

std::string_view CKeyTally::CopyToNewChunk(std::string_view key) {
    if (key.size() >= kChunkSize) {
        char* const p =
            m_vecLongKeys.emplace_back(std::make_unique_for_overwrite<char[]>(key.size())).get();
        std::memcpy(p, key.data(), key.size());
        return {p, key.size()};
    }
    if (m_pFree != nullptr) ++m_nChunk;  // the one being filled is full
    if (m_nChunk == m_vecChunks.size())
        m_vecChunks.push_back(std::make_unique_for_overwrite<char[]>(kChunkSize));
    m_pFree = m_vecChunks[m_nChunk].get();
    m_nFree = kChunkSize;
    return Copy(key);
}

CTallyIndex::CTallyIndex() : m_vecSlots(kInitialSlots) {}

void CTallyIndex::Start(CKeyTally& tally) {
    if (m_vecSlots.size() > 2 * kKeptKeys && m_nKeys * 16 < m_vecSlots.size())
        std::vector<std::uint64_t>(kInitialSlots).swap(m_vecSlots);
    tally.Clear();
    m_pTally = &tally;
    m_nKeys = 0;
    if (++m_nEpoch == kEpochs) {
        // Slots of the epoch starting again may still be marked with it.
        std::fill(m_vecSlots.begin(), m_vecSlots.end(), 0);
        m_nEpoch = 1;
    }
}

CKeyTally::Key& CTallyIndex::Insert(std::string_view key, std::uint32_t nHash, std::size_t i) {
    // With the slots at most half full, probes stay short.
    if ((m_nKeys + 1) * 2 > m_vecSlots.size()) {
        Grow();
        i = EmptySlotFor(nHash);
    }
    CKeyTally::Key& added = m_pTally->m_vecKeys.emplace_back();
    added.key = m_pTally->Copy(key);
    added.nHash = nHash;
    m_vecSlots[i] = MarkOf(nHash) | ++m_nKeys;
    return added;
}

std::size_t CTallyIndex::EmptySlotFor(std::uint32_t nHash) const noexcept {
    const std::size_t nMask = m_vecSlots.size() - 1;
    std::size_t i = nHash & nMask;
    while ((m_vecSlots[i] >> 48) == m_nEpoch) i = (i + 1) & nMask;
    return i;
}

void CTallyIndex::Grow() {
    m_vecSlots.assign(2 * m_vecSlots.size(), 0);
    const std::vector<CKeyTally::Key>& keys = m_pTally->m_vecKeys;
    for (std::size_t n = 0; n < keys.size(); ++n)
        m_vecSlots[EmptySlotFor(keys[n].nHash)] = MarkOf(keys[n].nHash) | (n + 1);
}

}  // namespace quelbrin
