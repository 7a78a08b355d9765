/*
 * Converts between the fixed-width time text of a log line, seconds of the local wall clock,
 * calendar dates and ISO text. ParseLogTime first tries a per-thread cache of the last minute it
 * read. On a miss it checks the separators, then the digits, then the ranges, and only then writes
 * the result and refills the cache. FormatIsoTime goes the other way through CivilFromDays, which
 * undoes DaysFromCivil.
 */
#include "engine/lines/LogTime.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quelbrin {
namespace {

// The value of two decimal digits at p, or -1 when either is not a digit.
int TwoDigits(const char* p) noexcept {
    // The subtraction is unsigned, so a byte below '0' wraps to a huge value and the single test
    // against 9 rejects bytes on both sides of the digits.
    const unsigned a = static_cast<unsigned char>(p[0]) - unsigned{'0'};
    const unsigned b = static_cast<unsigned char>(p[1]) - unsigned{'0'};
    return a <= 9 && b <= 9 ? static_cast<int>(a * 10 + b) : -1;
}

// 1-12 for Apache's month abbreviations, 0 for anything else.
unsigned MonthOf(const char* p) noexcept {
    // Packs the three letters into one integer, so that a single switch compares them together.
    // Case counts: "jan" gives 0.
    const unsigned nKey = static_cast<unsigned>(static_cast<unsigned char>(p[0])) << 16 |
                          static_cast<unsigned>(static_cast<unsigned char>(p[1])) << 8 |
                          static_cast<unsigned>(static_cast<unsigned char>(p[2]));
    constexpr auto key = [](const char* s) {
        return static_cast<unsigned>(s[0]) << 16 | static_cast<unsigned>(s[1]) << 8 |
               static_cast<unsigned>(s[2]);
    };
    switch (nKey) {
        case key("Jan"):
            return 1;
        case key("Feb"):
            return 2;
        case key("Mar"):
            return 3;
        case key("Apr"):
            return 4;
        case key("May"):
            return 5;
        case key("Jun"):
            return 6;
        case key("Jul"):
            return 7;
        case key("Aug"):
            return 8;
        case key("Sep"):
            return 9;
        case key("Oct"):
            return 10;
        case key("Nov"):
            return 11;
        case key("Dec"):
            return 12;
        default:
            return 0;
    }
}

}  // namespace

// Century years are leap only when 400 divides them: 2000 is, 1900 is not.
bool IsLeapYear(std::int64_t nYear) noexcept {
    return nYear % 4 == 0 && (nYear % 100 != 0 || nYear % 400 == 0);
}

unsigned DaysInMonth(std::int64_t nYear, unsigned nMonth) noexcept {
    static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month out of range has 0 days, so no day passes a check against it.
    if (nMonth < 1 || nMonth > 12) return 0;
    return nMonth == 2 && IsLeapYear(nYear) ? 29 : kDays[nMonth - 1];
}

CivilDate CivilFromDays(std::int64_t nDays) noexcept {
    // Moves day 0 to 1 March of year 0. With years that start in March the leap day comes last and
    // shifts no other month.
    nDays += 719468;
    // 146097 days make 400 years. Division truncates towards zero, so negative days are lowered
    // first to round down, which keeps nDayOfEra within 0 to 146096.
    const std::int64_t nEra = (nDays >= 0 ? nDays : nDays - 146096) / 146097;
    const auto nDayOfEra = static_cast<unsigned>(nDays - nEra * 146097);
    // Takes out the leap days before dividing by 365. The era's last day, 146096, becomes 146096 -
    // 100 + 4 - 1 = 145999, which gives year 399 and not 400.
    const unsigned nYearOfEra =
        (nDayOfEra - nDayOfEra / 1460 + nDayOfEra / 36524 - nDayOfEra / 146096) / 365;
    const unsigned nDayOfYear = nDayOfEra - (365 * nYearOfEra + nYearOfEra / 4 - nYearOfEra / 100);
    // Months counted from March run 153 days in every five. Day 306 gives 1532 / 153 = 10,
    // January, and the day formula then yields 306 - 306 + 1 = 1.
    const unsigned nMp = (5 * nDayOfYear + 2) / 153;
    CivilDate date;
    date.nDay = nDayOfYear - (153 * nMp + 2) / 5 + 1;
    date.nMonth = nMp < 10 ? nMp + 3 : nMp - 9;
    // January and February close a year that began in March, so their calendar year is one higher.
    date.nYear = static_cast<std::int64_t>(nYearOfEra) + nEra * 400 + (date.nMonth <= 2 ? 1 : 0);
    return date;
}

