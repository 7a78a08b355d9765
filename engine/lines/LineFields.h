#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/lines/LineFilter.h"
#include "engine/lines/LogTime.h"
#include "engine/lines/ParsedLine.h"
#include "engine/run/AnalysisOptions.h"

namespace quelbrin {

// The fields of a well-formed line beyond host, status and size, read only when a panel or the
// filter needs them. The views point into the line.
struct LineFields {
    LogTime time;
    bool bTime = false;         // the timestamp was read (and could be)
    bool bMatches = true;       // the filter keeps the line
    std::string_view method;    // empty when the request has no space
    std::string_view path;      // without the query unless it is kept
    std::string_view referrer;  // "-" when absent
    std::string_view agent;     // "-" when absent
    // The paths panel's key "METHOD PATH" where the request holds it as one run of bytes (it has
    // a method); empty otherwise, and counting builds the key itself.
    std::string_view pathKey;
    // HashBytes of pathKey, referrer and agent, for the panels asked: computed while splitting,
    // on both cores, so that counting (on one) only looks the keys up.
    std::uint64_t nPathHash = 0;
    std::uint64_t nReferrerHash = 0;
    std::uint64_t nAgentHash = 0;
};

// Reads the fields a run needs from lines the splitter has taken apart: the timestamp between
// the first '[' and the first ']'; method and path from the request (up to its first space, then
// up to the next space or its end; a request without a space is all path); the referrer and the
// agent as the quoted fields that follow the size, as the Combined format writes them. Built
// once per run and then only read, so that both cores may use it at once.
class CFieldReader {
public:
    CFieldReader() = default;
    explicit CFieldReader(const AnalysisOptions& options);

    // Whether a run with these options counts more than the host and status tables: then every
    // line takes the panels' way (the host-by-status panel reads no field but counts there).
    bool IsNeeded() const noexcept { return m_bPanels || m_filter.IsActive(); }
    bool ReadsTime() const noexcept { return m_bTime; }
    const CLineFilter& Filter() const noexcept { return m_filter; }

    // The fields of a well-formed line, its delimiters as SplitLogLine found them.
    void Read(std::string_view line, const ParsedLine& parsed, const LineMarks& marks,
              LineFields& fields) const noexcept;

private:
    CLineFilter m_filter;
    bool m_bPanels = false;
    bool m_bTime = false;
    bool m_bRequest = false;
    bool m_bReferrerAgent = false;
    bool m_bKeepQuery = false;
    unsigned m_nPanels = 0;
};

// The method and path of a request line's text (between its quotes).
void SplitRequest(std::string_view request, bool bKeepQuery, std::string_view& method,
                  std::string_view& path) noexcept;
// The referrer and agent of a line whose size field starts after the space at nSizeSpace.
void ReadReferrerAgent(std::string_view line, std::size_t nSizeSpace, std::string_view& referrer,
                       std::string_view& agent) noexcept;

}  // namespace quelbrin
