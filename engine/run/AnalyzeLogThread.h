#pragma once

#include <cstdint>

namespace quelbrin {

class CLogAnalyzerDoc;
class IAnalysisView;

// The analysis run: reads the document's file from its first line to its last, folds every line
// into the document's statistics and keeps `pView` informed (it may be null). Returns 1 when the
// file was read to its end, 0 when it could not be read or the run was stopped.
unsigned AnalyzeLogThread(CLogAnalyzerDoc& doc, IAnalysisView* pView);

// The progress bar holds 32-bit values: byte counts of larger files are scaled down by a power of
// two so that the file's size fits.
struct ProgressScale {
    explicit ProgressScale(std::int64_t nSize) noexcept;
    int operator()(std::int64_t nBytes) const noexcept;  // clamped to 0..size
    std::int64_t nSize;
    int nShift = 0;
};

}  // namespace quelbrin
