#include "engine/run/LogAnalyzerDoc.h"

#include <chrono>
#include <exception>
#include <utility>

#include "engine/run/AnalysisView.h"
#include "engine/run/AnalyzeLogThread.h"

namespace quelbrin {

bool CLogAnalyzerDoc::OnNewDocument() {
    bool bRunResets = false;
    if (IsAnalysisRunning()) {
        m_bStop = true;
        if (!m_pAnalyzeThread->WaitFor(std::chrono::milliseconds(kCloseWaitMs))) {
            // A window must not freeze on a run that is slow to stop (a machine starved of CPU):
            // the run is still the only writer, so it makes the reset itself as it ends.
            std::lock_guard lock(m_mutexRun);
            bRunResets = m_bResetWhenRunEnds = m_bRunWrites;
        }
    }
    if (!CDocument::OnNewDocument()) return false;
    if (!bRunResets) {
        // The run, if any, has ended: nothing reads the paths or writes the statistics now.
        m_vecLogPaths.clear();
        ResetStatistics();
    }
    // While the run is still ending, the view keeps showing what it has until the run's own
    // refresh shows the zeros.
    UpdateAllViews(nullptr, kHintPlain);
    return true;
}

void CLogAnalyzerDoc::EndRun(IAnalysisView* pView) {
    {
        std::lock_guard lock(m_mutexRun);
        m_bRunWrites = false;
        if (!std::exchange(m_bResetWhenRunEnds, false)) return;
        // Under the lock: File New cannot decide to reset on its own while this one runs.
        ResetStatistics();
    }
    if (pView != nullptr) pView->Refresh(kHintPlain);
}

bool CLogAnalyzerDoc::OnOpenDocument(const std::string& strPath) {
    return OnOpenDocuments({strPath});
}

bool CLogAnalyzerDoc::OnOpenDocuments(std::vector<std::string> vecPaths) {
    if (IsAnalysisRunning() || vecPaths.empty()) return false;
    for (const std::string& strPath : vecPaths) {
        if (!CDocument::OnOpenDocument(strPath)) return false;
    }
    SetPathName(vecPaths.front());
    m_vecLogPaths = std::move(vecPaths);
    m_bStop = false;
    // The facts of the last run stand for its logs only until the next run starts, even one
    // that fails before it reads a line.
    m_vecLogFacts.clear();

    std::shared_ptr<IAnalysisView> pView;
    if (CView* pFirst = GetFirstView()) pView = pFirst->GetAnalysisView();
    {
        std::lock_guard lock(m_mutexRun);
        m_bRunWrites = true;
        m_bResetWhenRunEnds = false;
    }
    try {
        m_pAnalyzeThread =
            CWorkerThread::Start([pDoc = shared_from_this(), pView = std::move(pView)] {
                const unsigned nResult = AnalyzeLogThread(*pDoc, pView.get());
                pDoc->EndRun(pView.get());
                return nResult;
            });
    } catch (const std::exception&) {
        // No thread could be made (out of memory or of threads): no run, and the user is told.
        {
            std::lock_guard lock(m_mutexRun);
            m_bRunWrites = false;
        }
        if (GetPrompts() != nullptr) GetPrompts()->ShowRunFailure(RunFailure{});
        return false;
    }
    return true;
}

bool CLogAnalyzerDoc::CanCloseFrame() {
    if (IsAnalysisRunning()) {
        if (GetPrompts() == nullptr || !GetPrompts()->AskToStopRun()) return false;
        m_bStop = true;
        m_pAnalyzeThread->WaitFor(std::chrono::milliseconds(kCloseWaitMs));
    }
    return CDocument::CanCloseFrame();
}

void CLogAnalyzerDoc::SetPathName(const std::string& strPath) {
    CDocument::SetPathName(strPath);
    m_vecLogPaths = {strPath};
}

bool CLogAnalyzerDoc::SetAnalysisOptions(const AnalysisOptions& options) {
    if (IsAnalysisRunning()) return false;
    {
        std::lock_guard lock(m_mutexRun);
        // A run that File New gave up waiting for may still be writing the statistics.
        if (m_bRunWrites) return false;
    }
    CLogStatistics::SetAnalysisOptions(options);
    return true;
}

bool CLogAnalyzerDoc::IsAnalysisRunning() const {
    return m_pAnalyzeThread != nullptr && !m_pAnalyzeThread->HasEnded();
}

}  // namespace quelbrin
