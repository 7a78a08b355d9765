// The panels' printers: the human sections, the TSV records and the JSON document, on tables
// filled here by hand, and the JSON strings' escapes checked by a JSON parser.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/AnalysisView.h"
#include "engine/tables/LogStatistics.h"
#include "report/FormSnapshot.h"
#include "report/PanelPrinter.h"
#include "report/ReportPrinter.h"
#include "report/TableRefill.h"

namespace quelbrin {
namespace {

namespace fs = std::filesystem;

// Gives the appending writer an empty buffer of its own, so the result is one whole JSON string
// with its quotes: the empty text gives the two characters "".
std::string Json(std::string_view bytes) {
    std::string out;
    AppendJsonString(out, bytes);
    return out;
}

TEST(JsonString, EscapesWhatJsonAndTerminalsNeedAndNothingElse) {
    struct Case {
        std::string_view bytes;
        std::string_view json;
    };
    // The expected side uses raw strings, so a backslash written there is a byte of the document.
    // The zero byte needs an explicit length, because a string_view made from a literal ends at
    // the first zero. The literal before "evil" is closed early because its e would otherwise be
    // read as a third hex digit of \xae.
    const Case cases[] = {
        {"", R"("")"},
        {"10.0.0.1", R"("10.0.0.1")"},
        {"a\"b", R"("a\"b")"},
        // A backslash of the text is two in the value: four in the document.
        {"a\\b", R"("a\\\\b")"},
        {"\\x41", R"("\\\\x41")"},
        // Bytes that are no UTF-8 are the text \xhh in the value, one per byte.
        {"\xff", R"("\\xff")"},
        {"a\xc3", R"("a\\xc3")"},                           // a sequence cut short
        {"\xe2\x82", R"("\\xe2\\x82")"},                    // cut short after two of three bytes
        {"\xc0\xaf", R"("\\xc0\\xaf")"},                    // an overlong "/"
        {"\xed\xa0\x80", R"("\\xed\\xa0\\x80")"},           // a surrogate
        {"\xf4\x90\x80\x80", R"("\\xf4\\x90\\x80\\x80")"},  // beyond U+10FFFF
        {"\x80", R"("\\x80")"},                             // a continuation byte alone
        // Controls as \u escapes: C0, DEL, C1, bidirectional controls, line separators.
        {std::string_view("\0", 1), R"("\u0000")"},
        {"\t\n\r\x1b[31m", R"("\u0009\u000a\u000d\u001b[31m")"},
        {"\x7f", R"("\u007f")"},
        {"\xc2\x85\xc2\x9f", R"("\u0085\u009f")"},
        {"rtl\xe2\x80\xae"
         "evil",
         R"("rtl\u202eevil")"},
        {"\xe2\x81\xa6\xe2\x81\xa9", R"("\u2066\u2069")"},
        {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u2028\u2029")"},
        // Everything else as it is: non-ASCII text, symbols next to the controls.
        {"\xc2\xa0\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80",
         "\"\xc2\xa0\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\""},
        {"\xe2\x80\xa9x\xe2\x80\xaf", "\"\\u2029x\xe2\x80\xaf\""},
        {"/a?b=<script>&c='d'", R"("/a?b=<script>&c='d'")"},
    };
    for (const Case& c : cases) {
        // The trace prints the input with its control and invalid bytes escaped, so a failing case
        // can be recognised on a terminal.
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(Json(c.bytes), c.json);
    }
}

// The value a JSON parser reads from one of our strings, turned back into the log's bytes: the
// way docs/json.md tells a reader to.
std::string BytesOfValue(std::string_view json) {
    // Decode the JSON string (only the escapes the writer uses).
    std::string value;
    // A reading in two stages: first the JSON escapes give the value, then the value's own
    // backslash escapes give the bytes. Merging the stages would confuse the two levels: for the
    // byte ff the document has two backslashes before xff, the value has one, and the result is a
    // single byte.
    EXPECT_TRUE(json.size() >= 2 && json.front() == '"' && json.back() == '"');
    json = json.substr(1, json.size() - 2);
    // The index moves by hand past the characters an escape uses up; the loop's own step then
    // leaves its last one.
    for (std::size_t i = 0; i < json.size(); ++i) {
        if (json[i] != '\\') {
            value += json[i];
            continue;
        }
        // Needs a character after the backslash, which holds for complete escapes; the closing
        // quote has already been cut off, so it cannot stand in for one.
        const char e = json[++i];
        if (e == 'u') {
            // The four hex digits start just after the u. They are taken as one code point with no
            // joining of surrogate pairs, which suffices because characters past U+FFFF are
            // expected unescaped in the table above.
            const auto cp =
                static_cast<char32_t>(std::stoul(std::string(json.substr(i + 1, 4)), nullptr, 16));
            // Stops on the last digit, and the loop's increment then steps past it.
            i += 4;
            // From here the code point is written as UTF-8, so an escaped control gets back the
            // bytes it had in the log; below 0x80 that is one byte.
            if (cp < 0x80) {
                value += static_cast<char>(cp);
            } else if (cp < 0x800) {
                // Two bytes, for the C1 controls: 0x85 gives 0xC0 | 2 = C2 and 0x80 | 5 = 85.
                value += static_cast<char>(0xC0 | (cp >> 6));
                value += static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                // Three bytes: 0x202E gives 0xE0 | 2 = E2, then 0x80 | 0 = 80, then 0x80 | 0x2E =
                // AE, the right-to-left override as it stood in the text.
                value += static_cast<char>(0xE0 | (cp >> 12));
                value += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                value += static_cast<char>(0x80 | (cp & 0x3F));
            }
        } else {
            value += e;  // \" and \\ stand for themselves
        }
    }
    // Undo the value's own escapes: "\\" is a backslash, "\xhh" a byte.
    std::string bytes;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A doubled backslash is consumed as a pair. If its second half were looked at again, the
        // value \\xff would turn into a backslash and the byte ff instead of the five characters
        // \xff that the log held.
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == '\\') {
            bytes += '\\';
            ++i;
        } else if (value[i] == '\\' && i + 3 < value.size() && value[i + 1] == 'x') {
            // The bound i + 3 < size in the condition guarantees that both hex digits are there,
            // so a short tail such as \xf is copied as plain text.
            bytes += static_cast<char>(std::stoul(value.substr(i + 2, 2), nullptr, 16));
            // Three here and one from the loop cover the four characters of \xhh.
            i += 3;
        } else {
            bytes += value[i];
        }
    }
    return bytes;
}

// Checks that the escaping can be reversed: if two texts shared one JSON string, a reader could
// not tell which bytes the log held. Near collisions are tried by name, then short byte strings
// exhaustively.
TEST(JsonString, TwoDifferentTextsNeverPrintTheSame) {
    // Texts that a careless writer would confuse: an invalid byte and its escape written out,
    // a backslash before x, the replacement character and an invalid byte.
    const std::vector<std::string> texts = {
        "\xff",
        "\\xff",
        "\\\\xff",
        "\\\xff",
        "\xef\xbf\xbd",
        "\xc3\xa9",
        "\\xc3\\xa9",
        "\xc3",
        "\\",
        "\\\\",
        "x",
        "\\u0041",
        "A",
        "\x01",
        "\\u0001",
        "\xc2\x85",
        "\\xc2\\x85",
        "\"",
        "\\\"",
        "\xe2\x80\xae",
        "\\xe2\\x80\\xae",
    };
    // Keyed by the printed JSON with the source text as value, so a collision can name both texts.
    std::map<std::string, std::string> mapSeen;
    for (const std::string& text : texts) {
        const std::string json = Json(text);
        // On a duplicate key emplace leaves the map unchanged and returns the earlier entry, which
        // is the other text in the failure message.
        const auto [it, bNew] = mapSeen.emplace(json, text);
        EXPECT_TRUE(bNew) << testing::PrintToString(text) << " and "
                          << testing::PrintToString(it->second) << " both print " << json;
        // Stronger than the map check alone: the print must also lead back to the original bytes,
        // not merely differ from the other prints.
        EXPECT_EQ(BytesOfValue(json), text) << json;
    }
    // Every single byte and every pair of bytes comes back as it was.
    for (int a = 0; a < 256; ++a) {
        const std::string one(1, static_cast<char>(a));
        // ASSERT rather than EXPECT, so that a broken escape stops at the first bad byte instead
        // of reporting up to 65,792 failures.
        ASSERT_EQ(BytesOfValue(Json(one)), one) << a;
        for (int b = 0; b < 256; ++b) {
            // Pairs reach what single bytes cannot: whole two-byte UTF-8 sequences, lead bytes
            // followed by a wrong byte, and a backslash before another backslash or an x.
            const std::string two = one + static_cast<char>(b);
            ASSERT_EQ(BytesOfValue(Json(two)), two) << a << " " << b;
        }
    }
}

TEST(IsoTime, WritesLocalTimesWithTheirOffset) {
    struct Case {
        // Seconds of the local wall clock counted from 1970 as if it were UTC. The offset is not
        // added to them: 1349874000 is 13:00:00 on that count and prints as 13:00:00 with +08:00
        // behind it.
        std::int64_t nSeconds;
        // Minutes east of UTC. The sign belongs to the whole offset, so -210 is written -03:30,
        // three hours and thirty minutes behind.
        std::int32_t nOffset;
        std::string_view text;
    };
    const Case cases[] = {
        {0, 0, "1970-01-01T00:00:00+00:00"},
        {1349874000, 480, "2012-10-10T13:00:00+08:00"},
        {951782400, -300, "2000-02-29T00:00:00-05:00"},  // a leap day of a century
        {951868799, 330, "2000-02-29T23:59:59+05:30"},
        {-1, -210, "1969-12-31T23:59:59-03:30"},
        {253402300799, 840, "9999-12-31T23:59:59+14:00"},
        {-62135596800, -720, "0001-01-01T00:00:00-12:00"},
        {4107542400, 0, "2100-03-01T00:00:00+00:00"},  // 2100 is no leap year
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatIsoTime(c.nSeconds, c.nOffset), c.text);
    }
    // Without an offset the suffix is left out altogether rather than written as +00:00, which
    // keeps an unknown zone apart from UTC.
    EXPECT_EQ(FormatIsoTime(1349874000), "2012-10-10T13:00:00");
}

