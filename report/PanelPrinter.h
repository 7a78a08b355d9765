#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lines/LogTime.h"
#include "engine/run/AnalysisOptions.h"
#include "engine/tables/Panels.h"
#include "report/ReportPrinter.h"

namespace quelbrin {

class CLineNumberList;
class CLogStatistics;
struct FormSnapshot;

// The time panel as the outputs print it: the rows at the bucket size the run settled on.
struct TimeSeries {
    Bucket bucket = Bucket::kMinute;  // minute, hour or day, never kAuto
    std::vector<TimeRow> vecRows;     // by instant, equal instants by offset
    std::uint64_t nNoTime = 0;        // requests without a readable time
    std::array<std::uint64_t, 24> arrHours{};
    std::array<std::uint64_t, 7> arrWeekdays{};  // Monday first
};

// What the report prints beyond the form: the run's options, what its filter left out and the
// panels it asked for. The tables are the run's own, read in place.
struct PanelReport {
    AnalysisOptions options;           // which panels, and the filter
    std::uint64_t nFiltered = 0;       // well-formed lines the filter left out
    std::size_t nTop = 0;              // rows of each panel table to print; 0 for all of them
    std::vector<std::string> vecLogs;  // the logs as given, the file system's bytes
    // Per log, in the same order: the first and the last readable time of its lines.
    std::vector<LogTimeSpan> vecSpans;
    TimeSeries time;
    const CKeyedTable* pPaths = nullptr;
    const CKeyedTable* pErrors = nullptr;
    const CKeyedTable* pReferrers = nullptr;
    const CKeyedTable* pAgents = nullptr;
    // The status-class counts of the host with entry number n in the host table (the host rows'
    // data); set when the host-by-status panel was asked.
    std::function<const ClassCounts&(std::uint32_t)> hostClasses;
    // Where the report could not follow the filter exactly (saved runs are taken whole): one
    // sentence each, printed with the filter in every format.
    std::vector<std::string> vecFilterNotes;
    // Members the JSON document gets after its own, before it closes: each written as
    // `,\n  "name": value` into `out` (which may be handed to `write` on the way).
    std::function<void(std::string& out, const ReportWriter& write)> moreJsonMembers;

    bool IsAsked(Panel panel) const { return (options.nPanels & panel) != 0; }
};

// The panels of a finished run, read in place from its statistics (which must outlive the
// result and not change meanwhile), with its options, the filter's count and the logs' spans.
// nTop and vecLogs are the caller's to set.
PanelReport MakePanelReport(const CLogStatistics& stats);

// The human report's sections after the form's, only those asked: the filter (when one was
// given), then each panel with its caption; tables show their first nTop rows (all when 0), and
// the time panel and the profiles a bar per row.
void WritePanelsHuman(const PanelReport& panels, const FormSnapshot& form,
                      const ReportWriter& write);

// The panels' TSV records (see docs/tsv.md), in the order they are listed there.
void WritePanelsTsv(const PanelReport& panels, const FormSnapshot& form, const ReportWriter& write);

// The whole report as one JSON document (see docs/json.md), written piece by piece: no part of
// it is built whole in memory, whatever the number of rows.
void WriteJsonReport(const FormSnapshot& form, const CLineNumberList& badLines,
                     const PanelReport& panels, const ReportWriter& write);

// Appends `bytes` as a JSON string, quotes included. The string is valid UTF-8 and tells apart
// every two different byte sequences: a backslash of the text becomes two backslashes, each byte
// that is not part of valid UTF-8 the four characters \xhh (lowercase hexadecimal), and C0
// controls, DEL, C1 controls, the bidirectional controls and the line and paragraph separators
// are written as \uXXXX escapes, so that none of them acts where the document is shown.
void AppendJsonString(std::string& out, std::string_view bytes);

// A wall-clock time (seconds since 1970 as if it were UTC) as ISO 8601 without an offset, as a
// filter bound without one is given: "2012-10-10T13:00:00". FormatIsoTime adds the offset.
std::string FormatIsoLocalTime(std::int64_t nLocalSeconds);

// "minute", "hour" or "day".
std::string_view BucketName(Bucket bucket);

}  // namespace quelbrin
