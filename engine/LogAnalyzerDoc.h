#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/Document.h"
#include "engine/LogStatistics.h"
#include "engine/WorkerThread.h"

namespace quelbrin {

// The one document: the statistics of the current log and the run that fills them.
//
// Always owned by a std::shared_ptr: a run shares the document, so a window that gives up
// waiting for a stopped run can go away while the run finishes on its own.
class CLogAnalyzerDoc : public CDocument,
                        public CLogStatistics,
                        public std::enable_shared_from_this<CLogAnalyzerDoc> {
public:
    static std::shared_ptr<CLogAnalyzerDoc> Create() {
        return std::shared_ptr<CLogAnalyzerDoc>(new CLogAnalyzerDoc());
    }

    // Resets the statistics and shows zeros. A run in progress is stopped and waited for first:
    // the statistics are never reset while the worker writes them.
    bool OnNewDocument() override;
    // Starts the analysis of `strPath` and returns at once; false while a run is in progress
    // or when the file cannot be opened.
    bool OnOpenDocument(const std::string& strPath) override;
    // The same for several logs read one after the other as if they were one file (the report
    // command's `FILE...`); each must open. The path name becomes the first.
    bool OnOpenDocuments(std::vector<std::string> vecPaths);
    // While a run is in progress asks whether to stop it; on Yes stops it and waits up to
    // kCloseWaitMs for it to end.
    bool CanCloseFrame() override;

    bool IsAnalysisRunning() const;

    // Also makes that file the only log a run reads.
    void SetPathName(const std::string& strPath) override;
    // The logs a run reads, in order: the path name alone unless several were opened together.
    const std::vector<std::string>& GetLogPaths() const { return m_vecLogPaths; }

    static constexpr int kCloseWaitMs = 1000;

    std::shared_ptr<CWorkerThread> m_pAnalyzeThread;
    std::atomic<bool> m_bStop{false};

private:
    CLogAnalyzerDoc() = default;

    std::vector<std::string> m_vecLogPaths;
};

}  // namespace quelbrin
