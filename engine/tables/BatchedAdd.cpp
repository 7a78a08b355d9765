#include "engine/tables/BatchedAdd.h"

namespace quelbrin {

void CBatchedAdd::Flush() {
    // The slots were prefetched as the keys came; the entries they name are loaded a few keys
    // ahead. A table that grows meanwhile only makes a prefetch miss.
    for (std::size_t i = 0; i < m_nPending && i < kEntryAhead; ++i)
        m_table.PrefetchEntry(m_arrPending[i].nHash);
    for (std::size_t i = 0; i < m_nPending; ++i) {
        if (i + kEntryAhead < m_nPending)
            m_table.PrefetchEntry(m_arrPending[i + kEntryAhead].nHash);
        const Pending& pending = m_arrPending[i];
        const CHostTable::Found found = m_table.FindOrInsert(
            std::string_view(m_strKeys).substr(pending.nKeyAt, pending.nKeyLen), pending.nHash);
        found.pCounts->nHits += pending.nHits;
        found.pCounts->nBytes = found.pCounts->nBytes.Value() + pending.nBytes;
        if (m_pClasses != nullptr) m_pClasses->AddHostClasses(found.nEntry, pending.classes);
    }
    m_nPending = 0;
    m_strKeys.clear();
}

}  // namespace quelbrin
