#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FormRecords.h"
#include "RecordingView.h"
#include "engine/input/LogReader.h"
#include "engine/run/AnalysisView.h"
#include "engine/run/AnalyzeLogThread.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "report/FormSnapshot.h"
#include "res/Strings.h"

namespace quelbrin {
namespace {

namespace fs = std::filesystem;

class WorkerTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("quelbrin-worker-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(m_dir, fs::perms::owner_all, ec);
        fs::remove_all(m_dir, ec);
    }
    std::string Write(const std::string& name, const std::string& content) {
        const fs::path p = m_dir / name;
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    // What opening a document does before it starts the worker.
    unsigned Run(CLogAnalyzerDoc& doc, const std::string& path) {
        doc.SetPathName(path);
        doc.m_bStop = false;
        return AnalyzeLogThread(doc, &m_view);
    }

    fs::path m_dir;
    CRecordingView m_view;
    std::shared_ptr<CLogAnalyzerDoc> m_pDoc = CLogAnalyzerDoc::Create();
};

std::string GoodLine(int i) {
    return "10.0.0." + std::to_string(i % 7) + R"( - - [t] "GET / HTTP/1.1" 200 )" +
           std::to_string(i % 100);
}

std::string Lines(int nFirst, int nLast, const char* eol = "\n") {
    std::string s;
    for (int i = nFirst; i <= nLast; ++i) s += GoodLine(i) + eol;
    return s;
}

TEST_F(WorkerTest, EmptyFileFinishesWithZeros) {
    EXPECT_EQ(Run(*m_pDoc, Write("empty.log", "")), 1u);
    EXPECT_EQ(m_view.Ops(),
              (std::vector<std::string>{"range 0", "refresh 1", "pos 0", "line 0", "refresh 3"}));
    EXPECT_TRUE(m_pDoc->m_bStop);
}

TEST_F(WorkerTest, ThreeHundredLinesReportTheLineTextTwice) {
    const std::string content = Lines(1, 300);
    EXPECT_EQ(Run(*m_pDoc, Write("300.log", content)), 1u);
    const std::string size = std::to_string(content.size());
    EXPECT_EQ(m_view.Ops(), (std::vector<std::string>{"range " + size, "refresh 1", "line 300",
                                                      "pos " + size, "line 300", "refresh 3"}));
    EXPECT_EQ(m_pDoc->m_nRequests, 300);
}

TEST_F(WorkerTest, ThreeThousandLinesReportProgressAsTheSumOfLineLengths) {
    const std::string content = Lines(1, 3000);
    ASSERT_EQ(Run(*m_pDoc, Write("3000.log", content)), 1u);
    const auto ops = m_view.Ops();
    std::vector<std::string> positions;
    for (const auto& op : ops) {
        if (op.starts_with("pos ")) positions.push_back(op);
    }
    // The line feeds are not counted: the sum lags by one byte per line until the end.
    EXPECT_EQ(positions, (std::vector<std::string>{"pos " + std::to_string(content.size() - 3000),
                                                   "pos " + std::to_string(content.size())}));
    EXPECT_EQ(ops.back(), "refresh 3");
}

TEST_F(WorkerTest, MalformedTextFollowsEveryLineOnceALineWasBad) {
    const std::string content = "bad first line\n" + Lines(2, 3) + "also bad\n" + GoodLine(5);
    ASSERT_EQ(Run(*m_pDoc, Write("bad.log", content)), 1u);
    const std::string size = std::to_string(content.size());
    EXPECT_EQ(m_view.Ops(),
              (std::vector<std::string>{"range " + size, "refresh 1", "bad 1", "bad 1", "bad 1",
                                        "bad 2", "bad 2", "pos " + size, "line 5", "refresh 3"}));
    EXPECT_EQ(m_pDoc->m_listBadLines.ToVector(), (std::vector<std::int64_t>{1, 4}));
}

TEST_F(WorkerTest, CrLfAndUnterminatedLastLine) {
    // CR before LF goes; a lone CR, NUL and Ctrl-Z are data, and the data only ends at the real
    // end.
    const std::string content = GoodLine(1) + "\r\n" + "h - - [t] \"x\" 404 5\x1a\r\n" +
                                std::string("h - - [t] \"\0\" 200 6\r\r\n", 22) +
                                "h - - [t] \"x\" 200 9\r";
    ASSERT_EQ(Run(*m_pDoc, Write("crlf.log", content)), 1u);
    EXPECT_EQ(m_pDoc->m_nRequests, 4);
    EXPECT_EQ(m_pDoc->m_nTotalBytes, 1 + 5 + 6 + 9);
    EXPECT_EQ(m_pDoc->m_mapStatusCount.Count(404), 1);
    EXPECT_TRUE(m_pDoc->m_listBadLines.empty());
    EXPECT_EQ(m_pDoc->m_mapHosts.size(), 2u);  // 10.0.0.1 and h
    EXPECT_EQ(m_view.Ops().back(), "refresh 3");
}

TEST_F(WorkerTest, StopDuringLineFiveThousandEndsBeforeTheNext) {
    // Line 4999 is malformed, so the malformed text is set after lines 4999 and 5000: the second
    // report is the worker's last step for line 5000, and another thread requests the stop there.
    const std::string content = Lines(1, 4998) + "malformed\n" + Lines(5000, 10000);
    int nReports = 0;
    class CStopAtLine5000 : public CRecordingView {
    public:
        CStopAtLine5000(CLogAnalyzerDoc& doc, int& nReports) : m_doc(doc), m_nReports(nReports) {}
        void SetMalformedText(std::string_view t) override {
            CRecordingView::SetMalformedText(t);
            if (++m_nReports == 2) std::thread([this] { m_doc.m_bStop = true; }).join();
        }

    private:
        CLogAnalyzerDoc& m_doc;
        int& m_nReports;
    } view(*m_pDoc, nReports);
    m_pDoc->SetPathName(Write("stop.log", content));
    EXPECT_EQ(AnalyzeLogThread(*m_pDoc, &view), 0u);
    const auto ops = view.Ops();
    ASSERT_GE(ops.size(), 3u);
    EXPECT_EQ(ops[ops.size() - 3], "line 4800");
    EXPECT_EQ(ops[ops.size() - 2], "bad 1");
    EXPECT_EQ(ops[ops.size() - 1], "bad 1");
    EXPECT_EQ(m_pDoc->m_nRequests + static_cast<std::int64_t>(m_pDoc->m_listBadLines.size()), 5000);
}

TEST_F(WorkerTest, FilesThatCannotBeReadChangeNothing) {
    ASSERT_EQ(Run(*m_pDoc, Write("good.log", Lines(1, 10))), 1u);
    const std::vector<std::string> paths = {(m_dir / "missing.log").string(), m_dir.string(), ""};
    for (const std::string& path : paths) {
        CRecordingView view;
        m_pDoc->SetPathName(path);
        EXPECT_EQ(AnalyzeLogThread(*m_pDoc, &view), 0u) << path;
        EXPECT_EQ(view.Ops(),
                  (std::vector<std::string>{std::string("message ") + res::kFileOpenError}))
            << path;
        EXPECT_EQ(m_pDoc->m_nRequests, 10) << path;
    }
}

TEST_F(WorkerTest, AStreamIsReadToItsEnd) {
    const fs::path fifo = m_dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string content = "malformed first\n" + Lines(1, 20000) + "malformed last";
    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        for (std::size_t i = 0; i < content.size(); i += 4096)
            out << content.substr(i, 4096) << std::flush;
    });
    EXPECT_EQ(Run(*m_pDoc, fifo.string()), 1u);
    writer.join();
    EXPECT_EQ(m_view.Ops().front(), "range 0");  // a stream has no size to measure
    // Counters, both tables and the malformed lines, as the same text read from a file gives.
    const std::string strFromStream = test::FormRecords(*m_pDoc);
    auto pFromFile = CLogAnalyzerDoc::Create();
    ASSERT_EQ(Run(*pFromFile, Write("file.log", content)), 1u);
    EXPECT_EQ(pFromFile->m_nRequests, 20000);
    EXPECT_EQ(strFromStream, test::FormRecords(*pFromFile));
}