namespace {

// The minute of the text read last on this thread: the lines of a log mostly share theirs, and
// comparing its bytes (InMinuteOf) costs less than reading the date again. Only a text that was
// read whole is kept, so a match reads as the full parse would.
struct MinuteCache {
    // Exactly the 26 characters of the time, with no terminator: InMinuteOf reads them by
    // position.
    char szText[26] = {};
    bool bValid = false;
    std::int64_t nMinuteSeconds = 0;
    std::int32_t nOffsetMinutes = 0;
};
thread_local MinuteCache t_minute;

}  // namespace

bool ParseLogTime(std::string_view text, LogTime& out) noexcept {
    // dd/Mon/yyyy:HH:MM:SS +hhmm
    // 0123456789012345678901234 5
    if (text.size() != 26) return false;
    const char* p = text.data();
    MinuteCache& cache = t_minute;
    // InMinuteOf has already checked the seconds' digits, so TwoDigits cannot return -1 here.
    if (cache.bValid && InMinuteOf(cache.szText, text)) {
        out.nLocalSeconds = cache.nMinuteSeconds + TwoDigits(p + 18);
        out.nOffsetMinutes = cache.nOffsetMinutes;
        return true;
    }
    if (p[2] != '/' || p[6] != '/' || p[11] != ':' || p[14] != ':' || p[17] != ':' ||
        p[20] != ' ' || (p[21] != '+' && p[21] != '-'))
        return false;
    const int nDay = TwoDigits(p);
    const int nCentury = TwoDigits(p + 7);
    const int nYearInCentury = TwoDigits(p + 9);
    const int nHour = TwoDigits(p + 12);
    const int nMinute = TwoDigits(p + 15);
    const int nSecond = TwoDigits(p + 18);
    const int nOffsetHours = TwoDigits(p + 22);
    const int nOffsetMinutes = TwoDigits(p + 24);
    const unsigned nMonth = MonthOf(p + 3);
    // A -1 has its sign bit set, so the OR is negative as soon as one field is not two digits.
    if ((nDay | nCentury | nYearInCentury | nHour | nMinute | nSecond | nOffsetHours |
         nOffsetMinutes) < 0 ||
        nMonth == 0)
        return false;
    const int nYear = nCentury * 100 + nYearInCentury;
    if (nYear < 1 || nDay < 1 || static_cast<unsigned>(nDay) > DaysInMonth(nYear, nMonth) ||
        nHour > 23 || nMinute > 59 || nSecond > 59 || nOffsetHours > 23 || nOffsetMinutes > 59)
        return false;
    const std::int64_t nDays = DaysFromCivil(nYear, nMonth, static_cast<unsigned>(nDay));
    // `out` is first written here, after the last check that can fail.
    out.nLocalSeconds =
        nDays * 86400 + std::int64_t{nHour} * 3600 + std::int64_t{nMinute} * 60 + nSecond;
    const int nOffset = nOffsetHours * 60 + nOffsetMinutes;
    // The sign covers hours and minutes together: "-0130" is -90.
    out.nOffsetMinutes = p[21] == '-' ? -nOffset : nOffset;
    std::memcpy(cache.szText, p, sizeof cache.szText);
    cache.bValid = true;
    // Kept without the seconds: after a line at 13:55:36 the cache holds 13:55:00, and a hit adds
    // its own seconds.
    cache.nMinuteSeconds = out.nLocalSeconds - nSecond;
    cache.nOffsetMinutes = out.nOffsetMinutes;
    return true;
}

std::string FormatIsoTime(std::int64_t nLocalSeconds, std::int32_t nOffsetMinutes) {
    // Rounds down for times before 1970: second -1 is day -1 and second 86399 of it,
    // 1969-12-31T23:59:59.
    const CivilDate date = CivilFromDays(FloorDiv(nLocalSeconds, 86400));
    const std::int64_t nSecondOfDay = FloorMod(nLocalSeconds, 86400);
    // The sign is printed on its own, because -30 / 60 is 0 and would lose it; -30 comes out as
    // "-00:30".
    const int nOffset = std::abs(nOffsetMinutes);
    char szText[48];
    const int nLength =
        std::snprintf(szText, sizeof szText, "%04lld-%02u-%02uT%02d:%02d:%02d%c%02d:%02d",
                      static_cast<long long>(date.nYear), date.nMonth, date.nDay,
                      static_cast<int>(nSecondOfDay / 3600),
                      static_cast<int>(nSecondOfDay / 60 % 60), static_cast<int>(nSecondOfDay % 60),
                      nOffsetMinutes < 0 ? '-' : '+', nOffset / 60, nOffset % 60);
    return std::string(szText, nLength > 0 ? static_cast<std::size_t>(nLength) : 0);
}

}  // namespace quelbrin
