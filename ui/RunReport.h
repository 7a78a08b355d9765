#pragma once

#include <string>
#include <vector>

#include "report/ListCtrlEx.h"
#include "report/ReportTexts.h"

namespace quelbrin {

class CLogStatistics;

// What one refresh of the form shows, built away from the window from statistics that nothing
// else writes at the time. The tables are built only for the run-finished hint.
struct CRunReport {
    CounterTexts counters;
    bool bHasTables = false;
    CRowStore vecStatusRows;  // sorted by count, highest first
    CRowStore vecHostRows;
    std::string strHostCaption;
};

CRunReport BuildRunReport(const CLogStatistics& stats, int nHint);

}  // namespace quelbrin
