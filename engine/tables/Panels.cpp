#include "engine/tables/Panels.h"

#include <algorithm>
#include <map>
#include <utility>

namespace quelbrin {
namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::size_t kReservedMinutes = std::size_t{366} * 24 * 60;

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

// A (minute, offset) pair as one key: offsets lie within +-23:59, so twelve bits hold them, and
// the key is never 0.
std::uint64_t MinuteKey(std::int64_t nMinuteStart, std::int32_t nOffsetMinutes) noexcept {
    return static_cast<std::uint64_t>(FloorDiv(nMinuteStart, kMinute)) << 12 |
           static_cast<std::uint64_t>(nOffsetMinutes + 2048);
}

}  // namespace

std::size_t CTimePanel::FindMinuteSlot(std::uint64_t nKey) const noexcept {
    // The minutes of one hour-long stretch (64 minutes) of one offset lie in consecutive slots,
    // and each stretch starts at a place of its own: a log in time order then walks the slots
    // front to back, while minutes that recur at a fixed interval (a line each day) do not
    // crowd into a few places.
    constexpr unsigned kStretchShift = 12 + 6;  // the key's offset bits, then 64 minutes
    const std::uint64_t nStretch = nKey >> kStretchShift << 12 | (nKey & 0xFFF);
    const std::size_t mask = m_vecMinuteSlots.size() - 1;
    std::size_t i =
        static_cast<std::size_t>(((nStretch * 0x9E3779B97F4A7C15ull) >> 20) + ((nKey >> 12) & 63)) &
        mask;
    while (m_vecMinuteSlots[i].nKey != 0 && m_vecMinuteSlots[i].nKey != nKey) i = (i + 1) & mask;
    return i;
}

TimeRow& CTimePanel::MinuteRow(std::int64_t nMinuteStart, std::int32_t nOffsetMinutes) {
    if (m_nLastMinute < m_vecMinutes.size()) {
        TimeRow& last = m_vecMinutes[m_nLastMinute];
        if (last.nStart == nMinuteStart && last.nOffsetMinutes == nOffsetMinutes) return last;
    }
    const std::uint64_t nKey = MinuteKey(nMinuteStart, nOffsetMinutes);
    // At most three quarters full, so that probes stay short; the table doubles before that.
    if ((m_vecMinutes.size() + 1) * 4 > m_vecMinuteSlots.size() * 3) {
        std::vector<MinuteSlot, CZeroedAllocator<MinuteSlot>> old(
            std::max<std::size_t>(1024, m_vecMinuteSlots.size() * 2));
        old.swap(m_vecMinuteSlots);
        for (const MinuteSlot& slot : old) {
            if (slot.nKey != 0) m_vecMinuteSlots[FindMinuteSlot(slot.nKey)] = slot;
        }
    }
    MinuteSlot& slot = m_vecMinuteSlots[FindMinuteSlot(nKey)];
    if (slot.nKey == 0) {
        slot = {nKey, static_cast<std::uint32_t>(m_vecMinutes.size())};
        // Rows past a huge page's worth get room for a year of minutes at once: those pages are
        // the system's zeroed ones, backed only as rows fill them, so the room costs nothing,
        // where doubling copied a log of months' rows again and again and touched twice their
        // memory. Below that, a short log keeps a small allocation.
        if (m_vecMinutes.size() == m_vecMinutes.capacity() &&
            m_vecMinutes.size() * sizeof(TimeRow) >= kHugePageBytes / 2 &&
            m_vecMinutes.size() < kReservedMinutes)
            m_vecMinutes.reserve(kReservedMinutes);
        TimeRow& row = m_vecMinutes.emplace_back();
        row.nStart = nMinuteStart;
        row.nOffsetMinutes = nOffsetMinutes;
    }
    m_nLastMinute = slot.nRow;
    return m_vecMinutes[slot.nRow];
}

void CTimePanel::AddToMinute(std::int64_t nMinuteStart, std::int32_t nOffsetMinutes,
                             std::uint64_t nRequests, const CExactSum& nBytes,
                             const ClassCounts& classes) {
    TimeRow& row = MinuteRow(nMinuteStart, nOffsetMinutes);
    row.nRequests += nRequests;
    row.nBytes = row.nBytes.Value() + nBytes.Value();
    for (std::size_t i = 0; i < kStatusClasses; ++i) row.classes[i] += classes[i];
}

void CTimePanel::Add(const MinuteMark& mark) {
    const std::uint64_t nRequests = mark.sums.Requests();
    if (!mark.bTime) {
        m_nNoTime += nRequests;
    } else if (nRequests > 0) {
        AddToMinute(mark.minute.nLocalSeconds, mark.minute.nOffsetMinutes, nRequests,
                    mark.sums.nBytes, mark.sums.classes);
    }
}

void CTimePanel::AddMinuteRow(const TimeRow& minute) {
    AddToMinute(minute.nStart, minute.nOffsetMinutes, minute.nRequests, minute.nBytes,
                minute.classes);
}

std::array<std::uint64_t, 24> CTimePanel::Hours() const {
    // A minute lies in one hour of one day: the profiles follow from the minutes' starts, which
    // costs a division per minute rather than per line.
    std::array<std::uint64_t, 24> arrHours{};
    for (const TimeRow& minute : m_vecMinutes) arrHours[HourOf(minute.nStart)] += minute.nRequests;
    return arrHours;
}

std::array<std::uint64_t, 7> CTimePanel::Weekdays() const {
    std::array<std::uint64_t, 7> arrWeekdays{};
    for (const TimeRow& minute : m_vecMinutes)
        arrWeekdays[WeekdayOf(minute.nStart)] += minute.nRequests;
    return arrWeekdays;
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
    m_vecMinutes = {};
    m_vecMinuteSlots = {};
    m_nLastMinute = 0;
    m_nNoTime = 0;
}

void CPanels::clear() {
    m_time.clear();
    for (CKeyedTable* pTable : KeyedTables()) pTable->clear();
    m_vecHostClasses.clear();
    m_vecHostClasses.shrink_to_fit();
}

void CPanels::AddHostClasses(std::uint32_t nHostEntry, const ClassCounts& counts) {
    if (nHostEntry >= m_vecHostClasses.size()) m_vecHostClasses.resize(std::size_t{nHostEntry} + 1);
    for (std::size_t i = 0; i < kStatusClasses; ++i) m_vecHostClasses[nHostEntry][i] += counts[i];
}

}  // namespace quelbrin
