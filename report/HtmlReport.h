#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/AnalysisOptions.h"
#include "engine/tables/Panels.h"
#include "report/ReportPrinter.h"

namespace quelbrin {

class CLogStatistics;
struct FormSnapshot;

// The rows of the page's tables when no number is given.
inline constexpr std::size_t kHtmlDefaultTop = 100;

// The time panel as the page draws it: the rows of one bucket size, and the profiles.
struct HtmlTimeData {
    Bucket bucket = Bucket::kHour;  // the size of vecRows' buckets (not kAuto)
    std::vector<TimeRow> vecRows;   // ordered by instant
    std::uint64_t nNoTime = 0;
    std::array<std::uint64_t, 24> arrHours{};
    std::array<std::uint64_t, 7> arrWeekdays{};  // Monday first
};

// Everything one page shows. The statistics and the form must outlive the writing; a panel that
// the run did not compute is left out (null, empty) and the page says so.
struct HtmlPage {
    const CLogStatistics* pStats = nullptr;  // requests, traffic, malformed lines, host entries
    const FormSnapshot* pForm = nullptr;     // the host and status rows in the report's order
    AnalysisOptions options;                 // the panels asked and the filter, as given
    std::uint64_t nFiltered = 0;             // lines the filter left out
    std::vector<std::string> vecLogs;        // the logs read, as given ("-": standard input)
    std::size_t nTop = kHtmlDefaultTop;      // rows of each keyed table
    std::optional<HtmlTimeData> time;
    const CKeyedTable* pPaths = nullptr;
    const CKeyedTable* pErrors = nullptr;
    const CKeyedTable* pReferrers = nullptr;
    const CKeyedTable* pAgents = nullptr;
    // The status classes of host entry n (CHostTable::EntryAt), when the host-by-status panel
    // was computed.
    std::function<const ClassCounts&(std::uint32_t)> hostClasses;
    // Where the filter could not be followed exactly (saved runs are taken whole): shown beside
    // the filter.
    std::vector<std::string> vecFilterNotes;
};

// The page of finished statistics (a run's, or saved runs added up), whose form (hosts and
// statuses in the report's order) is given; the panels and the filter are those of the
// statistics' options. The page keeps pointers to both.
HtmlPage HtmlPageOfRun(const CLogStatistics& doc, const FormSnapshot& form,
                       std::vector<std::string> vecLogs, std::size_t nTop = kHtmlDefaultTop);

// Writes the page: one self-contained HTML document (styles, the few lines of script and the
// charts inline, nothing loaded from anywhere), handed to `write` piece by piece.
void WriteHtmlReport(const HtmlPage& page, const ReportWriter& write);
// The same into a file or stream; false when writing failed.
bool WriteHtmlReport(const HtmlPage& page, std::FILE* pFile);
bool WriteHtmlReport(const HtmlPage& page, std::ostream& out);
// The same into the file strPath, created or replaced. A page that could not be written whole is
// removed rather than left cut short (when the name is a regular file, never a device); false,
// with the cause in strError.
bool WriteHtmlReportFile(const HtmlPage& page, const std::string& strPath, std::string& strError);

// Appends log text for an HTML text node or a quoted attribute: & < > " ' as references;
// C0 and C1 controls, DEL, bidirectional controls and bytes that are not UTF-8 as \xHH, one per
// byte, inside <span class="x">, so that they show and cannot be mistaken for the text itself.
void AppendHtmlText(std::string& out, std::string_view text);

}  // namespace quelbrin
