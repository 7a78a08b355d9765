// Logs compressed with gzip or zstd, read as they are on disk: the same statistics as the plain
// text, progress through the compressed bytes, damaged data as a failed run, and several logs
// read as one. The archives are written by the gzip and zstd programs, not by the decoders' own
// libraries.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FileBytes.h"
#include "FormRecords.h"
#include "RecordingView.h"
#include "engine/input/LogReader.h"
#include "engine/run/AnalysisView.h"
#include "engine/run/AnalyzeLogThread.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "res/Strings.h"

namespace quelbrin {
namespace {

namespace fs = std::filesystem;

// Everything a run counts, as one comparable text.
std::string Statistics(const CLogAnalyzerDoc& doc) {
    std::ostringstream out;
    out << "requests " << doc.m_nRequests << " bytes " << doc.m_nTotalBytes << " malformed "
        << doc.m_listBadLines.size() << "\n";
    for (const auto& entry : doc.m_mapHosts.SortedEntries())
        out << entry.host << " " << entry.counts.nHits << " " << entry.counts.nBytes << "\n";
    for (const auto& [nStatus, nCount] : doc.m_mapStatusCount.Entries())
        out << nStatus << " " << nCount << "\n";
    return out.str();
}

std::int64_t LinesCounted(const CLogAnalyzerDoc& doc) {
    return doc.m_nRequests + static_cast<std::int64_t>(doc.m_listBadLines.size());
}

// Many hosts, sizes and statuses, some malformed lines and CRLF endings.
std::string Lines(int nFirst, int nLast) {
    std::string s;
    for (int i = nFirst; i <= nLast; ++i) {
        if (i % 997 == 0) {
            s += "not a log line " + std::to_string(i) + "\n";
            continue;
        }
        s += "10." + std::to_string(i % 251) + ".0." + std::to_string(i % 13) +
             R"( - - [10/Oct/2000:13:55:36 -0700] "GET /a/)" + std::to_string(i) +
             R"( HTTP/1.0" )" + std::to_string(200 + i % 7 * 50) + " " +
             std::to_string(i * 37 % 100000) + (i % 5 == 0 ? "\r\n" : "\n");
    }
    return s;
}

using test::ReadFile;

class CompressedLogTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(testing::TempDir()) /
                ("quelbrin-compressed-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        if (m_writer.joinable()) m_writer.join();
        fs::remove_all(m_dir);
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // `tool` (a gzip or zstd command line) applied to `text`, as it leaves the program.
    std::string Compress(const std::string& tool, const std::string& text) {
        const std::string in = Write("in", text);
        const fs::path out = m_dir / "out";
        const std::string command = tool + " -c <'" + in + "' >'" + out.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return ReadFile(out);
    }
    unsigned Run(const std::string& path) {
        m_pDoc->SetPathName(path);
        m_pDoc->m_bStop = false;
        return AnalyzeLogThread(*m_pDoc, &m_view);
    }
    // A FIFO that a thread of the test feeds with `bytes` in odd pieces, the magic number a byte at
    // a time; the thread is joined before the next feed and at the end of the test. A run that
    // stops reading early (damaged data) leaves the rest unwritten.
    std::string FedInPieces(const std::string& bytes) {
        if (m_writer.joinable()) m_writer.join();
        const fs::path fifo = m_dir / "fifo";
        fs::remove(fifo);
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        m_writer = std::thread([fifo, bytes] {
            // A reader that has gone makes a write fail instead of ending the test program.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            for (std::size_t i = 0; fd >= 0 && i < bytes.size();) {
                const std::size_t n = std::min<std::size_t>(i < 4 ? 1 : 777, bytes.size() - i);
                if (::write(fd, bytes.data() + i, n) != static_cast<ssize_t>(n)) break;
                i += n;
            }
            if (fd >= 0) ::close(fd);
            // The broken pipe's signal stays pending on this thread, which ends here.
        });
        return fifo.string();
    }

    // The statistics of `text` read plain, in a document of their own.
    std::string PlainStatistics(const std::string& text) {
        auto pDoc = CLogAnalyzerDoc::Create();
        pDoc->SetPathName(Write("plain.log", text));
        EXPECT_EQ(AnalyzeLogThread(*pDoc, nullptr), 1u);
        return Statistics(*pDoc);
    }

    fs::path m_dir;
    std::thread m_writer;
    CRecordingView m_view;
    std::shared_ptr<CLogAnalyzerDoc> m_pDoc = CLogAnalyzerDoc::Create();
};

