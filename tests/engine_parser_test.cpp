/*
 * Checks the access-log engine from single numbers up to whole tables. Log lines go through
 * SplitLogLine or CLogStatistics::ParseLine, and the tests then read the request count, byte sums,
 * host table, status counts and bad-line list that one statistics object builds up line by line.
 * The host table, the exact sum and the number reader are also driven directly and compared with a
 * plain model: an ordered map, 128-bit arithmetic or the reader's own byte loop. Random tests use
 * fixed seeds, so a failing round comes back on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lines/AtoiSaturating.h"
#include "engine/tables/LogStatistics.h"
#include "engine/util/DecimalText.h"
#include "engine/util/ExactSum.h"

namespace quelbrin {
namespace {

constexpr const char* kExample =
    R"(192.168.1.20 - - [10/Oct/2012:13:55:36 +0800] "GET /index.html HTTP/1.1" 200 2326)";

// Renders the sum as decimal text so that expected values past 64 bits can be written as strings;
// C++ has no integer literal that wide.
std::string FormatExact(const CExactSum& sum) {
    return std::string(CDecimalText(sum.Value()));
}

// The sums that must agree after every ParseLine and ResetStatistics.
void ExpectInvariants(const CLogStatistics& stats, std::int64_t nLinesParsed) {
    // An accepted line adds one hit to one host and one count to one status, so both tables must
    // add up to m_nRequests on their own. A line that reached one table but not the other shows
    // here.
    std::uint64_t nHostHits = 0;
    for (const auto& entry : stats.m_mapHosts.SortedEntries()) nHostHits += entry.counts.nHits;
    std::int64_t nStatusCounts = 0;
    for (const auto& [status, count] : stats.m_mapStatusCount.Entries()) nStatusCounts += count;
    EXPECT_EQ(nHostHits, static_cast<std::uint64_t>(stats.m_nRequests));
    EXPECT_EQ(nStatusCounts, stats.m_nRequests);
    // A line ends up either as a request or in the bad-line list, so the two add up to the lines
    // parsed since the last reset. In FoldsLinesIntoTables that is 5 + 1 = 6.
    EXPECT_EQ(stats.m_nRequests + static_cast<std::int64_t>(stats.m_listBadLines.size()),
              nLinesParsed);
}

struct WellFormedCase {
    // Becomes the suffix of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores, or gtest rejects it.
    const char* name;
    std::string line;
    std::string host;
    std::int32_t status;
    std::int64_t size;
};

// gtest finds this by argument-dependent lookup when it prints a parameter. Without it a failure
// would show the raw bytes of the struct.
void PrintTo(const WellFormedCase& c, std::ostream* os) {
    *os << c.name;
}

class WellFormedLine : public testing::TestWithParam<WellFormedCase> {};

TEST_P(WellFormedLine, YieldsHostStatusAndSize) {
    const WellFormedCase& c = GetParam();
    ParsedLine parsed;
    // Fatal on failure, because the fields compared below mean nothing for a line that was not
    // split.
    ASSERT_TRUE(SplitLogLine(c.line, parsed));
    EXPECT_EQ(parsed.host, c.host);
    EXPECT_EQ(parsed.nStatus, c.status);
    EXPECT_EQ(parsed.nSize, c.size);
}

// A string object, not a literal, so that + can join the rest of a line to it. It ends in the
// space that stands before the request's opening quote.
const std::string kHead = R"(10.0.0.1 - - [10/Oct/2012:13:55:36 +0800] )";

// Fields that are not numbers still make a well-formed line: "-" as size and "abc" as status both
// read as 0. In EscapedBackslashAndQuote the bytes \\\" are an escaped backslash and an escaped
// quote, so the request closes at the quote after x. WrappedInQuotes keeps the leading quote as
// part of the host. NulKept passes the length 12 because a plain literal would end at its NUL; the
// size stops there and is 4, not 49.
INSTANTIATE_TEST_SUITE_P(
    Lines, WellFormedLine,
    testing::Values(
        WellFormedCase{"Common", kExample, "192.168.1.20", 200, 2326},
        WellFormedCase{"Combined", std::string(kExample) + R"( "-" "Agent/1.0")", "192.168.1.20",
                       200, 2326},
        WellFormedCase{"DashSize", kHead + R"("GET / HTTP/1.1" 304 -)", "10.0.0.1", 304, 0},
        WellFormedCase{"NonNumericStatus", kHead + R"("x" abc 12)", "10.0.0.1", 0, 12},
        WellFormedCase{"NegativeSize", kHead + R"("x" 200 -5)", "10.0.0.1", 200, -5},
        WellFormedCase{"SizeBeyond32Bits", kHead + R"("x" 200 99999999999)", "10.0.0.1", 200,
                       99999999999},
        WellFormedCase{"SizeSaturates", kHead + R"("x" 200 99999999999999999999)", "10.0.0.1", 200,
                       INT64_MAX},
        WellFormedCase{"StatusSaturates", kHead + R"("x" 99999999999 1)", "10.0.0.1", INT_MAX, 1},
        WellFormedCase{"TrailingCr", kHead + "\"x\" 200 17\r", "10.0.0.1", 200, 17},
        WellFormedCase{"EmptyHost", R"( - - [t] "x" 200 1)", "", 200, 1},
        WellFormedCase{"BracketsReversed", R"(h ] [ "x" 200 1)", "h", 200, 1},
        // Apache escapes a quote inside the request as \" and a backslash as \\.
        WellFormedCase{"EscapedQuote", kHead + R"("GET /a\"b HTTP/1.1" 404 12)", "10.0.0.1", 404,
                       12},
        WellFormedCase{"EscapedBackslashThenQuote", kHead + R"("GET /a\\" 404 12)", "10.0.0.1", 404,
                       12},
        WellFormedCase{"EscapedBackslashAndQuote", kHead + R"("GET /\\\" x" 500 3)", "10.0.0.1",
                       500, 3},
        WellFormedCase{
            "WrappedInQuotes",
            R"("192.168.4.164 - - [22/Dec/2016:15:19:05 +0300] "GET / HTTP/1.1" 200 1 "-" "a"")",
            "\"192.168.4.164", 200, 1},
        WellFormedCase{"NulKept", kHead + std::string("\"x\" 200 4\0 9", 12), "10.0.0.1", 200, 4}),
    [](const testing::TestParamInfo<WellFormedCase>& info) { return info.param.name; });

TEST(MalformedLine, OnlyTheBadLineListGrows) {
    const std::string lines[] = {
        "",
        "no-space-at-all",
        R"(h - - 10/Oct/2012] "x" 200 1)",     // no [
        R"(h - - [10/Oct/2012 "x" 200 1)",     // no ]
        R"(h - - [t] no quotes 200 1)",        // no quote after ]
        R"(h - - [t] "unterminated 200 1)",    // one quote after ]
        R"(h "a" - [t] x" 200 1)",             // quotes only before ]
        R"(h - - [t] "GET / HTTP/1.1" 200)",   // no space after the status
        R"(h - - [t] "GET / HTTP/1.1"200 1)",  // one space after the quote
        R"(h - - [t] "GET /a\" 200 1)",        // the only closing quote is escaped
    };
    CLogStatistics stats;
    std::int64_t n = 0;
    for (const std::string& line : lines) {
        // ParseLine returns 0 for a rejected line and 1 for an accepted one. The increment comes
        // first, so line numbers start at 1.
        EXPECT_EQ(stats.ParseLine(++n, line), 0) << line;
    }
    EXPECT_EQ(stats.m_nRequests, 0);
    EXPECT_EQ(stats.m_nTotalBytes, 0);
    // A line such as the one without a closing bracket does have a readable host "h", yet a
    // rejected line must leave no entry behind, not even one with zero hits.
    EXPECT_TRUE(stats.m_mapHosts.empty());
    EXPECT_TRUE(stats.m_mapStatusCount.empty());
    // Fatal on failure, because the loop below indexes the list up to this size.
    ASSERT_EQ(stats.m_listBadLines.size(), std::size(lines));
    for (std::size_t i = 0; i < std::size(lines); ++i)
        EXPECT_EQ(stats.m_listBadLines.ToVector()[i], static_cast<std::int64_t>(i + 1));
    ExpectInvariants(stats, n);
}

TEST(ParseLine, FoldsLinesIntoTables) {
    CLogStatistics stats;
    EXPECT_EQ(stats.ParseLine(1, kExample), 1);
    EXPECT_EQ(stats.ParseLine(2, kHead + R"("x" 404 100)"), 1);
    EXPECT_EQ(stats.ParseLine(3, "garbage"), 0);
    EXPECT_EQ(stats.ParseLine(4, kHead + R"("x" 200 -5)"), 1);
    // This size does not fit in 32 bits, so a narrower sum or parse on the way would show in the
    // total.
    EXPECT_EQ(stats.ParseLine(5, R"(10.0.0.9 - - [t] "x" 200 3000000000)"), 1);
    EXPECT_EQ(stats.ParseLine(6, R"(10.0.0.10 - - [t] "x" 304 -)"), 1);

    EXPECT_EQ(stats.m_nRequests, 5);
    EXPECT_EQ(stats.m_nTotalBytes, 2326 + 100 + 3000000000LL);  // a negative size never lowers it
    EXPECT_EQ(stats.m_listBadLines.ToVector(), (std::vector<std::int64_t>{3}));
    EXPECT_EQ(stats.m_mapStatusCount.Count(200), 3);
    EXPECT_EQ(stats.m_mapStatusCount.Count(404), 1);
    EXPECT_EQ(stats.m_mapStatusCount.Count(304), 1);

    const HostCounts* p = stats.m_mapHosts.Find("10.0.0.1");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->nHits, 2u);
    EXPECT_EQ(p->nBytes, 95);  // 100 - 5

    // Byte order: "10.0.0.10" < "10.0.0.9" < "192.168.1.20"; "10.0.0.1" is a prefix of "10.0.0.10".
    const auto entries = stats.m_mapHosts.SortedEntries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].host, "10.0.0.1");
    EXPECT_EQ(entries[1].host, "10.0.0.10");
    EXPECT_EQ(entries[2].host, "10.0.0.9");
    EXPECT_EQ(entries[3].host, "192.168.1.20");
    ExpectInvariants(stats, 6);

    stats.ResetStatistics();
    EXPECT_EQ(stats.m_nRequests, 0);
    EXPECT_EQ(stats.m_nTotalBytes, 0);
    EXPECT_TRUE(stats.m_mapHosts.empty());
    EXPECT_TRUE(stats.m_mapStatusCount.empty());
    EXPECT_TRUE(stats.m_listBadLines.empty());
    // The last-host shortcut must not survive a reset.
    EXPECT_EQ(stats.ParseLine(1, kHead + R"("x" 200 7)"), 1);
    ASSERT_NE(stats.m_mapHosts.Find("10.0.0.1"), nullptr);
    // Counts kept from before the reset would give 95 + 7 = 102.
    EXPECT_EQ(stats.m_mapHosts.Find("10.0.0.1")->nBytes, 7);
    // The line count starts again at 1, because the reset emptied the request count and the
    // bad-line list as well.
    ExpectInvariants(stats, 1);
}

// Each size saturates at the 64-bit limits as it is read; the sums of sizes do not wrap: the
// traffic and each host's bytes are the exact sums, past 2^63 and below -2^63 alike.
TEST(ParseLine, ByteSumsAreExactBeyondSixtyFourBits) {
    const std::string kMax = "9223372036854775807";  // 2^63 - 1
    // The total leaves negative sizes out and the host's sum includes them, so each case states
    // both. For three times kMax and a -5, the host is 5 below the total. In the last case the two
    // huge negatives saturate at -2^63 each: 2 * (2^63 - 1) - 2 * 2^63 = -2, and the -3 makes it
    // -5.
    const struct {
        std::vector<std::string> sizes;
        const char* total;
        const char* host;
    } cases[] = {
        {{kMax, "1"}, "9223372036854775808", "9223372036854775808"},
        {{kMax, kMax}, "18446744073709551614", "18446744073709551614"},
        {{"99999999999999999999"}, "9223372036854775807", "9223372036854775807"},
        {{"-99999999999999999999", "-9223372036854775808"}, "0", "-18446744073709551616"},
        {{kMax, "-5", kMax, kMax}, "27670116110564327421", "27670116110564327416"},
        {std::vector<std::string>(1000, kMax), "9223372036854775807000", "9223372036854775807000"},
        {{kMax, kMax, "-99999999999999999999", "-99999999999999999999", "-3"},
         "18446744073709551614",
         "-5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        // A new object for each case, since the sums of the case before would otherwise carry
        // over.
        CLogStatistics stats;
        std::int64_t nLine = 0;
        for (const std::string& size : c.sizes)
            ASSERT_EQ(stats.ParseLine(++nLine, R"(h - - [t] "x" 200 )" + size), 1);
        EXPECT_EQ(FormatExact(stats.m_nTotalBytes), c.total);
        // Every case holds at least one size and each line was asserted to be accepted, so the
        // host exists and the pointer can be followed.
        EXPECT_EQ(FormatExact(stats.m_mapHosts.Find("h")->nBytes), c.host);
    }
}

// The sum against 128-bit arithmetic, over sequences that carry and borrow across the words.
TEST(ExactSum, AddsAsA128BitIntegerDoes) {
    std::mt19937_64 random(20261221);
    // Drawn for about a quarter of the terms, because uniformly random 64-bit values would almost
    // never hit the limits or zero, where carries and borrows change.
    const std::int64_t kExtremes[] = {INT64_MAX, INT64_MIN, -1, 0, 1, INT64_MAX - 1, INT64_MIN + 1};
    for (int nRound = 0; nRound < 200; ++nRound) {
        CExactSum sum;
        Int128 expected = 0;
        // From 0 to 299 terms. A round of none checks that a new sum equals one built from 0.
        const int nTerms = static_cast<int>(random() % 300);
        // Some rounds lean to one sign, so that the sum travels far from zero.
        const int nLean = nRound % 3;
        for (int i = 0; i < nTerms; ++i) {
            std::int64_t n = random() % 4 == 0 ? kExtremes[random() % std::size(kExtremes)]
                                               : static_cast<std::int64_t>(random());
            // The + 1 keeps this from overflowing: INT64_MIN becomes INT64_MAX, whereas -INT64_MIN
            // does not fit. The next line needs no such step, as every positive value has a
            // negative.
            if (nLean == 1 && n < 0) n = -(n + 1);
            if (nLean == 2 && n > 0) n = -n;
            sum += n;
            expected += n;
            // Compared after every term, so that two errors which cancel out later cannot hide.
            // The comparison is made inside ASSERT_TRUE, so gtest does not have to print a 128-bit
            // value.
            ASSERT_TRUE(sum.Value() == expected) << "round " << nRound << " term " << i;
        }
        EXPECT_EQ(sum, CExactSum(expected));
        EXPECT_EQ(sum.ToDouble(), static_cast<double>(expected));
    }
}

TEST(ParseLine, StatusesOutsideTheUsualRangeKeepNumericOrder) {
    CLogStatistics stats;
    for (const char* status : {"1000", "-7", "200", "0", "2147483647", "-2147483648", "999"}) {
        // The repeated line number does no harm here, as only the status table is read afterwards.
        stats.ParseLine(1, std::string(R"(h - - [t] "x" )") + status + " 1");
    }
    std::vector<std::int32_t> order;
    for (const auto& [status, count] : stats.m_mapStatusCount.Entries()) order.push_back(status);
    // Text order would put 1000 before 200, and unsigned order would put the negative statuses
    // last; both are ruled out here.
    EXPECT_EQ(order, (std::vector<std::int32_t>{INT_MIN, -7, 0, 200, 999, 1000, INT_MAX}));
}

TEST(HostTable, ManyHostsSurviveGrowthAndKeepByteOrder) {
    CLogStatistics stats;
    constexpr int kHosts = 50000;
    // The first 50000 turns insert every host while the table grows. The second 50000 must find
    // those same entries again.
    for (int i = 0; i < kHosts * 2; ++i) {
        // Each host twice, interleaved, with binary bytes in some keys.
        const int h = i % kHosts;
        std::string host = std::to_string(h);
        host.insert(0, 1, 'h');
        // The explicit length keeps the NUL, which would otherwise end the literal at once. The
        // suffix holds no space, so it stays part of the host field.
        if (h % 5 == 0) host += std::string("\0\xff", 2);
        stats.ParseLine(i + 1, host + R"( - - [t] "x" 200 )" + std::to_string(h));
    }
    EXPECT_EQ(stats.m_mapHosts.size(), static_cast<std::size_t>(kHosts));
    const auto entries = stats.m_mapHosts.SortedEntries();
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const std::string_view a = entries[i - 1].host;
        const std::string_view b = entries[i].host;
        // The order is strict, so a host listed twice in a row fails as well. The casts matter
        // where char is signed: there \xff would count as -1 and sort before the digits.
        EXPECT_TRUE(std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                 [](char x, char y) {
                                                     return static_cast<unsigned char>(x) <
                                                            static_cast<unsigned char>(y);
                                                 }))
            << i;
    }
    for (const auto& entry : entries) {
        ASSERT_EQ(entry.counts.nHits, 2u);
        // Drops the leading h and recovers the number. std::stoi stops at the NUL, so the binary
        // suffix does not disturb it.
        const int h = std::stoi(std::string(entry.host.substr(1)));
        // Each host was sent twice with its own number as the size, so h7 must hold 14 bytes.
        // Counts credited to the wrong host show up.
        ASSERT_EQ(entry.counts.nBytes, std::int64_t{2} * h);
    }
    ExpectInvariants(stats, std::int64_t{kHosts} * 2);
}

TEST(HostTable, SortedEntriesOrderKeysThatShareLongPrefixesOrEndInZeroBytes) {
    using namespace std::string_literals;
    // Shuffled input; the expected order is unsigned byte order with a proper prefix first.
    const std::vector<std::string> expected = {
        ""s,
        "abc"s,
        "abc\0"s,
        "abc\0\0"s,
        "abcdefghijklmnop"s,
        "abcdefghijklmnop\0"s,
        "abcdefghijklmnop\0x"s,
        "abcdefghijklmnopq"s,
        "abcdefghijklmnopqrstuvwxyz-long-ipv6-like-key"s,
        "abcdefghijklmnopr"s,
        "abcdefgh\x80"s,
        "\xff"s,
    };
    CHostTable table;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // There are 12 keys, and 5 shares no factor with 12, so the steps 0, 5, 10, 3, 8 and so on
        // reach each key once. Adding keys until the count is a multiple of 5 would leave some
        // out.
        table.FindOrInsert(expected[(i * 5) % expected.size()]).pCounts->nHits = 1;
    }
    std::vector<std::string> order;
    for (const auto& entry : table.SortedEntries()) order.emplace_back(entry.host);
    // Comparing signed chars would move the keys with \x80 and \xff ahead of their neighbours, and
    // comparing without lengths would confuse the keys that differ just in trailing zero bytes.
    EXPECT_EQ(order, expected);
}

// Random keys of every shape the table stores differently: IPv4 addresses kept in the entry,
// IPv6 addresses and names longer than that spread over several key blocks while the table grows,
// one key longer than a whole block, and keys whose hashes are forced to collide in full.
TEST(HostTable, AgreesWithAnOrderedMapOnRandomKeys) {
    std::mt19937_64 random(77);
    // Mixes key kinds that seldom repeat with kinds that repeat often, so that both inserting and
    // finding are exercised.
    const auto randomKey = [&]() -> std::string {
        char sz[80];
        switch (random() % 4) {
            case 0:
                // The third number stays below 4, but there are still some 67 million addresses,
                // so most draws are new keys.
                std::snprintf(sz, sizeof sz, "%u.%u.%u.%u", unsigned(random() % 256),
                              unsigned(random() % 256), unsigned(random() % 4),
                              unsigned(random() % 256));
                return sz;
            case 1:
                std::snprintf(sz, sizeof sz, "2001:db8:%x::%x", unsigned(random() % 65536),
                              unsigned(random() % 8));
                return sz;
            case 2:
                return "crawler-" + std::to_string(random() % 30000) +
                       ".very-long-host-name.example.net";
            default:
                // Lengths 0 to 19 of one letter out of three: at most 58 different keys, the empty
                // one among them, so these are mostly found again.
                return std::string(random() % 20, static_cast<char>('a' + random() % 3));
        }
    };
    CHostTable table;
    std::map<std::string, HostCounts> expected;
    const std::string strHuge(std::size_t{300} << 10, 'z');
    // A few keys all with the same hash: only their bytes tell them apart.
    // None of them is a key that randomKey makes.
    const std::vector<std::string> vecColliding = {"10.0.0.256", "10.0.1.256", "2001:db8::cafe:1",
                                                   "a-name-longer-than-sixteen-bytes", "x"};
    // A key inserted with this hash must be looked up with it too. Find computes its own hash, so
    // the checks at the end skip these keys there and come back to them through FindOrInsert.
    constexpr std::uint64_t kSameHash = 0x123456789abcdefull;
    for (int i = 0; i < 200000; ++i) {
        const int nKind = static_cast<int>(random() % 100);
        std::string key;
        CHostTable::Found found{};
        if (nKind == 0) {
            key = vecColliding[random() % vecColliding.size()];
            found = table.FindOrInsert(key, kSameHash);
        } else {
            key = i == 100000 ? strHuge : randomKey();
            found = table.FindOrInsert(key);
        }
        // Checks the bytes that the table stored, not just that some entry came back: a mix-up
        // among colliding keys would return another key's host.
        ASSERT_EQ(found.host, key);
        const std::int64_t nSize = static_cast<std::int64_t>(random() % 1000);
        // The counts are written before the next insertion, so the test does not depend on this
        // pointer staying valid while the table grows.
        ++found.pCounts->nHits;
        found.pCounts->nBytes += nSize;
        HostCounts& counts = expected[key];
        ++counts.nHits;
        counts.nBytes += nSize;
        // Checked at every turn, so a key added twice or lost is reported at the insertion that
        // caused it.
        ASSERT_EQ(table.size(), expected.size());
    }
    const std::vector<CHostTable::Entry> entries = table.SortedEntries();
    ASSERT_EQ(entries.size(), expected.size());
    // std::map orders std::string keys by unsigned bytes with a prefix first, the same order
    // SortedEntries gives, so the two can be walked in step.
    auto it = expected.begin();
    for (const CHostTable::Entry& entry : entries) {
        ASSERT_EQ(entry.host, it->first);
        EXPECT_EQ(entry.counts.nHits, it->second.nHits) << it->first;
        EXPECT_EQ(entry.counts.nBytes, it->second.nBytes) << it->first;
        // Keys of ordinary hashes are found again by Find, which hashes them itself.
        if (std::find(vecColliding.begin(), vecColliding.end(), it->first) == vecColliding.end()) {
            const HostCounts* pCounts = table.Find(it->first);
            ASSERT_NE(pCounts, nullptr) << it->first;
            EXPECT_EQ(pCounts->nHits, it->second.nHits);
        }
        ++it;
    }
    EXPECT_EQ(table.Find("not-a-host-that-was-ever-inserted"), nullptr);
    for (const std::string& key : vecColliding) {
        // Skips keys that the random draws did not pick, since FindOrInsert would add them as new
        // entries.
        if (expected.count(key) != 0) {
            EXPECT_EQ(table.FindOrInsert(key, kSameHash).pCounts->nHits, expected[key].nHits);
        }
    }
}

TEST(HostTable, LookupsAfterTheIndexIsDroppedFindTheSameEntries) {
    CHostTable table;
    std::map<std::string, std::uint64_t> expected;
    // Even numbers make short addresses and odd ones long names, so both ways of storing a key are
    // covered. For example, 2500 gives 10.0.9.196. Different numbers give different keys.
    const auto key = [](int n) {
        return n % 2 == 0 ? "10.0." + std::to_string(n / 256) + "." + std::to_string(n % 256)
                          : "a-host-name-of-more-than-sixteen-bytes-" + std::to_string(n);
    };
    for (int n = 0; n < 5000; ++n) {
        // Each key gets its own number as its hit count, so a lookup that lands on the wrong entry
        // shows a wrong value.
        table.FindOrInsert(key(n)).pCounts->nHits += static_cast<std::uint64_t>(n);
        expected[key(n)] += static_cast<std::uint64_t>(n);
    }
    table.DropIndex();
    // Without an index: the walk finds every key and no other.
    for (const auto& [strKey, nHits] : expected) {
        const HostCounts* pCounts = table.Find(strKey);
        ASSERT_NE(pCounts, nullptr) << strKey;
        EXPECT_EQ(pCounts->nHits, nHits) << strKey;
    }
    // This address would belong to 99 * 256 + 99 = 25443, far beyond the numbers used here.
    EXPECT_EQ(table.Find("10.0.99.99"), nullptr);
    // The next insertion rebuilds it: old keys are found, not added again, and new ones grow it.
    for (int n = 2500; n < 7500; ++n) {
        ++table.FindOrInsert(key(n)).pCounts->nHits;
        ++expected[key(n)];
    }
    ASSERT_EQ(table.size(), expected.size());
    for (const auto& [strKey, nHits] : expected) {
        ASSERT_NE(table.Find(strKey), nullptr) << strKey;
        EXPECT_EQ(table.Find(strKey)->nHits, nHits) << strKey;
    }
}

// One text with its value at both widths, since the same digits may fit in 64 bits and saturate in
// 32.
struct AtoiCase {
    std::string text;
    std::int32_t v32;
    std::int64_t v64;
};

TEST(AtoiSaturating, ReadsLikeAtoiAndSaturates) {
    // Reading stops at the first byte that does not fit: "-17 8" gives -17, and "- 5" gives 0
    // because a digit must follow the sign directly. Leading zeros add nothing to the value, so a
    // long run of them must not saturate.
    const AtoiCase cases[] = {
        {"", 0, 0},
        {"-", 0, 0},
        {"+", 0, 0},
        {"abc", 0, 0},
        {"  \t\n\v\f\r42x", 42, 42},
        {"+17", 17, 17},
        {"-17 8", -17, -17},
        {"- 5", 0, 0},
        {"2147483647", INT_MAX, INT_MAX},
        {"2147483648", INT_MAX, 2147483648LL},
        {"-2147483648", INT_MIN, -2147483648LL},
        {"-2147483649", INT_MIN, -2147483649LL},
        {"9223372036854775807", INT_MAX, INT64_MAX},
        {"9223372036854775808", INT_MAX, INT64_MAX},
        {"-9223372036854775808", INT_MIN, INT64_MIN},
        {"-99999999999999999999999", INT_MIN, INT64_MIN},
        {"000000000000000000000000012", 12, 12},
    };
    for (const AtoiCase& c : cases) {
        EXPECT_EQ(AtoiSaturating<std::int32_t>(c.text), c.v32) << '"' << c.text << '"';
        EXPECT_EQ(AtoiSaturating<std::int64_t>(c.text), c.v64) << '"' << c.text << '"';
    }
}

// Reading a word at a time must give what the byte loop gives, whatever the bytes after the text:
// digits there do not count, and a text of eight digits or more, a sign or white space first, or
// too few readable bytes take the byte loop.
TEST(AtoiSaturating, WordAtATimeReadsAsTheByteLoop) {
    std::mt19937 random(20261216);
    // Digits make up 19 of the 26 bytes, so most texts hold runs of digits, with signs, blanks and
    // other bytes breaking them up.
    static constexpr std::string_view kBytes = "0123456789012345678 -+\t\r\"x";
    for (int i = 0; i < 200000; ++i) {
        std::string buffer(random() % 14, ' ');
        for (char& c : buffer) c = kBytes[random() % kBytes.size()];
        // The text may be any leading part of the buffer, from nothing to all of it; the rest is
        // readable but does not belong to it.
        const std::size_t nText = random() % (buffer.size() + 1);
        // An exact copy, so that a read past the readable bytes is a fault under the sanitizers.
        const std::vector<char> bytes(buffer.begin(), buffer.end());
        const std::string_view text(bytes.data(), nText);
        // The second argument counts the readable bytes from the start of the text, its tail
        // included. With the buffer "427x" and a text of 2 bytes, both calls must give 42, not
        // 427.
        EXPECT_EQ(AtoiSaturating<std::int32_t>(text, bytes.size()),
                  AtoiSaturating<std::int32_t>(text))
            << '"' << buffer << "\" as " << nText;
        EXPECT_EQ(AtoiSaturating<std::int64_t>(text, bytes.size()),
                  AtoiSaturating<std::int64_t>(text))
            << '"' << buffer << "\" as " << nText;
        // EXPECT_EQ lets the loop go on, so without this one defect could be reported for a great
        // many of the 200000 turns.
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace quelbrin