// Opens once: the first Open counts the latch down, later ones do nothing.
class COnceGate {
public:
    void Open() {
        if (!m_bOpened.exchange(true)) m_latch.count_down();
    }
    void Wait() { m_latch.wait(); }

private:
    std::atomic<bool> m_bOpened{false};
    std::latch m_latch{1};
};

// The document's view, opening gates as the run reaches its steps: the run has started (its
// logs are open and the reader reads), and it has counted the 300th line.
class CGateView final : public CView, public CNullAnalysisView {
public:
    void OnUpdate(CView*, int) override {}
    std::shared_ptr<IAnalysisView> GetAnalysisView() override {
        return std::shared_ptr<IAnalysisView>(std::shared_ptr<void>(), this);
    }
    void Refresh(int nHint) override {
        if (nHint == kHintRunStarted) m_started.Open();
    }
    void SetLineText(std::string_view text) override {
        if (text == "300") m_counted300.Open();
    }
    COnceGate m_started;
    COnceGate m_counted300;
};

// Opens when the file at `path` is next opened by anyone: the kernel reports each open.
class COpenedGate {
public:
    explicit COpenedGate(const fs::path& path) : m_fd(::inotify_init1(IN_CLOEXEC)) {
        m_bWatching = m_fd >= 0 && ::inotify_add_watch(m_fd, path.c_str(), IN_OPEN) >= 0;
    }
    ~COpenedGate() {
        if (m_fd >= 0) ::close(m_fd);
    }
    COpenedGate(const COpenedGate&) = delete;
    COpenedGate& operator=(const COpenedGate&) = delete;

