#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/util/ByteOrder.h"

namespace quelbrin {

// A time as an access log writes it: the server's wall clock and its offset east of UTC.
struct LogTime {
    std::int64_t nLocalSeconds = 0;  // seconds since 1970-01-01 00:00 of that wall clock
    std::int32_t nOffsetMinutes = 0;

    std::int64_t Instant() const noexcept {
        return nLocalSeconds - std::int64_t{nOffsetMinutes} * 60;
    }
    friend bool operator==(const LogTime&, const LogTime&) = default;
};

// The first and the last readable time among the well-formed lines of one log, in the order of
// its lines (not the earliest and latest: a log need not be sorted).
struct LogTimeSpan {
    bool bHasTime = false;
    LogTime first;
    LogTime last;

    void Add(const LogTime& time) noexcept {
        if (!bHasTime) first = time;
        last = time;
        bHasTime = true;
    }
    friend bool operator==(const LogTimeSpan&, const LogTimeSpan&) = default;
};

// Reads the text between a log line's brackets, exactly "dd/Mon/yyyy:HH:MM:SS +hhmm": every
// field at its width, the month as Apache writes it ("Jan" .. "Dec"), a day that exists in that
// month (leap years included), year 0001 to 9999, hours 00-23, minutes and seconds 00-59, an
// offset of at most 23:59 either way. False for anything else; `out` is then unchanged.
bool ParseLogTime(std::string_view text, LogTime& out) noexcept;

// Whether ParseLogTime reads `text` as a time in the minute, with the offset, of `read`, a text
// it has read: when both have the same bytes but the seconds, and `text` has seconds it reads.
// Comparing the bytes costs less than reading the date again.
inline bool InMinuteOf(const char* read, std::string_view text) noexcept {
    if (text.size() != 26) return false;
    const char* p = text.data();
    return LoadNative<std::uint64_t>(p) == LoadNative<std::uint64_t>(read) &&
           LoadNative<std::uint64_t>(p + 8) == LoadNative<std::uint64_t>(read + 8) &&
           p[16] == read[16] && p[17] == ':' && p[18] >= '0' && p[18] <= '5' && p[19] >= '0' &&
           p[19] <= '9' &&
           LoadNative<std::uint32_t>(p + 20) == LoadNative<std::uint32_t>(read + 20) &&
           LoadNative<std::uint16_t>(p + 24) == LoadNative<std::uint16_t>(read + 24);
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (negative before it).
constexpr std::int64_t DaysFromCivil(std::int64_t nYear, unsigned nMonth, unsigned nDay) noexcept {
    nYear -= nMonth <= 2 ? 1 : 0;
    const std::int64_t nEra = (nYear >= 0 ? nYear : nYear - 399) / 400;
    const auto nYearOfEra = static_cast<unsigned>(nYear - nEra * 400);
    const unsigned nDayOfYear = (153 * (nMonth > 2 ? nMonth - 3 : nMonth + 9) + 2) / 5 + nDay - 1;
    const unsigned nDayOfEra = nYearOfEra * 365 + nYearOfEra / 4 - nYearOfEra / 100 + nDayOfYear;
    return nEra * 146097 + static_cast<std::int64_t>(nDayOfEra) - 719468;
}

struct CivilDate {
    std::int64_t nYear = 1970;
    unsigned nMonth = 1;  // 1-12
    unsigned nDay = 1;    // 1-31
};
// The date of a day number of DaysFromCivil.
CivilDate CivilFromDays(std::int64_t nDays) noexcept;

bool IsLeapYear(std::int64_t nYear) noexcept;
unsigned DaysInMonth(std::int64_t nYear, unsigned nMonth) noexcept;

// Division rounding towards minus infinity, for times before 1970.
constexpr std::int64_t FloorDiv(std::int64_t n, std::int64_t d) noexcept {
    return n / d - ((n % d != 0 && (n < 0) != (d < 0)) ? 1 : 0);
}
constexpr std::int64_t FloorMod(std::int64_t n, std::int64_t d) noexcept {
    return n - FloorDiv(n, d) * d;
}

// The start of the minute that holds `time`, with its offset.
constexpr LogTime MinuteStart(const LogTime& time) noexcept {
    return {time.nLocalSeconds - FloorMod(time.nLocalSeconds, 60), time.nOffsetMinutes};
}

// 0 for Monday .. 6 for Sunday, of the local day that holds these wall-clock seconds.
inline unsigned WeekdayOf(std::int64_t nLocalSeconds) noexcept {
    // 1970-01-01 was a Thursday.
    return static_cast<unsigned>(FloorMod(FloorDiv(nLocalSeconds, 86400) + 3, 7));
}
inline unsigned HourOf(std::int64_t nLocalSeconds) noexcept {
    return static_cast<unsigned>(FloorMod(nLocalSeconds, 86400) / 3600);
}

// "2012-10-10T13:00:00+08:00": wall-clock seconds and their offset as ISO 8601 text.
std::string FormatIsoTime(std::int64_t nLocalSeconds, std::int32_t nOffsetMinutes);

}  // namespace quelbrin
