#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lines/LineFields.h"
#include "engine/lines/LineNumberList.h"
#include "engine/lines/LogTime.h"
#include "engine/lines/ParsedLine.h"
#include "engine/run/AnalysisOptions.h"
#include "engine/tables/HostTable.h"
#include "engine/tables/Panels.h"
#include "engine/tables/StatusTable.h"

namespace quelbrin {

// The statistics of one analysis and the rule that folds a log line into them.
//
// Invariants after every ParseLine or ResetStatistics:
//  - the sum of the hosts' hit counts, the sum of the status counts and m_nRequests are equal;
//  - m_nRequests + m_nFiltered + m_listBadLines.size() is the number of lines parsed since the
//    last reset.
// The analysis options (panels and filter) are kept across resets; set them before a run.
// Counts are 64-bit; byte sums are exact (CExactSum), whatever the sizes.
class CLogStatistics {
public:
    // Folds one line (without its terminator) into the tables. Returns 1 when the line was
    // well-formed and counted, 0 when it was malformed; then only m_listBadLines grows.
    int ParseLine(std::int64_t nLine, std::string_view line);
    // The counting half of ParseLine, for a line that SplitLogLine has already taken apart
    // (nHostHash being HashBytes of its host). Lines must be counted in file order.
    int CountLine(std::int64_t nLine, bool bWellFormed, const ParsedLine& parsed,
                  std::uint64_t nHostHash);
    // The same for a run with panels or a filter, with the line's fields as CFieldReader read
    // them (for a well-formed line). A line the filter leaves out is counted in m_nFiltered
    // only, and 0 returned.
    int CountLine(std::int64_t nLine, bool bWellFormed, const ParsedLine& parsed,
                  std::uint64_t nHostHash, const LineFields& fields);
    // The same for a line of a run's block with panels or a filter, with whether the filter
    // leaves it out as the splitting side noted (CBlockMarks). Only the host-by-status panel is
    // counted here: the time panel's requests are added per minute mark (CTimePanel::Add), the
    // keyed panels' per block (AddKeyTallies).
    int CountBlockLine(std::int64_t nLine, bool bWellFormed, const ParsedLine& parsed,
                       std::uint64_t nHostHash, bool bLeftOut);
    // What a block's counted lines add to the panels keyed by their fields. The keys arrive in
    // the order of their first line, so each table gets its keys in the order of a count line by
    // line.
    void AddKeyTallies(const KeyTallies& tallies);
    // The keyed panels of one counted line alone, read from its text: for a run stopped within a
    // block, whose tallies hold all of the block's lines.
    void CountKeyedPanelsOf(std::string_view line);

    // Gives back the lookup indexes of the host and panel tables once the statistics are only
    // read (a report of a million paths holds some 30 MB in them); counting again rebuilds them.
    void DropIndexes() noexcept;

    // Empties every table and panel; the options stay.
    void ResetStatistics();

    // The panels and filter of the next runs. Resets the statistics.
    void SetAnalysisOptions(const AnalysisOptions& options);
    const AnalysisOptions& GetAnalysisOptions() const noexcept { return m_options; }

    CHostTable m_mapHosts;           // host text -> hits and bytes
    CStatusTable m_mapStatusCount;   // status code -> requests
    CLineNumberList m_listBadLines;  // 1-based numbers of malformed lines, in order
    std::int64_t m_nRequests = 0;    // well-formed lines
    CExactSum m_nTotalBytes;         // sum of the non-negative sizes
    CPanels m_panels;                // the panels the options ask; the others stay empty
    std::uint64_t m_nFiltered = 0;   // well-formed lines the filter left out
    // Per log read, in reading order: the first and last readable time of its well-formed
    // lines (the worker's runs fill it; ParseLine does not know where one log ends).
    std::vector<LogTimeSpan> m_vecLogSpans;

private:
    void CountHostClass(std::int32_t nStatus, std::uint32_t nHostEntry);
    void CountKeyedPanels(const ParsedLine& parsed, const LineFields& fields);

    AnalysisOptions m_options;
    CFieldReader m_fieldReader;  // for ParseLine and CountKeyedPanelsOf

    // Consecutive lines often come from the same client: remember the counters that the last
    // lookup returned. They stay valid until the next lookup, which may grow the table.
    std::string_view m_strLastHost;
    HostCounts* m_pLastCounts = nullptr;
    std::uint32_t m_nLastEntry = 0;
};

// Locates the delimiters of an access-log line. Returns false when the line is malformed.
bool SplitLogLine(std::string_view line, ParsedLine& out) noexcept;
// The same for a line inside a larger text: nReadable (at least line.size()) bytes from
// line.data() may be read, which lets the numbers be read a word at a time.
bool SplitLogLine(std::string_view line, std::size_t nReadable, ParsedLine& out) noexcept;
// The same, saying where the delimiters lie.
bool SplitLogLine(std::string_view line, std::size_t nReadable, ParsedLine& out,
                  LineMarks& marks) noexcept;

}  // namespace quelbrin
