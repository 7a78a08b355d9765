/*
 * Hashes each log's text piece by piece, so the digest is the same however the reads cut it. One
 * hash state serves log after log: Begin resets it, Text feeds it, and End stores the digest. Text
 * and End work on the newest entry.
 */
#include "engine/input/LogFacts.h"

#include <xxhash.h>

#include <cstring>
#include <new>

namespace quelbrin {

struct CLogFactsRecorder::Hasher {
    Hasher() : pState(XXH3_createState()) {
        if (pState == nullptr) throw std::bad_alloc();
    }
    ~Hasher() { XXH3_freeState(pState); }
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

    XXH3_state_t* pState;
};

CLogFactsRecorder::CLogFactsRecorder() : m_pHasher(std::make_unique<Hasher>()) {}
// Defined here because unique_ptr can delete Hasher only where its type is complete.
CLogFactsRecorder::~CLogFactsRecorder() = default;

void CLogFactsRecorder::Begin(const std::string& strPath) {
    // A log that was not read to its end stays incomplete.
    LogFacts& facts = m_vecLogs.emplace_back();
    facts.strPath = strPath;
    XXH3_128bits_reset(m_pHasher->pState);
    m_bInLog = true;
}

void CLogFactsRecorder::Text(std::string_view text) {
    if (!m_bInLog || text.empty()) return;
    LogFacts& facts = m_vecLogs.back();
    XXH3_128bits_update(m_pHasher->pState, text.data(), text.size());
    facts.nTextBytes += text.size();
}

void CLogFactsRecorder::End(std::int64_t nFileBytes) {
    if (!m_bInLog) return;
    LogFacts& facts = m_vecLogs.back();
    facts.nFileBytes = nFileBytes;
    const XXH128_hash_t hash = XXH3_128bits_digest(m_pHasher->pState);
    XXH128_canonical_t canonical;
    // The hash's in-memory layout follows the host's byte order; the canonical form does not.
    XXH128_canonicalFromHash(&canonical, hash);
    static_assert(sizeof(canonical.digest) == sizeof(facts.arrDigest));
    std::memcpy(facts.arrDigest.data(), canonical.digest, sizeof(canonical.digest));
    facts.bComplete = true;
    m_bInLog = false;
}

std::vector<LogFacts> CLogFactsRecorder::Take() {
    // The move empties the vector, so a later Text or End must return before calling back().
    m_bInLog = false;
    return std::move(m_vecLogs);
}

}  // namespace quelbrin
