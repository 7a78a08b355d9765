#include "engine/tables/StatusTable.h"

namespace quelbrin {

std::int64_t CStatusTable::Count(std::int32_t nStatus) const {
    if (nStatus >= 0 && nStatus < kDirect) return m_arrCounts[static_cast<std::size_t>(nStatus)];
    const auto it = m_mapOther.find(nStatus);
    return it == m_mapOther.end() ? 0 : it->second;
}

void CStatusTable::clear() noexcept {
    m_arrCounts.fill(0);
    m_nDirectKeys = 0;
    m_mapOther.clear();
}

std::vector<std::pair<std::int32_t, std::int64_t>> CStatusTable::Entries(
    const std::atomic<bool>* pStop) const {
    std::vector<std::pair<std::int32_t, std::int64_t>> entries;
    entries.reserve(size());
    // The map's nodes lie wherever they were allocated: a walk through millions of them waits
    // for memory at every step, so it looks at the stop flag every few thousand.
    constexpr std::size_t kStepsPerStopCheck = 1 << 12;
    const auto stopped = [pStop, &entries] {
        return entries.size() % kStepsPerStopCheck == 0 && pStop != nullptr &&
               pStop->load(std::memory_order_relaxed);
    };
    auto it = m_mapOther.begin();
    for (; it != m_mapOther.end() && it->first < 0; ++it) {
        if (stopped()) return entries;
        entries.emplace_back(*it);
    }
    for (std::int32_t status = 0; status < kDirect; ++status) {
        const std::int64_t count = m_arrCounts[static_cast<std::size_t>(status)];
        if (count != 0) entries.emplace_back(status, count);
    }
    for (; it != m_mapOther.end(); ++it) {
        if (stopped()) return entries;
        entries.emplace_back(*it);
    }
    return entries;
}

}  // namespace quelbrin
