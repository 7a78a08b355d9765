#pragma once

#include <QScrollArea>
#include <map>
#include <memory>

#include "engine/run/Document.h"
#include "report/ListCtrlEx.h"
#include "ui/AnalysisSink.h"

class QLabel;
class QProgressBar;

namespace quelbrin {

class CLogAnalyzerDoc;
class CReportTable;

// The statistics form: counters, the progress of a run, the host and status tables. A form laid
// out from template 101 that scrolls when the frame's client area is smaller than it.
//
// The worker's reports arrive through the sink as queued calls; the view itself runs on the GUI
// thread only, and reads the document's statistics there only while no run is in progress.
class CLogAnalyzerView final : public QScrollArea, public CView, private IAnalysisTarget {
    Q_OBJECT
public:
    explicit CLogAnalyzerView(QWidget* pParent = nullptr);
    ~CLogAnalyzerView() override;

    CLogAnalyzerDoc* GetDocument() const;
    // The control with the template's number, or nullptr.
    QWidget* GetDlgItem(int nId) const;
    CReportTable* HostTable() const { return m_pHostTable; }
    CReportTable* StatusTable() const { return m_pStatusTable; }

    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, int nHint) override;
    std::shared_ptr<IAnalysisView> GetAnalysisView() override;

    bool m_bInitialized = false;
    QProgressBar* m_ctrlProgress = nullptr;
    CListCtrlEx m_listStatus;
    CListCtrlEx m_listHost;

private:
    void CreateControls();
    void InsertColumnsOnce();
    QLabel* Label(int nId) const;

    void ApplyProgressRange(int nUpper) override;
    void ApplyProgressPos(int nPos) override;
    void ApplyLineText(const std::string& text) override;
    void ApplyMalformedText(const std::string& text) override;
    void ApplySnapshot(FormSnapshot& form) override;
    void ApplyFailure(const RunFailure& failure) override;

    QWidget* m_pForm = nullptr;
    std::map<int, QWidget*> m_mapControls;
    CReportTable* m_pStatusTable = nullptr;
    CReportTable* m_pHostTable = nullptr;
    int m_nProgressUpper = 100;
    std::shared_ptr<CAnalysisSink> m_pSink;
};

}  // namespace quelbrin
