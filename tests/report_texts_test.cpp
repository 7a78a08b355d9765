/*
 * Checks the texts a user reads in a report: traffic with its unit, rounded numbers, percent
 * shares, the host caption and full-width integers. Tables of cases pin single boundaries, while a
 * generated set compares the rounding with a second implementation that works on decimal digits
 * instead of doubles. The form tests then run log lines through the statistics and a refresh, to
 * show that counters, tables and caption agree. Rounding half away from zero runs through the
 * traffic, fixed and share cases, so changing that rule touches all three.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/run/AnalysisView.h"
#include "engine/tables/LogStatistics.h"
#include "report/FormSnapshot.h"
#include "report/ReportTexts.h"

namespace quelbrin {
namespace {

struct TrafficCase {
    std::int64_t nTotal;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const TrafficCase& c, std::ostream* os) {
    *os << c.nTotal << " -> " << c.expected;
}

class TrafficText : public testing::TestWithParam<TrafficCase> {};

TEST_P(TrafficText, PicksUnitAndRounds) {
    EXPECT_EQ(FormatTraffic(GetParam().nTotal), GetParam().expected);
}

// The unit is picked from the byte count before rounding, so one byte under a limit keeps the
// smaller unit: 1048575 / 1024 = 1023.999 reads "1024 KB", not "1.00 MB". The largest 64-bit value
// is 2^63 - 1, and divided by 2^30 it rounds to 2^33 = 8589934592.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, TrafficText,
    testing::Values(TrafficCase{0, "0 KB"}, TrafficCase{511, "0 KB"},
                    // 512 / 1024 = 0.5 exactly: away from zero, where printf would give "0".
                    TrafficCase{512, "1 KB"}, TrafficCase{1536, "2 KB"},
                    // 2.5 exactly: "3", where printf's ties-to-even would give "2".
                    TrafficCase{2560, "3 KB"}, TrafficCase{1048575, "1024 KB"},
                    TrafficCase{1048576, "1.00 MB"},
                    // 1.125 MB exactly rounds up to 1.13; 1.375 MB to 1.38.
                    TrafficCase{1179648, "1.13 MB"}, TrafficCase{1441792, "1.38 MB"},
                    TrafficCase{1073741823, "1024.00 MB"}, TrafficCase{1073741824, "1.00 GB"},
                    TrafficCase{4294967295, "4.00 GB"}, TrafficCase{4294967296, "4.00 GB"},
                    // 4.125 GB exactly.
                    TrafficCase{4429185024, "4.13 GB"}, TrafficCase{5368709120, "5.00 GB"},
                    TrafficCase{std::numeric_limits<std::int64_t>::max(), "8589934592.00 GB"},
                    // A negative total reads in KB, the sign kept as printf keeps it.
                    TrafficCase{-1, "-0 KB"}, TrafficCase{-512, "-1 KB"},
                    TrafficCase{-2048, "-2 KB"}));

struct FixedCase {
    double value;
    int nDecimals;
    const char* expected;
};

void PrintTo(const FixedCase& c, std::ostream* os) {
    *os << std::setprecision(17) << c.value << " with " << c.nDecimals << " -> " << c.expected;
}

class FixedText : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedText, RoundsExactTiesAwayFromZero) {
    EXPECT_EQ(FormatFixed(GetParam().value, GetParam().nDecimals), GetParam().expected);
}

// 0.49999999999999994 is the double just below 0.5. Adding 0.5 to it gives 1.0 in double
// arithmetic, so a formatter that adds a half and cuts would fail this case.
INSTANTIATE_TEST_SUITE_P(
    Values, FixedText,
    testing::Values(FixedCase{0.5, 0, "1"}, FixedCase{1.5, 0, "2"}, FixedCase{2.5, 0, "3"},
                    FixedCase{-2.5, 0, "-3"}, FixedCase{0.49999999999999994, 0, "0"},
                    FixedCase{0.125, 2, "0.13"}, FixedCase{0.375, 2, "0.38"},
                    FixedCase{-0.125, 2, "-0.13"}, FixedCase{12.5, 2, "12.50"},
                    // Not ties: the doubles nearest to 2.675, 1.005 and 0.155 lie just below them.
                    FixedCase{2.675, 2, "2.67"}, FixedCase{1.005, 2, "1.00"},
                    FixedCase{0.155, 2, "0.15"}, FixedCase{0.0, 2, "0.00"},
                    FixedCase{-0.0, 2, "-0.00"}, FixedCase{1e20, 2, "100000000000000000000.00"}));

// A value's exact decimal expansion: glibc prints every digit of a double.
std::string ExactDecimal(double value) {
    // A double has no bit below 2^-1074, so 1074 decimals show it exactly. The generated values
    // stay under 2^55, at most 17 whole digits, which with point, decimals and terminator need
    // 1093 characters. Much larger values would need a larger buffer, as snprintf cuts what does
    // not fit.
    std::vector<char> buffer(1200);
    std::snprintf(buffer.data(), buffer.size(), "%.1074f", value);
    return buffer.data();
}

// The exact expansion of a value rounded to nDecimals by hand, half away from zero.
std::string ExactlyRounded(std::string text, int nDecimals) {
    const bool bNegative = text.front() == '-';
    if (bNegative) text.erase(0, 1);
    // The point is taken out so that a carry can run from the decimals into the whole part. The
    // text must have more than nDecimals decimals, or there is no dropped digit to look at.
    const std::size_t nPoint = text.find('.');
    std::string digits = text.substr(0, nPoint);
    digits.append(text, nPoint + 1, static_cast<std::size_t>(nDecimals));
    const std::string dropped = text.substr(nPoint + 1 + static_cast<std::size_t>(nDecimals));
    // The expansion is exact, so the first dropped digit decides alone: 5 or more means at least a
    // half. The sign is already off, which makes rounding up the magnitude the same as rounding
    // away from zero.
    if (dropped[0] >= '5') {
        // Trailing nines turn to zeros until a digit can take the carry. 0.125 with 2 decimals:
        // "012" becomes "013". 9.996 with 2 decimals: "999" becomes "000", no digit is left, and
        // the inserted 1 gives "1000", read as 10.00.
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');
        } else {
            ++digits[i - 1];
        }
    }
    std::string result = bNegative ? "-" : "";
    // Counting the decimals from the end stays right when the carry has added a digit at the
    // front.
    result.append(digits, 0, digits.size() - static_cast<std::size_t>(nDecimals));
    if (nDecimals > 0) {
        result.push_back('.');
        result.append(digits, digits.size() - static_cast<std::size_t>(nDecimals));
    }
    return result;
}

// A plain TEST may share the name FixedText because the parameterised cases are registered under
// "Values/FixedText".
TEST(FixedText, MatchesTheExactDecimalValueRoundedHalfAwayFromZero) {
    // A fixed seed makes the generator give the same numbers on each run, so a failure can be
    // repeated.
    std::mt19937_64 random(20261216);
    std::vector<double> values;
    for (int i = 0; i < 5000; ++i) {
        // Shares of small and large wholes, the way the tables form them.
        const double whole = static_cast<double>(random() % 1000000 + 1);
        // The + 1 above keeps the divisor from being zero. The part may exceed the whole, so
        // shares run from 0 up to 100000000.
        values.push_back(static_cast<double>(random() % 1000001) * 100.0 / whole);
        // Dyadic values: exact ties for some number of decimals.
        values.push_back(std::ldexp(static_cast<double>(random() % 100000), -(int)(random() % 12)));
        // Anything up to the largest magnitudes, and tiny ones.
        values.push_back(std::ldexp(static_cast<double>(random() >> 11), -(int)(random() % 120)));
        // Values from 2^49 to just over 2^54, on both sides of 2^51, with eighths added. At 2^49
        // neighbouring doubles lie 0.125 apart, so the eighths survive; higher up the sum itself
        // is rounded first, and the expected text is made from that rounded sum.
        values.push_back(std::ldexp(1.0, 49 + (int)(random() % 6)) +
                         static_cast<double>(random() % 8) * 0.125);
    }
    for (const double value : values) {
        const std::string strExact = ExactDecimal(value);
        for (const int nDecimals : {0, 1, 2, 3, 6}) {
            const std::string strExpected = ExactlyRounded(strExact, nDecimals);
            ASSERT_EQ(FormatFixed(value, nDecimals), strExpected)
                << std::setprecision(17) << value << " with " << nDecimals;
            // Negation must change only the sign. This includes zero, where -0.0 is expected to
            // read "-0".
            ASSERT_EQ(FormatFixed(-value, nDecimals), "-" + strExpected)
                << std::setprecision(17) << -value << " with " << nDecimals;
        }
    }
}

struct ShareCase {
    double part;
    double whole;
    const char* expected;
};

void PrintTo(const ShareCase& c, std::ostream* os) {
    *os << c.part << " of " << c.whole << " -> " << c.expected;
}

class ShareText : public testing::TestWithParam<ShareCase> {};

TEST_P(ShareText, IsPercentWithTwoDecimals) {
    EXPECT_EQ(FormatShare(GetParam().part, GetParam().whole), GetParam().expected);
}

// The large cases sit around the range limit: 2e11 of 1 is 2e13 percent, or 2e15 hundredths, just
// under 2^51 (about 2.25e15), while 1e18 of 1 is far past it.
INSTANTIATE_TEST_SUITE_P(Values, ShareText,
                         testing::Values(ShareCase{1, 2, "50.00%"}, ShareCase{5, 7, "71.43%"},
                                         ShareCase{2, 7, "28.57%"}, ShareCase{1, 1, "100.00%"},
                                         ShareCase{2, 3, "66.67%"},
                                         // 100 / 800 = 0.125 exactly.
                                         ShareCase{1, 800, "0.13%"}, ShareCase{-1, 800, "-0.13%"},
                                         // 20100 / 20000 is the double just below 1.005.
                                         ShareCase{201, 20000, "1.00%"},
                                         ShareCase{-100, 300, "-33.33%"}, ShareCase{0, 5, "0.00%"},
                                         // No traffic at all: no finite share.
                                         ShareCase{0, 0, "0.00%"}, ShareCase{5, 0, "0.00%"},
                                         ShareCase{-5, 0, "0.00%"},
                                         // Beyond the short way's range (2^51 hundredths), and
                                         // within it.
                                         ShareCase{1e18, 1, "100000000000000000000.00%"},
                                         ShareCase{2e11, 1, "20000000000000.00%"},
                                         ShareCase{-2e11, 1, "-20000000000000.00%"}));

TEST(HostCaption, CarriesTheRowCount) {
    EXPECT_EQ(FormatHostCaption(0), "主机地址分析结果(IP数0):");
    EXPECT_EQ(FormatHostCaption(1000000), "主机地址分析结果(IP数1000000):");
}

TEST(Form, ShowsTheCountersAndRefillsTheTablesOnlyWhenTheRunEnded) {
    CLogStatistics stats;
    stats.ParseLine(1, R"(10.0.0.1 - - [d] "GET / HTTP/1.1" 200 3000000000)");
    stats.ParseLine(2, "not a log line");
    stats.ParseLine(3, R"(10.0.0.1 - - [d] "GET / HTTP/1.1" 404 -)");
    stats.ParseLine(4, "");
    for (const int nHint : {kHintPlain, kHintRunStarted, kHintRunFinished, kHintRunFailed}) {
        SCOPED_TRACE(nHint);
        // A new form for each hint, so tables filled for one hint cannot show up under the next.
        FormSnapshot form;
        RefreshForm(stats, nHint, form);
        EXPECT_EQ(form.strRequests, "2");
        // At least 2^30 bytes: 3000000000 / 2^30 = 2.7939... GB.
        EXPECT_EQ(form.strTraffic, "2.79 GB");
        EXPECT_EQ(form.strMalformed, "2");
        // A failed run shows the tables of the lines it read, as a finished one does.
        const bool bTables = nHint == kHintRunFinished || nHint == kHintRunFailed;
        EXPECT_EQ(form.bHasTables, bTables);
        EXPECT_EQ(form.listHost.GetItemCount(), bTables ? 1 : 0);
        EXPECT_EQ(form.listStatus.GetItemCount(), bTables ? 2 : 0);
        EXPECT_EQ(form.strHostCaption, bTables ? "主机地址分析结果(IP数1):" : "主机地址分析结果:");
    }
}

// The traffic of an unrefreshed form is a bare "0"; the unit appears with the first refresh, even
// one of empty statistics.
TEST(Form, OpensAtZeroWithTheTablesColumns) {
    FormSnapshot form;
    EXPECT_EQ(form.strRequests, "0");
    EXPECT_EQ(form.strTraffic, "0");
    EXPECT_EQ(form.strMalformed, "0");
    EXPECT_EQ(form.strLine, "");
    EXPECT_EQ(form.listHost.GetColumnCount(), 4);
    EXPECT_EQ(form.listStatus.GetColumnCount(), 3);
    RefreshForm(CLogStatistics{}, kHintPlain, form);
    EXPECT_EQ(form.strRequests, "0");
    EXPECT_EQ(form.strTraffic, "0 KB");
    EXPECT_EQ(form.strMalformed, "0");
}

TEST(Decimal, WritesFull64BitValues) {
    // The minimum has no positive counterpart in 64 bits, so its digits cannot be had by simply
    // negating it.
    EXPECT_EQ(FormatDecimal(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(FormatDecimal(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(FormatDecimal(std::int64_t{3000000000}), "3000000000");
}

TEST(Decimal, WritesFull128BitSums) {
    // The language has no 128-bit literals, so the large values are built from products. 10^38
    // still fits, as the maximum is about 1.7 * 10^38.
    const Int128 k1e19 = Int128{1000000000} * 10000000000;
    // All bits but the sign bit. The minimum is written -kMax - 1 below, since its magnitude does
    // not fit the type.
    const Int128 kMax = ~(static_cast<Int128>(1) << 127);
    const struct {
        Int128 n;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {-1, "-1"},
        {Int128{INT64_MAX} + 1, "9223372036854775808"},
        {Int128{INT64_MIN} - 1, "-9223372036854775809"},
        {k1e19, "10000000000000000000"},
        {k1e19 * 7 + 5, "70000000000000000005"},  // the zeros inside the last nineteen digits
        {k1e19 * k1e19, "100000000000000000000000000000000000000"},
        {kMax, "170141183460469231731687303715884105727"},
        {-kMax - 1, "-170141183460469231731687303715884105728"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDecimal(c.n), c.expected);
}

// Beyond 2^63 the traffic is computed from the exact sum; within it the text is what the 64-bit
// value gave.
TEST(TrafficText, ComesFromTheExactSumBeyondSixtyFourBits) {
    const Int128 k2To63 = static_cast<Int128>(1) << 63;
    EXPECT_EQ(FormatTraffic(k2To63), "8589934592.00 GB");
    EXPECT_EQ(FormatTraffic(2 * k2To63), "17179869184.00 GB");
    // The sum is 1000 bytes short of 1000 * 2^63, less than a millionth of a GB, so it rounds to
    // the whole number.
    EXPECT_EQ(FormatTraffic(1000 * (k2To63 - 1)), "8589934592000.00 GB");
    EXPECT_EQ(FormatTraffic(Int128{INT64_MAX}), FormatTraffic(std::int64_t{INT64_MAX}));
}

// Two sizes whose sum passes 2^63: the counter, the host's bytes and the shares come from the
// exact sum (the 64-bit sum wrapped to "-9007199254740992 KB" and a share of -100.00%).
TEST(Form, TrafficPastSixtyFourBitsIsShownInFull) {
    // The first host gets 2^63 - 1 + 1 = 2^63 bytes, the second 2^63 - 1, together 2^64 - 1. The
    // byte text shows that last missing byte; the GB text rounds it away to 2^34.
    CLogStatistics stats;
    stats.ParseLine(1, R"(10.0.0.1 - - [d] "GET / HTTP/1.1" 200 9223372036854775807)");
    stats.ParseLine(2, R"(10.0.0.1 - - [d] "GET / HTTP/1.1" 200 1)");
    stats.ParseLine(3, R"(10.0.0.2 - - [d] "GET / HTTP/1.1" 200 9223372036854775807)");
    FormSnapshot form;
    ASSERT_TRUE(RefreshForm(stats, kHintRunFinished, form));
    EXPECT_EQ(form.strTraffic, "17179869184.00 GB");
    EXPECT_EQ(form.strTrafficBytes, "18446744073709551615");
    // An assertion that stops the test, because the checks below read both rows.
    ASSERT_EQ(form.listHost.GetItemCount(), 2);
    EXPECT_EQ(form.listHost.GetItemText(0, 0), "10.0.0.1");
    EXPECT_EQ(form.listHost.GetItemText(0, 2), "9223372036854775808");
    EXPECT_EQ(form.listHost.GetItemText(0, 3), "50.00%");
    EXPECT_EQ(form.listHost.GetItemText(1, 2), "9223372036854775807");
    EXPECT_EQ(form.listHost.GetItemText(1, 3), "50.00%");
}

}  // namespace
}  // namespace quelbrin
