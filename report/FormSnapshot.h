#pragma once

#include <atomic>
#include <string>

#include "report/ListCtrlEx.h"

namespace quelbrin {

class CLogStatistics;

// What the form shows after a refresh, toolkit-free: the three counters, the current-line field,
// the host caption and both tables. The report command keeps one and prints it; the window
// receives a fresh one per refresh, built on the worker thread, and takes its texts and rows.
struct FormSnapshot {
    // The form as it opens: counters at zero, no line yet, both tables empty with their columns.
    FormSnapshot();

    std::string strRequests;
    std::string strTraffic;
    std::string strTrafficBytes;  // the exact traffic in bytes, in decimal
    std::string strMalformed;
    std::string strLine;  // set by the worker's line reports, not by a refresh
    std::string strHostCaption;
    bool bHasTables = false;  // the last refresh refilled the tables and the caption
    CListCtrlEx listStatus;   // sorted by count, highest first
    CListCtrlEx listHost;
};

// The view's update with nHint: the counters always; on kHintRunFinished and kHintRunFailed
// also both tables, refilled from the statistics, and the host caption. False when *pStop was set
// during the refill, which then gave up: the form's tables are not to be shown (bHasTables is
// false).
bool RefreshForm(const CLogStatistics& stats, int nHint, FormSnapshot& form,
                 const std::atomic<bool>* pStop = nullptr);

// The form's host caption in the chosen language (see TextLanguage). The form keeps it in
// Chinese (the TSV record prints it as it is), made from the host table's rows once a run has
// filled them.
std::string HostCaptionInLanguage(const FormSnapshot& form);

}  // namespace quelbrin