TEST_F(CompressedLogTest, ReadsAsItsText) {
    // Several reader blocks of text, so that blocks and compressed buffers end mid-line.
    const std::string a = Lines(1, 40000);
    const std::string b = Lines(40001, 50000);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"gzip", Compress("gzip -6", a + b)},
        {"gzip-fast", Compress("gzip -1", a + b)},
        {"gzip-members", Compress("gzip", a) + Compress("gzip -9", b)},
        {"zstd", Compress("zstd -q", a + b)},
        {"zstd-frames", Compress("zstd -q -1", a) + Compress("zstd -q -19", b)},
    };
    const std::string expected = PlainStatistics(a + b);
    for (const auto& c : cases) {
        ASSERT_EQ(Run(Write(c.name, c.bytes)), 1u) << c.name;
        EXPECT_EQ(Statistics(*m_pDoc), expected) << c.name;
    }
}

TEST_F(CompressedLogTest, ProgressFollowsTheCompressedBytesToTheEnd) {
    const std::string text = Lines(1, 200000);
    const std::string gz = Compress("gzip", text);
    ASSERT_EQ(Run(Write("big.gz", gz)), 1u);
    const std::vector<std::string> ops = m_view.Ops();
    ASSERT_EQ(ops.front(), "range " + std::to_string(gz.size()));
    std::vector<long> positions;
    for (const std::string& op : ops) {
        if (op.starts_with("pos ")) positions.push_back(std::stol(op.substr(4)));
    }
    ASSERT_GT(positions.size(), 2u);
    EXPECT_LT(positions.front(), static_cast<long>(gz.size()));
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.back(), static_cast<long>(gz.size()));
    EXPECT_EQ(LinesCounted(*m_pDoc), 200000);
    // The whole report, tables included, is the plain text's.
    const std::string strRecords = test::FormRecords(*m_pDoc);
    ASSERT_EQ(Run(Write("plain.log", text)), 1u);
    EXPECT_EQ(strRecords, test::FormRecords(*m_pDoc));
}

TEST_F(CompressedLogTest, AStreamArrivingInPiecesIsDecoded) {
    const std::string text = Lines(1, 30000);
    const std::string expected = PlainStatistics(text);
    for (const char* tool : {"gzip", "zstd -q"}) {
        const std::string bytes = Compress(tool, text);
        const fs::path fifo = m_dir / "fifo";
        fs::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // The magic number a byte at a time, then odd-sized pieces.
        std::thread writer([&] {
            std::ofstream out(fifo, std::ios::binary);
            for (std::size_t i = 0; i < bytes.size();) {
                const std::size_t n = i < 4 ? 1 : 777;
                out << bytes.substr(i, n) << std::flush;
                i += n;
            }
        });
        EXPECT_EQ(Run(fifo.string()), 1u) << tool;
        writer.join();
        EXPECT_EQ(Statistics(*m_pDoc), expected) << tool;
    }
}

// Bytes `at` of `bytes` replaced by `with`.
std::string Patched(std::string bytes, std::size_t at, const std::string& with) {
    bytes.replace(at, with.size(), with);
    return bytes;
}

// The text up to its last line feed.
std::string WholeLines(const std::string& text) {
    return text.substr(0, text.rfind('\n') + 1);
}

