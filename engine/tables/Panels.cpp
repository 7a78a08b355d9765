#include "engine/tables/Panels.h"

#include <algorithm>
#include <map>
#include <utility>

namespace quelbrin {
namespace {

constexpr std::int64_t kMinute = 60;

std::int64_t BucketSeconds(Bucket bucket) noexcept {
    switch (bucket) {
        case Bucket::kHour:
            return 3600;
        case Bucket::kDay:
            return 86400;
        default:
            return kMinute;
    }
}

// A (minute, offset) pair as one key: offsets lie within +-23:59, so twelve bits hold them.
std::uint64_t MinuteKey(std::int64_t nMinuteStart, std::int32_t nOffsetMinutes) noexcept {
    return static_cast<std::uint64_t>(FloorDiv(nMinuteStart, kMinute)) << 12 |
           static_cast<std::uint64_t>(nOffsetMinutes + 2048);
}

}  // namespace

StatusClass ClassOf(std::int32_t nStatus) noexcept {
    if (nStatus < 200 || nStatus > 599) return kClassOther;
    return static_cast<StatusClass>(nStatus / 100 - 2);
}

TimeRow& CTimePanel::MinuteRow(std::int64_t nMinuteStart, std::int32_t nOffsetMinutes) {
    if (m_nLastMinute < m_vecMinutes.size()) {
        TimeRow& last = m_vecMinutes[m_nLastMinute];
        if (last.nStart == nMinuteStart && last.nOffsetMinutes == nOffsetMinutes) return last;
    }
    const auto [it, bInserted] = m_mapMinutes.try_emplace(
        MinuteKey(nMinuteStart, nOffsetMinutes), static_cast<std::uint32_t>(m_vecMinutes.size()));
    if (bInserted) {
        TimeRow& row = m_vecMinutes.emplace_back();
        row.nStart = nMinuteStart;
        row.nOffsetMinutes = nOffsetMinutes;
    }
    m_nLastMinute = it->second;
    return m_vecMinutes[it->second];
}

void CTimePanel::Add(const LogTime& time, std::int64_t nSize, StatusClass statusClass) {
    TimeRow& row =
        MinuteRow(time.nLocalSeconds - FloorMod(time.nLocalSeconds, kMinute), time.nOffsetMinutes);
    ++row.nRequests;
    if (nSize > 0) row.nBytes += nSize;
    ++row.classes[statusClass];
    ++m_arrHours[HourOf(time.nLocalSeconds)];
    ++m_arrWeekdays[WeekdayOf(time.nLocalSeconds)];
}

void CTimePanel::AddMinuteRow(const TimeRow& minute) {
    TimeRow& row = MinuteRow(minute.nStart, minute.nOffsetMinutes);
    row.nRequests += minute.nRequests;
    row.nBytes = row.nBytes.Value() + minute.nBytes.Value();
    for (std::size_t i = 0; i < kStatusClasses; ++i) row.classes[i] += minute.classes[i];
    // A minute lies in one hour of one day: the profiles follow from the minute's start.
    m_arrHours[HourOf(minute.nStart)] += minute.nRequests;
    m_arrWeekdays[WeekdayOf(minute.nStart)] += minute.nRequests;
}

std::vector<TimeRow> CTimePanel::Rows(Bucket bucket) const {
    if (bucket == Bucket::kAuto) bucket = AutoBucket();
    const std::int64_t nSeconds = BucketSeconds(bucket);
    // (instant, offset) of the bucket's start -> its sums: the map's order is the rows' order.
    std::map<std::pair<std::int64_t, std::int32_t>, TimeRow> mapBuckets;
    for (const TimeRow& minute : m_vecMinutes) {
        const std::int64_t nStart = minute.nStart - FloorMod(minute.nStart, nSeconds);
        const std::int64_t nInstant = nStart - std::int64_t{minute.nOffsetMinutes} * 60;
        auto [it, bInserted] = mapBuckets.try_emplace({nInstant, minute.nOffsetMinutes});
        TimeRow& row = it->second;
        if (bInserted) {
            row.nStart = nStart;
            row.nOffsetMinutes = minute.nOffsetMinutes;
        }
        row.nRequests += minute.nRequests;
        row.nBytes = CExactSum(row.nBytes.Value() + minute.nBytes.Value());
        for (std::size_t c = 0; c < kStatusClasses; ++c) row.classes[c] += minute.classes[c];
    }
    std::vector<TimeRow> vecRows;
    vecRows.reserve(mapBuckets.size());
    for (auto& [key, row] : mapBuckets) vecRows.push_back(row);
    return vecRows;
}

Bucket CTimePanel::AutoBucket() const {
    // Per offset, the buckets from the one of its earliest local time to the one of its latest,
    // summed over the offsets: the rows a log without gaps shows.
    std::map<std::int32_t, std::pair<std::int64_t, std::int64_t>> mapSpans;
    for (const TimeRow& minute : m_vecMinutes) {
        auto [it, bInserted] =
            mapSpans.try_emplace(minute.nOffsetMinutes, minute.nStart, minute.nStart);
        if (!bInserted) {
            it->second.first = std::min(it->second.first, minute.nStart);
            it->second.second = std::max(it->second.second, minute.nStart);
        }
    }
    for (const Bucket bucket : {Bucket::kMinute, Bucket::kHour}) {
        const std::int64_t nSeconds = BucketSeconds(bucket);
        std::uint64_t nRows = 0;
        for (const auto& [offset, span] : mapSpans) {
            nRows += static_cast<std::uint64_t>(FloorDiv(span.second, nSeconds) -
                                                FloorDiv(span.first, nSeconds) + 1);
        }
        if (nRows <= kMaxAutoBuckets) return bucket;
    }
    return Bucket::kDay;
}

bool CTimePanel::empty() const noexcept {
    return m_vecMinutes.empty() && m_nNoTime == 0;
}

void CTimePanel::clear() {
    m_vecMinutes.clear();
    m_vecMinutes.shrink_to_fit();
    m_mapMinutes = {};
    m_nLastMinute = 0;
    m_nNoTime = 0;
    m_arrHours = {};
    m_arrWeekdays = {};
}

void CPanels::clear() {
    m_time.clear();
    m_tablePaths.clear();
    m_tableErrors.clear();
    m_tableReferrers.clear();
    m_tableAgents.clear();
    m_vecHostClasses.clear();
    m_vecHostClasses.shrink_to_fit();
}

void CPanels::AddHostClasses(std::uint32_t nHostEntry, const ClassCounts& counts) {
    if (nHostEntry >= m_vecHostClasses.size()) m_vecHostClasses.resize(std::size_t{nHostEntry} + 1);
    for (std::size_t i = 0; i < kStatusClasses; ++i) m_vecHostClasses[nHostEntry][i] += counts[i];
}

}  // namespace quelbrin