// A finished run's form over the given lines, as the report command prints it.
struct FinishedRun {
    // The statistics stay beside the form because the tests also need the malformed lines and the
    // host table, whose entry indexes the panels' callbacks receive.
    CLogStatistics stats;
    FormSnapshot form;

    explicit FinishedRun(const std::vector<std::string>& lines) {
        std::int64_t n = 0;
        // Numbers start at 1 and advance for malformed lines too, which is why a bad fourth line
        // is later expected as record 4.
        for (const std::string& line : lines) stats.ParseLine(++n, line);
        // The line total is put into the form by hand, as text, from the same counter that
        // numbered the lines.
        form.strLine = std::to_string(n);
        RefreshForm(stats, kHintRunFinished, form);
    }
};

// Joins the pieces a printer hands to its writer into one string. Each view is copied during the
// call, so a printer may reuse its buffer afterwards, and tests need not know where the output was
// split.
std::string Printed(const std::function<void(const ReportWriter&)>& print) {
    std::string out;
    print([&out](std::string_view text) { out += text; });
    return out;
}

// Stands in for a run's counting of one panel key. It adds to the entry's counts, so repeating a
// key accumulates, and it uses the returned pointer at once, before another insertion into the
// table.
void Count(CKeyedTable& table, std::string_view key, std::uint64_t nHits, std::int64_t nBytes) {
    const CKeyedTable::Found found = table.FindOrInsert(key);
    found.pCounts->nHits += nHits;
    found.pCounts->nBytes += nBytes;
}