    bool IsWatching() const { return m_bWatching; }
    // Blocks until the open.
    bool Wait() const {
        alignas(inotify_event) char events[sizeof(inotify_event) + NAME_MAX + 1];
        return ::read(m_fd, events, sizeof events) > 0;
    }

private:
    int m_fd;
    bool m_bWatching = false;
};

// Every wait of a run gives way to a stop: a pipe that stays silent from the start or after some
// lines, a FIFO that nobody ever opens for writing, and a stream that delivers data without end
// and without a line feed. The stop comes once a gate shows the run waiting there.
TEST_F(WorkerTest, AStopReachesAWorkerOnAnyStream) {
    const fs::path silent = m_dir / "silent";
    const fs::path unopened = m_dir / "unopened";
    const fs::path paused = m_dir / "paused";
    for (const fs::path& fifo : {silent, unopened, paused})
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Hold the writing ends open, so the run waits for data: none on `silent`, 300 lines on
    // `paused` (small enough for the pipe's buffer).
    const int fdSilent = ::open(silent.c_str(), O_RDWR | O_CLOEXEC);
    const int fdPaused = ::open(paused.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fdSilent, 0);
    ASSERT_GE(fdPaused, 0);
    const std::string strPaused = Lines(1, 300);
    ASSERT_EQ(::write(fdPaused, strPaused.data(), strPaused.size()),
              static_cast<ssize_t>(strPaused.size()));
    enum class Gate { kOpened, kStarted, kCounted300 };
    const struct {
        fs::path path;
        Gate gate;
    } cases[] = {
        // The run opens the FIFO and waits for its first bytes before it can start.
        {silent, Gate::kOpened},
        {unopened, Gate::kOpened},
        // It has counted every line there is and waits for more.
        {paused, Gate::kCounted300},
        // The reader reads on and on.
        {"/dev/zero", Gate::kStarted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto pDoc = CLogAnalyzerDoc::Create();
        CGateView view;
        pDoc->AddView(&view);
        const COpenedGate opened(c.path);
        ASSERT_TRUE(opened.IsWatching());
        ASSERT_TRUE(pDoc->OnOpenDocument(c.path.string()));
        switch (c.gate) {
            case Gate::kOpened:
                ASSERT_TRUE(opened.Wait());
                break;
            case Gate::kStarted:
                view.m_started.Wait();
                break;
            case Gate::kCounted300:
                view.m_counted300.Wait();
                break;
        }
        EXPECT_TRUE(pDoc->IsAnalysisRunning());
        pDoc->m_bStop = true;
        // Returns only if the stop reached the run.
        EXPECT_EQ(pDoc->m_pAnalyzeThread->Join(), 0u);
        pDoc->RemoveView(&view);
    }
    ::close(fdSilent);
    ::close(fdPaused);
}

// A line longer than the cap is one malformed line, read past without being kept; a line of
// exactly the cap is still a line like any other, whether a LF or a CR and LF end it.
TEST_F(WorkerTest, LinesBeyondTheCapAreMalformedAndSkipped) {
    constexpr std::size_t kCap = CLogReader::kMaxLineBytes;
    const auto lineOf = [](std::size_t nBytes) {
        const std::string strHead = R"(h - - [t] ")";
        const std::string strTail = R"(" 200 5)";
        return strHead + std::string(nBytes - strHead.size() - strTail.size(), 'a') + strTail;
    };
    const struct {
        const char* name;
        std::string content;
        std::int64_t nRequests;
        std::vector<std::int64_t> vecBad;
    } cases[] = {
        {"at-the-cap", GoodLine(1) + "\n" + lineOf(kCap) + "\n" + GoodLine(3) + "\n", 3, {}},
        {"one-past-the-cap",
         GoodLine(1) + "\n" + lineOf(kCap + 1) + "\n" + GoodLine(3) + "\n" + GoodLine(4),
         3,
         {2}},
        {"crlf-past-the-cap", lineOf(kCap + 1) + "\r\n" + GoodLine(2) + "\r\n", 1, {1}},
        // The CR before the LF is not the line's: this line is at the cap, as without it.
        {"crlf-at-the-cap", lineOf(kCap) + "\r\n" + GoodLine(2) + "\r\n", 2, {}},
        {"cr-in-the-line-past-the-cap", lineOf(kCap) + "\r\r\n" + GoodLine(2) + "\n", 1, {1}},
        {"far-past-the-cap-at-the-end", GoodLine(1) + "\n" + lineOf(2 * kCap + 7), 1, {2}},
        {"two-in-a-row",
         lineOf(kCap + 5) + "\n" + lineOf(2 * kCap) + "\n" + GoodLine(3),
         1,
         {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Run(*m_pDoc, Write(c.name, c.content)), 1u);
        EXPECT_EQ(m_pDoc->m_nRequests, c.nRequests);
        EXPECT_EQ(m_pDoc->m_listBadLines.ToVector(), c.vecBad);
        // The bar still ends full, and the line count includes the skipped lines.
        const auto ops = m_view.Ops();
        EXPECT_EQ(
            ops[ops.size() - 2],
            "line " + std::to_string(c.nRequests + static_cast<std::int64_t>(c.vecBad.size())));
    }
}

