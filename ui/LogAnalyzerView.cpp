#include "ui/LogAnalyzerView.h"

#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <algorithm>

#include "engine/run/LogAnalyzerDoc.h"
#include "report/Messages.h"
#include "report/ReportTexts.h"
#include "report/TableRefill.h"
#include "res/FormTemplate.h"
#include "res/Strings.h"
#include "ui/DetailsWindow.h"
#include "ui/DialogUnits.h"
#include "ui/ReportTable.h"
#include "ui/Text.h"
#include "ui/TranslatedFit.h"

namespace quelbrin {

using res::ControlKind;

CLogAnalyzerView::CLogAnalyzerView(QWidget* pParent)
    : QScrollArea(pParent),
      m_pSink(CAnalysisSink::Create(this, static_cast<IAnalysisTarget*>(this))) {
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::NoFrame);
    CreateControls();
}

CLogAnalyzerView::~CLogAnalyzerView() {
    // Late reports of a run that outlives the window are dropped from here on.
    m_pSink->Detach();
    // The tables watch the row stores, which are members: they must go before the stores do.
    delete takeWidget();
    qDeleteAll(findChildren<CDetailsWindow*>(Qt::FindDirectChildrenOnly));
}

void CLogAnalyzerView::CreateControls() {
    m_pForm = new QWidget;
    const QFont font = DialogFont(res::kDialogFontFace, res::kDialogFontPoints);
    m_pForm->setFont(font);
    const CDialogUnits units(font);
    m_pForm->setFixedSize(units.MapX(res::kFormWidth), units.MapY(res::kFormHeight));

    std::vector<TemplateLabel> vecFixedLabels;
    for (const res::DialogControl& control : res::kForm101) {
        const QString text = Tr(control.pszText);
        QWidget* pWidget = nullptr;
        switch (control.kind) {
            case ControlKind::kGroupBox:
                pWidget = new QGroupBox(text, m_pForm);
                break;
            case ControlKind::kListView:
                if (control.nId == res::IDC_HOST_LIST) {
                    pWidget = m_pHostTable = new CReportTable(m_listHost, m_pForm);
                } else {
                    pWidget = m_pStatusTable = new CReportTable(m_listStatus, m_pForm);
                }
                break;
            case ControlKind::kProgressBar:
                m_ctrlProgress = new QProgressBar(m_pForm);
                m_ctrlProgress->setTextVisible(false);
                m_ctrlProgress->setRange(0, m_nProgressUpper);
                m_ctrlProgress->setValue(0);
                pWidget = m_ctrlProgress;
                break;
            default: {
                auto* pLabel = new QLabel(text, m_pForm);
                pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                pLabel->setTextFormat(Qt::PlainText);
                if (control.nId == res::IDC_STATIC)
                    vecFixedLabels.push_back({pLabel, QString::fromUtf8(control.pszText)});
                pWidget = pLabel;
                break;
            }
        }
        pWidget->setGeometry(units.MapRect(control.x, control.y, control.cx, control.cy));
        if (control.nId != res::IDC_STATIC) {
            pWidget->setObjectName(QString::number(control.nId));
            m_mapControls[control.nId] = pWidget;
        }
    }
    // The boxes fit the Chinese texts; a translation may need more room (a character apart).
    FitTranslatedLabels(vecFixedLabels, units.BaseX());
    // The group box comes after its labels in the template; keep it behind them.
    for (QGroupBox* pBox : m_pForm->findChildren<QGroupBox*>()) pBox->lower();
    setWidget(m_pForm);
}

QWidget* CLogAnalyzerView::GetDlgItem(int nId) const {
    const auto it = m_mapControls.find(nId);
    return it == m_mapControls.end() ? nullptr : it->second;
}

QLabel* CLogAnalyzerView::Label(int nId) const {
    return qobject_cast<QLabel*>(GetDlgItem(nId));
}

CLogAnalyzerDoc* CLogAnalyzerView::GetDocument() const {
    return dynamic_cast<CLogAnalyzerDoc*>(CView::GetDocument());
}

void CLogAnalyzerView::OnInitialUpdate() {
    // A thin sunken edge around the form, as the form's static edge.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    CView::OnInitialUpdate();
    InsertColumnsOnce();
}

