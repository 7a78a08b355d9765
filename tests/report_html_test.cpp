// The HTML page: what it shows, how it escapes the log's text, and what it cannot do.
#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/AnalysisView.h"
#include "engine/tables/LogStatistics.h"
#include "report/FormSnapshot.h"
#include "report/HtmlReport.h"
#include "report/Utf8.h"

namespace quelbrin {
namespace {

std::string Html(std::string_view text) {
    std::string out;
    AppendHtmlText(out, text);
    return out;
}

// One row of the table below. The views point at literals and kNul, which live as long as the
// program. The name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
struct EscapeCase {
    const char* name;
    std::string_view text;
    std::string_view html;
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would print the
// struct's raw bytes instead of the case's name.
void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.name;
}

class HtmlEscape : public testing::TestWithParam<EscapeCase> {};

TEST_P(HtmlEscape, ShowsTheTextAndNothingElse) {
    EXPECT_EQ(Html(GetParam().text), GetParam().html);
}

// The length is given because a conversion from the literal alone would stop at the NUL and leave
// just "a".
constexpr std::string_view kNul("a\0b", 3);

// Invalid bytes are marked one by one, and decoding goes on right after them: in InvalidRun, C3
// needs a continuation byte, but 28 is "(", so C3 is marked and "(" stays text. C0 AF is a
// two-byte form of "/" and ED A0 80 encodes U+D800; UTF-8 forbids both. Literals are split before
// "b" and "evil" because a hex escape would take the following hex digits as its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlEscape,
    testing::Values(
        EscapeCase{"Plain", "10.0.0.1", "10.0.0.1"},
        EscapeCase{"Markup", "<script>x</script>", "&lt;script&gt;x&lt;/script&gt;"},
        EscapeCase{"Quotes", "\"onload='a'&", "&quot;onload=&#39;a&#39;&amp;"},
        EscapeCase{"StyleEnd", "</style>", "&lt;/style&gt;"}, EscapeCase{"Chinese", "主机", "主机"},
        EscapeCase{"Backslash", "a\\xFF", "a\\xFF"},
        EscapeCase{"InvalidByte",
                   "a\xFF"
                   "b",
                   "a<span class=\"x\">\\xFF</span>b"},
        // Neighbouring escapes share one mark.
        EscapeCase{"InvalidRun", "\xC3\x28\xFE",
                   "<span class=\"x\">\\xC3</span>(<span class=\"x\">\\xFE</span>"},
        EscapeCase{"Overlong", "\xC0\xAF", "<span class=\"x\">\\xC0\\xAF</span>"},
        EscapeCase{"Surrogate", "\xED\xA0\x80", "<span class=\"x\">\\xED\\xA0\\x80</span>"},
        EscapeCase{"Truncated", "ab\xE4\xB8", "ab<span class=\"x\">\\xE4\\xB8</span>"},
        EscapeCase{"Nul", kNul, "a<span class=\"x\">\\x00</span>b"},
        EscapeCase{"Controls", "\t\x1B[31m\x7F",
                   "<span class=\"x\">\\x09\\x1B</span>[31m<span class=\"x\">\\x7F</span>"},
        EscapeCase{"C1",
                   "a\xC2\x9B"
                   "b",
                   "a<span class=\"x\">\\xC2\\x9B</span>b"},
        EscapeCase{"Bidi",
                   "rtl\xE2\x80\xAE"
                   "evil",
                   "rtl<span class=\"x\">\\xE2\\x80\\xAE</span>evil"},
        EscapeCase{"Isolate", "\xE2\x81\xA6", "<span class=\"x\">\\xE2\\x81\\xA6</span>"},
        EscapeCase{"NoBreakSpace",
                   "a\xC2\xA0"
                   "b",
                   "a\xC2\xA0"
                   "b"}),
    [](const testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });

// A run's statistics and its form, from log lines.
struct Analysed {
    CLogStatistics stats;
    FormSnapshot form;

