/*
 * Runs the analysis of a log on a background thread and keeps document commands in step with it.
 * Opening a log refuses to overlap a run, clears m_bStop and starts the worker. Starting afresh
 * and closing both raise m_bStop, but the first waits without limit before resetting the
 * statistics, while the second gives up after kCloseWaitMs.
 */
#include "engine/LogAnalyzerDoc.h"

#include <exception>

#include "engine/AnalysisView.h"
#include "engine/AnalyzeLogThread.h"
#include "res/Strings.h"

namespace quelbrin {

bool CLogAnalyzerDoc::OnNewDocument() {
    if (IsAnalysisRunning()) {
        m_bStop = true;
        m_pAnalyzeThread->Join();
    }
    if (!CDocument::OnNewDocument()) return false;
    ResetStatistics();
    UpdateAllViews(nullptr, kHintPlain);
    return true;
}

bool CLogAnalyzerDoc::OnOpenDocument(const std::string& strPath) {
    if (IsAnalysisRunning()) return false;
    if (!CDocument::OnOpenDocument(strPath)) return false;
    SetPathName(strPath);
    // Clears the stop request an earlier run may have left, before the new worker can see it.
    m_bStop = false;

    std::shared_ptr<IAnalysisView> pView;
    if (CView* pFirst = GetFirstView()) pView = pFirst->GetAnalysisView();
    try {
        // The lambda's shared pointers keep document and view alive until the worker returns; with
        // no view it gets a null pointer.
        m_pAnalyzeThread =
            CWorkerThread::Start([pDoc = shared_from_this(), pView = std::move(pView)] {
                return AnalyzeLogThread(*pDoc, pView.get());
            });
    } catch (const std::exception&) {
        // No thread could be made (out of memory or of threads): no run, and the user is told.
        if (GetPrompts() != nullptr) GetPrompts()->ShowWarning(res::kFileReadError);
        return false;
    }
    return true;
}

bool CLogAnalyzerDoc::CanCloseFrame() {
    if (IsAnalysisRunning()) {
        if (GetPrompts() == nullptr || !GetPrompts()->AskYesNo(res::kCloseWhileRunning))
            return false;
        m_bStop = true;
        m_pAnalyzeThread->WaitFor(std::chrono::milliseconds(kCloseWaitMs));
    }
    return CDocument::CanCloseFrame();
}

bool CLogAnalyzerDoc::IsAnalysisRunning() const {
    return m_pAnalyzeThread != nullptr && !m_pAnalyzeThread->HasEnded();
}

}  // namespace quelbrin