// Builds a well-formed log line whose time is fixed at 13:55:36 +0800. The host goes in as it is,
// so it must hold no space if it is to stay one field.
std::string Line(std::string_view host, int nStatus, int nSize) {
    return std::string(host) + " - - [10/Oct/2012:13:55:36 +0800] \"GET / HTTP/1.1\" " +
           std::to_string(nStatus) + " " + std::to_string(nSize);
}

// An attached report with no panel and no filter must leave the output byte for byte as it is
// without one, so users who ask for no panel see no change.
TEST(PanelReport, WithoutPanelsOrFilterTheReportsAreTheFormsAlone) {
    const FinishedRun run({Line("10.0.0.1", 200, 10), Line("10.0.0.2", 404, 5), "bad line",
                           Line("10.0.0.1", 304, 0)});
    PanelReport panels;
    // A row limit is set on purpose: by itself it must neither shorten the form's tables nor add a
    // section.
    panels.nTop = 20;
    for (const auto& print :
         std::vector<std::function<void(const ReportWriter&, const PanelReport*)>>{
             [&](const ReportWriter&w, const PanelReport*p) { WriteHumanReport(run.form, w, p); },
             [&](const ReportWriter&w, const PanelReport*p) {
                 WriteTsvReport(run.form, run.stats.m_listBadLines, w, p);
             }}) {
        const std::string before = Printed([&](const ReportWriter& w) { print(w, nullptr); });
        // Keeps the comparison below from passing on two empty outputs.
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(Printed([&](const ReportWriter& w) { print(w, &panels); }), before);
    }
}

TEST(PanelReport, KeyedPanelsFollowTheFormTablesOrder) {
    // Equal hits keep the order the form's tables give them: one order for every output.
    std::vector<std::string> lines;
    // Four hosts tie at 2 hits and two at 1, so the result depends on how ties are ordered and not
    // just on the counts.
    const std::map<std::string, int> hits = {{"10.0.0.5", 2}, {"10.0.0.1", 2}, {"10.0.0.9", 7},
                                             {"10.0.0.3", 1}, {"10.0.0.2", 2}, {"10.0.0.10", 1},
                                             {"10.0.0.4", 2}};
    for (const auto& [host, n] : hits)
        for (int i = 0; i < n; ++i) lines.push_back(Line(host, 200, 1));
    const FinishedRun run(lines);
    // The order is a list of entry indexes into the host table, with the first row's index in
    // front.
    const std::vector<std::uint32_t> vecOrder = RowOrderByHits(run.stats.m_mapHosts);
    ASSERT_EQ(vecOrder.size(), hits.size());
    for (std::size_t i = 0; i < vecOrder.size(); ++i) {
        // Two ways to the same row: the index looked up in the table must name the host the form
        // shows there, and the form's row must carry that index as its item data.
        EXPECT_EQ(run.stats.m_mapHosts.EntryAt(vecOrder[i]).host,
                  run.form.listHost.GetItemText(static_cast<int>(i), 0));
        EXPECT_EQ(static_cast<std::intptr_t>(vecOrder[i]),
                  run.form.listHost.GetItemData(static_cast<int>(i)));
    }

    // The same keys as paths print in the same order.
    PanelReport panels;
    panels.options.nPanels = kPanelPaths;
    CKeyedTable paths;
    // Same hits and same insertion order as the hosts had in the log lines; the common prefix "GET
    // " leaves the keys' byte order as it was.
    for (const auto& [host, n] : hits)
        Count(paths, "GET " + host, static_cast<std::uint64_t>(n), n);
    panels.pPaths = &paths;
    const std::string tsv =
        Printed([&](const ReportWriter& w) { WritePanelsTsv(panels, run.form, w); });
    std::string expected;
    // The expected text follows the form's rows, not a fixed list, so the test compares the two
    // orders without spelling out how ties fall.
    for (int r = 0; r < run.form.listHost.GetItemCount(); ++r) {
        const std::string host(run.form.listHost.GetItemText(r, 0));
        const std::string n = std::to_string(hits.at(host));
        // The count appears twice because the bytes were set equal to the hits: 7 hits give
        // "path", the key, 7 and 7.
        expected.append("path\tGET ").append(host).append("\t").append(n).append("\t");
        expected.append(n).append("\n");
    }
    EXPECT_EQ(tsv, expected);
}