    // Lines are numbered from 1, and lines that do not parse take a number too. The form is a
    // snapshot of the statistics, so it is refreshed once, after the last line.
    explicit Analysed(const std::vector<std::string>& vecLines) {
        std::int64_t nLine = 0;
        for (const std::string& line : vecLines) stats.ParseLine(++nLine, line);
        RefreshForm(stats, kHintRunFinished, form);
    }
};

// The writer hands over the page in pieces, so the sink appends; keeping just the last piece would
// lose the rest.
std::string Page(const HtmlPage& page) {
    std::string out;
    WriteHtmlReport(page, [&out](std::string_view text) { out += text; });
    return out;
}

// The page points into run and does not own it, so run must outlive each use of the page.
HtmlPage PageOf(const Analysed& run) {
    HtmlPage page;
    page.pStats = &run.stats;
    page.pForm = &run.form;
    page.vecLogs = {"access.log"};
    return page;
}

// The cells of each body row of the table with this id, as text with the markup removed and
// the character references resolved.
std::vector<std::vector<std::string>> TableCells(const std::string& page, const std::string& id) {
    // A missing table and one without rows both give an empty result, so a test that reads rows[0]
    // must check the size first.
    std::vector<std::vector<std::string>> rows;
    const std::size_t nStart = page.find("<table id=\"" + id + "\">");
    if (nStart == std::string::npos) return rows;
    // Each search starts where the one before ended, which keeps the slice inside this table
    // rather than an earlier one.
    const std::size_t nBody = page.find("<tbody>", nStart);
    const std::size_t nEnd = page.find("</tbody>", nBody);
    const std::string body = page.substr(nBody, nEnd - nBody);
    // The lazy groups stop at the first closing tag; greedy ones would merge all rows into one. A
    // dot does not match a line break here, so a row is found only if it stands on one line.
    static const std::regex row("<tr>(.*?)</tr>");
    static const std::regex cell("<td[^>]*>(.*?)</td>");
    static const std::regex tag("<[^>]*>");
    for (auto r = std::sregex_iterator(body.begin(), body.end(), row); r != std::sregex_iterator();
         ++r) {
        const std::string text = (*r)[1];
        std::vector<std::string> cells;
        for (auto c = std::sregex_iterator(text.begin(), text.end(), cell);
             c != std::sregex_iterator(); ++c) {
            // Tags go before the references are resolved. The other way round, the text &lt;b&gt;
            // would become a tag and vanish from the cell.
            std::string value = std::regex_replace((*c)[1].str(), tag, "");
            // &amp; comes last, so that each text is resolved just once: &amp;lt; ends as &lt;,
            // while resolving &amp; first would turn it into <.
            for (const auto& [from, to] :
                 {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
                  std::pair{"&#39;", "'"}, std::pair{"&amp;", "&"}}) {
                // The search resumes one past the replacement, so an & just written is not matched
                // again: &amp;amp; becomes &amp; and stays so.
                for (std::size_t p = value.find(from); p != std::string::npos;
                     p = value.find(from, p + 1))
                    value.replace(p, std::string_view(from).size(), to);
            }
            cells.push_back(value);
        }
        rows.push_back(cells);
    }
    return rows;
}

// Takes the text by value because it strips the thousands separators in place: "1,124" gives 1124.
// Text that does not start with a number makes stoull throw, which fails the test.
std::uint64_t Number(std::string text) {
    std::erase(text, ',');
    return std::stoull(text);
}

std::size_t Count(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// DecodeUtf8's result is the length of the sequence at the front, with 0 for none. Returning on 0
// is also what ends the loop on bad input, as removing nothing would repeat the same step for
// ever.
bool IsUtf8(std::string_view text) {
    while (!text.empty()) {
        char32_t cp = 0;
        const std::size_t n = DecodeUtf8(text, cp);
        if (n == 0) return false;
        text.remove_prefix(n);
    }
    return true;
}

// Builds one access log line. The arguments go in unescaped, so a host with a space in it would
// shift the fields after it.
std::string Line(std::string_view host, int nStatus, std::string_view request = "GET / HTTP/1.0",
                 std::string_view size = "100") {
    return std::string(host) + " - - [10/Oct/2000:13:55:36 -0700] \"" + std::string(request) +
           "\" " + std::to_string(nStatus) + " " + std::string(size);
}

TEST(HtmlPage, SummaryAndTablesShowTheRunsNumbers) {
    const Analysed run({Line("10.0.0.1", 200, "GET / HTTP/1.0", "1000"), Line("10.0.0.2", 404),
                        Line("10.0.0.1", 200, "GET / HTTP/1.0", "24"), Line("10.0.0.1", 500),
                        "not a log line", Line("10.0.0.3", 302)});
    HtmlPage page = PageOf(run);
    // The filter count and the options are set on the page alone, and the page only displays them:
    // with --status 5xx shown, the tables still count all five requests.
    page.nFiltered = 7;
    page.options.vecHosts = {"10.0.0.0/8"};
    page.options.vecStatuses = {"5xx"};
    // The seconds count wall-clock time, not UTC: they are midnight of 2000-10-10, and -420
    // minutes is the -07:00 printed after it.
    page.options.since = TimeBound{971136000, -420};
    const std::string html = Page(page);

    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
    EXPECT_TRUE(html.ends_with("</html>\n"));
    EXPECT_NE(html.find("<dd id=\"requests\">5</dd>"), std::string::npos);
    EXPECT_NE(html.find("(1,324 字节)"), std::string::npos);  // exact traffic
    EXPECT_NE(html.find("<dd id=\"filtered\">7</dd>"), std::string::npos);
    EXPECT_NE(html.find("<dd id=\"logs\">access.log</dd>"), std::string::npos);
    // The options appear in the page's own order, since first, although it was set last above.
    EXPECT_NE(html.find("--since 2000-10-10T00:00:00-07:00 --host 10.0.0.0/8 --status 5xx"),
              std::string::npos);

    const auto hosts = TableCells(html, "hosts");
    ASSERT_EQ(hosts.size(), 3u);
    EXPECT_EQ(hosts[0], (std::vector<std::string>{"10.0.0.1", "3", "1,124", "84.89%"}));
    const auto classes = TableCells(html, "classes");
    ASSERT_EQ(classes.size(), 5u);
    // Two requests with 200, then one each for 302, 404 and 500, and none outside these classes.
    const std::uint64_t expected[] = {2, 1, 1, 1, 0};
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(Number(classes[k][1]), expected[k]) << k;
    const auto codes = TableCells(html, "codes");
    ASSERT_EQ(codes.size(), 4u);
    EXPECT_EQ(codes[0][0], "200");
    EXPECT_EQ(codes[0][1], "2");

    // The panels that the run did not compute are named as such, not shown empty.
    EXPECT_EQ(Count(html, "本次分析未计算此项"), 5u);
}

TEST(HtmlPage, HostileLogTextStaysText) {
    // None of these texts holds a space, so each one stays a single field, both as the host of a
    // log line and in the keys built below.
    const std::vector<std::string> vecHostile = {"<script>document.title='x'</script>",
                                                 "\"onload=\"alert(1)",
                                                 "</style><b>",
                                                 "'><img/src/onerror=alert(1)>",
                                                 "\xFF\xFE<svg/onload=alert(1)>",
                                                 "\xE2\x80\xAEgnp.exe",
                                                 "<!--",
                                                 "]]><![CDATA[",
                                                 "&lt;script&gt;"};
    std::vector<std::string> vecLines;
    for (const std::string& text : vecHostile) vecLines.push_back(Line(text, 404));
    Analysed run(vecLines);
    CKeyedTable paths, errors, referrers, agents;
    for (const std::string& text : vecHostile) {
        std::string strTwice = text;
        strTwice += ' ';
        strTwice += text;
        paths.FindOrInsert("GET " + text).pCounts->nHits = 1;
        errors.FindOrInsert("404 " + strTwice).pCounts->nHits = 1;
        referrers.FindOrInsert(text).pCounts->nHits = 2;
        agents.FindOrInsert(strTwice).pCounts->nHits = 3;
    }
    HtmlPage page = PageOf(run);
    // The name "-" is shown as standard input, and a file's name is escaped just like text from
    // the log.
    page.vecLogs = {"<script>.log", "-"};
    page.options.vecHosts = {"\"><script>"};
    page.pPaths = &paths;
    page.pErrors = &errors;
    page.pReferrers = &referrers;
    page.pAgents = &agents;
    const std::string html = Page(page);

    EXPECT_TRUE(IsUtf8(html));
    // One script, one style sheet, and no markup that the page did not write itself.
    EXPECT_EQ(Count(html, "<script"), 1u);
    EXPECT_EQ(Count(html, "</style"), 1u);
    EXPECT_EQ(Count(html, "<!--"), 0u);
    EXPECT_EQ(Count(html, "<img"), 0u);
    EXPECT_EQ(Count(html, "<b>"), 0u);
    EXPECT_EQ(Count(html, "<![CDATA["), 0u);
    // The name may begin with ! or /, so a comment opener yields "!" alone, which is not in the
    // list, and closing tags are checked as well. The whole page is scanned, its script included:
    // a comparison there written as i<n would be taken for a tag named n.
    static const std::regex tagName("<([a-zA-Z!/][a-zA-Z0-9]*)");
    const std::set<std::string> allowed = {
        "!DOCTYPE", "html",  "head", "meta", "title", "style",   "body",    "h1",
        "h2",       "h3",    "p",    "dl",   "dt",    "dd",      "br",      "table",
        "thead",    "tbody", "tr",   "th",   "td",    "span",    "svg",     "line",
        "text",     "tspan", "path", "rect", "div",   "details", "summary", "script"};
    for (auto it = std::sregex_iterator(html.begin(), html.end(), tagName);
         it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[1];
        if (name.starts_with('/')) name.erase(0, 1);
        EXPECT_TRUE(allowed.contains(name)) << name;
    }
    // Each text is there, escaped, in every table: hosts, paths, referrers once, errors and
    // agents twice (their keys hold it twice).
    EXPECT_EQ(Count(html, "&lt;script&gt;document.title=&#39;x&#39;&lt;/script&gt;"), 7u);
    EXPECT_NE(html.find("<span class=\"x\">\\xFF\\xFE</span>&lt;svg/onload=alert(1)&gt;"),
              std::string::npos);
    EXPECT_NE(html.find("<span class=\"x\">\\xE2\\x80\\xAE</span>gnp.exe"), std::string::npos);
    // A text that already looks escaped has its & escaped again; otherwise a browser would show
    // <script> where the log says &lt;script&gt;.
    EXPECT_NE(html.find("&amp;lt;script&amp;gt;"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;.log<br>(标准输入)"), std::string::npos);
    // The key's fields are split at its spaces: method and path, status and request.
    const auto errorRows = TableCells(html, "errors");
    ASSERT_EQ(errorRows.size(), vecHostile.size());
    for (const auto& row : errorRows) EXPECT_EQ(row[0], "404");
}

TEST(HtmlPage, KeyedTablesShowTheTopRowsByHitsAndSayHowManyThereAre) {
    const Analysed run({Line("10.0.0.1", 200)});
    CKeyedTable paths;
    for (int i = 0; i < 250; ++i) {
        const auto found = paths.FindOrInsert("GET /p" + std::to_string(i));
        // 37 and 250 share no factor, so the hits are the numbers 1 to 250, each once, in mixed
        // order: i = 0 gives 1, i = 1 gives 38. Without ties, row r must show exactly 250 - r
        // hits.
        found.pCounts->nHits = static_cast<std::uint64_t>((i * 37) % 250 + 1);
        // The bytes repeat the path's own number, so the check below can tell whether a row's
        // counts were sorted along with its path.
        found.pCounts->nBytes += i;
    }
    HtmlPage page = PageOf(run);
    page.pPaths = &paths;
    const std::string html = Page(page);
    const auto rows = TableCells(html, "paths");
    ASSERT_EQ(rows.size(), kHtmlDefaultTop);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(rows[r][0], "GET");
        EXPECT_EQ(Number(rows[r][2]), 250 - r) << r;
        // Skips "/p" to get back the number the path was made from.
        const int i = std::stoi(rows[r][1].substr(2));
        EXPECT_EQ(Number(rows[r][3]), static_cast<std::uint64_t>(i));
    }
    EXPECT_NE(html.find("前 100 行，共 250 行"), std::string::npos);

    page.nTop = 3;
    EXPECT_EQ(TableCells(Page(page), "paths").size(), 3u);
    // A limit above the table's size shows all rows, and the note then gives the total alone.
    page.nTop = 1000;
    const std::string all = Page(page);
    EXPECT_EQ(TableCells(all, "paths").size(), 250u);
    EXPECT_NE(all.find("共 250 行。"), std::string::npos);
}

// The request total is computed from the two classes, so a row cannot disagree with itself. nStart
// is wall-clock time, and the offset tells apart two rows with the same start.
TimeRow Row(std::int64_t nStart, std::int32_t nOffset, std::uint64_t n2xx, std::uint64_t n4xx,
            std::int64_t nBytes) {
    TimeRow row;
    row.nStart = nStart;
    row.nOffsetMinutes = nOffset;
    row.classes[kClass2xx] = n2xx;
    row.classes[kClass4xx] = n4xx;
    row.nRequests = n2xx + n4xx;
    row.nBytes += nBytes;
    return row;
}

TEST(HtmlPage, TimeChartAndTableFollowTheBucketsAcrossAnOffsetChange) {
    const Analysed run({Line("10.0.0.1", 200)});
    HtmlTimeData time;
    time.bucket = Bucket::kHour;
    // 2024-10-27 in Central Europe: 02:00 to 03:00 happens twice, first at +02:00, then +01:00.
    const std::int64_t nDay = 1729987200;  // 2024-10-27 00:00 wall clock
    // The middle rows share the start 02:00 and differ only in offset. In UTC the four begin at
    // 23:00, 00:00, 01:00 and 02:00, so they are consecutive hours and must not be merged or
    // reordered.
    time.vecRows = {Row(nDay + 1 * std::int64_t{3600}, 120, 5, 1, 500),
                    Row(nDay + 2 * std::int64_t{3600}, 120, 7, 0, 700),
                    Row(nDay + 2 * std::int64_t{3600}, 60, 3, 2, 300),
                    Row(nDay + 3 * std::int64_t{3600}, 60, 1, 0, 100)};
    // The hour and weekday sums are supplied apart from the rows and have to match them by hand:
    // hour 2 is 7 + 5 = 12 of 19 requests, or 63.16%. Weekdays start at Monday, so index 6 is
    // Sunday.
    time.arrHours[1] = 6;
    time.arrHours[2] = 12;
    time.arrHours[3] = 1;
    time.arrWeekdays[6] = 19;
    HtmlPage page = PageOf(run);
    page.time = time;
    const std::string html = Page(page);

    // The range ends where the last bucket ends, an hour after its start of 03:00, and each end
    // carries its own offset.
    EXPECT_NE(html.find("2024-10-27 01:00 +02:00 — 2024-10-27 04:00 +01:00"), std::string::npos);
    const auto rows = TableCells(html, "time");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][0], "2024-10-27 02:00 +02:00");
    EXPECT_EQ(rows[2][0], "2024-10-27 02:00 +01:00");
    // After the start come requests and bytes, then the classes from 2xx on: 3 + 2 gives the 5
    // requests.
    EXPECT_EQ(rows[2], (std::vector<std::string>{"2024-10-27 02:00 +01:00", "5", "300", "3", "0",
                                                 "2", "0", "0"}));
    // One chart column per hour of the four; the 4xx band only where there are 4xx.
    EXPECT_NE(html.find("viewBox=\"0 0 4 1000\""), std::string::npos);
    EXPECT_EQ(Count(html, "<path class=\"k0\""), 1u);
    EXPECT_EQ(Count(html, "<path class=\"k2\""), 1u);
    EXPECT_EQ(Count(html, "<path class=\"k1\""), 0u);
    EXPECT_EQ(Count(html, "<path class=\"kb\""), 1u);
    const auto hours = TableCells(html, "hours");
    ASSERT_EQ(hours.size(), 24u);
    EXPECT_EQ(hours[2], (std::vector<std::string>{"2", "12", "63.16%"}));
    const auto weekdays = TableCells(html, "weekdays");
    ASSERT_EQ(weekdays.size(), 7u);
    EXPECT_EQ(weekdays[6][0], "周日");
    EXPECT_EQ(weekdays[6][1], "19");
}

TEST(HtmlPage, ManyBucketsAreSummedIntoTheChartsColumns) {
    const Analysed run({Line("10.0.0.1", 200)});
    HtmlTimeData time;
    time.bucket = Bucket::kMinute;
    // Three days of minutes, with a gap of a day in the middle: 4320 buckets.
    std::uint64_t nTotal = 0;
    for (std::int64_t m = 0; m < 4 * std::int64_t{1440}; ++m) {
        // Leaves out the second of four days, so the chart spans 5760 minutes but gets rows for
        // 4320 of them.
        if (m >= 1440 && m < 2 * std::int64_t{1440}) continue;
        time.vecRows.push_back(Row(1700000040 + m * 60, 0, 1 + m % 3, m % 2, 10));
        nTotal += 1 + m % 3 + m % 2;
    }
    HtmlPage page = PageOf(run);
    page.time = time;
    const std::string html = Page(page);
    // 5760 minutes over at most 880 columns: seven minutes a column.
    EXPECT_NE(html.find("每列合计 7 个时间段（每分钟）"), std::string::npos);
    // 5760 / 7 is 822.86, rounded up to 823; the last column covers the six minutes left over.
    EXPECT_NE(html.find("viewBox=\"0 0 823 1000\""), std::string::npos);
    const auto rows = TableCells(html, "time");
    // The columns that hold requests, not the day without any.
    EXPECT_LT(rows.size(), 823u);
    // The empty day covers 205 whole columns, from 206 to 410, which leaves 618 rows. The bounds
    // are looser than that.
    EXPECT_GT(rows.size(), 600u);
    std::uint64_t nSum = 0;
    for (const auto& row : rows) nSum += Number(row[1]);
    // Equal sums show that merging minutes into columns neither drops a bucket nor counts one
    // twice, also at the edges of the gap.
    EXPECT_EQ(nSum, nTotal);
    EXPECT_LT(html.size(), 400u << 10);
}

TEST(HtmlPage, SizeDoesNotFollowTheTables) {
    std::vector<std::string> vecLines;
    // Dividing by 256 keeps both octets in range, 195 being the highest for the third, and gives
    // 50000 different hosts and paths.
    for (int i = 0; i < 50000; ++i)
        vecLines.push_back(Line("10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256),
                                200, "GET /" + std::to_string(i) + " HTTP/1.0"));
    const Analysed run(vecLines);
    CKeyedTable paths;
    for (int i = 0; i < 50000; ++i)
        paths.FindOrInsert("GET /" + std::to_string(i)).pCounts->nHits = 1;
    HtmlPage page = PageOf(run);
    page.pPaths = &paths;
    // One table serves for both panels, as only its size matters here.
    page.pAgents = &paths;
    const std::string html = Page(page);
    EXPECT_EQ(TableCells(html, "hosts").size(), kHtmlDefaultTop);
    // The limit is 100 KiB. Writing out 50000 rows would far exceed it, so this fails if a table
    // is no longer cut at its top rows.
    EXPECT_LT(html.size(), 100u << 10);
}

TEST(HtmlPage, WritingToAFullDeviceFails) {
    const Analysed run({Line("10.0.0.1", 200)});
    // This Linux device opens normally but fails writes for lack of space. Since stdio buffers,
    // the error may first show at a flush, so the result must cover the flush as well, before the
    // file is closed here.
    std::FILE* pFull = std::fopen("/dev/full", "wb");
    ASSERT_NE(pFull, nullptr);
    EXPECT_FALSE(WriteHtmlReport(PageOf(run), pFull));
    std::fclose(pFull);
    std::ostringstream out;
    EXPECT_TRUE(WriteHtmlReport(PageOf(run), out));
    // The stream and the callback forms must give the same bytes, which also requires that writing
    // the same run twice gives the same page.
    EXPECT_EQ(out.str(), Page(PageOf(run)));
}

}  // namespace
}  // namespace quelbrin
