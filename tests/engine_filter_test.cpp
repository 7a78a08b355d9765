/*
 * Checks that the host, time and status filters decide which log lines are counted, first by
 * asking CLineFilter directly and then by running whole lines through CLogStatistics. The filter
 * tests fill an AnalysisOptions, build a filter from it and ask Matches about values on both sides
 * of a bound. The later tests set the options before calling ParseLine and then compare totals,
 * tables, bad lines and panels. Entries of one kind combine with OR and different kinds with AND,
 * while a malformed line counts as malformed whatever the filter says.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lines/LineFilter.h"
#include "engine/tables/LogStatistics.h"

namespace quelbrin {
namespace {

// Builds one log line around the fields a test varies. The time and size go in unchecked, so a
// test can pass "-" to get a line that has no readable time.
std::string Line(std::string_view host, std::string_view time = "10/Oct/2000:13:55:36 +0000",
                 int nStatus = 200, std::string_view size = "100") {
    return std::string(host) + " - - [" + std::string(time) + "] \"GET /p HTTP/1.1\" " +
           std::to_string(nStatus) + " " + std::string(size) + R"( "-" "agent")";
}

// Leaves the other options at their defaults, so hosts are the only kind of filter in play.
AnalysisOptions Hosts(std::vector<std::string> vecHosts) {
    AnalysisOptions options;
    options.vecHosts = std::move(vecHosts);
    return options;
}

// Which of `hosts` the filter keeps.
std::vector<std::string> Kept(const AnalysisOptions& options,
                              const std::vector<std::string>& hosts) {
    const CLineFilter filter(options);
    // 971186136 is 10 Oct 2000 13:55:36 UTC, the default time in Line. The callers set no time
    // bound, so the value doesn't affect which hosts are kept.
    const LogTime time{971186136, 0};
    std::vector<std::string> kept;
    for (const std::string& host : hosts) {
        if (filter.Matches(host, 200, &time)) kept.push_back(host);
    }
    return kept;
}

TEST(HostFilter, Ipv4BlockEdges) {
    const std::vector<std::string> hosts = {"9.255.255.255",   "10.0.0.0",    "10.255.255.255",
                                            "11.0.0.0",        "10.0.0.01",   "10.0.0.1x",
                                            "::ffff:10.0.0.1", "example.com", "10.0.0.1 "};
    // The block's first and last addresses pass and their outer neighbours fail. A leading zero, a
    // trailing letter or a trailing space stops a host from being read as IPv4, and the mapped
    // form is IPv6, so none of these fall in the block.
    EXPECT_EQ(Kept(Hosts({"10.0.0.0/8"}), hosts),
              (std::vector<std::string>{"10.0.0.0", "10.255.255.255"}));
    EXPECT_EQ(Kept(Hosts({"10.1.2.3/8"}), hosts),  // host bits of the block are ignored
              (std::vector<std::string>{"10.0.0.0", "10.255.255.255"}));
    // A /0 block fixes no bits, so it takes every host that reads as IPv4, but still not the
    // misspelled ones, the name or the mapped address.
    EXPECT_EQ(
        Kept(Hosts({"0.0.0.0/0"}), hosts),
        (std::vector<std::string>{"9.255.255.255", "10.0.0.0", "10.255.255.255", "11.0.0.0"}));
    // A /31 leaves one free bit: .2 and .3 share the upper 31 bits, while .1 and .4 belong to the
    // pairs on either side.
    EXPECT_EQ(Kept(Hosts({"10.0.0.2/31"}), {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}),
              (std::vector<std::string>{"10.0.0.2", "10.0.0.3"}));
    EXPECT_EQ(Kept(Hosts({"10.0.0.3/32"}), {"10.0.0.2", "10.0.0.3", "10.0.0.4"}),
              (std::vector<std::string>{"10.0.0.3"}));
    EXPECT_EQ(Kept(Hosts({"192.168.0.0/23"}),
                   {"192.167.255.255", "192.168.0.0", "192.168.1.255", "192.168.2.0"}),
              (std::vector<std::string>{"192.168.0.0", "192.168.1.255"}));
    // A NUL inside the host must not end the address early.
    EXPECT_TRUE(Kept(Hosts({"10.0.0.0/8"}), {std::string("10.0.0.1\0x", 10)}).empty());
}

// Blocks compare addresses by value, so letter case and zero compression don't matter:
// 2001:db9:0:: matches 2001:db9::/128. Exact text compares bytes, so Example.com doesn't match
// example.com.
TEST(HostFilter, Ipv6BlockEdgesAndExactText) {
    const std::vector<std::string> hosts = {"2001:db7:ffff:ffff:ffff:ffff:ffff:ffff",
                                            "2001:db8::",
                                            "2001:DB8:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF",
                                            "2001:db9::",
                                            "10.0.0.1",
                                            "::ffff:10.0.0.1",
                                            "fe80::1%eth0"};
    EXPECT_EQ(Kept(Hosts({"2001:db8::/32"}), hosts),
              (std::vector<std::string>{"2001:db8::", "2001:DB8:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF"}));
    // An IPv4-mapped address stays IPv6.
    EXPECT_EQ(Kept(Hosts({"::ffff:0:0/96"}), hosts), (std::vector<std::string>{"::ffff:10.0.0.1"}));
    EXPECT_EQ(Kept(Hosts({"::/0"}), hosts),
              (std::vector<std::string>{"2001:db7:ffff:ffff:ffff:ffff:ffff:ffff",
                                        "2001:db8::", "2001:DB8:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF",
                                        "2001:db9::", "::ffff:10.0.0.1"}));
    EXPECT_EQ(Kept(Hosts({"2001:db8::1/127"}), {"2001:db8::", "2001:db8::1", "2001:db8::2"}),
              (std::vector<std::string>{"2001:db8::", "2001:db8::1"}));
    // Exact text: bytes, no address reading; OR with the blocks.
    EXPECT_EQ(
        Kept(Hosts({"example.com", "10.0.0.01", "2001:db9::/128"}),
             {"example.com", "Example.com", "10.0.0.1", "10.0.0.01", "2001:db9::", "2001:db9:0::"}),
        (std::vector<std::string>{"example.com", "10.0.0.01", "2001:db9::", "2001:db9:0::"}));
    // What stands before the slash is no address, so the entry is taken as exact text, slash
    // included, and plain foo doesn't match it.
    EXPECT_EQ(Kept(Hosts({"foo/24"}), {"foo/24", "foo"}), (std::vector<std::string>{"foo/24"}));
    // A block that is not valid matches nothing.
    EXPECT_TRUE(Kept(Hosts({"10.0.0.0/33"}), {"10.0.0.0", "10.0.0.0/33"}).empty());
}

TEST(TimeFilter, SinceInclusiveUntilExclusive) {
    AnalysisOptions options;
    // emplace puts an empty bound into the optional and hands it over to be filled. ASSERT ends
    // the test if the text can't be parsed, since the checks below would mean nothing without the
    // bound.
    ASSERT_TRUE(ParseTimeBound("2000-10-10T13:00", options.since.emplace()));
    ASSERT_TRUE(ParseTimeBound("2000-10-10T14:00", options.until.emplace()));
    const CLineFilter filter(options);
    const auto at = [&](std::string_view text) {
        LogTime time;
        EXPECT_TRUE(ParseLogTime(text, time)) << text;
        return filter.Matches("h", 200, &time);
    };
    EXPECT_FALSE(at("10/Oct/2000:12:59:59 +0000"));
    EXPECT_TRUE(at("10/Oct/2000:13:00:00 +0000"));
    EXPECT_TRUE(at("10/Oct/2000:13:59:59 +0000"));
    EXPECT_FALSE(at("10/Oct/2000:14:00:00 +0000"));
    // Without an offset in the bound, the line's own wall clock counts, whatever its offset.
    EXPECT_TRUE(at("10/Oct/2000:13:00:00 +0800"));
    // In UTC this is 22:00, but the bound has no offset, so the line's own 14:00 is compared and
    // equals the excluded end.
    EXPECT_FALSE(at("10/Oct/2000:14:00:00 -0800"));
    EXPECT_FALSE(filter.Matches("h", 200, nullptr));  // no readable time, no match
}

TEST(TimeFilter, BoundWithAnOffsetComparesInstants) {
    AnalysisOptions options;
    ASSERT_TRUE(ParseTimeBound("2000-10-10T13:00:00+02:00", options.since.emplace()));  // 11:00Z
    ASSERT_TRUE(ParseTimeBound("2000-10-10T12:00:00Z", options.until.emplace()));
    const CLineFilter filter(options);
    const auto at = [&](std::string_view text) {
        LogTime time;
        EXPECT_TRUE(ParseLogTime(text, time)) << text;
        return filter.Matches("h", 200, &time);
    };
    EXPECT_FALSE(at("10/Oct/2000:10:59:59 +0000"));
    EXPECT_TRUE(at("10/Oct/2000:11:00:00 +0000"));
    EXPECT_TRUE(at("10/Oct/2000:06:00:00 -0500"));  // 11:00Z
    // Five hours added give 10:59:59Z, one second before the lower bound of 11:00Z, although the
    // wall clock alone reads far earlier.
    EXPECT_FALSE(at("10/Oct/2000:05:59:59 -0500"));
    EXPECT_TRUE(at("10/Oct/2000:17:29:59 +0530"));   // 11:59:59Z
    EXPECT_FALSE(at("10/Oct/2000:17:30:00 +0530"));  // 12:00Z
}

TEST(StatusFilter, CodesAndClassesOrTogetherAndWithOtherKinds) {
    AnalysisOptions options;
    options.vecStatuses = {"404", "5xx"};
    const CLineFilter filter(options);
    const LogTime time{0, 0};
    for (const std::int32_t n : {404, 500, 599}) EXPECT_TRUE(filter.Matches("h", n, &time)) << n;
    // 403, 405, 499 and 600 lie next to the accepted codes; -404 shows that the sign isn't
    // dropped.
    for (const std::int32_t n : {403, 405, 499, 600, 0, -404})
        EXPECT_FALSE(filter.Matches("h", n, &time)) << n;
    // Kinds combine with AND.
    options.vecHosts = {"10.0.0.0/8", "h"};
    // Built again after the hosts were added. Of the two rejected cases below, the first fails on
    // the host alone and the second on the status alone.
    const CLineFilter both(options);
    EXPECT_TRUE(both.Matches("h", 503, &time));
    EXPECT_TRUE(both.Matches("10.1.1.1", 404, &time));
    EXPECT_FALSE(both.Matches("11.1.1.1", 404, &time));
    EXPECT_FALSE(both.Matches("10.1.1.1", 200, &time));
    // The code is compared with the status as read: "0404" is 404.
    options = {};
    options.vecStatuses = {"0404"};
    EXPECT_TRUE(CLineFilter(options).Matches("h", 404, &time));
}

TEST(FilteredLines, CountOnlyAsFiltered) {
    AnalysisOptions options;
    options.nPanels = kPanelAll;
    options.vecHosts = {"10.0.0.0/8"};
    CLogStatistics stats;
    stats.SetAnalysisOptions(options);
    const std::vector<std::string> lines = {
        Line("10.0.0.1", "10/Oct/2000:13:55:36 +0000", 200, "100"),
        Line("11.0.0.1", "10/Oct/2000:13:55:36 +0000", 404, "1000"),
        "10.0.0.1 malformed line",  // malformed whatever the filter
        "11.0.0.1 - - [x] no quotes",
        Line("10.0.0.2", "-", 500, "7"),  // no time: no time filter asked, so it counts
    };
    std::int64_t n = 0;
    for (const std::string& line : lines) stats.ParseLine(++n, line);
    EXPECT_EQ(stats.m_nRequests, 2);
    EXPECT_EQ(stats.m_nFiltered, 1U);
    EXPECT_EQ(stats.m_listBadLines.size(), 2U);
    // 100 + 7 from the two counted lines; the 1000 bytes of the filtered line stay out.
    EXPECT_EQ(stats.m_nTotalBytes, CExactSum(107));
    EXPECT_EQ(stats.m_mapHosts.size(), 2U);
    EXPECT_EQ(stats.m_mapHosts.Find("11.0.0.1"), nullptr);
    EXPECT_EQ(stats.m_mapStatusCount.Entries(),
              (std::vector<std::pair<std::int32_t, std::int64_t>>{{200, 1}, {500, 1}}));
    EXPECT_EQ(stats.m_panels.m_tablePaths.Find("GET /p")->nHits, 2U);
    EXPECT_EQ(stats.m_panels.m_tableErrors.size(), 1U);  // the 500, not the filtered 404
    EXPECT_EQ(stats.m_panels.m_time.NoTime(), 1U);
    EXPECT_EQ(stats.m_panels.m_time.Minutes().size(), 1U);

    // A time filter leaves out the line without a time too; malformed lines stay malformed.
    ASSERT_TRUE(ParseTimeBound("2000-01-01", options.since.emplace()));
    // Setting options also starts the counts afresh: the same lines are parsed again without a
    // reset, yet the totals below aren't added to the earlier ones.
    stats.SetAnalysisOptions(options);
    n = 0;
    for (const std::string& line : lines) stats.ParseLine(++n, line);
    EXPECT_EQ(stats.m_nRequests, 1);
    EXPECT_EQ(stats.m_nFiltered, 2U);
    EXPECT_EQ(stats.m_listBadLines.size(), 2U);
    // The line without a time is now filtered out before it reaches the time panel, so that
    // panel's count drops from 1 to 0.
    EXPECT_EQ(stats.m_panels.m_time.NoTime(), 0U);

    // The options outlive a reset.
    stats.ResetStatistics();
    EXPECT_EQ(stats.m_nFiltered, 0U);
    EXPECT_TRUE(stats.m_panels.m_tablePaths.empty());
    EXPECT_EQ(stats.GetAnalysisOptions().vecHosts, options.vecHosts);
    EXPECT_EQ(stats.m_panels.Asked(), unsigned{kPanelAll});
}

// Random lines, well-formed and not: the tables a run without panels fills are the same with
// every panel asked.
TEST(Panels, NeverChangeTheExistingTables) {
    // The fixed seed repeats the same draws on each run, so a mismatch can be reproduced.
    std::mt19937 random(20221);
    // The draws below use % 14, which must follow the number of pieces: too large a divisor reads
    // past the end. The first three pieces also serve as hosts, through % 3.
    const char* const pieces[] = {"10.0.0.1",
                                  "h",
                                  " ",
                                  "[",
                                  "]",
                                  "\"",
                                  "\\",
                                  "GET /",
                                  "200",
                                  "-1",
                                  "10/Oct/2000:13:55:36 +0000",
                                  "x",
                                  "404",
                                  "99999999999"};
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i) {
        std::string line;
        // Every third line has the frame of a real one, with a status from 200 to 599; the others
        // are up to 11 pieces strung together, possibly none, which gives an empty line.
        if (i % 3 == 0) {
            line = Line(pieces[random() % 3], pieces[random() % 14],
                        200 + static_cast<int>(random() % 400), pieces[random() % 14]);
        } else {
            const int nPieces = static_cast<int>(random() % 12);
            for (int k = 0; k < nPieces; ++k) line += pieces[random() % 14];
        }
        lines.push_back(line);
    }
    CLogStatistics plain;
    CLogStatistics all;
    AnalysisOptions options;
    options.nPanels = kPanelAll;
    all.SetAnalysisOptions(options);
    std::int64_t n = 0;
    for (const std::string& line : lines) {
        ++n;
        EXPECT_EQ(plain.ParseLine(n, line), all.ParseLine(n, line)) << line;
    }
    // Both outcomes must occur often among the 3000 lines, otherwise the comparisons below could
    // pass on nearly empty tables.
    EXPECT_GT(plain.m_nRequests, 500);
    EXPECT_GT(plain.m_listBadLines.size(), 500U);
    EXPECT_EQ(plain.m_nRequests, all.m_nRequests);
    EXPECT_EQ(plain.m_nTotalBytes, all.m_nTotalBytes);
    EXPECT_EQ(plain.m_mapStatusCount.Entries(), all.m_mapStatusCount.Entries());
    EXPECT_EQ(plain.m_listBadLines.size(), all.m_listBadLines.size());
    const auto hostsPlain = plain.m_mapHosts.SortedEntries();
    const auto hostsAll = all.m_mapHosts.SortedEntries();
    // ASSERT rather than EXPECT, because the loop indexes both lists by the size of the first.
    ASSERT_EQ(hostsPlain.size(), hostsAll.size());
    for (std::size_t i = 0; i < hostsPlain.size(); ++i) {
        EXPECT_EQ(hostsPlain[i].host, hostsAll[i].host);
        EXPECT_EQ(hostsPlain[i].counts.nHits, hostsAll[i].counts.nHits);
        EXPECT_EQ(hostsPlain[i].counts.nBytes, hostsAll[i].counts.nBytes);
    }
    EXPECT_EQ(all.m_nFiltered, 0U);
    // With no filter set, the path hits must add up to the number of requests, so the panel
    // neither loses a request nor counts one twice.
    std::uint64_t nPathHits = 0;
    for (const auto& entry : all.m_panels.m_tablePaths.SortedEntries())
        nPathHits += entry.counts.nHits;
    EXPECT_EQ(nPathHits, static_cast<std::uint64_t>(all.m_nRequests));
}

}  // namespace
}  // namespace quelbrin