TEST(PanelReport, TsvRecordsOfEveryPanel) {
    const FinishedRun run(
        {Line("10.0.0.1", 200, 10), Line("10.0.0.2", 404, 5), Line("10.0.0.1", 503, 7), "bad"});
    PanelReport panels;
    panels.options.nPanels = kPanelAll;
    // The second host holds a real tab. It must come out as a backslash and a t, or the record
    // would gain a field.
    panels.options.vecHosts = {"10.0.0.0/8", "bad\thost"};
    panels.options.vecStatuses = {"5xx"};
    // A bound without an offset prints as bare local time, one with an offset carries it: compare
    // the since and until records below.
    panels.options.since = TimeBound{1349827200, std::nullopt};
    panels.options.until = TimeBound{1349913600, 480};
    panels.nFiltered = 4;
    panels.time.bucket = Bucket::kHour;
    // A row is its local start, offset in minutes, requests, bytes and the five status classes
    // 2xx, 3xx, 4xx, 5xx and other; here 2 requests are one 2xx and one 4xx.
    TimeRow first{1349874000, 480, 2, 15, {1, 0, 1, 0, 0}};
    TimeRow second{1349877600, -300, 1, 7, {0, 0, 0, 1, 0}};
    panels.time.vecRows = {first, second};
    panels.time.nNoTime = 3;
    // Hours are indexed from 0 and printed with the same number.
    panels.time.arrHours[13] = 3;
    // Weekdays are indexed from 0 for Monday but printed from 1, so index 2 becomes weekday 3, a
    // Wednesday as 10 October 2012 was.
    panels.time.arrWeekdays[2] = 3;
    CKeyedTable paths, errors, referrers, agents;
    Count(paths, "GET /a\tb", 2, 17);
    Count(paths, "POST /x", 1, 5);
    // An error key is status, method and path in one text. The byte counts given here and for the
    // referrers do not appear in the records, which end with the hits; paths and agents print
    // both.
    Count(errors, "404 GET /missing", 1, 5);
    Count(errors, "503 POST /x", 1, 7);
    Count(referrers, "-", 3, 22);
    Count(agents, "Mozilla/5.0 (X11)", 3, 22);
    panels.pPaths = &paths;
    panels.pErrors = &errors;
    panels.pReferrers = &referrers;
    panels.pAgents = &agents;
    const std::map<std::string, ClassCounts> classes = {{"10.0.0.1", {1, 0, 0, 1, 0}},
                                                        {"10.0.0.2", {0, 0, 1, 0, 0}}};
    // The printer asks by entry index in the host table, which is resolved to a host name here.
    // The reference returned points into the map, so the map and the run must outlive the
    // printing.
    panels.hostClasses = [&](std::uint32_t n) -> const ClassCounts& {
        return classes.at(std::string(run.stats.m_mapHosts.EntryAt(n).host));
    };
    const std::string tsv = Printed([&](const ReportWriter& w) {
        WriteTsvReport(run.form, run.stats.m_listBadLines, w, &panels);
    });
    const std::string expectedPanels =
        "filtered\t4\n"
        "filter\tsince\t2012-10-10T00:00:00\n"
        "filter\tuntil\t2012-10-11T00:00:00+08:00\n"
        "filter\thost\t10.0.0.0/8\n"
        "filter\thost\tbad\\thost\n"
        "filter\tstatus\t5xx\n"
        "bucket\thour\n"
        "notime\t3\n"
        "time\t2012-10-10T13:00:00+08:00\t480\t2\t15\t1\t0\t1\t0\t0\n"
        "time\t2012-10-10T14:00:00-05:00\t-300\t1\t7\t0\t0\t0\t1\t0\n"
        "hour\t0\t0\nhour\t1\t0\nhour\t2\t0\nhour\t3\t0\nhour\t4\t0\nhour\t5\t0\nhour\t6\t0\n"
        "hour\t7\t0\nhour\t8\t0\nhour\t9\t0\nhour\t10\t0\nhour\t11\t0\nhour\t12\t0\n"
        "hour\t13\t3\nhour\t14\t0\nhour\t15\t0\nhour\t16\t0\nhour\t17\t0\nhour\t18\t0\n"
        "hour\t19\t0\nhour\t20\t0\nhour\t21\t0\nhour\t22\t0\nhour\t23\t0\n"
        "weekday\t1\t0\nweekday\t2\t0\nweekday\t3\t3\nweekday\t4\t0\nweekday\t5\t0\n"
        "weekday\t6\t0\nweekday\t7\t0\n"
        "path\tGET /a\\tb\t2\t17\n"
        "path\tPOST /x\t1\t5\n"
        "error\t404 GET /missing\t1\n"
        "error\t503 POST /x\t1\n"
        "referrer\t-\t3\n"
        "agent\tMozilla/5.0 (X11)\t3\t22\n"
        "hoststatus\t10.0.0.1\t1\t0\t0\t1\t0\n"
        "hoststatus\t10.0.0.2\t0\t0\t1\t0\t0\n";
    // The same report without panels serves as the frame, so this test does not repeat the form's
    // own records.
    const std::string before = Printed(
        [&](const ReportWriter& w) { WriteTsvReport(run.form, run.stats.m_listBadLines, w); });
    // The panels' records come after the status records and before the malformed lines'.
    const std::size_t nBad = before.find("bad\t4\n");
    ASSERT_NE(nBad, std::string::npos);
    // Cutting the plain report in front of the first malformed line's record and inserting the
    // panels there proves both their position and that the surrounding records are untouched.
    EXPECT_EQ(tsv, before.substr(0, nBad) + expectedPanels + before.substr(nBad));
}

