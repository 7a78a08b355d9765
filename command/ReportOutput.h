#pragma once

#include <functional>
#include <string>
#include <vector>

#include "report/ReportPrinter.h"

namespace quelbrin {

struct CommandLine;
class CLogStatistics;
struct FormSnapshot;

// What a report prints beyond the statistics themselves: the logs it stands for, notes on the
// filter, and the sections the saved runs add after the report's own (each may be empty).
struct ReportAdditions {
    std::vector<std::string> vecLogs;         // as given, or as saved
    std::vector<std::string> vecFilterNotes;  // where the filter could not be followed exactly
    std::function<void(const ReportWriter&)> afterHuman;
    std::function<void(const ReportWriter&)> afterTsv;
    // JSON members after the document's own (see PanelReport::moreJsonMembers).
    std::function<void(std::string&, const ReportWriter&)> moreJsonMembers;
};

// Prints finished statistics as the command line asks: the page (--html FILE), then the human
// report, the TSV records or the JSON document on standard output. The same for a run just made
// and for saved runs added up, so that both print the same tables. The statistics' options hold
// the panels computed and the filter; those printed are the panels of cmd. Returns the exit
// status (0, or 3 after a message when the page or standard output could not be written).
int PrintFinishedReport(const CommandLine& cmd, const CLogStatistics& stats,
                        const FormSnapshot& form, const ReportAdditions& more);

}  // namespace quelbrin
