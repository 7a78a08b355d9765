// What a finished run shows, as the report command's records: the counters, the host and status
// tables in their order and the malformed line numbers. Tests compare these whole, so that a
// difference in any table shows, not only in the counts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/run/AnalysisView.h"
#include "engine/tables/LogStatistics.h"
#include "report/FormSnapshot.h"
#include "report/ReportPrinter.h"

namespace quelbrin::test {

inline std::string FormRecords(const CLogStatistics& stats) {
    FormSnapshot form;
    RefreshForm(stats, kHintRunFinished, form);
    // The line field is the worker's report, not the refresh's: the lines it counted.
    form.strLine =
        std::to_string(stats.m_nRequests + static_cast<std::int64_t>(stats.m_listBadLines.size()));
    std::string records;
    WriteTsvReport(form, stats.m_listBadLines,
                   [&records](std::string_view text) { records.append(text); });
    return records;
}

}  // namespace quelbrin::test
