#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/tables/HostTable.h"
#include "engine/tables/Panels.h"
#include "engine/util/ExactSum.h"

namespace quelbrin {

// Adds counts to the keys of a table a batch at a time, as the keys of saved runs and of another
// table arrive in an order of their own: a table of a few hundred thousand keys is far larger
// than the caches, so each key's slot is prefetched when it arrives and its entry a few keys
// before it is added, instead of every lookup waiting for memory twice. The keys are copied, so
// the caller's may change once Add returns.
class CBatchedAdd {
public:
    // With pClasses, the status classes given to Add go to the host-by-status panel too (the
    // table must then be the statistics' host table).
    explicit CBatchedAdd(CHostTable& table, CPanels* pClasses = nullptr)
        : m_table(table), m_pClasses(pClasses) {}
    CBatchedAdd(const CBatchedAdd&) = delete;
    CBatchedAdd& operator=(const CBatchedAdd&) = delete;

    void Add(std::string_view key, std::uint64_t nHits, Int128 nBytes,
             const ClassCounts& classes = {}) {
        Pending& pending = m_arrPending[m_nPending++];
        pending.nKeyAt = m_strKeys.size();
        pending.nKeyLen = key.size();
        pending.nHash = HashBytes(key);
        pending.nHits = nHits;
        pending.nBytes = nBytes;
        pending.classes = classes;
        m_strKeys.append(key);
        m_table.Prefetch(pending.nHash);
        if (m_nPending == kBatch) Flush();
    }

    // Adds what is pending: call it after the last Add.
    void Flush();

private:
    static constexpr std::size_t kBatch = 32;
    static constexpr std::size_t kEntryAhead = 8;
    struct Pending {
        std::size_t nKeyAt;
        std::size_t nKeyLen;
        std::uint64_t nHash;
        std::uint64_t nHits;
        Int128 nBytes;
        ClassCounts classes;
    };

    CHostTable& m_table;
    CPanels* m_pClasses;
    std::array<Pending, kBatch> m_arrPending{};
    std::size_t m_nPending = 0;
    std::string m_strKeys;  // the pending keys one after the other
};

}  // namespace quelbrin
