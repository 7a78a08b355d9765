/*
 * Runs one analysis of the document's log: opens the file, clears the old statistics, feeds each
 * line to the document's ParseLine and keeps the view informed. The document holds the results,
 * while the line and byte counts live only in the loop. A stop request through m_bStop, or a
 * failure to open or read, returns 0 without the finishing refresh; a complete run returns 1 after
 * it.
 */
#include "engine/AnalyzeLogThread.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <string_view>

#include "engine/AnalysisView.h"
#include "engine/LogAnalyzerDoc.h"
#include "engine/LogFile.h"
#include "res/Strings.h"

namespace quelbrin {
namespace {

constexpr std::int64_t kLineTextEvery = 300;
constexpr std::int64_t kProgressEvery = 3000;

// Stands in when the document has no view, so that the loop needs no checks.
class CNoView final : public IAnalysisView {
public:
    void SetProgressRange(int) override {}
    void SetProgressPos(int) override {}
    void SetLineText(std::string_view) override {}
    void SetMalformedText(std::string_view) override {}
    void Refresh(int) override {}
    void ShowMessage(std::string_view) override {}
};

// Formats a number without allocating. The view points into the object, so text passed as
// SetLineText(CDecimal(n)) is valid only during that call.
class CDecimal {
public:
    explicit CDecimal(std::int64_t n) noexcept {
        m_nLen = static_cast<std::size_t>(std::to_chars(m_sz, m_sz + sizeof m_sz, n).ptr - m_sz);
    }
    operator std::string_view() const noexcept { return {m_sz, m_nLen}; }

private:
    char m_sz[24];
    std::size_t m_nLen;
};

}  // namespace

// Halves the size until it fits an int: 3,221,225,472 bytes exceed INT_MAX, so the shift becomes 1
// and the range 1,610,612,736.
ProgressScale::ProgressScale(std::int64_t nFileSize) noexcept : nSize(std::max<std::int64_t>(nFileSize, 0)) {
    while ((nSize >> nShift) > INT_MAX) ++nShift;
}

int ProgressScale::operator()(std::int64_t nBytes) const noexcept {
    return static_cast<int>(std::clamp<std::int64_t>(nBytes, 0, nSize) >> nShift);
}

unsigned AnalyzeLogThread(CLogAnalyzerDoc& doc, IAnalysisView* pView) {
    CNoView noView;
    IAnalysisView& view = pView != nullptr ? *pView : noView;

    CLogFile file;
    if (!file.Open(doc.GetPathName())) {
        view.ShowMessage(res::kFileOpenError);
        return 0;
    }
    const ProgressScale progress(file.Size());

    // Comes after the open, so a file that cannot be opened leaves the previous statistics in
    // place.
    doc.ResetStatistics();
    view.SetProgressRange(progress(progress.nSize));
    view.Refresh(kHintRunStarted);

    std::int64_t n = 0;
    std::int64_t sum = 0;
    bool bStopped = false;
    // Everything but the bookkeeping of one line is in ParseLine; this is the hot loop.
    const auto onLine = [&](std::string_view line) {
        if (doc.m_bStop.load(std::memory_order_relaxed)) {
            bStopped = true;
            return false;
        }
        sum += static_cast<std::int64_t>(line.size());
        ++n;
        doc.ParseLine(n, line);
        if (n % kLineTextEvery == 0) view.SetLineText(CDecimal(n));
        if (!doc.m_listBadLines.empty()) {
            view.SetMalformedText(CDecimal(static_cast<std::int64_t>(doc.m_listBadLines.size())));
        }
        if (n % kProgressEvery == 0) view.SetProgressPos(progress(sum));
        return true;
    };
    const CLogFile::ReadResult result = file.ForEachLine(onLine, doc.m_bStop);
    if (bStopped || result == CLogFile::ReadResult::kStopped) return 0;
    if (result == CLogFile::ReadResult::kError) {
        view.ShowMessage(res::kFileReadError);
        return 0;
    }

    // The loop reports only at multiples of its intervals, so the final position and line count
    // are set here.
    view.SetProgressPos(progress(progress.nSize));
    view.SetLineText(CDecimal(n));
    view.Refresh(kHintRunFinished);
    doc.m_bStop = true;
    return 1;
}

}  // namespace quelbrin