void CLogAnalyzerView::InsertColumnsOnce() {
    if (m_bInitialized) return;
    InsertHostColumns(m_listHost);
    InsertStatusColumns(m_listStatus);
    for (std::size_t i = 0; i < kPanelTables; ++i)
        InsertPanelColumns(static_cast<PanelTable>(i), m_listPanels[i]);
    m_bInitialized = true;
}

void CLogAnalyzerView::OnUpdate(CView*, int nHint) {
    // Reports already queued by a run come first, so that an update made after the run (File
    // New) is not overwritten by the run's last report arriving later.
    m_pSink->Drain();
    CLogAnalyzerDoc* pDoc = GetDocument();
    // While a run is in progress the worker owns the statistics: its own refreshes show them.
    if (pDoc == nullptr || pDoc->IsAnalysisRunning()) return;
    FormSnapshot form;
    RefreshForm(*pDoc, nHint, form);
    ApplySnapshot(form);
    // A new document has no panels; a finished run's stay until the next one's arrive.
    if (pDoc->GetLogPaths().empty() && m_nPanels != 0) {
        PanelSnapshot empty;
        ApplyPanels(empty);
    }
}

std::shared_ptr<IAnalysisView> CLogAnalyzerView::GetAnalysisView() {
    if (CLogAnalyzerDoc* pDoc = GetDocument()) {
        const std::shared_ptr<const CLogStatistics> pStats(pDoc->shared_from_this(), pDoc);
        const std::shared_ptr<const std::atomic<bool>> pStop(pDoc->shared_from_this(),
                                                             &pDoc->m_bStop);
        m_pSink->SetStatistics(pStats, pStop);
    }
    return m_pSink;
}

void CLogAnalyzerView::ApplyProgressRange(int nUpper) {
    m_nProgressUpper = nUpper;
    // An empty range would make the bar an endless busy indicator: show it empty instead.
    m_ctrlProgress->setRange(0, std::max(nUpper, 1));
}

void CLogAnalyzerView::ApplyProgressPos(int nPos) {
    m_ctrlProgress->setValue(m_nProgressUpper > 0 ? std::clamp(nPos, 0, m_nProgressUpper) : 0);
}

void CLogAnalyzerView::ApplyLineText(const std::string& text) {
    Label(res::IDC_LINE)->setText(ToQString(text));
}

void CLogAnalyzerView::ApplyMalformedText(const std::string& text) {
    Label(res::IDC_MALFORMED)->setText(ToQString(text));
}

void CLogAnalyzerView::ApplySnapshot(FormSnapshot& form) {
    Label(res::IDC_REQUESTS)->setText(ToQString(form.strRequests));
    Label(res::IDC_TRAFFIC)->setText(ToQString(form.strTraffic));
    Label(res::IDC_MALFORMED)->setText(ToQString(form.strMalformed));
    if (!form.bHasTables) return;
    // A run from the command line may finish before the first initial update.
    InsertColumnsOnce();
    // Each table takes its finished rows in one step: no header click can land mid-refill.
    m_listStatus.ReplaceRows(form.listStatus.ReleaseRows());
    m_listHost.ReplaceRows(form.listHost.ReleaseRows());
    // The form keeps the caption in Chinese (the report's records print it as it is); the window
    // shows it in its own language.
    const int nHosts = m_listHost.GetItemCount();
    Label(res::IDC_HOST_CAPTION)
        ->setText(form.strHostCaption == FormatHostCaption(nHosts)
                      ? ToQString(FormatHostCaption(nHosts, ToBytes(Tr(res::kHostCaptionFormat))))
                      : ToQString(form.strHostCaption));
}

void CLogAnalyzerView::ApplyPanels(PanelSnapshot& panels) {
    InsertColumnsOnce();
    for (std::size_t i = 0; i < kPanelTables; ++i)
        m_listPanels[i].ReplaceRows(panels.lists[i].ReleaseRows());
    m_timePanel = std::move(panels.time);
    m_nPanels = panels.nAsked;
    m_nFiltered = panels.nFiltered;
    emit PanelsChanged();
}

void CLogAnalyzerView::ApplyFailure(const RunFailure& failure) {
    CLogAnalyzerDoc* pDoc = GetDocument();
    if (pDoc != nullptr && pDoc->GetPrompts() != nullptr) {
        pDoc->GetPrompts()->ShowRunFailure(failure);
    } else {
        QMessageBox::warning(window(), Tr(res::kAppName), ToQString(DescribeRunFailure(failure)));
    }
}

}  // namespace quelbrin
