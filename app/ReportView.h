#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/Document.h"
#include "report/ListCtrlEx.h"
#include "report/ReportPrinter.h"

namespace quelbrin {

// The form view without a window: the same fields, tables and updates as the window's form, kept
// in memory so that the report command can print them once the run has ended.
class CReportView final : public CView {
public:
    // With `bShowProgress` the run's progress is drawn as a bar on standard error.
    explicit CReportView(bool bShowProgress);
    ~CReportView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, int nHint) override;
    std::shared_ptr<IAnalysisView> GetAnalysisView() override;

    // Removes the progress bar from the terminal, if one is shown.
    void ClearProgress();

    const FormTexts& GetForm() const { return m_form; }
    const CListCtrlEx& GetHostList() const { return m_listHost; }
    const CListCtrlEx& GetStatusList() const { return m_listStatus; }

private:
    class CAnalysisView;
    friend class CAnalysisView;

    void SetProgressRange(int nUpper);
    void SetProgressPos(int nPos);
    void ShowMessage(std::string_view text);

    bool m_bInitialized = false;
    FormTexts m_form;
    CListCtrlEx m_listStatus;
    CListCtrlEx m_listHost;

    bool m_bShowProgress;
    std::mutex m_mutexProgress;  // the bar is drawn by the worker and cleared by the command
    int m_nProgressUpper = 0;
    int m_nProgressPercent = -1;  // as drawn; -1 when no bar is on the terminal
    std::shared_ptr<IAnalysisView> m_pAnalysisView;
};

}  // namespace quelbrin
