/*
 * Feeds small hand-written logs through CLogStatistics and checks the panels it fills: time
 * buckets, status classes, paths, referrers, agents, errors and classes per host. Line builds a
 * log line, Panels chooses the options, and Analyze sets those options before it parses the lines
 * in order. RowTexts and Hits then turn the results into plain strings and maps, so that a test
 * can compare a whole panel at once, including rows that should not be there. The bucket size can
 * be chosen again when rows are read, so one analysis serves several sizes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lines/LineFields.h"
#include "engine/tables/LogStatistics.h"
#include "engine/tables/Panels.h"

namespace quelbrin {
namespace {

// A Combined-format line.
std::string Line(std::string_view host, std::string_view time,
                 std::string_view request = "GET / HTTP/1.1", int nStatus = 200,
                 std::string_view size = "100", std::string_view tail = R"( "-" "agent")") {
    // The pieces are joined without escaping, so a request reaches the parser exactly as given.
    // The tail must bring its own leading space. The size is text so that a dash or a negative
    // number can be tried.
    return std::string(host) + " - - [" + std::string(time) + "] \"" + std::string(request) +
           "\" " + std::to_string(nStatus) + " " + std::string(size) + std::string(tail);
}

CLogStatistics Analyze(const AnalysisOptions& options, const std::vector<std::string>& lines) {
    CLogStatistics stats;
    // The options come first because they decide which panels the parsed lines are counted in.
    stats.SetAnalysisOptions(options);
    std::int64_t n = 0;
    // Line numbers start at 1, as the counter is raised before it is passed.
    for (const std::string& line : lines) stats.ParseLine(++n, line);
    return stats;
}

// The bucket set here is the option for the analysis; a test that reads rows still names the size
// it wants.
AnalysisOptions Panels(unsigned nPanels, Bucket bucket = Bucket::kAuto) {
    AnalysisOptions options;
    options.nPanels = nPanels;
    options.bucket = bucket;
    return options;
}

// "start requests" per row, start as ISO text.
std::vector<std::string> RowTexts(const CTimePanel& panel, Bucket bucket) {
    std::vector<std::string> texts;
    // The order of the rows is kept, so comparisons with this result also check the sorting.
    for (const TimeRow& row : panel.Rows(bucket))
        texts.push_back(FormatIsoTime(row.nStart, row.nOffsetMinutes) + " " +
                        std::to_string(row.nRequests));
    return texts;
}

// The field named host holds the key of whichever table is passed, such as a path or an agent. A
// map drops the table's own order, so tests that use this check counts and not sorting.
std::map<std::string, std::uint64_t> Hits(const CKeyedTable& table) {
    std::map<std::string, std::uint64_t> hits;
    for (const auto& entry : table.SortedEntries())
        hits[std::string(entry.host)] = entry.counts.nHits;
    return hits;
}

// Both sides of each class limit are tried. Codes from 100 to 199 have no class of their own and
// fall under other, and -404 must not pass for a 4xx by its digits.
TEST(StatusClasses, Boundaries) {
    const std::pair<std::int32_t, StatusClass> cases[] = {
        {199, kClassOther}, {200, kClass2xx},         {299, kClass2xx},        {300, kClass3xx},
        {399, kClass3xx},   {400, kClass4xx},         {499, kClass4xx},        {500, kClass5xx},
        {599, kClass5xx},   {600, kClassOther},       {0, kClassOther},        {-404, kClassOther},
        {100, kClassOther}, {INT32_MAX, kClassOther}, {INT32_MIN, kClassOther}};
    for (const auto& [nStatus, expected] : cases) EXPECT_EQ(ClassOf(nStatus), expected) << nStatus;
}

TEST(TimePanel, OffsetChangeGivesSeparateBucketsInInstantOrder) {
    // A fall-back night: 02:00-03:00 happens twice, first at +02:00 and then at +01:00.
    const CLogStatistics stats =
        Analyze(Panels(kPanelTime), {
                                        Line("a", "25/Oct/2015:01:59:59 +0200"),
                                        Line("a", "25/Oct/2015:02:10:00 +0200"),
                                        Line("a", "25/Oct/2015:02:50:00 +0200"),
                                        Line("a", "25/Oct/2015:02:05:00 +0100"),
                                        Line("a", "25/Oct/2015:03:00:00 +0100"),
                                    });
    const CTimePanel& time = stats.m_panels.m_time;
    // Rows follow the instant and not the local clock: 02:50 +02:00 is 00:50 UTC and 02:05 +01:00
    // is 01:05 UTC, so the second 02:00 row comes later.
    EXPECT_EQ(
        RowTexts(time, Bucket::kHour),
        (std::vector<std::string>{"2015-10-25T01:00:00+02:00 1", "2015-10-25T02:00:00+02:00 2",
                                  "2015-10-25T02:00:00+01:00 1", "2015-10-25T03:00:00+01:00 1"}));
    // A day of each offset, the earlier offset's first (its midnight is the earlier instant).
    EXPECT_EQ(
        RowTexts(time, Bucket::kDay),
        (std::vector<std::string>{"2015-10-25T00:00:00+02:00 3", "2015-10-25T00:00:00+01:00 2"}));
    // The hour profile goes by the local clock and joins the offsets: 02:10, 02:50 and the later
    // 02:05 make three.
    EXPECT_EQ(time.Hours()[2], 3U);
    EXPECT_EQ(time.Hours()[1], 1U);
    EXPECT_EQ(time.Weekdays()[6], 5U);  // a Sunday
}

// The three lines are the same instant, 13:00 UTC. They arrive from the highest offset to the
// lowest, so the expected order cannot come from arrival.
TEST(TimePanel, EqualInstantsOrderByOffset) {
    const CLogStatistics stats =
        Analyze(Panels(kPanelTime), {
                                        Line("a", "10/Oct/2000:14:00:00 +0100"),
                                        Line("a", "10/Oct/2000:13:00:00 +0000"),
                                        Line("a", "10/Oct/2000:12:00:00 -0100"),
                                    });
    EXPECT_EQ(
        RowTexts(stats.m_panels.m_time, Bucket::kMinute),
        (std::vector<std::string>{"2000-10-10T12:00:00-01:00 1", "2000-10-10T13:00:00+00:00 1",
                                  "2000-10-10T14:00:00+01:00 1"}));
}

TEST(TimePanel, MidnightAndYearsSplitWhereTheLocalClockDoes) {
    const CLogStatistics stats =
        Analyze(Panels(kPanelTime), {
                                        Line("a", "31/Dec/2011:23:59:59 -0500"),
                                        Line("a", "01/Jan/2012:00:00:00 -0500"),
                                        Line("a", "28/Feb/2012:23:59:00 -0500"),
                                        Line("a", "29/Feb/2012:00:00:59 -0500"),
                                        Line("a", "01/Mar/2014:00:00:00 -0500"),
                                    });
    const CTimePanel& time = stats.m_panels.m_time;
    EXPECT_EQ(
        RowTexts(time, Bucket::kDay),
        (std::vector<std::string>{"2011-12-31T00:00:00-05:00 1", "2012-01-01T00:00:00-05:00 1",
                                  "2012-02-28T00:00:00-05:00 1", "2012-02-29T00:00:00-05:00 1",
                                  "2014-03-01T00:00:00-05:00 1"}));
    EXPECT_EQ(RowTexts(time, Bucket::kMinute).front(), "2011-12-31T23:59:00-05:00 1");
    // Over two years, minute and hour rows would pass 2000.
    EXPECT_EQ(time.AutoBucket(), Bucket::kDay);
    // A row exists only for a bucket with requests: five rows here, though the span covers 792
    // days. The automatic choice goes by the span, which would be about 19,000 hours.
    EXPECT_EQ(time.Rows(Bucket::kAuto).size(), 5U);
    // 23:59:59 and 23:59:00 fall in hour 23, and the other three lines in hour 0.
    EXPECT_EQ(time.Hours()[23], 2U);
    EXPECT_EQ(time.Hours()[0], 3U);
    // Sat, Sun, Tue, Wed, Sat (Monday first).
    EXPECT_EQ(time.Weekdays(), (std::array<std::uint64_t, 7>{0, 1, 1, 0, 0, 2, 1}));
}

// The first five lines share the 13:00 bucket although 13:59:59 comes before 13:04:00, and the
// sixth opens the next one exactly at 14:00.
TEST(TimePanel, SumsBytesAndClassesPerBucket) {
    const CLogStatistics stats = Analyze(
        Panels(kPanelTime, Bucket::kHour),
        {
            Line("a", "10/Oct/2000:13:01:00 +0000", "GET / HTTP/1.1", 200, "100"),
            Line("a", "10/Oct/2000:13:02:00 +0000", "GET / HTTP/1.1", 304, "-"),
            Line("a", "10/Oct/2000:13:03:00 +0000", "GET / HTTP/1.1", 404, "-5"),
            Line("a", "10/Oct/2000:13:59:59 +0000", "GET / HTTP/1.1", 503, "9223372036854775807"),
            Line("a", "10/Oct/2000:13:04:00 +0000", "GET / HTTP/1.1", 600, "9223372036854775807"),
            Line("a", "10/Oct/2000:14:00:00 +0000", "GET / HTTP/1.1", 100, "1"),
        });
    const std::vector<TimeRow> rows = stats.m_panels.m_time.Rows(Bucket::kHour);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].nRequests, 5U);
    // The dash and the -5 add no bytes, yet their requests count. The sum is 2^64 + 98, beyond
    // even an unsigned 64-bit integer, so the total needs a wider type.
    EXPECT_EQ(rows[0].nBytes, CExactSum(Int128{100} + 2 * Int128{INT64_MAX}));
    // The places are 2xx, 3xx, 4xx, 5xx and other; status 600 fills the last one here, and status
    // 100 does in the next row.
    EXPECT_EQ(rows[0].classes, (ClassCounts{1, 1, 1, 1, 1}));
    EXPECT_EQ(rows[1].classes, (ClassCounts{0, 0, 0, 0, 1}));
    EXPECT_EQ(rows[1].Instant(), 971186400);  // 14:00Z
}

TEST(TimePanel, UnreadableTimesCountAsNoTimeOnly) {
    const CLogStatistics stats = Analyze(
        Panels(kPanelTime),
        {
            Line("a", "10/Oct/2000:13:01:00 +0000"), Line("a", "31/Apr/2000:13:01:00 +0000"),
            Line("a", "yesterday"),
            "a - - ]10/Oct/2000:13:01:00 +0000[ \"GET / HTTP/1.1\" 200 1",  // ']' before '['
        });
    // A line whose time cannot be read is still a request; it is missing from the time rows alone.
    EXPECT_EQ(stats.m_nRequests, 4);
    EXPECT_EQ(stats.m_panels.m_time.NoTime(), 3U);
    EXPECT_EQ(stats.m_panels.m_time.Rows(Bucket::kAuto).size(), 1U);
    // Adding up the profile shows that the three lines without a time were not put into some
    // default hour such as 0.
    std::uint64_t nHours = 0;
    for (const std::uint64_t n : stats.m_panels.m_time.Hours()) nHours += n;
    EXPECT_EQ(nHours, 1U);
    EXPECT_FALSE(stats.m_panels.m_time.empty());
}

// Lines one minute apart from 00:00, nMinutes of them, at one offset.
std::vector<std::string> Minutes(int nMinutes, std::string_view offset, int nFirstDay = 1) {
    std::vector<std::string> lines;
    for (int i = 0; i < nMinutes; ++i) {
        // For i = 2000 the day is 1 + 2000 / 1440 = 2, the hour 2000 / 60 % 24 = 9 and the minute
        // 20.
        const int nDay = nFirstDay + i / 1440;
        char szTime[40];
        // The precision limits the offset to five characters, because a string_view need not end
        // in a null. The finished time takes 26 characters, well within the buffer.
        std::snprintf(szTime, sizeof szTime, "%02d/Jan/2001:%02d:%02d:00 %.5s", nDay, i / 60 % 24,
                      i % 60, offset.data());
        lines.push_back(Line("a", szTime));
    }
    return lines;
}

TEST(TimePanel, AutoBucketIsTheFinestWithAtMost2000Rows) {
    EXPECT_EQ(Analyze(Panels(kPanelTime), Minutes(2000, "+0000")).m_panels.m_time.AutoBucket(),
              Bucket::kMinute);
    // One minute more than the limit is enough to move from minutes to hours.
    EXPECT_EQ(Analyze(Panels(kPanelTime), Minutes(2001, "+0000")).m_panels.m_time.AutoBucket(),
              Bucket::kHour);
    // The span counts, not the minutes seen: two lines 2000 minutes apart.
    std::vector<std::string> ends = Minutes(2001, "+0000");
    // The first and last of 2001 lines span 2001 minute buckets counting both ends, so two
    // requests already lead to hours.
    EXPECT_EQ(Analyze(Panels(kPanelTime), {ends.front(), ends.back()}).m_panels.m_time.AutoBucket(),
              Bucket::kHour);
    // Each offset has buckets of its own: 1001 + 1000 minutes.
    std::vector<std::string> both = Minutes(1001, "+0100");
    for (std::string& line : Minutes(1000, "+0200")) both.push_back(line);
    const CLogStatistics stats = Analyze(Panels(kPanelTime), both);
    EXPECT_EQ(stats.m_panels.m_time.AutoBucket(), Bucket::kHour);
    // 1001 minutes from midnight end at 16:40 and 1000 at 16:39, so each offset touches the hours
    // 0 to 16, which is 17 rows.
    EXPECT_EQ(stats.m_panels.m_time.Rows(Bucket::kAuto).size(), 17U + 17U);
    // Hours up to 2000 of them (83 days and 8 hours: up to 25 March 07:59), then days.
    EXPECT_EQ(Analyze(Panels(kPanelTime), {Line("a", "01/Jan/2001:00:00:00 +0000"),
                                           Line("a", "25/Mar/2001:07:59:59 +0000")})
                  .m_panels.m_time.AutoBucket(),
              Bucket::kHour);
    // One second later than the case above, the span reaches its 2001st hour, so days are chosen.
    EXPECT_EQ(Analyze(Panels(kPanelTime), {Line("a", "01/Jan/2001:00:00:00 +0000"),
                                           Line("a", "25/Mar/2001:08:00:00 +0000")})
                  .m_panels.m_time.AutoBucket(),
              Bucket::kDay);
    // Nothing readable: minutes, and no rows.
    EXPECT_EQ(Analyze(Panels(kPanelTime), {Line("a", "-")}).m_panels.m_time.AutoBucket(),
              Bucket::kMinute);
}

TEST(TimePanel, OutOfOrderLinesFindTheirMinute) {
    const CLogStatistics stats =
        Analyze(Panels(kPanelTime, Bucket::kMinute), {
                                                         Line("a", "10/Oct/2000:13:01:00 +0000"),
                                                         Line("a", "10/Oct/2000:13:02:00 +0000"),
                                                         Line("a", "10/Oct/2000:13:01:59 +0000"),
                                                         Line("a", "10/Oct/2000:13:02:30 +0000"),
                                                         Line("a", "10/Oct/2000:13:01:30 +0100"),
                                                     });
    // Going back to 13:01 after 13:02 must find the existing entry and not add a second one. The
    // same clock minute at +01:00 is an entry of its own, so there are three.
    EXPECT_EQ(stats.m_panels.m_time.Minutes().size(), 3U);
    EXPECT_EQ(
        RowTexts(stats.m_panels.m_time, Bucket::kMinute),
        (std::vector<std::string>{"2000-10-10T13:01:00+01:00 1", "2000-10-10T13:01:00+00:00 2",
                                  "2000-10-10T13:02:00+00:00 2"}));
}

// One log line and the keys it must give. Escapes are expected as they stand in the log, not
// decoded.
struct FieldCase {
    std::string_view line;
    std::string_view path;  // the paths panel's key
    std::string_view referrer;
    std::string_view agent;
};

// The method ends at the first space and the path at the next space or at a question mark, so a
// doubled space leaves an empty path and the key "GET ". Without a space the method is empty,
// which gives " -". A referrer or agent that is absent, unquoted or unclosed becomes "-", while a
// quoted empty one stays empty. An agent needs a space after the referrer, and is "-" too when the
// referrer cannot be read.
const FieldCase kFieldCases[] = {
    {R"(h - - [t] "GET /a?b=1 HTTP/1.1" 200 5 "http://r/" "Mozilla/5.0")", "GET /a", "http://r/",
     "Mozilla/5.0"},
    {R"(h - - [t] "GET /a HTTP/1.1" 200 5)", "GET /a", "-", "-"},  // Common format
    {R"(h - - [t] "-" 408 0 "-" "-")", " -", "-", "-"},            // no space: all path
    {R"(h - - [t] "" 400 0 "" "")", " ", "", ""},                  // quoted empty fields
    {R"(h - - [t] "GET  /x HTTP/1.1" 200 5 "r" "a")", "GET ", "r", "a"},
    {R"(h - - [t] "GET /ksc.html" 200 5 "r" "a")", "GET /ksc.html", "r", "a"},
    {R"(h - - [t] "GET /a\" b HTTP/1.1" 200 5 "r\"q" "a \\")", "GET /a\\\"", "r\\\"q", "a \\\\"},
    {R"(h - - [t] "GET /a HTTP/1.1" 200 5 r "a")", "GET /a", "-", "-"},  // unquoted referrer
    {R"(h - - [t] "GET /a HTTP/1.1" 200 5 "r" a)", "GET /a", "r", "-"},
    {R"(h - - [t] "GET /a HTTP/1.1" 200 5 "r" "a)", "GET /a", "r", "-"},  // agent not closed
    {R"(h - - [t] "GET /a HTTP/1.1" 200 5 "r)", "GET /a", "-", "-"},
    {R"(h - - [t] "GET /a HTTP/1.1" 200 5 "r""a")", "GET /a", "r", "-"},
    {R"(h - - [t] "GET /a HTTP/1.1" 200 5 "r" "a" "extra")", "GET /a", "r", "a"},
    {R"(h - - [t] "GET ?q HTTP/1.1" 200 5)", "GET ", "-", "-"},
};

TEST(Fields, MethodPathReferrerAndAgent) {
    for (const FieldCase& c : kFieldCases) {
        // Fresh statistics for each line let the whole map be compared, so a stray extra key fails
        // as well.
        const CLogStatistics stats =
            Analyze(Panels(kPanelPaths | kPanelReferrers | kPanelAgents), {std::string(c.line)});
        // The count is checked first, because a line not taken as a request would otherwise appear
        // as three puzzling differences in the tables.
        ASSERT_EQ(stats.m_nRequests, 1) << c.line;
        EXPECT_EQ(Hits(stats.m_panels.m_tablePaths),
                  (std::map<std::string, std::uint64_t>{{std::string(c.path), 1}}))
            << c.line;
        EXPECT_EQ(Hits(stats.m_panels.m_tableReferrers),
                  (std::map<std::string, std::uint64_t>{{std::string(c.referrer), 1}}))
            << c.line;
        EXPECT_EQ(Hits(stats.m_panels.m_tableAgents),
                  (std::map<std::string, std::uint64_t>{{std::string(c.agent), 1}}))
            << c.line;
    }
}

TEST(Fields, KeepQueryAndErrors) {
    AnalysisOptions options = Panels(kPanelPaths | kPanelErrors);
    const std::vector<std::string> lines = {
        Line("h", "t", "GET /a?x=1 HTTP/1.1", 404, "10"),
        Line("h", "t", "GET /a?x=2 HTTP/1.1", 404, "-"),
        Line("h", "t", "POST /a HTTP/1.1", 500, "1"),
        Line("h", "t", "GET /a HTTP/1.1", 399, "1"),
        Line("h", "t", "GET /b HTTP/1.1", -1, "1"),
        Line("h", "t", "GET /c HTTP/1.1", 2147483647, "1"),
    };
    CLogStatistics stats = Analyze(options, lines);
    EXPECT_EQ(Hits(stats.m_panels.m_tablePaths),
              (std::map<std::string, std::uint64_t>{
                  {"GET /a", 3}, {"POST /a", 1}, {"GET /b", 1}, {"GET /c", 1}}));
    // The three GET /a lines carry 10, a dash and 1, so the sum is 11. With the query dropped they
    // share one key, while POST /a stays apart.
    EXPECT_EQ(stats.m_panels.m_tablePaths.Find("GET /a")->nBytes, CExactSum(11));
    // Errors begin at 400 and have no upper end: 399 and -1 are left out, and 2147483647 is kept.
    // The key puts the status before the method and path.
    EXPECT_EQ(Hits(stats.m_panels.m_tableErrors),
              (std::map<std::string, std::uint64_t>{
                  {"404 GET /a", 2}, {"500 POST /a", 1}, {"2147483647 GET /c", 1}}));
    options.bKeepQuery = true;
    // The query is kept or dropped while lines are parsed, so the changed option needs a new
    // analysis.
    stats = Analyze(options, lines);
    EXPECT_EQ(Hits(stats.m_panels.m_tableErrors),
              (std::map<std::string, std::uint64_t>{{"404 GET /a?x=1", 1},
                                                    {"404 GET /a?x=2", 1},
                                                    {"500 POST /a", 1},
                                                    {"2147483647 GET /c", 1}}));
    // Panels not asked stay empty.
    EXPECT_TRUE(stats.m_panels.m_tableAgents.empty());
    EXPECT_TRUE(stats.m_panels.m_time.empty());
}

TEST(Fields, HostStatusFollowsTheHostEntries) {
    const CLogStatistics stats =
        Analyze(Panels(kPanelHostStatus), {
                                              Line("b", "t", "GET / HTTP/1.1", 404),
                                              Line("a", "t", "GET / HTTP/1.1", 200),
                                              Line("b", "t", "GET / HTTP/1.1", 500),
                                              Line("b", "t", "GET / HTTP/1.1", 404),
                                              Line("c", "t", "GET / HTTP/1.1", 0),
                                          });
    std::map<std::string, ClassCounts> byHost;
    // Class counts are found by the number of the host's entry, so both sides must keep the same
    // numbering. Gathering them by name leaves the test independent of which host got which
    // number.
    for (std::uint32_t n = 0; n < stats.m_mapHosts.size(); ++n)
        byHost[std::string(stats.m_mapHosts.EntryAt(n).host)] = stats.m_panels.HostClasses(n);
    // Host b has two 404s and one 500, giving {0, 0, 2, 1, 0}; status 0 of host c counts as other.
    EXPECT_EQ(byHost, (std::map<std::string, ClassCounts>{
                          {"a", {1, 0, 0, 0, 0}}, {"b", {0, 0, 2, 1, 0}}, {"c", {0, 0, 0, 0, 1}}}));
}

}  // namespace
}  // namespace quelbrin
