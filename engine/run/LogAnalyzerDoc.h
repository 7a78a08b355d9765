#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/input/LogFacts.h"
#include "engine/run/Document.h"
#include "engine/run/WorkerThread.h"
#include "engine/tables/LogStatistics.h"

namespace quelbrin {

class IAnalysisView;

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

    // Resets the statistics and shows zeros. A run in progress is asked to stop and given up to
    // kCloseWaitMs to end (every step of a run looks at the stop flag many times a second). The
    // statistics are never reset while the worker writes them: a run that has not ended by then
    // resets them itself as it ends, and its view shows the zeros.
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

    // The panels and filter of the next runs (kept until set again, also across File New).
    // Refused while a run is in progress, which reads them; resets the statistics otherwise.
    bool SetAnalysisOptions(const AnalysisOptions& options);
    using CLogStatistics::GetAnalysisOptions;

    // Also makes that file the only log a run reads.
    void SetPathName(const std::string& strPath) override;
    // The logs a run reads, in order: the path name alone unless several were opened together.
    const std::vector<std::string>& GetLogPaths() const { return m_vecLogPaths; }

    // Whether the next runs record the LogFacts of each log they read (for saving a run).
    void SetRecordLogFacts(bool bRecord) { m_bRecordLogFacts = bRecord; }
    bool RecordsLogFacts() const { return m_bRecordLogFacts; }

    static constexpr int kCloseWaitMs = 1000;

    std::shared_ptr<CWorkerThread> m_pAnalyzeThread;
    std::atomic<bool> m_bStop{false};
    // The facts of the logs of the last run that read all of them, when asked to record them;
    // written by the worker as the run finishes.
    std::vector<LogFacts> m_vecLogFacts;

private:
    CLogAnalyzerDoc() = default;

    // On the worker's thread once the run has returned: from here on it writes nothing, unless
    // File New left the reset to it.
    void EndRun(IAnalysisView* pView);

    std::vector<std::string> m_vecLogPaths;
    bool m_bRecordLogFacts = false;
    std::mutex m_mutexRun;             // guards the two flags below
    bool m_bRunWrites = false;         // a run has started and not yet reached EndRun
    bool m_bResetWhenRunEnds = false;  // File New gave up waiting: the run resets at its end
};

}  // namespace quelbrin
