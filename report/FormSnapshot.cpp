/*
 * Turns the counters and tables of a CLogStatistics into the texts and rows a FormSnapshot holds.
 * The constructor gives both lists their columns; RefreshForm rewrites the counters on every call
 * and has RefillTables fill the lists when the hint says the run ended. HostCaptionInLanguage
 * later translates the stored caption on request and leaves the form unchanged.
 */
#include "report/FormSnapshot.h"

#include <optional>
#include <utility>

#include "engine/run/AnalysisView.h"
#include "engine/tables/LogStatistics.h"
#include "report/ReportTexts.h"
#include "report/TableRefill.h"
#include "report/TextLanguage.h"
#include "res/Strings.h"

namespace quelbrin {

FormSnapshot::FormSnapshot()
    : strRequests("0"),
      strTraffic("0"),
      strTrafficBytes("0"),
      strMalformed("0"),
      strHostCaption(res::kHostCaptionInitial) {
    InsertStatusColumns(listStatus);
    InsertHostColumns(listHost);
}

bool RefreshForm(const CLogStatistics& stats, int nHint, FormSnapshot& form,
                 const std::atomic<bool>* pStop) {
    form.strRequests = FormatDecimal(stats.m_nRequests);
    form.strTraffic = FormatTraffic(stats.m_nTotalBytes.Value());
    form.strTrafficBytes = FormatDecimal(stats.m_nTotalBytes.Value());
    form.strMalformed = FormatDecimal(static_cast<std::int64_t>(stats.m_listBadLines.size()));
    // Cleared before the hint is tested, so a refresh of the counters alone or a stopped refill
    // leaves it false even when an earlier refresh had set it.
    form.bHasTables = false;
    if (nHint != kHintRunFinished && nHint != kHintRunFailed) return true;
    std::optional<std::string> strCaption =
        RefillTables(stats, form.listStatus, form.listHost, pStop);
    if (!strCaption) return false;
    form.strHostCaption = std::move(*strCaption);
    form.bHasTables = true;
    return true;
}

std::string HostCaptionInLanguage(const FormSnapshot& form) {
    if (GetTextLanguage() == TextLanguage::kChinese) return form.strHostCaption;
    if (form.strHostCaption == res::kHostCaptionInitial) return Localized(res::kHostCaptionInitial);
    const std::int64_t nRows = form.listHost.GetItemCount();
    // A caption that differs from what the row count gives is returned as it stands.
    if (form.strHostCaption != FormatHostCaption(nRows)) return form.strHostCaption;
    return FormatHostCaption(nRows, Localized(res::kHostCaptionFormat));
}

}  // namespace quelbrin
