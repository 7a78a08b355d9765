#include "engine/tables/LogStatistics.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/lines/AtoiSaturating.h"

namespace quelbrin {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// The delimiters of a log line are mostly a few bytes apart: a 16-byte compare finds them
// without the set-up cost of a library call.
std::size_t Find(std::string_view line, char c, std::size_t from) noexcept {
    const char* const pBegin = line.data();
    const char* const pEnd = pBegin + line.size();
    const char* p = pBegin + std::min(from, line.size());
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(c);
    for (; pEnd - p >= 16; p += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, needle)));
        if (mask != 0)
            return static_cast<std::size_t>(p - pBegin) +
                   static_cast<std::size_t>(__builtin_ctz(mask));
    }
#endif
    for (; p < pEnd; ++p) {
        if (*p == c) return static_cast<std::size_t>(p - pBegin);
    }
    return npos;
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

// The first space (where the host ends), the first closing bracket and whether an opening bracket
// comes before it, in one pass over the line's start: the three lie within its first few dozen
// bytes, where three searches from the start read the same bytes up to three times.
struct LineHead {
    std::size_t nSpace = npos;
    std::size_t nClose = npos;
    std::size_t nRead = 0;  // bytes looked at: all of them for ' ' and '[', up to nClose for ']'
    bool bOpen = false;
};

LineHead ReadLineHead(std::string_view line) noexcept {
    LineHead head;
    const char* const pData = line.data();
    const std::size_t nSize = line.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i open = _mm_set1_epi8('[');
    const __m128i close = _mm_set1_epi8(']');
    for (; nSize - i >= 16; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pData + i));
        const auto mask = [&](__m128i needle) {
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, needle)));
        };
        const unsigned nSpaces = mask(space);
        const unsigned nCloses = mask(close);
        if (head.nSpace == npos && nSpaces != 0)
            head.nSpace = i + static_cast<std::size_t>(__builtin_ctz(nSpaces));
        head.bOpen = head.bOpen | (mask(open) != 0);
        if (nCloses != 0) {
            head.nClose = i + static_cast<std::size_t>(__builtin_ctz(nCloses));
            head.nRead = i + 16;
            return head;
        }
    }
#endif
    for (; i < nSize; ++i) {
        const char c = pData[i];
        if (c == ' ' && head.nSpace == npos) head.nSpace = i;
        head.bOpen = head.bOpen | (c == '[');
        if (c == ']') {
            head.nClose = i;
            head.nRead = i + 1;
            return head;
        }
    }
    head.nRead = nSize;
    return head;
}

}  // namespace

bool SplitLogLine(std::string_view line, ParsedLine& out) noexcept {
    return SplitLogLine(line, line.size(), out);
}

bool SplitLogLine(std::string_view line, std::size_t nReadable, ParsedLine& out) noexcept {
    const LineHead head = ReadLineHead(line);
    // The bracketed timestamp is not read, but both brackets must be present.
    const std::size_t rb = head.nClose;
    if (rb == npos) return false;
    const std::size_t s1 = head.nSpace != npos ? head.nSpace : Find(line, ' ', head.nRead);
    if (s1 == npos) return false;
    if (!head.bOpen && Find(line, '[', head.nRead) == npos) return false;
    const std::size_t q1 = Find(line, '"', rb);
    if (q1 == npos) return false;
    const std::size_t q2 = FindClosingQuote(line, q1);
    if (q2 == npos) return false;
    const std::size_t s2 = Find(line, ' ', q2);
    if (s2 == npos) return false;
    const std::size_t s3 = Find(line, ' ', s2 + 1);
    if (s3 == npos) return false;
    out.host = line.substr(0, s1);
    out.nStatus =
        AtoiSaturating<std::int32_t>(line.substr(s2 + 1, s3 - s2 - 1), nReadable - s2 - 1);
    out.nSize = AtoiSaturating<std::int64_t>(line.substr(s3 + 1), nReadable - s3 - 1);
    return true;
}

int CLogStatistics::ParseLine(std::int64_t nLine, std::string_view line) {
    ParsedLine parsed;
    const bool bWellFormed = SplitLogLine(line, parsed);
    return CountLine(nLine, bWellFormed, parsed, bWellFormed ? HashBytes(parsed.host) : 0);
}

int CLogStatistics::CountLine(std::int64_t nLine, bool bWellFormed, const ParsedLine& parsed,
                              std::uint64_t nHostHash) {
    if (!bWellFormed) {
        m_listBadLines.push_back(nLine);
        return 0;
    }
    m_mapStatusCount.Increment(parsed.nStatus);

    if (m_pLastCounts == nullptr || parsed.host != m_strLastHost) {
        const CHostTable::Found found = m_mapHosts.FindOrInsert(parsed.host, nHostHash);
        m_strLastHost = found.host;
        m_pLastCounts = found.pCounts;
    }
    ++m_pLastCounts->nHits;
    // Each size is a saturated 64-bit value; the sums are exact, however far past 2^63 they go.
    m_pLastCounts->nBytes += parsed.nSize;
    if (parsed.nSize >= 0) m_nTotalBytes += parsed.nSize;
    ++m_nRequests;
    return 1;
}

void CLogStatistics::ResetStatistics() {
    m_mapStatusCount.clear();
    m_mapHosts.clear();
    m_listBadLines.clear();
    m_listBadLines.shrink_to_fit();
    m_nTotalBytes = {};
    m_nRequests = 0;
    m_strLastHost = {};
    m_pLastCounts = nullptr;
}

}  // namespace quelbrin
