#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "engine/run/Document.h"
#include "report/FormSnapshot.h"

namespace quelbrin {

// The form view without a window: the window's form as a snapshot, refreshed in place by the
// worker, so that the report command can print it once the run has ended.
class CReportView final : public CView {
public:
    // With `bShowProgress` the run's progress is drawn as a bar on standard error.
    explicit CReportView(bool bShowProgress);
    ~CReportView() override;

    void OnUpdate(CView* pSender, int nHint) override;
    std::shared_ptr<IAnalysisView> GetAnalysisView() override;

    // Removes the progress bar from the terminal, if one is shown.
    void ClearProgress();

    const FormSnapshot& GetForm() const { return m_form; }

    // Work done while the form of a finished run is built, on another core beside it: once, on
    // the worker's thread, when the statistics and the logs' facts are final. Both only read the
    // document. The work must not throw.
    void SetWhileFormIsBuilt(std::function<void()> work) { m_whileFormIsBuilt = std::move(work); }

private:
    class CAnalysisView;
    friend class CAnalysisView;

    void SetProgressRange(int nUpper);
    void SetProgressPos(int nPos);
    void ShowMessage(std::string_view text);

    FormSnapshot m_form;
    std::function<void()> m_whileFormIsBuilt;

    bool m_bShowProgress;
    std::mutex m_mutexProgress;  // the bar is drawn by the worker and cleared by the command
    int m_nProgressUpper = 0;
    int m_nProgressPercent = -1;  // as drawn; -1 when no bar is on the terminal
    std::shared_ptr<IAnalysisView> m_pAnalysisView;
};

}  // namespace quelbrin