// The limit applies to each table separately and counts rows after sorting, so the rows dropped
// are those with the fewest hits.
TEST(PanelReport, TopLimitsEachPanelTableAndSaysSo) {
    const FinishedRun run({Line("10.0.0.1", 200, 10), Line("10.0.0.2", 200, 5),
                           Line("10.0.0.2", 200, 5), Line("10.0.0.3", 200, 1)});
    CKeyedTable agents;
    Count(agents, "a", 1, 1);
    Count(agents, "b", 5, 1);
    Count(agents, "c", 3, 1);
    const std::map<std::string, ClassCounts> classes = {{"10.0.0.1", {1, 0, 0, 0, 0}},
                                                        {"10.0.0.2", {2, 0, 0, 0, 0}},
                                                        {"10.0.0.3", {1, 0, 0, 0, 0}}};
    PanelReport panels;
    panels.options.nPanels = kPanelAgents | kPanelHostStatus;
    panels.pAgents = &agents;
    panels.hostClasses = [&](std::uint32_t n) -> const ClassCounts& {
        return classes.at(std::string(run.stats.m_mapHosts.EntryAt(n).host));
    };
    panels.nTop = 2;
    EXPECT_EQ(Printed([&](const ReportWriter& w) { WritePanelsTsv(panels, run.form, w); }),
              "agent\tb\t5\t1\nagent\tc\t3\t1\n"
              "hoststatus\t10.0.0.2\t2\t0\t0\t0\t0\nhoststatus\t10.0.0.1\t1\t0\t0\t0\t0\n");
    const std::string human =
        Printed([&](const ReportWriter& w) { WritePanelsHuman(panels, run.form, w); });
    // Columns are padded by terminal width, where a Chinese character takes two cells: the first
    // heading is 8 cells wide, so "b" gets 7 blanks of padding before the gap. The caption gives
    // the full count beside the number shown.
    EXPECT_EQ(human,
              "\n用户代理分析结果(共3条, 显示前2条):\n"
              "用户代理  访问次数  总流量(字节)\n"
              "b                5             1\n"
              "c                3             1\n"
              "\n主机错误码分类结果(共3条, 显示前2条):\n"
              "IP地址    2xx  3xx  4xx  5xx  其他\n"
              "10.0.0.2    2    0    0    0     0\n"
              "10.0.0.1    1    0    0    0     0\n");
    // Enough rows for all: no "first N" in the caption.
    panels.nTop = 3;
    EXPECT_NE(Printed([&](const ReportWriter& w) {
                  WritePanelsHuman(panels, run.form, w);
              }).find("用户代理分析结果(共3条):\n"),
              std::string::npos);
    // Without a limit every row.
    panels.nTop = 0;
    // Zero means no limit, unlike a limit of no rows; the total length accounts for three rows in
    // both tables.
    EXPECT_EQ(
        Printed([&](const ReportWriter& w) { WritePanelsTsv(panels, run.form, w); }).size(),
        std::string("agent\tb\t5\t1\nagent\tc\t3\t1\nagent\ta\t1\t1\n"
                    "hoststatus\t10.0.0.2\t2\t0\t0\t0\t0\nhoststatus\t10.0.0.1\t1\t0\t0\t0\t0\n"
                    "hoststatus\t10.0.0.3\t1\t0\t0\t0\t0\n")
            .size());
}

