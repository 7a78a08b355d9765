#include "report/FormSnapshot.h"

#include "engine/AnalysisView.h"
#include "engine/LogStatistics.h"
#include "report/ReportTexts.h"
#include "report/TableRefill.h"
#include "res/Strings.h"

namespace quelbrin {

FormSnapshot::FormSnapshot()
    : strRequests("0"),
      strTraffic("0"),
      strMalformed("0"),
      strHostCaption(res::kHostCaptionInitial) {
    InsertStatusColumns(listStatus);
    InsertHostColumns(listHost);
}

void RefreshForm(const CLogStatistics& stats, int nHint, FormSnapshot& form) {
    form.strRequests = FormatDecimal(stats.m_nRequests);
    form.strTraffic = FormatTraffic(stats.m_nTotalBytes);
    form.strMalformed = FormatDecimal(static_cast<std::int64_t>(stats.m_listBadLines.size()));
    form.bHasTables = nHint == kHintRunFinished || nHint == kHintRunFailed;
    if (form.bHasTables) form.strHostCaption = RefillTables(stats, form.listStatus, form.listHost);
}

}  // namespace quelbrin
