#include "engine/run/AnalyzeLogThread.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/input/LogDecoder.h"
#include "engine/input/LogFile.h"
#include "engine/input/LogInput.h"
#include "engine/input/LogReader.h"
#include "engine/lines/LineFields.h"
#include "engine/run/AnalysisView.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "engine/tables/HostPrefetch.h"
#include "engine/util/DecimalText.h"

namespace quelbrin {
namespace {

constexpr std::int64_t kLineTextEvery = 300;
constexpr std::int64_t kProgressEvery = 3000;

}  // namespace

ProgressScale::ProgressScale(std::int64_t nFileSize) noexcept
    : nSize(std::max<std::int64_t>(nFileSize, 0)) {
    while ((nSize >> nShift) > INT_MAX) ++nShift;
}

int ProgressScale::operator()(std::int64_t nBytes) const noexcept {
    return static_cast<int>(std::clamp<std::int64_t>(nBytes, 0, nSize) >> nShift);
}

namespace {

// Counts the lines of one block, in order, but for the time panel (see CountMinutes) and the keyed
// panels (CountKeys); returns how many it counted, fewer than the block's when the run was
// stopped. With kFields what the splitting side noted of each line goes along (the filter and the
// host-by-status panel), without it the loop is the plain one.
template <bool kFields>
[[gnu::always_inline]] inline std::size_t CountBlock(CLogAnalyzerDoc& doc, IAnalysisView& view,
                                                     const CLogReader::Block& block,
                                                     const ProgressScale& progress, std::int64_t& n,
                                                     std::int64_t& sum) {
    const LineRecords& records = block.vecRecords;
    // Compressed text is longer than its file: its progress is how far into the file it is.
    const std::int64_t nCompressedOffset = block.nCompressedOffset;
    const bool bHostClasses = kFields && doc.m_panels.IsAsked(kPanelHostStatus);
    for (std::size_t i = 0; i < records.size(); ++i) {
        PrefetchHosts(doc.m_mapHosts, records, i);
        if constexpr (kFields) {
            if (bHostClasses) PrefetchHostClasses(doc.m_panels, doc.m_mapHosts, records, i);
        }
        if (doc.m_bStop.load(std::memory_order_relaxed)) return i;
        const LineRecord& record = records[i];
        sum += static_cast<std::int64_t>(record.nLength);
        ++n;
        if constexpr (kFields) {
            doc.CountBlockLine(n, record.bWellFormed, record.parsed, record.nHostHash,
                               block.marks.IsLeftOut(i));
        } else {
            doc.CountLine(n, record.bWellFormed, record.parsed, record.nHostHash);
        }
        if (n % kLineTextEvery == 0) view.SetLineText(CDecimalText(n));
        if (!doc.m_listBadLines.empty()) {
            view.SetMalformedText(
                CDecimalText(static_cast<std::int64_t>(doc.m_listBadLines.size())));
        }
        if (n % kProgressEvery == 0)
            view.SetProgressPos(progress(nCompressedOffset < 0 ? sum : nCompressedOffset));
    }
    return records.size();
}

// Adds the time panel's requests of the block's first nCounted lines, a minute mark at a time.
void CountMinutes(CTimePanel& time, const CLogReader::Block& block, std::size_t nCounted) {
    const std::vector<MinuteMark>& vecMinutes = block.marks.Minutes();
    for (std::size_t m = 0; m < vecMinutes.size() && vecMinutes[m].nLine < nCounted; ++m) {
        const std::size_t nEnd =
            m + 1 < vecMinutes.size() ? vecMinutes[m + 1].nLine : block.vecRecords.size();
        if (nEnd <= nCounted) {
            time.Add(vecMinutes[m]);
            continue;
        }
        // The run stopped within the mark's lines: only those counted are added, so that the
        // panel still adds up to the requests.
        MinuteMark counted = vecMinutes[m];
        counted.sums = {};
        for (std::size_t i = counted.nLine; i < nCounted; ++i) {
            const LineRecord& record = block.vecRecords[i];
            if (record.bWellFormed && !block.marks.IsLeftOut(i))
                counted.sums.Add(record.parsed.nStatus, record.parsed.nSize);
        }
        time.Add(counted);
    }
}

// Adds the keyed panels' keys of the block's first nCounted lines: its tallies when it was counted
// whole, else those lines read again one by one (the run was stopped within the block).
void CountKeys(CLogAnalyzerDoc& doc, const CLogReader::Block& block, std::size_t nCounted) {
    if (nCounted == block.vecRecords.size()) {
        doc.AddKeyTallies(block.marks.Keys());
        return;
    }
    const char* p = block.arrData.begin();
    const char* const pEnd = p + block.nLineBytes;
    for (std::size_t i = block.bOverlongFirst ? 1 : 0; i < nCounted; ++i) {
        const LineRecord& record = block.vecRecords[i];
        const std::string_view line(p, record.nLength);
        // The line's terminator (LF, or CR LF) follows it, unless it ends the text.
        const void* pLf = std::memchr(p + record.nLength, '\n',
                                      static_cast<std::size_t>(pEnd - (p + record.nLength)));
        p = pLf != nullptr ? static_cast<const char*>(pLf) + 1 : pEnd;
        if (record.bWellFormed && !block.marks.IsLeftOut(i)) doc.CountKeyedPanelsOf(line);
    }
}

unsigned AnalyzeLog(CLogAnalyzerDoc& doc, IAnalysisView& view) {
    const bool bSeveralLogs = doc.GetLogPaths().size() > 1;
    CLogInputChain input(doc.GetLogPaths());
    if (doc.RecordsLogFacts()) input.RecordFacts();
    if (!input.Open()) {
        view.ShowFailure({RunFailure::Kind::kOpen, {}, 0});
        return 0;
    }
    const ProgressScale progress(input.Size());

    doc.ResetStatistics();
    doc.m_vecLogFacts.clear();
    view.SetProgressRange(progress(progress.nSize));
    view.Refresh(kHintRunStarted);

    // The options were set before the run and stay as they are while it goes.
    const CFieldReader fieldReader(doc.GetAnalysisOptions());
    // The time panel alone counts per minute mark: each line is counted as without panels.
    const bool bPerLine =
        fieldReader.Filter().IsActive() || (doc.m_panels.Asked() & ~kPanelTime) != 0;
    doc.m_vecLogSpans.assign(doc.GetLogPaths().size(), LogTimeSpan{});

    std::int64_t n = 0;
    std::int64_t sum = 0;
    CLogReader reader(input, doc.m_bStop, &fieldReader);
    while (const CLogReader::Block* pBlock = reader.NextBlock()) {
        // One choice per block: a run without panels or filter counts as it always has.
        const std::size_t nCounted = bPerLine
                                         ? CountBlock<true>(doc, view, *pBlock, progress, n, sum)
                                         : CountBlock<false>(doc, view, *pBlock, progress, n, sum);
        CountMinutes(doc.m_panels.m_time, *pBlock, nCounted);
        if (fieldReader.TalliesKeys()) CountKeys(doc, *pBlock, nCounted);
        if (nCounted < pBlock->vecRecords.size()) return 0;
        if (pBlock->span.bHasTime && pBlock->nLog < doc.m_vecLogSpans.size()) {
            LogTimeSpan& span = doc.m_vecLogSpans[pBlock->nLog];
            if (!span.bHasTime) span.first = pBlock->span.first;
            span.last = pBlock->span.last;
            span.bHasTime = true;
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
                view.ShowFailure({RunFailure::Kind::kWindowTooLarge, input.CurrentPath(), nWindow});
            } else if (bSeveralLogs) {
                // Of several logs, the message names the one that failed.
                view.ShowFailure({RunFailure::Kind::kRead, input.CurrentPath(), 0});
            } else {
                view.ShowFailure({RunFailure::Kind::kRead, {}, 0});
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
        view.ShowFailure(RunFailure{});
    } catch (...) {
        // Not even the message could be queued: the result still says the run failed.
    }
    return 0;
}

}  // namespace quelbrin
