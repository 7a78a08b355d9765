#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelbrin {

// A log line's time as the server wrote it: its local wall clock and its offset.
struct LineTime {
    std::int64_t nLocal = 0;          // local wall-clock seconds since 1970-01-01 00:00
    std::int32_t nOffsetMinutes = 0;  // east of UTC
    std::int64_t Instant() const noexcept { return nLocal - std::int64_t{nOffsetMinutes} * 60; }
};

// The time between the first '[' and the following ']' of a log line, as Apache writes it:
// "10/Oct/2000:13:55:36 -0700". Nothing when it does not read as such.
std::optional<LineTime> ParseLogLineTime(std::string_view line);
// The time of the first line of `head` that has one. `head` is a text's start; unless
// bWhole (it is the whole text), its last line may be cut and is not read.
std::optional<LineTime> FirstLogTime(std::string_view head, bool bWhole);
// The time of the last line of `tail` that has one. `tail` is a text's end; unless bWhole,
// its first line may be cut and is not read.
std::optional<LineTime> LastLogTime(std::string_view tail, bool bWhole);

// "2000-10-10T13:55:36-07:00".
std::string FormatLogTime(const LineTime& time);
// Seconds since 1970 of a proleptic Gregorian date and time (no leap seconds).
std::int64_t CivilSeconds(std::int64_t nYear, unsigned nMonth, unsigned nDay, unsigned nHour,
                          unsigned nMinute, unsigned nSecond) noexcept;

}  // namespace quelbrin
