#include "command/ReportView.h"

#include <cstdio>
#include <string>
#include <utility>

#include "engine/run/AnalysisView.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "engine/util/TwoCores.h"
#include "report/Messages.h"

namespace quelbrin {

// The operations the worker uses, forwarded to the view. The command joins the worker before the
// view goes away, so the reference never dangles.
class CReportView::CAnalysisView final : public IAnalysisView {
public:
    explicit CAnalysisView(CReportView& view) : m_view(view) {}

    void SetProgressRange(int nUpper) override { m_view.SetProgressRange(nUpper); }
    void SetProgressPos(int nPos) override { m_view.SetProgressPos(nPos); }
    void SetLineText(std::string_view text) override { m_view.m_form.strLine = text; }
    void SetMalformedText(std::string_view text) override { m_view.m_form.strMalformed = text; }
    void Refresh(int nHint) override { m_view.OnUpdate(nullptr, nHint); }
    void ShowFailure(const RunFailure& failure) override {
        m_view.ShowMessage(DescribeRunFailure(failure));
    }

private:
    CReportView& m_view;
};

CReportView::CReportView(bool bShowProgress)
    : m_bShowProgress(bShowProgress), m_pAnalysisView(std::make_shared<CAnalysisView>(*this)) {}

CReportView::~CReportView() = default;

void CReportView::OnUpdate(CView*, int nHint) {
    // A failed run prints nothing, so its tables would be built for nobody.
    if (nHint == kHintRunFailed) return;
    const auto* pDoc = dynamic_cast<const CLogAnalyzerDoc*>(GetDocument());
    if (pDoc == nullptr) return;
    if (nHint == kHintRunFinished && m_whileFormIsBuilt) {
        const std::function<void()> work = std::exchange(m_whileFormIsBuilt, nullptr);
        RunOnTwoCores([&] { RefreshForm(*pDoc, nHint, m_form); }, work);
        return;
    }
    RefreshForm(*pDoc, nHint, m_form);
}

std::shared_ptr<IAnalysisView> CReportView::GetAnalysisView() {
    return m_pAnalysisView;
}

void CReportView::SetProgressRange(int nUpper) {
    std::lock_guard lock(m_mutexProgress);
    m_nProgressUpper = nUpper;
}

void CReportView::SetProgressPos(int nPos) {
    if (!m_bShowProgress) return;
    std::lock_guard lock(m_mutexProgress);
    // A stream has no size, so no share of it can be shown.
    if (m_nProgressUpper <= 0) return;
    const int nPercent = static_cast<int>(static_cast<std::int64_t>(nPos) * 100 / m_nProgressUpper);
    if (nPercent == m_nProgressPercent) return;  // redraw only what a reader can see change
    m_nProgressPercent = nPercent;
    constexpr int kBarWidth = 40;
    const int nFilled = nPercent * kBarWidth / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%%",
                 std::string(static_cast<std::size_t>(nFilled), '#').c_str(),
                 std::string(static_cast<std::size_t>(kBarWidth - nFilled), ' ').c_str(), nPercent);
    std::fflush(stderr);
}

void CReportView::ClearProgress() {
    std::lock_guard lock(m_mutexProgress);
    if (m_nProgressPercent < 0) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_nProgressPercent = -1;
}

void CReportView::ShowMessage(std::string_view text) {
    ClearProgress();
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace quelbrin