// A damaged archive ends the run with the read error, after the whole lines decoded before the
// damage was found are counted, and nothing after it: not the line the damage cut short, not the
// text of a damaged zstd block. They are the same whether the file is read from disk or arrives
// through a pipe in odd pieces, and the form then shows them: the line text, and a refresh of
// counters and tables (hint 4) before the message.
TEST_F(CompressedLogTest, DamagedDataCountsTheWholeLinesDecodedBeforeTheDamage) {
    const std::string text = Lines(1, 50000);
    const std::string gz = Compress("gzip", text);
    const std::string zst = Compress("zstd -q", text);
    const std::size_t nGz = gz.size();
    const std::size_t nZst = zst.size();
    // What the gzip and zstd programs write before they report the damage: the reference for
    // data cut short, where a decoder can decode nothing past the cut.
    const auto decodedByTool = [this](const std::string& tool, const std::string& bytes) {
        const std::string in = Write("tool-in", bytes);
        const fs::path out = m_dir / "tool-out";
        const std::string command = tool + " -dc <'" + in + "' >'" + out.string() + "' 2>/dev/null";
        EXPECT_NE(std::system(command.c_str()), 0) << command;
        return WholeLines(ReadFile(out));
    };
    std::string checksumFlipped = zst;
    checksumFlipped[nZst - 2] ^= 0x01;
    const struct {
        const char* name;
        std::string bytes;
        std::string counted;  // the text whose lines the run counts
    } cases[] = {
        {"gzip-cut-in-a-line", gz.substr(0, nGz / 3), decodedByTool("gzip", gz.substr(0, nGz / 3))},
        {"gzip-cut-late", gz.substr(0, nGz * 4 / 5),
         decodedByTool("gzip", gz.substr(0, nGz * 4 / 5))},
        {"gzip-trailer-cut", gz.substr(0, nGz - 3), text},
        // The member's text was decoded whole before its trailer disagreed with it.
        {"gzip-bad-crc", Patched(gz, nGz - 8, std::string(4, '\x5a')), text},
        {"gzip-bad-length", Patched(gz, nGz - 4, std::string(1, '\x01')), text},
        {"gzip-trailing-garbage", gz + "garbage\n", text},
        {"gzip-trailing-zeros", gz + std::string(512, '\0'), text},
        {"gzip-second-member-cut", gz + gz.substr(0, nGz / 3),
         text + decodedByTool("gzip", gz.substr(0, nGz / 3))},
        {"gzip-magic-only", "\x1f\x8b", ""},
        {"zstd-cut", zst.substr(0, nZst / 2), decodedByTool("zstd", zst.substr(0, nZst / 2))},
        {"zstd-checksum-cut", zst.substr(0, nZst - 2), text},
        {"zstd-bad-checksum", checksumFlipped, text},
        {"zstd-trailing-garbage", zst + "garbage\n", text},
        {"zstd-second-frame-cut", zst + zst.substr(0, nZst / 3),
         text + decodedByTool("zstd", zst.substr(0, nZst / 3))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.counted, WholeLines(c.counted));
        const std::string expected = PlainStatistics(c.counted);
        const std::string path = Write(c.name, c.bytes);
        CRecordingView view;
        m_pDoc->SetPathName(path);
        m_pDoc->m_bStop = false;
        EXPECT_EQ(AnalyzeLogThread(*m_pDoc, &view), 0u);
        EXPECT_EQ(Statistics(*m_pDoc), expected);
        const std::vector<std::string> ops = view.Ops();
        ASSERT_GE(ops.size(), 3u);
        EXPECT_EQ(ops[ops.size() - 3], "line " + std::to_string(LinesCounted(*m_pDoc)));
        EXPECT_EQ(ops[ops.size() - 2], "refresh " + std::to_string(kHintRunFailed));
        EXPECT_EQ(ops.back(), std::string("message ") + res::kFileReadError);
        EXPECT_EQ(std::count(ops.begin(), ops.end(), "refresh 3"), 0);

        EXPECT_EQ(Run(FedInPieces(c.bytes)), 0u);
        EXPECT_EQ(Statistics(*m_pDoc), expected) << "through a pipe";
    }
}

// Damage that the decoder finds at once, in the first block's header or its first codes: the run
// counts nothing. A flipped bit that still decodes is only found by the member's CRC-32 at its
// end (deflate has no other check), so what it decoded until then is counted; the run fails all
// the same, and the same way from a file as through a pipe.
TEST_F(CompressedLogTest, DamageFoundAtOnceCountsNothingAndAnyDamageFailsTheRun) {
    const std::string text = Lines(1, 30000);
    const std::string gz = Compress("gzip", text);  // from standard input: no name in the header
    std::string header = gz;
    header[10] ^= 0x02;  // BTYPE of the first block: dynamic Huffman codes (2) become reserved (3)
    std::string lengths = gz;
    lengths[13] = static_cast<char>(~lengths[13]);  // the first block's code lengths
    for (const std::string& bytes : {header, lengths}) {
        EXPECT_EQ(Run(Write("early.gz", bytes)), 0u);
        EXPECT_EQ(LinesCounted(*m_pDoc), 0);
    }
    for (const std::size_t at : {gz.size() / 3, gz.size() / 2, gz.size() - 40}) {
        SCOPED_TRACE(at);
        std::string flipped = gz;
        flipped[at] ^= 0x08;
        EXPECT_EQ(Run(Write("flipped.gz", flipped)), 0u);
        const std::string fromFile = Statistics(*m_pDoc);
        EXPECT_EQ(Run(FedInPieces(flipped)), 0u);
        EXPECT_EQ(Statistics(*m_pDoc), fromFile);
    }
}

