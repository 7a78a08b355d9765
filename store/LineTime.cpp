/*
 * Turns the bracketed time of a log line into wall-clock seconds plus a zone offset, and such a
 * pair back into ISO text. FirstLogTime walks a text forwards and LastLogTime backwards, both
 * handing single lines to ParseLogLineTime until one yields a time. The parser checks layout, then
 * digits, then ranges, and only then lets CivilSeconds count the days. FormatLogTime undoes that
 * count with the same March-based calendar. The offset is kept beside the seconds and not
 * subtracted here.
 */
#include "store/LineTime.h"

#include <array>
#include <cstdio>

namespace quelbrin {
namespace {

// On failure nValue may hold a partial number, so callers must drop it. At most four digits are
// asked for here, which cannot overflow.
bool ReadDigits(std::string_view text, std::size_t nPos, std::size_t nCount, unsigned& nValue) {
    if (nPos + nCount > text.size()) return false;
    nValue = 0;
    for (std::size_t i = nPos; i < nPos + nCount; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        nValue = nValue * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

// Matches case exactly; 0 means no month and must be ruled out before DaysIn.
int MonthOf(std::string_view name) {
    static constexpr std::array<std::string_view, 12> kMonths = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
        if (name == kMonths[i]) return static_cast<int>(i) + 1;
    }
    return 0;
}

bool IsLeap(std::int64_t nYear) {
    return (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
}

// nMonth must be 1 to 12, as it indexes the table unchecked.
unsigned DaysIn(std::int64_t nYear, unsigned nMonth) {
    static constexpr std::array<unsigned, 12> kDays = {31, 28, 31, 30, 31, 30,
                                                       31, 31, 30, 31, 30, 31};
    return nMonth == 2 && IsLeap(nYear) ? 29 : kDays[nMonth - 1];
}

}  // namespace

std::int64_t CivilSeconds(std::int64_t nYear, unsigned nMonth, unsigned nDay, unsigned nHour,
                          unsigned nMinute, unsigned nSecond) noexcept {
    // Days from 1970-01-01 (Howard Hinnant's days_from_civil).
    const std::int64_t y = nYear - (nMonth <= 2 ? 1 : 0);
    // Rounds down for negative years too: y = -1 gives era -1 and yoe 399, where plain division
    // would give era 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Months count from March = 0, which puts the leap day at the year's end. 10 October 2000
    // gives mp 7, doy 214 + 10 - 1 = 223 and nDays 11240.
    const std::int64_t mp = (static_cast<std::int64_t>(nMonth) + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + nDay - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t nDays = era * 146097 + doe - 719468;
    return nDays * 86400 + nHour * 3600 + nMinute * 60 + nSecond;
}

std::optional<LineTime> ParseLogLineTime(std::string_view line) {
    const std::size_t nOpen = line.find('[');
    if (nOpen == std::string_view::npos) return std::nullopt;
    const std::size_t nClose = line.find(']', nOpen);
    if (nClose == std::string_view::npos) return std::nullopt;
    // dd/Mon/yyyy:HH:MM:SS +zzzz
    const std::string_view t = line.substr(nOpen + 1, nClose - nOpen - 1);
    // The length is tested first, so the indexing after it stays in range.
    if (t.size() != 26 || t[2] != '/' || t[6] != '/' || t[11] != ':' || t[14] != ':' ||
        t[17] != ':' || t[20] != ' ' || (t[21] != '+' && t[21] != '-')) {
        return std::nullopt;
    }
    unsigned nDay = 0, nYear = 0, nHour = 0, nMinute = 0, nSecond = 0, nZoneH = 0, nZoneM = 0;
    const int nMonth = MonthOf(t.substr(3, 3));
    if (nMonth == 0 || !ReadDigits(t, 0, 2, nDay) || !ReadDigits(t, 7, 4, nYear) ||
        !ReadDigits(t, 12, 2, nHour) || !ReadDigits(t, 15, 2, nMinute) ||
        !ReadDigits(t, 18, 2, nSecond) || !ReadDigits(t, 22, 2, nZoneH) ||
        !ReadDigits(t, 24, 2, nZoneM)) {
        return std::nullopt;
    }
    // Second 60 admits a leap second; it counts as second 0 of the next minute.
    if (nDay == 0 || nDay > DaysIn(nYear, static_cast<unsigned>(nMonth)) || nHour > 23 ||
        nMinute > 59 || nSecond > 60 || nZoneM > 59) {
        return std::nullopt;
    }
    LineTime time;
    time.nLocal = CivilSeconds(nYear, static_cast<unsigned>(nMonth), nDay, nHour, nMinute, nSecond);
    // The sign covers hours and minutes together: -0730 is -450.
    const auto nOffset = static_cast<std::int32_t>(nZoneH * 60 + nZoneM);
    time.nOffsetMinutes = t[21] == '-' ? -nOffset : nOffset;
    return time;
}

std::optional<LineTime> FirstLogTime(std::string_view head, bool bWhole) {
    std::size_t nStart = 0;
    while (nStart < head.size()) {
        const std::size_t nEnd = head.find('\n', nStart);
        if (nEnd == std::string_view::npos && !bWhole) break;
        const std::size_t nLineEnd = nEnd == std::string_view::npos ? head.size() : nEnd;
        if (auto time = ParseLogLineTime(head.substr(nStart, nLineEnd - nStart))) return time;
        // Going on would wrap npos + 1 to 0 and read the text again for ever.
        if (nEnd == std::string_view::npos) break;
        nStart = nEnd + 1;
    }
    return std::nullopt;
}

std::optional<LineTime> LastLogTime(std::string_view tail, bool bWhole) {
    std::size_t nEnd = tail.size();
    // A final newline ends the last line and does not open an empty one.
    if (nEnd > 0 && tail[nEnd - 1] == '\n') --nEnd;
    while (true) {
        // At nEnd 0, nEnd - 1 would wrap and rfind would search from the end again.
        const std::size_t nLf = nEnd == 0 ? std::string_view::npos : tail.rfind('\n', nEnd - 1);
        if (nLf == std::string_view::npos && !bWhole) return std::nullopt;
        const std::size_t nStart = nLf == std::string_view::npos ? 0 : nLf + 1;
        if (auto time = ParseLogLineTime(tail.substr(nStart, nEnd - nStart))) return time;
        if (nLf == std::string_view::npos) return std::nullopt;
        nEnd = nLf;
    }
}

std::string FormatLogTime(const LineTime& time) {
    std::int64_t nDays = time.nLocal / 86400;
    std::int64_t nSeconds = time.nLocal % 86400;
    // Division truncates towards zero, so -1 first gives day 0, second -1; this makes it day -1,
    // second 86399.
    if (nSeconds < 0) {
        nSeconds += 86400;
        --nDays;
    }
    // civil_from_days
    const std::int64_t z = nDays + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing. On an era's last day, 146096, this is 145999 / 365
    // = 399; without the last term it would be 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t nDay = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t nMonth = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    const std::int64_t nYear = yoe + era * 400 + (nMonth <= 2 ? 1 : 0);
    const std::int32_t nOffset =
        time.nOffsetMinutes < 0 ? -time.nOffsetMinutes : time.nOffsetMinutes;
    char sz[160];
    std::snprintf(sz, sizeof sz, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld%c%02d:%02d",
                  static_cast<long long>(nYear), static_cast<long long>(nMonth),
                  static_cast<long long>(nDay), static_cast<long long>(nSeconds / 3600),
                  static_cast<long long>(nSeconds / 60 % 60), static_cast<long long>(nSeconds % 60),
                  time.nOffsetMinutes < 0 ? '-' : '+', nOffset / 60, nOffset % 60);
    return sz;
}

}  // namespace quelbrin