TEST(PanelReport, HumanTimePanelDrawsBarsAndEscapesLogText) {
    const FinishedRun run({Line("10.0.0.1", 200, 10)});
    PanelReport panels;
    panels.options.nPanels = kPanelTime | kPanelPaths;
    panels.options.vecHosts = {"evil\x1b[2J"};
    panels.nFiltered = 2;
    panels.time.bucket = Bucket::kDay;
    // Bars are scaled to the largest row, whose 80 requests fill 40 cells. 40 requests fill 20
    // cells, 1 request is half a cell and prints as a half block, and 0 prints no bar and no
    // trailing blanks.
    panels.time.vecRows = {TimeRow{1349827200, 480, 80, 100, {80, 0, 0, 0, 0}},
                           TimeRow{1349913600, 480, 40, 50, {40, 0, 0, 0, 0}},
                           TimeRow{1350000000, 480, 1, 0, {0, 0, 0, 0, 1}},
                           TimeRow{1350086400, 480, 0, 0, {0, 0, 0, 0, 0}}};
    // 1 of 1000 is no visible share of a bar, but shows as its smallest piece; 3 of 8 columns.
    panels.time.arrHours[0] = 1000;
    // 1 of 1000 would be 0.04 of a cell; it is raised to the one-eighth block so that an hour with
    // traffic never looks empty.
    panels.time.arrHours[1] = 1;
    // 75 of 1000 over 40 cells is exactly 3 full blocks.
    panels.time.arrHours[2] = 75;
    // The weekdays have a scale of their own: 121 is the largest there and fills the bar although
    // an hour holds 1000.
    panels.time.arrWeekdays[6] = 121;
    CKeyedTable paths;
    Count(paths,
          "GET /\xe2\x80\xae"
          "gpj.exe",
          1, 1);
    panels.pPaths = &paths;
    panels.nTop = 20;
    const std::string human =
        Printed([&](const ReportWriter& w) { WritePanelsHuman(panels, run.form, w); });
    std::string bar40, bar20;
    // The full block is three bytes in UTF-8, so these strings are 120 and 60 bytes long but 40
    // and 20 cells wide.
    for (int i = 0; i < 40; ++i) bar40 += "\xe2\x96\x88";
    for (int i = 0; i < 20; ++i) bar20 += "\xe2\x96\x88";
    const std::string expected =
        "\n筛选条件:\n"
        "主机地址: evil\\x1B[2J\n"
        "筛除行数: 2\n"
        "\n时间分布(每天):\n"
        "时间               访问次数  总流量(字节)  2xx  3xx  4xx  5xx  其他\n"
        "2012-10-10 +08:00        80           100   80    0    0    0     0  " +
        bar40 +
        "\n"
        "2012-10-11 +08:00        40            50   40    0    0    0     0  " +
        bar20 +
        "\n"
        "2012-10-12 +08:00         1             0    0    0    0    0     1  \xe2\x96\x8c\n"
        "2012-10-13 +08:00         0             0    0    0    0    0     0\n"
        "无法读取时间的行数: 0\n";
    // Compares the beginning alone, since the hours, weekdays and paths follow; those are looked
    // up piece by piece below.
    EXPECT_EQ(human.substr(0, expected.size()), expected);
    EXPECT_NE(human.find("\n00        1000  " + bar40 +
                         "\n01           1  \xe2\x96\x8f\n02          75  \xe2\x96\x88\xe2\x96\x88"
                         "\xe2\x96\x88\n03           0\n"),
              std::string::npos)
        << human;
    EXPECT_NE(human.find("\n星期日       121  " + bar40 + "\n"), std::string::npos) << human;
    // The key is split at its space into a method and a path column. Bytes of the override
    // character appear as upper-case hex here, whereas the JSON strings use lower case.
    EXPECT_NE(human.find("GET   /\\xE2\\x80\\xAEgpj.exe"), std::string::npos) << human;
    // Nothing a terminal acts on gets through.
    EXPECT_EQ(human.find('\x1b'), std::string::npos);
    EXPECT_EQ(human.find("\xe2\x80\xae"), std::string::npos);
}

TEST(PanelReport, TimeRowsOfMinutesAndHoursShowTheirTime) {
    const FinishedRun run({Line("10.0.0.1", 200, 10)});
    PanelReport panels;
    panels.options.nPanels = kPanelTime;
    panels.time.bucket = Bucket::kMinute;
    // A fall-back night: the same wall-clock minute at two offsets, by instant.
    panels.time.vecRows = {TimeRow{1351386000, 120, 3, 0, {3, 0, 0, 0, 0}},
                           TimeRow{1351386000, 60, 6, 0, {6, 0, 0, 0, 0}}};
    const std::string human =
        Printed([&](const ReportWriter& w) { WritePanelsHuman(panels, run.form, w); });
    EXPECT_NE(human.find("时间分布(每分钟):\n"), std::string::npos) << human;
    EXPECT_NE(human.find("\n2012-10-28 01:00 +02:00         3"), std::string::npos) << human;
    EXPECT_NE(human.find("\n2012-10-28 01:00 +01:00         6"), std::string::npos) << human;
}

// The prefix keeps these files apart from others in the shared temporary directory.
fs::path TempFile(const std::string& strName) {
    return fs::path(testing::TempDir()) / ("quelbrin_panels_" + strName);
}

// Runs python3 on `script` with `input` as its standard input; its exit status, or -1 when
// python3 cannot run here.
int RunPython(const std::string& script, const std::string& input) {
    // A trial run first, so that a missing interpreter gives -1 and is not mistaken for a script
    // that failed.
    if (std::system("python3 -c pass >/dev/null 2>&1") != 0) return -1;
    const fs::path in = TempFile("in.json");
    const fs::path code = TempFile("check.py");
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before the command reads it. Binary mode keeps the bytes unchanged.
    std::ofstream(in, std::ios::binary) << input;
    std::ofstream(code, std::ios::binary) << script;
    const std::string command = "python3 '" + code.string() + "' < '" + in.string() + "'";
    const int nStatus = std::system(command.c_str());
    fs::remove(in);
    fs::remove(code);
    // A script ended by a signal has no exit status; -2 keeps that case apart from -1, which
    // callers may take as a reason to skip.
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -2;
}