// A zstd frame whose window is beyond the memory bound (zstd --long) is not damaged data: the run
// fails with a message that names the file, the window it needs and the command that reads it.
// Frames before it are counted; a window at the bound itself is decoded.
TEST_F(CompressedLogTest, AZstdWindowBeyondTheBoundIsNamedWithTheCommandThatReadsIt) {
    const std::string text = Lines(1, 3000);
    const struct {
        const char* tool;  // from standard input: the window stays as large as asked
        const char* pszWindowMiB;
        const char* pszLong;
    } cases[] = {
        {"zstd -q --long=31", "2048", "31"},
        {"zstd -q --zstd=wlog=28", "256", "28"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        const std::string path = Write("window.zst", Compress(c.tool, text));
        EXPECT_EQ(Run(path), 0u);
        EXPECT_EQ(LinesCounted(*m_pDoc), 0);
        const std::vector<std::string> ops = m_view.Ops();
        std::string expected = "message " + path;
        expected += " 需要 ";
        expected += c.pszWindowMiB;
        expected += " MiB 的 zstd 解压窗口，超过了 128 MiB 的内存上限。\n";
        expected += "请先解压再分析: zstd -dc --long=";
        expected += c.pszLong;
        expected += " " + path + " | quelbrin --report -";
        EXPECT_EQ(ops.back(), expected);
        EXPECT_EQ(ops[ops.size() - 2], "refresh " + std::to_string(kHintRunFailed));
    }

    const std::string first = Lines(5001, 6000);
    const std::string path =
        Write("frames.zst", Compress("zstd -q", first) + Compress("zstd -q --long=31", text));
    EXPECT_EQ(Run(path), 0u);
    EXPECT_EQ(Statistics(*m_pDoc), PlainStatistics(first));
    EXPECT_NE(m_view.Ops().back().find("--long=31"), std::string::npos);

    EXPECT_EQ(Run(Write("bound.zst", Compress("zstd -q --zstd=wlog=27", text))), 1u);
    EXPECT_EQ(Statistics(*m_pDoc), PlainStatistics(text));
}

// The document's view, as far as the worker sees it.
class CRecordingDocView final : public CView {
public:
    void OnUpdate(CView*, int) override {}
    std::shared_ptr<IAnalysisView> GetAnalysisView() override { return m_pView; }
    std::shared_ptr<CRecordingView> m_pView = std::make_shared<CRecordingView>();
};

TEST_F(CompressedLogTest, SeveralLogsAreReadAsOne) {
    // The first ends without a line feed: its last line ends with it, and the second log's first
    // line is a line of its own (malformed), as when each is read alone.
    const std::string a = Lines(1, 20000) + "10.0.0.1 - - [d] \"GET / HTTP/1.0\" 2";
    const std::string b = "00 7\n" + Lines(20001, 30000);
    const std::string c = Lines(30001, 45000);
    const std::string d = Lines(45001, 46000);
    const std::vector<std::string> paths = {
        Write("a.log", a), Write("b.log.gz", Compress("gzip", b)),
        Write("c.zst", Compress("zstd -q", c)), Write("d.log", d)};
    CRecordingDocView docView;
    m_pDoc->AddView(&docView);
    ASSERT_TRUE(m_pDoc->OnOpenDocuments(paths));
    EXPECT_EQ(m_pDoc->GetPathName(), paths.front());
    ASSERT_EQ(m_pDoc->m_pAnalyzeThread->Join(), 1u);
    EXPECT_EQ(Statistics(*m_pDoc), PlainStatistics(a + "\n" + b + c + d));
    EXPECT_EQ(LinesCounted(*m_pDoc), 46002);
    // The bar spans all of them.
    std::int64_t nSize = 0;
    for (const std::string& path : paths) nSize += static_cast<std::int64_t>(fs::file_size(path));
    EXPECT_EQ(docView.m_pView->Ops().front(), "range " + std::to_string(nSize));

    // Of several logs, the message names the damaged one; the lines before it are counted: the
    // first log's, and the whole lines gzip itself decodes from the damaged one.
    const std::string cut = Compress("gzip", c).substr(0, 1000);
    const std::string damaged = Write("damaged.gz", cut);
    const fs::path decoded = m_dir / "decoded";
    EXPECT_NE(std::system(
                  ("gzip -dc <'" + damaged + "' >'" + decoded.string() + "' 2>/dev/null").c_str()),
              0);
    const std::string before = WholeLines(ReadFile(decoded));
    ASSERT_FALSE(before.empty());
    docView.m_pView = std::make_shared<CRecordingView>();
    ASSERT_TRUE(m_pDoc->OnOpenDocuments({paths[0], damaged, paths[3]}));
    EXPECT_EQ(m_pDoc->m_pAnalyzeThread->Join(), 0u);
    EXPECT_EQ(docView.m_pView->Ops().back(),
              std::string("message ") + res::kFileReadError + "\n" + damaged);
    EXPECT_EQ(Statistics(*m_pDoc), PlainStatistics(a + "\n" + before));
    EXPECT_GT(LinesCounted(*m_pDoc), 20000);
    EXPECT_LT(LinesCounted(*m_pDoc), 46002);
    m_pDoc->RemoveView(&docView);
}

// The end of each log ends its last line, whether a line feed, a CR alone or nothing comes before
// it, and whatever the logs are compressed with: several logs count what each counts alone, and
// the line numbers run on across them.
TEST_F(CompressedLogTest, EachLogsEndEndsItsLastLine) {
    const std::string good = "10.9.9.9 - - [d] \"GET / HTTP/1.0\" 200 7";
    // Text that ends mid-record, as the tail of a log being written may: alone, a malformed line.
    const std::string cut = "10.8.8.8 - - [d] \"GET /";
    std::string crlf;
    for (const char ch : Lines(3001, 4000)) {
        if (ch == '\n' && !crlf.ends_with('\r')) crlf += '\r';
        crlf += ch;
    }
    const struct Log {
        const char* tool;  // nullptr: plain
        std::string text;
    } head{nullptr, Lines(1, 2000) + good}, gzHead{"gzip", Lines(1, 2000) + cut},
        zstHead{"zstd -q", crlf + good}, crHead{nullptr, Lines(1, 2000) + good + "\r"},
        crlfTail{"gzip", crlf + cut}, empty{nullptr, ""},
        plainTail{nullptr, "00 1\n" + Lines(5001, 6000)},
        gzTail{"gzip", cut + "\n" + Lines(6001, 7000)}, zstTail{"zstd -q", "\r\n" + crlf},
        // A line too long to keep, read past to the end of its log.
        overlong{nullptr, Lines(1, 10) + std::string(CLogReader::kMaxLineBytes + 10, 'x')};
    const struct {
        const char* name;
        std::vector<Log> logs;
    } cases[] = {
        {"plain-plain", {head, plainTail}},
        {"gzip-zstd", {gzHead, zstTail}},
        {"zstd-crlf-gzip", {zstHead, gzTail}},
        {"cr-alone-plain", {crHead, plainTail}},
        {"crlf-gzip-empty-zstd-plain", {crlfTail, empty, zstTail, plainTail}},
        {"overlong-plain", {overlong, plainTail}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> paths;
        std::string joined;
        std::vector<std::int64_t> expectedBad;
        std::int64_t nLinesBefore = 0;
        for (const Log& log : c.logs) {
            const std::string name = std::to_string(paths.size()) + ".log";
            paths.push_back(Write(name, log.tool ? Compress(log.tool, log.text) : log.text));
            // Each log alone: its lines, and its malformed ones numbered on from the logs before.
            ASSERT_EQ(Run(paths.back()), 1u);
            for (const std::int64_t nLine : m_pDoc->m_listBadLines)
                expectedBad.push_back(nLinesBefore + nLine);
            nLinesBefore += LinesCounted(*m_pDoc);
            joined += log.text;
            if (!log.text.empty() && !log.text.ends_with('\n')) joined += "\n";
        }
        ASSERT_TRUE(m_pDoc->OnOpenDocuments(paths));
        ASSERT_EQ(m_pDoc->m_pAnalyzeThread->Join(), 1u);
        EXPECT_EQ(LinesCounted(*m_pDoc), nLinesBefore);
        EXPECT_EQ(m_pDoc->m_listBadLines.ToVector(), expectedBad);
        EXPECT_EQ(Statistics(*m_pDoc), PlainStatistics(joined));
    }
}

}  // namespace
}  // namespace quelbrin
