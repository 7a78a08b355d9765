#include "engine/run/AnalyzeLogThread.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/run/AnalysisView.h"
#include "engine/util/DecimalText.h"
#include "engine/tables/HostPrefetch.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "engine/input/LogDecoder.h"
#include "engine/input/LogFile.h"
#include "engine/input/LogInput.h"
#include "engine/input/LogReader.h"
#include "res/Strings.h"

namespace quelbrin {
namespace {

constexpr std::int64_t kLineTextEvery = 300;
constexpr std::int64_t kProgressEvery = 3000;

// `path` as a shell reads it back: quoted unless it is plain.
std::string ShellWord(const std::string& path) {
    const bool bPlain = !path.empty() && std::all_of(path.begin(), path.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
               std::string_view("/._-+,:@=%").find(c) != std::string_view::npos;
    });
    if (bPlain) return path;
    std::string word = "'";
    for (const char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// The message for a zstd frame whose window is beyond the memory bound: what it needs and the
// command that reads it anyway, decoded by zstd itself into standard input.
std::string WindowTooLargeMessage(const std::string& path, std::uint64_t nWindow) {
    int nLog = 0;
    while (nLog < 63 && (std::uint64_t{1} << nLog) < nWindow) ++nLog;
    const std::string values[] = {
        path,
        std::to_string((nWindow + (1U << 20) - 1) >> 20),
        std::to_string((std::uint64_t{1} << kZstdWindowLogMax) >> 20),
        std::to_string(nLog),
        path == kStandardInputPath ? std::string("-") : ShellWord(path),
    };
    // %1 to %5, in one pass: a file name may hold a "%".
    std::string text;
    const std::string_view format = res::kZstdWindowTooLarge;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] >= '1' &&
            format[i + 1] <= '5') {
            text += values[format[i + 1] - '1'];
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

}  // namespace

ProgressScale::ProgressScale(std::int64_t nFileSize) noexcept
    : nSize(std::max<std::int64_t>(nFileSize, 0)) {
    while ((nSize >> nShift) > INT_MAX) ++nShift;
}

int ProgressScale::operator()(std::int64_t nBytes) const noexcept {
    return static_cast<int>(std::clamp<std::int64_t>(nBytes, 0, nSize) >> nShift);
}

namespace {

unsigned AnalyzeLog(CLogAnalyzerDoc& doc, IAnalysisView& view) {
    const bool bSeveralLogs = doc.GetLogPaths().size() > 1;
    CLogInputChain input(doc.GetLogPaths());
    if (doc.RecordsLogFacts()) input.RecordFacts();
    if (!input.Open()) {
        view.ShowMessage(res::kFileOpenError);
        return 0;
    }
    const ProgressScale progress(input.Size());

    doc.ResetStatistics();
    doc.m_vecLogFacts.clear();
    view.SetProgressRange(progress(progress.nSize));
    view.Refresh(kHintRunStarted);

    std::int64_t n = 0;
    std::int64_t sum = 0;
    CLogReader reader(input, doc.m_bStop);
    while (const CLogReader::Block* pBlock = reader.NextBlock()) {
        const std::vector<LineRecord>& records = pBlock->vecRecords;
        // Compressed text is longer than its file: its progress is how far into the file it is.
        const std::int64_t nCompressedOffset = pBlock->nCompressedOffset;
        for (std::size_t i = 0; i < records.size(); ++i) {
            PrefetchHosts(doc.m_mapHosts, records, i);
            if (doc.m_bStop.load(std::memory_order_relaxed)) return 0;
            const LineRecord& record = records[i];
            sum += static_cast<std::int64_t>(record.nLength);
            ++n;
            doc.CountLine(n, record.bWellFormed, record.parsed, record.nHostHash);
            if (n % kLineTextEvery == 0) view.SetLineText(CDecimalText(n));
            if (!doc.m_listBadLines.empty()) {
                view.SetMalformedText(
                    CDecimalText(static_cast<std::int64_t>(doc.m_listBadLines.size())));
            }
            if (n % kProgressEvery == 0)
                view.SetProgressPos(progress(nCompressedOffset < 0 ? sum : nCompressedOffset));
        }
    }
    switch (reader.EndStatus()) {
        case CLogFile::ReadStatus::kEnd:
            break;
        case CLogFile::ReadStatus::kError:
            // The lines before the failure are counted, and the whole form shows them: the line
            // text, the counters and the tables, before the message, which the window shows
            // beside them. The window's own update after an open shows the counters of the same
            // statistics, so the form is the same whether it comes before this refresh or after.
            view.SetLineText(CDecimalText(n));
            view.Refresh(kHintRunFailed);
            if (const std::uint64_t nWindow = input.RefusedWindow(); nWindow > 0) {
                // Not damaged: too large for the memory bound. The message names the file.
                view.ShowMessage(WindowTooLargeMessage(input.CurrentPath(), nWindow));
            } else if (bSeveralLogs) {
                // Of several logs, the message names the one that failed.
                view.ShowMessage(std::string(res::kFileReadError) + "\n" + input.CurrentPath());
            } else {
                view.ShowMessage(res::kFileReadError);
            }
            return 0;
        default:
            return 0;
    }

    view.SetProgressPos(progress(progress.nSize));
    view.SetLineText(CDecimalText(n));
    doc.m_vecLogFacts = input.TakeFacts();
    view.Refresh(kHintRunFinished);
    // A stop that came during the refill (File New, closing the window) cut it short: the run
    // was stopped, not finished.
    if (doc.m_bStop.exchange(true)) return 0;
    return 1;
}

}  // namespace

unsigned AnalyzeLogThread(CLogAnalyzerDoc& doc, IAnalysisView* pView) {
    CNullAnalysisView noView;
    IAnalysisView& view = pView != nullptr ? *pView : noView;
    try {
        return AnalyzeLog(doc, view);
    } catch (...) {
        // Nothing may end the program from here (out of memory, most likely): the run fails as
        // a read error does, and the tables keep what they showed.
    }
    try {
        view.ShowMessage(res::kFileReadError);
    } catch (...) {
        // Not even the message could be queued: the result still says the run failed.
    }
    return 0;
}

}  // namespace quelbrin