TEST(JsonReport, AParserReadsHostileTextBackToItsBytes) {
    // Hosts, paths and agents of every kind of hostile text.
    const std::vector<std::string> hostile = {
        "plain",           "quote\"d",
        "back\\slash",     "\\xff",
        "\xff\xfe",        "tab\there",
        "esc\x1b[31m",     "del\x7f",
        "c1\xc2\x85",      std::string("rtl\xe2\x80\xae") + "evil",
        "iso\xe2\x81\xa6", "ls\xe2\x80\xa8",
        "cut\xe4\xb8",     "\xed\xa0\x80",
        "\xc0\xaf",        "中文",
        "</script>",       "nul\\0",
    };
    std::vector<std::string> lines;
    // One request per host, all with status 404, which lets the script expect a single status row
    // whose count equals the number of texts.
    for (const std::string& host : hostile) lines.push_back(Line(host, 404, 1));
    const FinishedRun run(lines);
    PanelReport panels;
    panels.options.nPanels = kPanelPaths | kPanelErrors | kPanelReferrers | kPanelAgents;
    panels.options.vecHosts = hostile;
    // Log names are arbitrary bytes as well, hence the invalid byte in the first one.
    panels.vecLogs = {"log\xff.log", "-"};
    CKeyedTable paths, errors, referrers, agents;
    for (const std::string& text : hostile) {
        Count(paths, "GET " + text, 1, 1);
        Count(errors, "404 GET " + text, 1, 1);
        Count(referrers, text, 1, 1);
        Count(agents, text, 1, 1);
    }
    panels.pPaths = &paths;
    panels.pErrors = &errors;
    panels.pReferrers = &referrers;
    panels.pAgents = &agents;
    const std::string json = Printed([&](const ReportWriter& w) {
        WriteJsonReport(run.form, run.stats.m_listBadLines, panels, w);
    });
    // The expected texts in hexadecimal, which the script compares with what it reads back.
    std::string hex;
    for (const std::string& text : hostile) {
        for (const char c : text) {
            char sz[3];
            // The cast matters where char is signed: the byte ff would otherwise widen to a
            // negative int and print eight digits, which the three-byte buffer would cut short.
            std::snprintf(sz, sizeof sz, "%02x", static_cast<unsigned char>(c));
            hex += sz;
        }
        // The blank separates the texts for the script's split(); hex digits need no quoting
        // inside the Python source.
        hex += ' ';
    }
    // The script decodes the document strictly as UTF-8, parses it, and undoes the value escapes
    // in one pass over both forms, as BytesOfValue does. Both sides are sorted before comparing,
    // so the row order plays no part here.
    const std::string script =
        "import json, re, sys\n"
        "raw = sys.stdin.buffer.read()\n"
        "raw.decode('utf-8')  # strictly valid UTF-8\n"
        "doc = json.loads(raw)\n"
        "def back(v):\n"
        "    return re.sub(rb'\\\\(\\\\|x([0-9a-f]{2}))',\n"
        "                  lambda m: b'\\\\' if m.group(2) is None else "
        "bytes.fromhex(m.group(2).decode()),\n"
        "                  v.encode('utf-8'))\n"
        "want = sorted(bytes.fromhex(h) for h in '" +
        hex +
        "'.split())\n"
        "def check(got, what):\n"
        "    if sorted(got) != want:\n"
        "        print(what, sorted(got), want); sys.exit(1)\n"
        "check([back(h['host']) for h in doc['hosts']], 'hosts')\n"
        "check([back(p['path']) for p in doc['paths']], 'paths')\n"
        "check([back(e['path']) for e in doc['errors']], 'errors')\n"
        "check([back(r['referrer']) for r in doc['referrers']], 'referrers')\n"
        "check([back(a['agent']) for a in doc['agents']], 'agents')\n"
        "check([back(h) for h in doc['filter']['hosts']], 'filter')\n"
        "assert [back(l) for l in doc['logs']] == [b'log\\xff.log', b'-'], doc['logs']\n"
        "assert all(e['status'] == 404 and e['method'] == 'GET' for e in doc['errors'])\n"
        "assert doc['requests'] == len(want) and doc['lines'] == len(want)\n"
        "assert doc['statuses'] == [{'status': 404, 'count': len(want)}]\n";
    const int nExit = RunPython(script, json);
    // The skip leaves the test at once, so the byte checks below run where python3 is available.
    if (nExit == -1) GTEST_SKIP() << "no python3";
    EXPECT_EQ(nExit, 0) << json;
    // No control byte at all, whatever a terminal shows the document in.
    for (const char c : json) {
        const auto n = static_cast<unsigned char>(c);
        EXPECT_TRUE(n >= 0x20 || n == '\n') << static_cast<int>(n);
        EXPECT_NE(n, 0x7F);
    }
}

