/*
 * Checks the panels and time spans that an analysis run adds to its statistics. The log text is
 * mostly generated, written to a scratch directory and run through AnalyzeLogThread. The outcome
 * is then compared with a CLogStatistics fed the same lines one by one, with a second run under
 * other options, or with spans spelled out by hand. Options must be set on a document before its
 * run, since the run counts by them. A result of 1 means the run reached the end of its input, 0
 * that it was stopped.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "PanelRecords.h"
#include "engine/input/LogReader.h"
#include "engine/lines/LineFilter.h"
#include "engine/run/AnalysisView.h"
#include "engine/run/AnalyzeLogThread.h"
#include "engine/run/LogAnalyzerDoc.h"

namespace quelbrin {
namespace {

namespace fs = std::filesystem;

// Gives each test a scratch directory. gtest calls TearDown after a failed ASSERT as well, so the
// large logs do not pile up.
class WorkerPanelsTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time in separate
        // processes out of each other's directory.
        m_dir = fs::temp_directory_path() /
                ("quelbrin-panels-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string Write(const std::string& name, const std::string& content) {
        const fs::path p = m_dir / name;
        // Binary mode keeps "\r\n" and "\n" byte for byte. The temporary stream closes at the end
        // of the statement, so the content is written out before the path is handed to a run.
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    fs::path m_dir;
};

// Some 3 MiB of varied lines: several blocks, times out of order now and then, two offsets,
// query strings, missing referrers, malformed lines, CRLF.
std::vector<std::string> VariedLines() {
    // The fixed seed gives the same lines on every run of the test, so a failure can be repeated.
    std::mt19937 random(7);
    const char* const methods[] = {"GET", "POST", "HEAD"};
    const char* const tails[] = {R"( "-" "curl/8")", R"x( "http://a/b" "Mozilla/5.0 (X11)")x", "",
                                 R"( "x\"y" "agent \\")", R"( ref "a")"};
    std::vector<std::string> lines;
    for (int i = 0; i < 30000; ++i) {
        // 0 is a multiple of 997, so the very first line is malformed, and then one in each 997.
        if (i % 997 == 0) {
            lines.push_back("malformed line " + std::to_string(i));
            continue;
        }
        // Seven lines in a row share a minute, and each 13th line jumps five hours back, which
        // puts times out of order. At i = 13 that is 1 - 300 = -299, whose remainder by 60 is -59;
        // adding 60 below brings the minute to 01.
        const int nMinute = i / 7 + (i % 13 == 0 ? -300 : 0);
        char szTime[64];
        // The offset changes every 5000 lines, starting with +0200, so equal wall-clock texts can
        // stand for different instants.
        const bool bSummer = (i / 5000) % 2 == 0;
        std::snprintf(szTime, sizeof szTime, "%02d/Mar/2024:%02d:%02d:%02d %s",
                      1 + nMinute / 1440 % 28, nMinute / 60 % 24, (nMinute % 60 + 60) % 60, i % 60,
                      bSummer ? "+0200" : "+0100");
        // These lines are well formed apart from the time.
        const std::string time = i % 101 == 0 ? std::string("bad time") : std::string(szTime);
        // 150 hosts and 40 paths make the tables count repeats. Statuses run from 200 to 504, so
        // the class filters and the single "404" both find lines. The run of 0 to 59 x's at the
        // end varies the line length, so block borders fall at different places within a line.
        lines.push_back("10.0." + std::to_string(random() % 3) + "." +
                        std::to_string(random() % 50) + " - - [" + time + "] \"" +
                        methods[random() % 3] + " /p" + std::to_string(random() % 40) +
                        (i % 3 == 0 ? "?q=" + std::to_string(i) : "") + " HTTP/1.1\" " +
                        std::to_string(200 + 100 * static_cast<int>(random() % 4) +
                                       static_cast<int>(random() % 5)) +
                        " " + std::to_string(random() % 5000) + tails[random() % 5] +
                        std::string(60, 'x').substr(0, random() % 60));
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    // One line in five ends in CR LF. ParseLine gets the lines without their ends, so the counts
    // agree only if the worker drops the CR too.
    for (std::size_t i = 0; i < lines.size(); ++i) text += lines[i] + (i % 5 == 0 ? "\r\n" : "\n");
    return text;
}

TEST_F(WorkerPanelsTest, TheWorkerCountsAsParseLineDoesAcrossBlocks) {
    const std::vector<std::string> lines = VariedLines();
    const std::string path = Write("varied.log", Joined(lines));
    // Without this the log might fit in fewer blocks, and the comparison would no longer cover
    // lines that cross a block border.
    ASSERT_GT(fs::file_size(path), 3 * CLogReader::kBlockSize);

    AnalysisOptions filtered;
    filtered.nPanels = kPanelAll;
    filtered.vecStatuses = {"2xx", "404"};
    // emplace() creates the bound and hands out a reference to it, which ParseTimeBound fills in
    // place.
    ASSERT_TRUE(ParseTimeBound("2024-03-02T00:00+01:00", filtered.since.emplace()));
    AnalysisOptions hostOnly;
    hostOnly.nPanels = kPanelHostStatus;
    hostOnly.vecHosts = {"10.0.1.0/24"};
    AnalysisOptions timeOnly;
    timeOnly.nPanels = kPanelTime;
    // The time panel beside a filter, with no panel that keeps the lines' fields.
    AnalysisOptions timeFiltered = timeOnly;
    timeFiltered.vecStatuses = {"3xx"};
    ASSERT_TRUE(ParseTimeBound("2024-03-03T12:00+01:00", timeFiltered.until.emplace()));
    // Panels that each read less of a line than all of them: the host-by-status panel alone
    // splits lines as a run without panels; the referrers without the agents; the errors'
    // requests only; the time panel's minutes read by their text beside a filter.
    AnalysisOptions hostStatus;
    hostStatus.nPanels = kPanelHostStatus;
    AnalysisOptions some;
    some.nPanels = kPanelTime | kPanelErrors | kPanelReferrers;
    some.vecHosts = {"10.0.0.0/23"};
    // Bounds within a minute, one with an offset and one on the wall clock: the lines of 11:20
    // +0200 from :20 to :22 fall before the first, those of 20:01 +0100 from :10 on after the
    // second, and the minute's first line must not answer for the rest.
    AnalysisOptions cutMinute;
    cutMinute.nPanels = kPanelTime | kPanelPaths;
    // Minute 2120 of VariedLines is i = 14840 to 14845, seconds 20 to 25 (14846 is a multiple of
    // 13 and moves back). The bound is 11:20:23 at +0200, so it splits the six lines three and
    // three.
    ASSERT_TRUE(ParseTimeBound("2024-03-02T10:20:23+01:00", cutMinute.since.emplace()));
    // Minute 2641 is i = 18487 to 18493, seconds 7 to 13, so this bound also falls inside a run of
    // lines with one minute text.
    ASSERT_TRUE(ParseTimeBound("2024-03-02T20:01:10", cutMinute.until.emplace()));
    AnalysisOptions all;
    all.nPanels = kPanelAll;
    for (const AnalysisOptions& options :
         {all, filtered, hostOnly, timeOnly, timeFiltered, hostStatus, some, cutMinute}) {
        CLogStatistics expected;
        expected.SetAnalysisOptions(options);
        std::int64_t n = 0;
        // Line numbers start at 1, hence the increment before the call.
        for (const std::string& line : lines) expected.ParseLine(++n, line);

        // With a new document for each option set, neither counts nor a raised m_bStop carry over
        // from the run before.
        auto pDoc = CLogAnalyzerDoc::Create();
        ASSERT_TRUE(pDoc->SetAnalysisOptions(options));
        pDoc->SetPathName(path);
        ASSERT_EQ(AnalyzeLogThread(*pDoc, nullptr), 1U);
        EXPECT_EQ(ReferenceRecords(*pDoc), ReferenceRecords(expected));
        EXPECT_EQ(pDoc->m_nFiltered, expected.m_nFiltered);
        EXPECT_EQ(pDoc->m_listBadLines.size(), expected.m_listBadLines.size());
        if (options.HasFilter()) {
            // Equal counts would also hold if both sides ignored the filter; this shows that it
            // really dropped lines.
            EXPECT_GT(pDoc->m_nFiltered, 1000U);
        }
    }
}

TEST_F(WorkerPanelsTest, AStoppedRunsPanelsHoldJustTheLinesItCounted) {
    // The stop comes after line 5700, within the first block and within a minute whose lines the
    // splitting side has already summed up to the block's end.
    const std::vector<std::string> lines = VariedLines();
    const std::string path = Write("varied.log", Joined(lines));
    // The line text appears at multiples of 300, and 5700 is 19 * 300. A number between two
    // reports would never match, and the run would go on to the end.
    static constexpr std::string_view kStopAfter = "5700";
    class CStopAfterLine : public CNullAnalysisView {
    public:
        explicit CStopAfterLine(std::atomic<bool>& bStop) : m_bStop(bStop) {}
        void SetLineText(std::string_view text) override {
            if (text == kStopAfter) m_bStop = true;
        }

    private:
        std::atomic<bool>& m_bStop;
    };
    AnalysisOptions timeOnly;
    timeOnly.nPanels = kPanelTime;
    timeOnly.bucket = Bucket::kMinute;
    AnalysisOptions timeFiltered = timeOnly;
    timeFiltered.vecStatuses = {"2xx", "3xx"};
    AnalysisOptions all = timeOnly;
    all.nPanels = kPanelAll;
    for (const AnalysisOptions& options : {timeOnly, timeFiltered, all}) {
        CLogStatistics expected;
        expected.SetAnalysisOptions(options);
        for (std::int64_t n = 1; n <= 5700; ++n) expected.ParseLine(n, lines[n - 1]);

        auto pDoc = CLogAnalyzerDoc::Create();
        ASSERT_TRUE(pDoc->SetAnalysisOptions(options));
        pDoc->SetPathName(path);
        CStopAfterLine view(pDoc->m_bStop);
        ASSERT_EQ(AnalyzeLogThread(*pDoc, &view), 0U);
        EXPECT_EQ(ReferenceRecords(*pDoc), ReferenceRecords(expected));
    }
}

TEST_F(WorkerPanelsTest, PanelsLeaveTheExistingTablesAsTheyWere) {
    const std::string path = Write("varied.log", Joined(VariedLines()));
    auto pPlain = CLogAnalyzerDoc::Create();
    pPlain->SetPathName(path);
    ASSERT_EQ(AnalyzeLogThread(*pPlain, nullptr), 1U);
    auto pAll = CLogAnalyzerDoc::Create();
    AnalysisOptions options;
    options.nPanels = kPanelAll;
    options.bucket = Bucket::kMinute;
    ASSERT_TRUE(pAll->SetAnalysisOptions(options));
    pAll->SetPathName(path);
    ASSERT_EQ(AnalyzeLogThread(*pAll, nullptr), 1U);
    EXPECT_EQ(pPlain->m_nRequests, pAll->m_nRequests);
    EXPECT_EQ(pPlain->m_nTotalBytes, pAll->m_nTotalBytes);
    EXPECT_EQ(pPlain->m_mapStatusCount.Entries(), pAll->m_mapStatusCount.Entries());
    std::vector<std::int64_t> plainBad;
    std::vector<std::int64_t> allBad;
    // Copied into vectors, so that the order of the line numbers is compared as well as their
    // values.
    for (const std::int64_t n : pPlain->m_listBadLines) plainBad.push_back(n);
    for (const std::int64_t n : pAll->m_listBadLines) allBad.push_back(n);
    EXPECT_EQ(plainBad, allBad);
    const auto plain = pPlain->m_mapHosts.SortedEntries();
    const auto all = pAll->m_mapHosts.SortedEntries();
    // An ASSERT, because the loop below indexes both lists by the size of the first.
    ASSERT_EQ(plain.size(), all.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(plain[i].host, all[i].host);
        EXPECT_EQ(plain[i].counts.nHits, all[i].counts.nHits);
        EXPECT_EQ(plain[i].counts.nBytes, all[i].counts.nBytes);
    }
    EXPECT_TRUE(pPlain->m_panels.m_tablePaths.empty());
    EXPECT_FALSE(pAll->m_panels.m_tablePaths.empty());
    // The options stay for the next run, File New included.
    ASSERT_TRUE(pAll->OnNewDocument());
    EXPECT_EQ(pAll->GetAnalysisOptions().nPanels, unsigned{kPanelAll});
    EXPECT_TRUE(pAll->m_panels.m_tablePaths.empty());
}

// The line has no line end; callers append the one they want to test.
std::string TimedLine(const char* time) {
    return std::string("h - - [") + time + "] \"GET / HTTP/1.1\" 200 1";
}

TEST_F(WorkerPanelsTest, EachLogKeepsItsFirstAndLastReadableTime) {
    // First log: unreadable lines at both ends, and over several blocks (first and last come
    // from different blocks); not sorted, so "first" is not the earliest.
    std::string big =
        "junk\n" + TimedLine("bad") + "\n" + TimedLine("02/Mar/2024:10:00:00 +0100") + "\n";
    while (big.size() < 3 * CLogReader::kBlockSize)
        big += TimedLine("01/Mar/2024:09:00:00 +0100") + "\n";
    big += TimedLine("03/Mar/2024:11:00:00 +0100") + "\r\n" +
           TimedLine("32/Mar/2024:11:00:00 +0100") + "\nno time at all";
    const std::string first = Write("first.log", big);
    const std::string empty = Write("empty.log", "");
    const std::string none = Write("none.log", "junk\n" + TimedLine("-") + "\n");
    const std::string one = Write("one.log", TimedLine("31/Dec/1999:23:59:59 -0500"));  // no LF
    const std::string two = Write("two.log", TimedLine("01/Jan/2000:00:00:00 +0000") + "\n\n" +
                                                 TimedLine("01/Jan/2000:00:00:01 +0000") + "\n\n");

    auto pDoc = CLogAnalyzerDoc::Create();
    // Spans are kept with or without panels; a filter does not narrow them.
    AnalysisOptions options;
    // The timed lines all have status 200, so this filter drops every one of them and the spans
    // must still come out the same.
    options.vecStatuses = {"500"};
    for (const AnalysisOptions& o : {AnalysisOptions{}, options}) {
        ASSERT_TRUE(pDoc->SetAnalysisOptions(o));
        ASSERT_TRUE(pDoc->OnOpenDocuments({first, empty, none, one, two}));
        // The bounded wait turns a run that hangs into a failure at the next line.
        pDoc->m_pAnalyzeThread->WaitFor(std::chrono::minutes(10));
        ASSERT_TRUE(pDoc->m_pAnalyzeThread->HasEnded());
        const std::vector<LogTimeSpan>& spans = pDoc->m_vecLogSpans;
        // One span for each opened log, in the order of opening; logs without a readable time keep
        // their place.
        ASSERT_EQ(spans.size(), 5U);
        const auto time = [](const char* text) {
            // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which a lambda
            // that returns a LogTime cannot do.
            LogTime t;
            EXPECT_TRUE(ParseLogTime(text, t));
            return t;
        };
        EXPECT_EQ(spans[0], (LogTimeSpan{true, time("02/Mar/2024:10:00:00 +0100"),
                                         time("03/Mar/2024:11:00:00 +0100")}));
        EXPECT_FALSE(spans[1].bHasTime);
        EXPECT_FALSE(spans[2].bHasTime);
        // A single readable time is both the first and the last.
        EXPECT_EQ(spans[3], (LogTimeSpan{true, time("31/Dec/1999:23:59:59 -0500"),
                                         time("31/Dec/1999:23:59:59 -0500")}));
        EXPECT_EQ(spans[4], (LogTimeSpan{true, time("01/Jan/2000:00:00:00 +0000"),
                                         time("01/Jan/2000:00:00:01 +0000")}));
    }
}

TEST(TimeSpan, FrontAndBackOfABlock) {
    // nFirst and nLast are seconds from the start of 1970 and are looked at only when bHasTime is
    // true; the zeros beside false are filler.
    struct Case {
        std::string text;
        bool bHasTime;
        std::int64_t nFirst;
        std::int64_t nLast;
    };
    const std::string a = TimedLine("01/Jan/1970:00:00:01 +0000");
    const std::string b = TimedLine("01/Jan/1970:00:00:02 +0000");
    const std::string c = TimedLine("01/Jan/1970:00:00:03 +0000");
    // First and last go by position, not by value: c, a, b must give 3 and 2. Blank and unreadable
    // lines at either end are passed over, and a time in the middle has no effect.
    const Case cases[] = {
        {"", false, 0, 0},
        {"\n\n\n", false, 0, 0},
        {a, true, 1, 1},
        {a + "\n", true, 1, 1},
        {a + "\r\n" + b + "\r\n", true, 1, 2},
        {"\n" + a + "\nx\n" + b + "\n" + c + "\nx", true, 1, 3},
        {"x\n" + a + "\n\n", true, 1, 1},
        {c + "\n" + a + "\n" + b, true, 3, 2},
    };
    for (const Case& k : cases) {
        LogTimeSpan span;
        span.bHasTime = true;  // reset by the call
        FindTimeSpan(k.text, span);
        EXPECT_EQ(span.bHasTime, k.bHasTime) << k.text;
        if (k.bHasTime) {
            EXPECT_EQ(span.first.nLocalSeconds, k.nFirst) << k.text;
            EXPECT_EQ(span.last.nLocalSeconds, k.nLast) << k.text;
        }
    }
}

}  // namespace
}  // namespace quelbrin
