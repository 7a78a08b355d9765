// Feeds arbitrary bytes to the whole reading path (file, decoder, reader thread, worker) and
// checks the run's outcome. The first byte picks what the rest is:
//   0  the file's bytes as they are: plain text, or gzip/zstd that may be damaged anywhere;
//   1  text, written to the file gzip-compressed and cut after as many bytes as the second byte
//      says (255: not cut);
//   2  the same with zstd.
// A compressed file read to its end must give the statistics of its text; one cut short must
// fail with the read error and never look complete. The same file is also read in blocks of 64
// bytes, so that nearly every line crosses a block: the lines must be the plain split of the text
// (all of it, or the whole lines before a cut), and as many as the run counted in its large blocks.
// Plain text is also run with every panel, alone and beside a filter, and with panels that read
// less of a line, and with time bounds that cut a minute: the panels the worker builds from each
// block's tallies and marks must be those of the same lines counted one by one.
#include <isa-l/igzip_lib.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "PanelRecords.h"
#include "ReaderLines.h"
#include "engine/input/LogDecoder.h"
#include "engine/input/LogInput.h"
#include "engine/lines/LineFilter.h"
#include "engine/run/AnalysisView.h"
#include "engine/run/AnalyzeLogThread.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "report/Messages.h"
#include "res/Strings.h"

