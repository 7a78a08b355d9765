#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/tables/HostTable.h"
#include "engine/lines/LineNumberList.h"
#include "engine/tables/StatusTable.h"

namespace quelbrin {

// The three values that a well-formed line yields.
struct ParsedLine {
    std::string_view host;
    std::int32_t nStatus = 0;
    std::int64_t nSize = 0;
};

// The statistics of one analysis and the rule that folds a log line into them.
//
// Invariants after every ParseLine or ResetStatistics:
//  - the sum of the hosts' hit counts, the sum of the status counts and m_nRequests are equal;
//  - m_nRequests + m_listBadLines.size() is the number of lines parsed since the last reset.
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

    void ResetStatistics();

    CHostTable m_mapHosts;           // host text -> hits and bytes
    CStatusTable m_mapStatusCount;   // status code -> requests
    CLineNumberList m_listBadLines;  // 1-based numbers of malformed lines, in order
    std::int64_t m_nRequests = 0;    // well-formed lines
    CExactSum m_nTotalBytes;         // sum of the non-negative sizes

private:
    // Consecutive lines often come from the same client: remember the counters that the last
    // lookup returned. They stay valid until the next lookup, which may grow the table.
    std::string_view m_strLastHost;
    HostCounts* m_pLastCounts = nullptr;
};

// Locates the delimiters of an access-log line. Returns false when the line is malformed.
bool SplitLogLine(std::string_view line, ParsedLine& out) noexcept;
// The same for a line inside a larger text: nReadable (at least line.size()) bytes from
// line.data() may be read, which lets the numbers be read a word at a time.
bool SplitLogLine(std::string_view line, std::size_t nReadable, ParsedLine& out) noexcept;

}  // namespace quelbrin
