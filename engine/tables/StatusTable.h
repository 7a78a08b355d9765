#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace quelbrin {

// Count of requests per status code. The codes a server really sends (0 to 999) are counted in a
// flat array; anything else, as a malformed status field can give, goes to an ordered map.
class CStatusTable {
public:
    void Increment(std::int32_t nStatus) noexcept(false) {
        if (nStatus >= 0 && nStatus < kDirect) {
            if (m_arrCounts[static_cast<std::size_t>(nStatus)]++ == 0) ++m_nDirectKeys;
        } else {
            ++m_mapOther[nStatus];
        }
    }

    // Adds nCount requests of one status at once, as a saved run's table is added back.
    void Add(std::int32_t nStatus, std::int64_t nCount) {
        if (nCount == 0) return;
        if (nStatus >= 0 && nStatus < kDirect) {
            std::int64_t& nSlot = m_arrCounts[static_cast<std::size_t>(nStatus)];
            if (nSlot == 0) ++m_nDirectKeys;
            nSlot += nCount;
        } else {
            m_mapOther[nStatus] += nCount;
        }
    }

    // Count of one status, 0 when it never occurred.
    std::int64_t Count(std::int32_t nStatus) const;

    std::size_t size() const noexcept { return m_nDirectKeys + m_mapOther.size(); }
    bool empty() const noexcept { return size() == 0; }
    void clear() noexcept;

    // (status, count) pairs in ascending numeric order of the status. With a stop flag, the walk
    // through hundreds of thousands of statuses ends early once it is set, with some of them.
    std::vector<std::pair<std::int32_t, std::int64_t>> Entries(
        const std::atomic<bool>* pStop = nullptr) const;

private:
    static constexpr std::int32_t kDirect = 1000;
    std::array<std::int64_t, kDirect> m_arrCounts{};
    std::size_t m_nDirectKeys = 0;
    std::map<std::int32_t, std::int64_t> m_mapOther;
};

}  // namespace quelbrin