TEST(JsonReport, HoldsTheSummaryTheTablesAndEachAskedPanel) {
    const FinishedRun run(
        {Line("10.0.0.1", 200, 10), Line("10.0.0.2", 404, 5), "bad", Line("10.0.0.1", 503, 7)});
    PanelReport panels;
    // Panels that were not asked for have no key in the document at all, so a reader can tell them
    // from a panel that is empty.
    panels.options.nPanels = kPanelTime | kPanelHostStatus;
    panels.options.vecStatuses = {"404", "5xx"};
    // An offset of 0 is a known zone and prints +00:00; the bound left unset prints null.
    panels.options.since = TimeBound{1349827200, 0};
    panels.nFiltered = 9;
    panels.vecLogs = {"a.log"};
    panels.time.bucket = Bucket::kHour;
    panels.time.vecRows = {TimeRow{1349874000, 480, 3, 22, {1, 0, 1, 1, 0}}};
    panels.time.nNoTime = 1;
    panels.time.arrHours[13] = 3;
    panels.time.arrWeekdays[2] = 3;
    const std::map<std::string, ClassCounts> classes = {{"10.0.0.1", {1, 0, 0, 1, 0}},
                                                        {"10.0.0.2", {0, 0, 1, 0, 0}}};
    panels.hostClasses = [&](std::uint32_t n) -> const ClassCounts& {
        return classes.at(std::string(run.stats.m_mapHosts.EntryAt(n).host));
    };
    const std::string json = Printed([&](const ReportWriter& w) {
        WriteJsonReport(run.form, run.stats.m_listBadLines, panels, w);
    });
    // The whole document is compared, so key order, indentation and line breaks are fixed along
    // with the values. Changing the layout means changing this text.
    EXPECT_EQ(
        json,
        "{\n"
        "  \"lines\": 4,\n"
        "  \"requests\": 3,\n"
        "  \"malformed\": 1,\n"
        "  \"filtered\": 9,\n"
        "  \"bytes\": 22,\n"
        "  \"bytes_text\": \"22\",\n"
        "  \"logs\": [\"a.log\"],\n"
        "  \"filter\": {\"since\": \"2012-10-10T00:00:00+00:00\", \"until\": null, "
        "\"hosts\": [], \"statuses\": [\"404\", \"5xx\"]},\n"
        "  \"span\": {\"from\": \"2012-10-10T13:00:00+08:00\", \"to\": "
        "\"2012-10-10T14:00:00+08:00\"},\n"
        "  \"hosts\": [\n"
        "    {\"host\": \"10.0.0.1\", \"hits\": 2, \"bytes\": 17},\n"
        "    {\"host\": \"10.0.0.2\", \"hits\": 1, \"bytes\": 5}\n"
        "  ],\n"
        "  \"statuses\": [\n"
        "    {\"status\": 200, \"count\": 1},\n"
        "    {\"status\": 404, \"count\": 1},\n"
        "    {\"status\": 503, \"count\": 1}\n"
        "  ],\n"
        "  \"time\": {\"bucket\": \"hour\", \"notime\": 1,\n"
        "  \"hours\": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],\n"
        "  \"weekdays\": [0, 0, 3, 0, 0, 0, 0],\n"
        "  \"rows\": [\n"
        "    {\"start\": \"2012-10-10T13:00:00+08:00\", \"offset\": 480, \"requests\": 3, "
        "\"bytes\": 22, \"2xx\": 1, \"3xx\": 0, \"4xx\": 1, \"5xx\": 1, \"other\": 0}\n"
        "  ]},\n"
        "  \"hoststatus\": [\n"
        "    {\"host\": \"10.0.0.1\", \"hits\": 2, \"2xx\": 1, \"3xx\": 0, \"4xx\": 0, "
        "\"5xx\": 1, \"other\": 0},\n"
        "    {\"host\": \"10.0.0.2\", \"hits\": 1, \"2xx\": 0, \"3xx\": 0, \"4xx\": 1, "
        "\"5xx\": 0, \"other\": 0}\n"
        "  ],\n"
        "  \"malformed_lines\": [3]\n"
        "}\n");
    // A positive status means the parser refused the document. The -1 for a missing python3
    // passes, since the text has already been compared above.
    EXPECT_EQ(RunPython("import json, sys\njson.load(sys.stdin)\n", json) > 0, false);
}

TEST(JsonReport, StreamsLargeTablesInPieces) {
    // A million rows must not be built as one text: the writer gets them in bounded pieces.
    CKeyedTable paths;
    // Distinct numbered paths give 200,000 rows, enough to need many megabytes without filling the
    // table for long.
    for (int i = 0; i < 200000; ++i)
        Count(paths, "GET /scan/" + std::to_string(i) + "/xxxxxxxxxxxxxxxx", 1, 1);
    const FinishedRun run({Line("10.0.0.1", 200, 10)});
    PanelReport panels;
    panels.options.nPanels = kPanelPaths;
    panels.pPaths = &paths;
    std::size_t nLargest = 0;
    std::size_t nTotal = 0;
    // The writer keeps just the sizes of the pieces, so the test itself does not assemble the
    // document either.
    WriteJsonReport(run.form, run.stats.m_listBadLines, panels, [&](std::string_view text) {
        nLargest = std::max(nLargest, text.size());
        nTotal += text.size();
    });
    // More than 8 MiB in total with no piece reaching 2 MiB means at least five calls, and shows
    // that a piece does not grow with the table.
    EXPECT_GT(nTotal, std::size_t{8} << 20);
    EXPECT_LT(nLargest, std::size_t{2} << 20);
}

}  // namespace
}  // namespace quelbrin
