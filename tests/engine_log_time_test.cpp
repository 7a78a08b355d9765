/*
 * Checks the reading of Apache and ISO timestamps, the calendar arithmetic beneath them, ISO
 * output, and the syntax of host and status filters. Tables of texts with expected results run
 * through the parsers, while the calendar functions are held against a day-by-day walk and a fixed
 * epoch value. Times travel as a pair: seconds of the local wall clock, counted from 1970 as if
 * that clock were UTC, and the offset in minutes. The tests therefore compare both halves, and the
 * offset enters the seconds only where an instant is asked for.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/lines/LineFilter.h"
#include "engine/lines/LogTime.h"

namespace quelbrin {
namespace {

// One timestamp with its expected parse. For an invalid text the two numbers are placeholders that
// the test does not read.
struct TimeCase {
    std::string_view text;
    bool bValid;
    // Wall-clock seconds without the offset applied, which is why 13:55:36 gives 971186136 at
    // -0700, +0000 and +0530 alike.
    std::int64_t nLocal;
    // Minutes east of UTC: +0530 is 5 * 60 + 30 = 330, and -0700 is -420.
    std::int32_t nOffset;
};

// Expected seconds are calendar.timegm of the wall clock, computed apart from this code.
constexpr TimeCase kTimeCases[] = {
    {"10/Oct/2000:13:55:36 -0700", true, 971186136, -420},
    {"10/Oct/2000:13:55:36 +0000", true, 971186136, 0},
    {"10/Oct/2000:13:55:36 -0000", true, 971186136, 0},  // one offset with +0000
    {"10/Oct/2000:13:55:36 +0530", true, 971186136, 330},
    {"10/Oct/2000:13:55:36 +2359", true, 971186136, 1439},
    {"10/Oct/2000:13:55:00 -0700", true, 971186100, -420},  // the first case's minute
    {"10/Oct/2000:13:55:59 -0700", true, 971186159, -420},
    {"10/Oct/2000:13:55:36 -2359", true, 971186136, -1439},
    {"29/Feb/2000:00:00:00 +0100", true, 951782400, 60},  // divisible by 400: leap
    {"01/Jan/0001:00:00:00 +0000", true, -62135596800, 0},
    {"31/Dec/9999:23:59:59 +0000", true, 253402300799, 0},
    {"31/Dec/1969:23:59:59 +0000", true, -1, 0},
    {"29/Feb/2004:12:00:00 +0000", true, 1078056000, 0},
    // Dates that do not exist.
    {"29/Feb/1900:00:00:00 +0000", false, 0, 0},  // divisible by 100, not 400
    {"29/Feb/2001:00:00:00 +0000", false, 0, 0},
    {"31/Apr/2000:00:00:00 +0000", false, 0, 0},
    {"00/Jan/2000:00:00:00 +0000", false, 0, 0},
    {"32/Jan/2000:00:00:00 +0000", false, 0, 0},
    {"01/Jan/0000:00:00:00 +0000", false, 0, 0},
    // Fields out of range or of the wrong form.
    {"10/Oct/2000:24:00:00 +0000", false, 0, 0},
    {"10/Oct/2000:13:60:00 +0000", false, 0, 0},
    {"10/Oct/2000:13:55:60 +0000", false, 0, 0},  // no leap second
    {"10/Oct/2000:13:55:36 +2400", false, 0, 0},
    {"10/Oct/2000:13:55:36 +0060", false, 0, 0},
    {"10/oct/2000:13:55:36 +0000", false, 0, 0},  // Apache writes "Oct"
    {"10/OCT/2000:13:55:36 +0000", false, 0, 0},
    {"10/Okt/2000:13:55:36 +0000", false, 0, 0},
    {"1/Oct/2000:13:55:36 +0000", false, 0, 0},
    {" 1/Oct/2000:13:55:36 +0000", false, 0, 0},
    {"10/Oct/2000:13:55:36 0000", false, 0, 0},
    {"10/Oct/2000:13:55:36 *0000", false, 0, 0},
    {"10/Oct/2000:13:55:36 +00:00", false, 0, 0},
    {"10/Oct/2000:13:55:36+0000 ", false, 0, 0},
    {"10/Oct/2000 13:55:36 +0000", false, 0, 0},
    {"10/Oct/2000:13:55:3a +0000", false, 0, 0},
    {"10/Oct/20x0:13:55:36 +0000", false, 0, 0},
    {"10/Oct/2000:13:55:36 +0000x", false, 0, 0},
    {"10/Oct/2000:13:55:36", false, 0, 0},
    {"", false, 0, 0},
    {"-", false, 0, 0},
};

TEST(LogTime, ParsesExactlyTheApacheForm) {
    // Each text after each other one: the parser remembers the last minute it read, and what it
    // read before must never change a result.
    for (const TimeCase& before : kTimeCases) {
        LogTime ignored;
        ParseLogTime(before.text, ignored);
        for (const TimeCase& c : kTimeCases) {
            // The starting values match no row of the table, so a result left unwritten cannot
            // pass for a parsed one, and a partial write by a failed parse shows up.
            LogTime time{12345, 67};
            const bool bValid = ParseLogTime(c.text, time);
            EXPECT_EQ(bValid, c.bValid) << c.text << " after " << before.text;
            if (c.bValid) {
                EXPECT_EQ(time.nLocalSeconds, c.nLocal) << c.text << " after " << before.text;
                EXPECT_EQ(time.nOffsetMinutes, c.nOffset) << c.text << " after " << before.text;
            } else {
                EXPECT_EQ(time, (LogTime{12345, 67}))
                    << c.text << " after " << before.text << ": a failed parse changes nothing";
            }
        }
    }
}

// The expected answer comes from a full parse of the candidate, so the byte comparison is held to
// the parser's own rules instead of a second list of results.
TEST(LogTime, ATextInTheMinuteOfOneReadIsKnownByItsBytes) {
    // InMinuteOf must say yes exactly when reading the text gives the same minute and offset.
    constexpr std::string_view kRead = "10/Oct/2000:13:55:36 -0700";
    // The first two texts differ from the read one in valid seconds and must match. The next three
    // keep the minute's bytes but have seconds that do not parse, so comparing the prefix is not
    // enough. The others change a separator, the minute, the offset, the day or the length.
    const std::string_view cases[] = {
        "10/Oct/2000:13:55:00 -0700", "10/Oct/2000:13:55:59 -0700",  "10/Oct/2000:13:55:60 -0700",
        "10/Oct/2000:13:55:5x -0700", "10/Oct/2000:13:55: 9 -0700",  "10/Oct/2000:13:55-36 -0700",
        "10/Oct/2000:13:56:36 -0700", "10/Oct/2000:13:55:36 +0700",  "10/Oct/2000:13:55:36 -0701",
        "11/Oct/2000:13:55:36 -0700", "10/Oct/2000:13:55:36 -0700 ", "10/Oct/2000:13:55:36 -070",
    };
    LogTime read;
    ASSERT_TRUE(ParseLogTime(kRead, read));
    for (const std::string_view text : cases) {
        LogTime time;
        // The parse comes first in the chain, so a rejected text gives false without its fields
        // being compared. Dividing by 60 drops the seconds: 971186100, 971186136 and 971186159 all
        // give 16186435. Division truncates toward zero, which is fine for these positive times
        // but would join the minutes on both sides of the epoch.
        const bool bSameMinute = ParseLogTime(text, time) &&
                                 time.nLocalSeconds / 60 == read.nLocalSeconds / 60 &&
                                 time.nOffsetMinutes == read.nOffsetMinutes;
        // The text already read is passed as a bare pointer without a length, so the caller must
        // supply a complete timestamp; kRead has all 26 characters.
        EXPECT_EQ(InMinuteOf(kRead.data(), text), bSameMinute) << text;
    }
}

TEST(LogTime, InstantSubtractsTheOffset) {
    LogTime time;
    ASSERT_TRUE(ParseLogTime("10/Oct/2000:13:55:36 -0700", time));
    // Taking away a negative offset adds time: 971186136 - (-420 * 60) = 971211336, which is
    // 20:55:36 UTC.
    EXPECT_EQ(time.Instant(), 971186136 + 7 * 3600);
}

// The range spans two full 400-year leap cycles and the leap year 2400, so it meets century years
// with and without a 29 February.
TEST(LogTime, CalendarRoundTripsEveryDayOfFourCenturies) {
    // Day numbers of 1600-01-01 .. 2400-12-31 against a walk through the calendar.
    std::int64_t nDays = DaysFromCivil(1600, 1, 1);
    for (std::int64_t nYear = 1600; nYear <= 2400; ++nYear) {
        for (unsigned nMonth = 1; nMonth <= 12; ++nMonth) {
            // The day counter advances with the day and is not reset at a month or year end. After
            // the last day of a month it already stands at the first of the next, so a wrong month
            // length or a gap in the numbering shows at the following date.
            for (unsigned nDay = 1; nDay <= DaysInMonth(nYear, nMonth); ++nDay, ++nDays) {
                // A fatal assertion ends the walk at the first disagreement; otherwise one slip
                // could be reported for each of the remaining days, out of some 292,000.
                ASSERT_EQ(DaysFromCivil(nYear, nMonth, nDay), nDays);
                const CivilDate date = CivilFromDays(nDays);
                ASSERT_EQ(date.nYear, nYear);
                ASSERT_EQ(date.nMonth, nMonth);
                ASSERT_EQ(date.nDay, nDay);
            }
        }
    }
    // The walk starts from the function's own result for 1600, so it proves only that days follow
    // one another. This fixes the numbering to the epoch.
    EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
}

// Times before 1970 need division that rounds down. For -1, truncation would give day 0, a
// Thursday, where day -1 at hour 23 is right. For 971186136 the day is 11240, and (11240 + 3) % 7
// = 1, a Tuesday.
TEST(LogTime, HourAndWeekdayOfLocalTime) {
    EXPECT_EQ(WeekdayOf(0), 3U);             // 1970-01-01, a Thursday (Monday = 0)
    EXPECT_EQ(WeekdayOf(971186136), 1U);     // 2000-10-10, a Tuesday
    EXPECT_EQ(WeekdayOf(-1), 2U);            // 1969-12-31, a Wednesday
    EXPECT_EQ(WeekdayOf(-62135596800), 0U);  // 0001-01-01, a Monday
    EXPECT_EQ(WeekdayOf(253402300799), 4U);  // 9999-12-31, a Friday
    EXPECT_EQ(HourOf(971186136), 13U);
    EXPECT_EQ(HourOf(-1), 23U);
    EXPECT_EQ(HourOf(0), 0U);
}

// The seconds are already local, so the offset is printed but not applied: 971186136 with -420
// still reads 13:55:36. The sign belongs to the whole offset, so -1439 becomes -23:59.
TEST(LogTime, FormatsIsoWithTheOffset) {
    EXPECT_EQ(FormatIsoTime(1349874000, 480), "2012-10-10T13:00:00+08:00");
    EXPECT_EQ(FormatIsoTime(971186136, -420), "2000-10-10T13:55:36-07:00");
    EXPECT_EQ(FormatIsoTime(-1, 0), "1969-12-31T23:59:59+00:00");
    EXPECT_EQ(FormatIsoTime(-62135596800, -1439), "0001-01-01T00:00:00-23:59");
    EXPECT_EQ(FormatIsoTime(951782400, 330), "2000-02-29T00:00:00+05:30");
}

struct BoundCase {
    std::string_view text;
    bool bValid;
    // Wall-clock seconds, with missing parts taken as zero: a bare date means midnight, and 13:55
    // means 13:55:00.
    std::int64_t nSeconds;
    // Empty when the text names no zone, which is kept apart from the 0 that a Z gives.
    std::optional<std::int32_t> offset;
};

// A zone may follow a bare date as well as a time, and its colon is optional. The T and Z must be
// capitals, fields have a fixed width, and an hour without minutes is refused.
constexpr BoundCase kBoundCases[] = {
    {"2000-10-10", true, 971136000, std::nullopt},
    {"2000-10-10T13:55", true, 971186100, std::nullopt},
    {"2000-10-10T13:55:36", true, 971186136, std::nullopt},
    {"2000-10-10T13:55:36Z", true, 971186136, 0},
    {"2000-10-10T13:55:36+05:30", true, 971186136, 330},
    {"2000-10-10T13:55:36-0700", true, 971186136, -420},
    {"2000-10-10Z", true, 971136000, 0},
    {"2000-10-10+01:00", true, 971136000, 60},
    {"2000-02-29", true, 951782400, std::nullopt},
    {"0001-01-01", true, -62135596800, std::nullopt},
    {"1900-02-29", false, 0, std::nullopt},
    {"2001-02-29", false, 0, std::nullopt},
    {"0000-01-01", false, 0, std::nullopt},
    {"2000-13-01", false, 0, std::nullopt},
    {"2000-00-01", false, 0, std::nullopt},
    {"2000-1-01", false, 0, std::nullopt},
    {"2000-10-10T24:00", false, 0, std::nullopt},
    {"2000-10-10T13:60", false, 0, std::nullopt},
    {"2000-10-10T13:55:60", false, 0, std::nullopt},
    {"2000-10-10T13", false, 0, std::nullopt},
    {"2000-10-10T13:5", false, 0, std::nullopt},
    {"2000-10-10T13:55:3", false, 0, std::nullopt},
    {"2000-10-10 13:55", false, 0, std::nullopt},
    {"2000-10-10t13:55", false, 0, std::nullopt},
    {"2000-10-10T13:55+24:00", false, 0, std::nullopt},
    {"2000-10-10T13:55+01:60", false, 0, std::nullopt},
    {"2000-10-10T13:55+1:00", false, 0, std::nullopt},
    {"2000-10-10T13:55+01", false, 0, std::nullopt},
    {"2000-10-10T13:55z", false, 0, std::nullopt},
    {"2000-10-10T13:55ZZ", false, 0, std::nullopt},
    {"2000/10/10", false, 0, std::nullopt},
    {"", false, 0, std::nullopt},
    {"yesterday", false, 0, std::nullopt},
};

TEST(TimeBound, ParsesIsoDatesAndTimes) {
    for (const BoundCase& c : kBoundCases) {
        TimeBound bound;
        // After a failure the contents of the bound are not examined, so this test makes no
        // promise about them.
        EXPECT_EQ(ParseTimeBound(c.text, bound), c.bValid) << c.text;
        if (c.bValid) {
            EXPECT_EQ(bound.nSeconds, c.nSeconds) << c.text;
            // An empty optional equals only another empty one, so a bound without a zone cannot
            // pass as UTC.
            EXPECT_EQ(bound.nOffsetMinutes, c.offset) << c.text;
        }
    }
}

TEST(FilterValues, HostsAndStatusesTheCommandLineAccepts) {
    for (const std::string_view text :
         {"10.0.0.1", "10.0.0.0/8", "10.0.0.0/0", "10.0.0.0/32", "10.0.0.2/31", "::/0",
          "2001:db8::/32", "2001:db8::1/128", "example.com", "foo/24", "10.0.0.0/8/8", "",
          "10.0.0.0/08"}) {
        EXPECT_TRUE(IsValidHostFilter(text)) << text;
    }
    // After an address the length must be plain digits, at most 32 for IPv4 and 128 for IPv6. The
    // last text exceeds 64 bits and must be refused, not wrapped into range.
    for (const std::string_view text : {"10.0.0.0/33", "10.0.0.0/", "10.0.0.0/x", "10.0.0.0/-1",
                                        "::/129", "::1/ 64", "10.0.0.0/99999999999999999999"}) {
        EXPECT_FALSE(IsValidHostFilter(text)) << text;
    }
    // A status is a plain number or a class from 1xx to 5xx with either case of x. Numbers pass up
    // to ten digits, even beyond 32 bits.
    for (const std::string_view text :
         {"404", "0", "200", "1xx", "5xx", "4XX", "2xX", "9999999999"})
        EXPECT_TRUE(IsValidStatusFilter(text)) << text;
    // Signs, blanks and an eleventh digit are refused, as are classes outside 1 to 5.
    for (const std::string_view text :
         {"", "6xx", "0xx", "4x", "4xxx", "-1", "+404", "40 4", "99999999999", "abc", "x04"})
        EXPECT_FALSE(IsValidStatusFilter(text)) << text;
}

}  // namespace
}  // namespace quelbrin
