#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/lines/LineFields.h"
#include "engine/lines/LogTime.h"
#include "engine/lines/StatusClass.h"
#include "engine/run/AnalysisOptions.h"
#include "engine/tables/HostTable.h"
#include "engine/util/ExactSum.h"
#include "engine/util/ZeroedPages.h"

namespace quelbrin {

// A table keyed by bytes of the log (a path, an agent, a referrer) with hits and the exact sum
// of the non-negative sizes: the host table's structure, whose speed and memory it shares.
using CKeyedTable = CHostTable;

// One bucket of the time panel. Buckets are in the log's local time; a change of offset
// (daylight saving) starts separate buckets.
struct TimeRow {
    std::int64_t nStart = 0;          // local wall-clock seconds since 1970 of the bucket's start
    std::int32_t nOffsetMinutes = 0;  // the log's offset east of UTC in this bucket
    std::uint64_t nRequests = 0;
    CExactSum nBytes;  // non-negative sizes, as the traffic counts them
    ClassCounts classes{};

    std::int64_t Instant() const noexcept { return nStart - std::int64_t{nOffsetMinutes} * 60; }
};

// Requests over time: counted per minute and offset, so that any bucket size is derived
// afterwards without reading the log again.
class CTimePanel {
public:
    // Rows in order of their instant (then of their offset), for the given bucket size; kAuto
    // resolves as AutoBucket() does.
    std::vector<TimeRow> Rows(Bucket bucket) const;
    // The finest of minute, hour and day that gives at most kMaxAutoBuckets rows.
    Bucket AutoBucket() const;

    std::uint64_t NoTime() const noexcept { return m_nNoTime; }  // lines without a readable time
    // Requests per hour of the local time.
    std::array<std::uint64_t, 24> Hours() const;
    // Requests per weekday of the local time, Monday first.
    std::array<std::uint64_t, 7> Weekdays() const;
    bool empty() const noexcept;
    void clear();

    // Counting a run: the requests of a minute mark, added to its minute's row (or to those
    // without a time).
    void Add(const MinuteMark& mark);
    // Adding up saved runs: a minute's row added whole (to the row of the same minute and
    // offset), and lines without a time.
    void AddMinuteRow(const TimeRow& minute);
    void AddNoTime(std::uint64_t nCount) noexcept { m_nNoTime += nCount; }
    // The rows of one minute and offset each, in the order they first appeared.
    using MinuteRows = std::vector<TimeRow, CZeroedAllocator<TimeRow>>;
    const MinuteRows& Minutes() const noexcept { return m_vecMinutes; }

private:
    friend class CPanels;
    TimeRow& MinuteRow(std::int64_t nMinuteStart, std::int32_t nOffsetMinutes);
    void AddToMinute(std::int64_t nMinuteStart, std::int32_t nOffsetMinutes,
                     std::uint64_t nRequests, const CExactSum& nBytes, const ClassCounts& classes);

    // One row per minute and offset, filled by the engine. A log of months has a hundred
    // thousand minutes: in 4 KiB pages, first touching their memory cost more than counting.
    MinuteRows m_vecMinutes;
    // (minute, offset) -> row in m_vecMinutes, by open addressing: a log of months has a hundred
    // thousand minutes, and a node per minute cost more than the counting. Logs are mostly in
    // time order, so the row of the line before is tried first.
    struct MinuteSlot {
        std::uint64_t nKey = 0;  // 0: empty (no key is 0)
        std::uint32_t nRow = 0;
    };
    std::vector<MinuteSlot, CZeroedAllocator<MinuteSlot>> m_vecMinuteSlots;
    std::size_t FindMinuteSlot(std::uint64_t nKey) const noexcept;
    std::uint32_t m_nLastMinute = 0;
    std::uint64_t m_nNoTime = 0;
};

// The panels keyed by bytes of the log, in the order of CPanels::KeyedTables.
inline constexpr std::array<Panel, 4> kKeyedPanels = {kPanelPaths, kPanelErrors, kPanelReferrers,
                                                      kPanelAgents};
static_assert((kKeyedPanels[0] | kKeyedPanels[1] | kKeyedPanels[2] | kKeyedPanels[3]) ==
              kPanelsKeyed);

// Every panel of a run. Only the panels asked in the options grow; the others stay empty.
class CPanels {
public:
    unsigned Asked() const noexcept { return m_nAsked; }
    bool IsAsked(Panel panel) const noexcept { return (m_nAsked & panel) != 0; }

    CTimePanel m_time;
    CKeyedTable m_tablePaths;      // "METHOD PATH" -> hits, bytes
    CKeyedTable m_tableErrors;     // "STATUS METHOD PATH" -> hits (statuses of 400 or more)
    CKeyedTable m_tableReferrers;  // referrer -> hits
    CKeyedTable m_tableAgents;     // agent -> hits, bytes
    // The four tables above, in the order of kKeyedPanels, for what is done to each alike.
    std::array<CKeyedTable*, 4> KeyedTables() noexcept {
        return {&m_tablePaths, &m_tableErrors, &m_tableReferrers, &m_tableAgents};
    }
    std::array<const CKeyedTable*, 4> KeyedTables() const noexcept {
        return {&m_tablePaths, &m_tableErrors, &m_tableReferrers, &m_tableAgents};
    }
    // The host-by-status panel: the class counts of host entry n (CHostTable::EntryAt(n)).
    const ClassCounts& HostClasses(std::uint32_t nHostEntry) const noexcept {
        return m_vecHostClasses[nHostEntry];
    }
    // Starts loading the class counts of host entry n, if it has them yet.
    [[gnu::always_inline]] void PrefetchHostClasses(std::size_t nHostEntry) const noexcept {
        if (nHostEntry < m_vecHostClasses.size()) {
            const char* p = reinterpret_cast<const char*>(&m_vecHostClasses[nHostEntry]);
            __builtin_prefetch(p);
            __builtin_prefetch(p + sizeof(ClassCounts) - 1);
        }
    }
    // Adding up saved runs: the class counts of a host added to those of host entry n.
    void AddHostClasses(std::uint32_t nHostEntry, const ClassCounts& counts);
    // Empties every panel; which are asked stays.
    void clear();

private:
    friend class CLogStatistics;
    unsigned m_nAsked = 0;
    // A few hundred thousand hosts' counts: grown in huge pages, as the minute rows.
    std::vector<ClassCounts, CZeroedAllocator<ClassCounts>> m_vecHostClasses;
};

}  // namespace quelbrin
