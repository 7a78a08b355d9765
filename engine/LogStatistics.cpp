#include "engine/LogStatistics.h"

#include <cstring>

#include "engine/AtoiSaturating.h"

namespace quelbrin {
namespace {

constexpr std::size_t npos = std::string_view::npos;

std::size_t Find(std::string_view line, char c, std::size_t from) noexcept {
    if (from >= line.size()) return npos;
    const void* hit = std::memchr(line.data() + from, c, line.size() - from);
    return hit == nullptr ? npos : static_cast<std::size_t>(static_cast<const char*>(hit) - line.data());
}

// The closing quote of a request line that opens at `open`. Apache writes a quote inside the
// request as \" and a backslash as \\, so a quote preceded by an odd run of backslashes (counted
// back to the opening quote) is part of the request.
std::size_t FindClosingQuote(std::string_view line, std::size_t open) noexcept {
    std::size_t q = Find(line, '"', open + 1);
    while (q != npos) {
        std::size_t backslashes = 0;
        while (q - backslashes > open + 1 && line[q - backslashes - 1] == '\\') ++backslashes;
        if (backslashes % 2 == 0) return q;
        q = Find(line, '"', q + 1);
    }
    return npos;
}

}  // namespace

bool SplitLogLine(std::string_view line, ParsedLine& out) noexcept {
    const std::size_t s1 = Find(line, ' ', 0);
    if (s1 == npos) return false;
    // The bracketed timestamp is not read, but both brackets must be present.
    if (Find(line, '[', 0) == npos) return false;
    const std::size_t rb = Find(line, ']', 0);
    if (rb == npos) return false;
    const std::size_t q1 = Find(line, '"', rb);
    if (q1 == npos) return false;
    const std::size_t q2 = FindClosingQuote(line, q1);
    if (q2 == npos) return false;
    const std::size_t s2 = Find(line, ' ', q2);
    if (s2 == npos) return false;
    const std::size_t s3 = Find(line, ' ', s2 + 1);
    if (s3 == npos) return false;
    out.host = line.substr(0, s1);
    out.nStatus = AtoiSaturating<std::int32_t>(line.substr(s2 + 1, s3 - s2 - 1));
    out.nSize = AtoiSaturating<std::int64_t>(line.substr(s3 + 1));
    return true;
}

int CLogStatistics::ParseLine(std::int64_t nLine, std::string_view line) {
    ParsedLine parsed;
    if (!SplitLogLine(line, parsed)) {
        m_listBadLines.push_back(nLine);
        return 0;
    }
    m_mapStatusCount.Increment(parsed.nStatus);

    if (m_pLastCounts == nullptr || parsed.host != m_strLastHost) {
        const CHostTable::Found found = m_mapHosts.FindOrInsert(parsed.host);
        m_strLastHost = found.host;
        m_pLastCounts = found.pCounts;
    }
    ++m_pLastCounts->nHits;
    // Unsigned arithmetic: a byte count wraps around instead of overflowing.
    m_pLastCounts->nBytes = static_cast<std::int64_t>(static_cast<std::uint64_t>(m_pLastCounts->nBytes) +
                                                      static_cast<std::uint64_t>(parsed.nSize));
    if (parsed.nSize >= 0) {
        m_nTotalBytes = static_cast<std::int64_t>(static_cast<std::uint64_t>(m_nTotalBytes) +
                                                  static_cast<std::uint64_t>(parsed.nSize));
    }
    ++m_nRequests;
    return 1;
}

void CLogStatistics::ResetStatistics() {
    m_mapStatusCount.clear();
    m_mapHosts.clear();
    m_listBadLines.clear();
    m_listBadLines.shrink_to_fit();
    m_nTotalBytes = 0;
    m_nRequests = 0;
    m_strLastHost = {};
    m_pLastCounts = nullptr;
}

}  // namespace quelbrin