namespace {

using quelbrin::CLogAnalyzerDoc;

void Check(bool bOk) {
    if (!bOk) std::abort();
}

class CMessageView final : public quelbrin::CNullAnalysisView {
public:
    void ShowFailure(const quelbrin::RunFailure& failure) override {
        strMessage = quelbrin::DescribeRunFailure(failure);
    }
    std::string strMessage;
};

struct Outcome {
    unsigned nResult = 0;
    std::string strMessage;
    std::int64_t nRequests = 0;
    quelbrin::CExactSum nBytes;
    std::size_t nMalformed = 0;
    std::size_t nHosts = 0;
    bool operator==(const Outcome&) const = default;
};

// `bytes` in an anonymous in-memory file, which closes when this goes.
class CMemoryFile {
public:
    explicit CMemoryFile(std::string_view bytes) : m_fd(::memfd_create("log", MFD_CLOEXEC)) {
        Check(m_fd >= 0);
        Check(::write(m_fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    }
    ~CMemoryFile() { ::close(m_fd); }
    CMemoryFile(const CMemoryFile&) = delete;
    CMemoryFile& operator=(const CMemoryFile&) = delete;
    std::string Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

private:
    const int m_fd;
};

// Runs the worker over `bytes` held in an anonymous in-memory file.
Outcome Analyse(std::string_view bytes) {
    const CMemoryFile file(bytes);
    auto pDoc = CLogAnalyzerDoc::Create();
    pDoc->SetPathName(file.Path());
    CMessageView view;
    Outcome outcome;
    outcome.nResult = quelbrin::AnalyzeLogThread(*pDoc, &view);
    outcome.strMessage = view.strMessage;
    outcome.nRequests = pDoc->m_nRequests;
    outcome.nBytes = pDoc->m_nTotalBytes;
    outcome.nMalformed = pDoc->m_listBadLines.size();
    outcome.nHosts = pDoc->m_mapHosts.size();
    return outcome;
}

// The worker's statistics and panels over `bytes` (in an anonymous in-memory file) with these
// options, against ParseLine's over the lines the reader splits the bytes into.
void CheckPanels(std::string_view bytes, const std::vector<quelbrin::test::ReaderLine>& lines,
                 const quelbrin::AnalysisOptions& options) {
    const CMemoryFile file(bytes);
    auto pDoc = CLogAnalyzerDoc::Create();
    Check(pDoc->SetAnalysisOptions(options));
    pDoc->SetPathName(file.Path());
    Check(quelbrin::AnalyzeLogThread(*pDoc, nullptr) == 1);
    quelbrin::CLogStatistics expected;
    expected.SetAnalysisOptions(options);
    std::int64_t n = 0;
    // An overlong line is malformed, as an empty one is.
    for (const quelbrin::test::ReaderLine& line : lines) expected.ParseLine(++n, line.strBytes);
    Check(quelbrin::ReferenceRecords(*pDoc) == quelbrin::ReferenceRecords(expected));
}

std::int64_t LinesCounted(const Outcome& outcome) {
    return outcome.nRequests + static_cast<std::int64_t>(outcome.nMalformed);
}

// Reads `bytes`, held in an anonymous in-memory file, through the reader in small blocks.
quelbrin::test::ReaderOutcome ReadInSmallBlocks(std::string_view bytes) {
    const CMemoryFile file(bytes);
    quelbrin::CLogInputChain input({file.Path()});
    Check(input.Open());
    quelbrin::test::ReaderOutcome lines = quelbrin::test::ReadAllLines(input, 64);
    Check(lines.strFault.empty());
    return lines;
}

bool IsPrefix(const std::vector<quelbrin::test::ReaderLine>& prefix,
              const std::vector<quelbrin::test::ReaderLine>& lines) {
    return prefix.size() <= lines.size() && std::equal(prefix.begin(), prefix.end(), lines.begin());
}

std::string Gzip(std::string_view text) {
    std::string out(text.size() + text.size() / 2 + 1024, '\0');
    isal_zstream stream;
    isal_deflate_init(&stream);
    stream.gzip_flag = IGZIP_GZIP;
    stream.end_of_stream = 1;
    stream.flush = NO_FLUSH;
    stream.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<std::uint32_t>(text.size());
    stream.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    stream.avail_out = static_cast<std::uint32_t>(out.size());
    Check(isal_deflate(&stream) == COMP_OK && stream.internal_state.state == ZSTATE_END);
    out.resize(stream.total_out);
    return out;
}

std::string Zstd(std::string_view text) {
    std::string out(ZSTD_compressBound(text.size()), '\0');
    const std::size_t n = ZSTD_compress(out.data(), out.size(), text.data(), text.size(), 1);
    Check(ZSTD_isError(n) == 0);
    out.resize(n);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    if (nSize < 2) return 0;
    const std::string_view input(reinterpret_cast<const char*>(pData), nSize);
    const unsigned char mode = pData[0];
    if (mode == 0) {
        const std::string_view bytes = input.substr(1);
        const Outcome outcome = Analyse(bytes);
        // Any bytes end as a complete run, as the read error, or as a zstd frame whose window
        // is beyond the memory bound (named with the command that reads it), never otherwise.
        Check(outcome.nResult == 1 ? outcome.strMessage.empty()
                                   : outcome.strMessage == quelbrin::res::kFileReadError ||
                                         outcome.strMessage.ends_with(" | quelbrin --report -"));
        const quelbrin::test::ReaderOutcome small = ReadInSmallBlocks(bytes);
        Check((small.endStatus == quelbrin::CLogFile::ReadStatus::kEnd) == (outcome.nResult == 1));
        if (outcome.nResult == 1)
            Check(static_cast<std::int64_t>(small.vecLines.size()) == LinesCounted(outcome));
        if (quelbrin::MakeLogDecoder(bytes.substr(0, quelbrin::kLogDecoderMagicBytes)) == nullptr) {
            Check(small.vecLines == quelbrin::test::PlainLines({std::string(bytes)}));
            quelbrin::AnalysisOptions options;
            options.nPanels = quelbrin::kPanelAll;
            CheckPanels(bytes, small.vecLines, options);
            options.vecStatuses = {"2xx", "404"};
            options.vecHosts = {"10.0.0.0/8"};
            CheckPanels(bytes, small.vecLines, options);
            // Panels that read less of a line than all of them do.
            options.nPanels =
                quelbrin::kPanelTime | quelbrin::kPanelErrors | quelbrin::kPanelReferrers;
            CheckPanels(bytes, small.vecLines, options);
            options = {};
            options.nPanels = quelbrin::kPanelHostStatus;
            CheckPanels(bytes, small.vecLines, options);
            // Time bounds within the minutes of the corpus's lines, which a block's lines read
            // minute by minute.
            options = {};
            options.nPanels = quelbrin::kPanelTime;
            Check(quelbrin::ParseTimeBound("2012-10-10T13:55:30+08:00", options.since.emplace()));
            Check(quelbrin::ParseTimeBound("2026-12-17T10:00:30", options.until.emplace()));
            CheckPanels(bytes, small.vecLines, options);
        }
        return 0;
    }
    if (mode > 2) return 0;
    const std::string_view text = input.substr(2);
    const std::string compressed = mode == 1 ? Gzip(text) : Zstd(text);
    const std::size_t nCut =
        pData[1] == 255 ? compressed.size() : compressed.size() * pData[1] / 255;
    const std::string_view file = std::string_view(compressed).substr(0, nCut);
    const Outcome outcome = Analyse(file);
    // Text that itself looks compressed is data once decoded, but would be decoded again on its
    // own: it has no plain reading to compare with.
    if (quelbrin::MakeLogDecoder(text.substr(0, quelbrin::kLogDecoderMagicBytes)) != nullptr)
        return 0;
    const std::vector<quelbrin::test::ReaderLine> textLines =
        quelbrin::test::PlainLines({std::string(text)});
    if (nCut == compressed.size()) {
        Check(outcome == Analyse(text));
        const quelbrin::test::ReaderOutcome small = ReadInSmallBlocks(file);
        Check(small.endStatus == quelbrin::CLogFile::ReadStatus::kEnd);
        Check(small.vecLines == textLines);
    } else if (nCut >= quelbrin::kLogDecoderMagicBytes) {
        Check(outcome.nResult == 0 && outcome.strMessage == quelbrin::res::kFileReadError);
        // Only lines before the cut are counted.
        const Outcome whole = Analyse(text);
        Check(LinesCounted(outcome) <= LinesCounted(whole));
        // In small blocks too: whole lines of the text, from its start, and a failed read.
        const quelbrin::test::ReaderOutcome small = ReadInSmallBlocks(file);
        Check(small.endStatus == quelbrin::CLogFile::ReadStatus::kError);
        Check(IsPrefix(small.vecLines, textLines));
    }
    return 0;
}
