#include "ui/RunReport.h"

#include "engine/AnalysisView.h"
#include "report/TableRefill.h"

namespace quelbrin {

CRunReport BuildRunReport(const CLogStatistics& stats, int nHint) {
    CRunReport report;
    report.counters = FormatCounters(stats);
    if (nHint == kHintRunFinished) {
        // Fresh lists with the window's columns: the refill and its sort happen here, and the
        // window only swaps the finished rows in.
        CListCtrlEx listStatus;
        CListCtrlEx listHost;
        InsertStatusColumns(listStatus);
        InsertHostColumns(listHost);
        report.strHostCaption = RefillTables(stats, listStatus, listHost);
        report.vecStatusRows = listStatus.ReleaseRows();
        report.vecHostRows = listHost.ReleaseRows();
        report.bHasTables = true;
    }
    return report;
}

}  // namespace quelbrin