// A failure inside the run (here the view runs out of memory as the run starts) ends the run
// as a read error does: a message and result 0, never an exception out of the thread.
TEST_F(WorkerTest, AnExceptionInsideTheRunEndsItAsAReadError) {
    class CFailingView : public CRecordingView {
    public:
        void Refresh(int nHint) override {
            CRecordingView::Refresh(nHint);
            if (nHint == kHintRunStarted) throw std::bad_alloc();
        }
    } view;
    m_pDoc->SetPathName(Write("any.log", Lines(1, 10)));
    EXPECT_EQ(AnalyzeLogThread(*m_pDoc, &view), 0u);
    EXPECT_EQ(view.Ops().back(), std::string("message ") + res::kFileReadError);
}

TEST_F(WorkerTest, HostileContentFinishesWithConsistentStatistics) {
    std::string binary(1 << 20, '\0');
    std::uint32_t x = 12345;
    for (char& c : binary) {
        x = x * 1103515245 + 12345;
        c = static_cast<char>(x >> 16);
    }
    const auto makeLongLine = [](std::size_t nBytes) {
        return std::string(R"(h - - [t] ")") + std::string(nBytes, 'a') + R"(" 200 5)";
    };
    const struct {
        const char* name;
        std::string content;
        std::int64_t nLines;
        std::int64_t nRequests;  // -1: not known in advance
    } cases[] = {
        {"binary", binary,
         static_cast<std::int64_t>(std::count(binary.begin(), binary.end(), '\n')) +
             (binary.back() != '\n'),
         -1},
        {"long-line-between", GoodLine(1) + "\n" + makeLongLine(5 << 20) + "\n" + GoodLine(2), 3,
         3},
        {"only-newlines", std::string(100000, '\n'), 100000, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Run(*m_pDoc, Write(c.name, c.content)), 1u) << c.name;
        EXPECT_EQ(m_pDoc->m_nRequests + static_cast<std::int64_t>(m_pDoc->m_listBadLines.size()),
                  c.nLines)
            << c.name;
        if (c.nRequests >= 0) {
            EXPECT_EQ(m_pDoc->m_nRequests, c.nRequests) << c.name;
        }
    }
}

// A file that changes under the reader is read as it is found: appended lines count, and a
// truncation ends the run early, never with a crash.
TEST_F(WorkerTest, AFileThatGrowsOrShrinksWhileReadFinishes) {
    // Far more than the reader keeps in flight, so the change lands ahead of it.
    const std::string content = Lines(1, 200000);
    for (const bool bGrow : {true, false}) {
        const std::string path = Write(bGrow ? "grow.log" : "shrink.log", content);
        class CChangeAtLine300 : public CRecordingView {
        public:
            CChangeAtLine300(std::string path, bool bGrow)
                : m_strPath(std::move(path)), m_bGrow(bGrow) {}
            void SetLineText(std::string_view t) override {
                CRecordingView::SetLineText(t);
                if (t != "300") return;
                if (m_bGrow) {
                    std::ofstream(m_strPath, std::ios::binary | std::ios::app) << Lines(1, 1000);
                } else {
                    std::filesystem::resize_file(m_strPath, 0);
                }
            }

        private:
            std::string m_strPath;
            bool m_bGrow;
        } view(path, bGrow);
        m_pDoc->SetPathName(path);
        m_pDoc->m_bStop = false;
        ASSERT_EQ(AnalyzeLogThread(*m_pDoc, &view), 1u);
        const std::int64_t nLines =
            m_pDoc->m_nRequests + static_cast<std::int64_t>(m_pDoc->m_listBadLines.size());
        if (bGrow) {
            EXPECT_EQ(nLines, 201000);
            EXPECT_TRUE(m_pDoc->m_listBadLines.empty());
        } else {
            EXPECT_GE(nLines, 300);
            EXPECT_LT(nLines, 200000);
        }
        // The bar ends at the size measured when the run started.
        EXPECT_EQ(view.Ops()[view.Ops().size() - 3], "pos " + std::to_string(content.size()));
    }
}

// File New while a run is deep in its last step (the refill of its tables, held here at its
// start by a gate): New asks the run to stop and returns after a bounded wait instead of waiting
// for it. The run, still the only writer of the statistics, then gives up its refill, resets the
// statistics itself and shows the zeros.
TEST_F(WorkerTest, FileNewDuringAHeldRefillReturnsAndTheRunResetsAsItEnds) {
    class CHeldRefillView final : public CView, public CRecordingView {
    public:
        explicit CHeldRefillView(const CLogAnalyzerDoc& doc) : m_doc(doc) {}
        void OnUpdate(CView*, int nHint) override {
            CRecordingView::Refresh(100 + nHint);  // the framework's own update, as "refresh 10x"
        }
        std::shared_ptr<IAnalysisView> GetAnalysisView() override {
            return std::shared_ptr<IAnalysisView>(std::shared_ptr<void>(), this);
        }
        void Refresh(int nHint) override {
            if (nHint != kHintRunFinished) {
                CRecordingView::Refresh(nHint);
                SetLineText("requests " + std::to_string(m_doc.m_nRequests));
                return;
            }
            m_entered.set_value();
            m_hold.wait();
            FormSnapshot form;
            SetLineText(RefreshForm(m_doc, nHint, form, &m_doc.m_bStop) ? "refilled" : "gave up");
        }
        std::promise<void> m_entered;
        std::latch m_hold{1};

    private:
        const CLogAnalyzerDoc& m_doc;
    } view(*m_pDoc);
    m_pDoc->AddView(&view);
    ASSERT_TRUE(m_pDoc->OnOpenDocument(Write("run.log", Lines(1, 1000))));
    view.m_entered.get_future().wait();
    EXPECT_EQ(m_pDoc->m_nRequests, 1000);

    // New runs beside this thread, which holds the gate: a New that waited for the run without
    // a limit would never return while the gate is shut.
    auto newDocument = std::async(std::launch::async, [&] { return m_pDoc->OnNewDocument(); });
    const bool bReturned =
        newDocument.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(bReturned) << "File New waited for a run that was slow to stop";
    // Returned while the run is still held: the statistics are the run's until it ends.
    EXPECT_TRUE(m_pDoc->IsAnalysisRunning());
    EXPECT_EQ(m_pDoc->m_nRequests, 1000);
    EXPECT_TRUE(m_pDoc->m_bStop);

    view.m_hold.count_down();
    EXPECT_EQ(m_pDoc->m_pAnalyzeThread->Join(), 0u);  // stopped, not finished
    EXPECT_TRUE(newDocument.get());
    EXPECT_EQ(m_pDoc->m_nRequests, 0);
    EXPECT_TRUE(m_pDoc->m_mapHosts.empty());
    EXPECT_EQ(m_pDoc->GetPathName(), "");
    const std::vector<std::string> ops = view.Ops();
    ASSERT_GE(ops.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(ops.end() - 3, ops.end()),
              (std::vector<std::string>{"line gave up", "refresh 0", "line requests 0"}));
    EXPECT_NE(std::find(ops.begin(), ops.end(), "refresh 100"), ops.end());
    m_pDoc->RemoveView(&view);
}

TEST(ProgressScale, LargeFilesFitThe32BitBar) {
    const ProgressScale small(1000);
    EXPECT_EQ(small(small.nSize), 1000);
    EXPECT_EQ(small(400), 400);
    EXPECT_EQ(small(5000), 1000);         // a file that grew: the bar stays full
    const ProgressScale huge(5LL << 30);  // 5 GiB
    EXPECT_LE(huge(huge.nSize), INT32_MAX);
    EXPECT_GT(huge(huge.nSize), INT32_MAX / 2);
    EXPECT_EQ(huge(huge.nSize / 2), huge(huge.nSize) / 2);
    const ProgressScale exact(INT32_MAX);
    EXPECT_EQ(exact(exact.nSize), INT32_MAX);
}

}  // namespace
}  // namespace quelbrin
