#include "engine/tables/LogStatistics.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/lines/AtoiSaturating.h"
#include "engine/lines/LineSearch.h"

namespace quelbrin {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// The first space (where the host ends), the first closing bracket and whether an opening bracket
// comes before it, in one pass over the line's start: the three lie within its first few dozen
// bytes, where three searches from the start read the same bytes up to three times.
struct LineHead {
    std::size_t nSpace = npos;
    std::size_t nClose = npos;
    std::size_t nRead = 0;  // bytes looked at: all of them for ' ' and '[', up to nClose for ']'
    bool bOpen = false;
    std::size_t nOpen = npos;  // the first '[', when kOpen
};

// With kOpen, also where the first '[' is (the splitter that marks the delimiters needs it).
template <bool kOpen>
[[gnu::always_inline]] inline LineHead ReadLineHead(std::string_view line) noexcept {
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
        if constexpr (kOpen) {
            const unsigned nOpens = mask(open);
            if (head.nOpen == npos && nOpens != 0)
                head.nOpen = i + static_cast<std::size_t>(__builtin_ctz(nOpens));
        } else {
            head.bOpen = head.bOpen | (mask(open) != 0);
        }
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
        if constexpr (kOpen) {
            if (c == '[' && head.nOpen == npos) head.nOpen = i;
        } else {
            head.bOpen = head.bOpen | (c == '[');
        }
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
    // With no more than the line itself declared readable, the number parser gets no leave to look
    // past its end.
    return SplitLogLine(line, line.size(), out);
}

namespace {

// The splitter, which also says where it found the delimiters when the panels need them. The
// plain instance is the one that runs when no panel or filter is asked.
template <bool kMarks>
[[gnu::always_inline]] inline bool Split(std::string_view line, std::size_t nReadable,
                                         ParsedLine& out, LineMarks* pMarks) noexcept {
    const LineHead head = ReadLineHead<kMarks>(line);
    // The bracketed timestamp is not read, but both brackets must be present.
    const std::size_t rb = head.nClose;
    if (rb == npos) return false;
    const std::size_t s1 = head.nSpace != npos ? head.nSpace : FindByte(line, ' ', head.nRead);
    if (s1 == npos) return false;
    std::size_t lb = npos;
    if constexpr (kMarks) {
        lb = head.nOpen != npos ? head.nOpen : FindByte(line, '[', head.nRead);
        if (lb == npos) return false;
    } else {
        if (!head.bOpen && FindByte(line, '[', head.nRead) == npos) return false;
    }
    const std::size_t q1 = FindByte(line, '"', rb);
    if (q1 == npos) return false;
    const std::size_t q2 = FindClosingQuote(line, q1);
    if (q2 == npos) return false;
    const std::size_t s2 = FindByte(line, ' ', q2);
    if (s2 == npos) return false;
    const std::size_t s3 = FindByte(line, ' ', s2 + 1);
    if (s3 == npos) return false;
    out.host = line.substr(0, s1);
    out.nStatus =
        AtoiSaturating<std::int32_t>(line.substr(s2 + 1, s3 - s2 - 1), nReadable - s2 - 1);
    out.nSize = AtoiSaturating<std::int64_t>(line.substr(s3 + 1), nReadable - s3 - 1);
    if constexpr (kMarks) *pMarks = {lb, rb, q1, q2, s3};
    return true;
}

}  // namespace

bool SplitLogLine(std::string_view line, std::size_t nReadable, ParsedLine& out) noexcept {
    return Split<false>(line, nReadable, out, nullptr);
}

bool SplitLogLine(std::string_view line, std::size_t nReadable, ParsedLine& out,
                  LineMarks& marks) noexcept {
    return Split<true>(line, nReadable, out, &marks);
}

int CLogStatistics::ParseLine(std::int64_t nLine, std::string_view line) {
    ParsedLine parsed;
    if (!m_fieldReader.IsNeeded()) {
        const bool bWellFormed = SplitLogLine(line, parsed);
        // A malformed line is counted without its host being looked at, so no hash is computed for
        // it.
        return CountLine(nLine, bWellFormed, parsed, bWellFormed ? HashBytes(parsed.host) : 0);
    }
    LineMarks marks;
    LineFields fields;
    const bool bWellFormed = SplitLogLine(line, line.size(), parsed, marks);
    if (bWellFormed) m_fieldReader.Read(line, parsed, marks, fields);
    return CountLine(nLine, bWellFormed, parsed, bWellFormed ? HashBytes(parsed.host) : 0, fields);
}

int CLogStatistics::CountLine(std::int64_t nLine, bool bWellFormed, const ParsedLine& parsed,
                              std::uint64_t nHostHash) {
    if (!bWellFormed) {
        m_listBadLines.push_back(nLine);
        return 0;
    }
    m_mapStatusCount.Increment(parsed.nStatus);

    // The pointer must be tested too: after a reset the remembered host is empty, and a line with
    // an empty host would match it while there are no counters to add to.
    if (m_pLastCounts == nullptr || parsed.host != m_strLastHost) {
        const CHostTable::Found found = m_mapHosts.FindOrInsert(parsed.host, nHostHash);
        // Remember the table's own copy of the key, since the line's bytes need not outlive this
        // call.
        m_strLastHost = found.host;
        m_pLastCounts = found.pCounts;
        m_nLastEntry = found.nEntry;
    }
    ++m_pLastCounts->nHits;
    // Each size is a saturated 64-bit value; the sums are exact, however far past 2^63 they go.
    m_pLastCounts->nBytes += parsed.nSize;
    // A negative size enters its host's sum but not the total: sizes 500 and -20 give the host 480
    // and the total 500.
    if (parsed.nSize >= 0) m_nTotalBytes += parsed.nSize;
    ++m_nRequests;
    return 1;
}

int CLogStatistics::CountLine(std::int64_t nLine, bool bWellFormed, const ParsedLine& parsed,
                              std::uint64_t nHostHash, const LineFields& fields) {
    if (CountBlockLine(nLine, bWellFormed, parsed, nHostHash, bWellFormed && !fields.bMatches) == 0)
        return 0;
    CountKeyedPanels(parsed, fields);
    if (m_panels.IsAsked(kPanelTime)) {
        MinuteMark minute = MinuteMarkOf(0, fields.bTime, fields.time);
        minute.sums.Add(parsed.nStatus, parsed.nSize);
        m_panels.m_time.Add(minute);
    }
    return 1;
}

int CLogStatistics::CountBlockLine(std::int64_t nLine, bool bWellFormed, const ParsedLine& parsed,
                                   std::uint64_t nHostHash, bool bLeftOut) {
    if (bWellFormed && bLeftOut) {
        ++m_nFiltered;
        return 0;
    }
    if (CountLine(nLine, bWellFormed, parsed, nHostHash) == 0) return 0;
    if (m_panels.IsAsked(kPanelHostStatus)) CountHostClass(parsed.nStatus, m_nLastEntry);
    return 1;
}

void CLogStatistics::CountHostClass(std::int32_t nStatus, std::uint32_t nHostEntry) {
    // Hosts are numbered as they arrive, so a new one is always the next.
    if (nHostEntry >= m_panels.m_vecHostClasses.size())
        m_panels.m_vecHostClasses.resize(std::size_t{nHostEntry} + 1);
    ++m_panels.m_vecHostClasses[nHostEntry][ClassOf(nStatus)];
}

void CLogStatistics::CountKeyedPanels(const ParsedLine& parsed, const LineFields& fields) {
    struct {
        CKeyedTable& paths;
        CKeyedTable& errors;
        CKeyedTable& referrers;
        CKeyedTable& agents;
    } tables{m_panels.m_tablePaths, m_panels.m_tableErrors, m_panels.m_tableReferrers,
             m_panels.m_tableAgents};
    AddLineKeys(
        m_panels.m_nAsked, parsed, fields, tables,
        [](CKeyedTable& table, std::string_view key, std::uint32_t nHash, std::int64_t nBytes) {
            HostCounts& counts = *table.FindOrInsert(key, nHash).pCounts;
            ++counts.nHits;
            counts.nBytes += nBytes;
        });
}

void CLogStatistics::CountKeyedPanelsOf(std::string_view line) {
    ParsedLine parsed;
    LineMarks marks;
    LineFields fields;
    if (!SplitLogLine(line, line.size(), parsed, marks)) return;
    m_fieldReader.Read(line, parsed, marks, fields);
    CountKeyedPanels(parsed, fields);
}

namespace {

// A tally's keys added to their table. The table may be far larger than the caches: each key's
// slot, entry and stored bytes are loaded a few keys ahead, as a count line by line does.
void AddTally(CKeyedTable& table, const CKeyTally& tally) {
    const std::vector<CKeyTally::Key>& keys = tally.Keys();
    const std::size_t n = keys.size();
    // A table of a few thousand keys (the agents) stays in the cache: there, loading the
    // addresses to prefetch cost more than it saved.
    const bool bPrefetch = table.size() >= 4096;
    constexpr std::size_t kAhead = 4;
    for (std::size_t i = 0; i < n; ++i) {
        if (bPrefetch) {
            if (i + 4 * kAhead < n) table.Prefetch(keys[i + 4 * kAhead].nHash);
            if (i + 2 * kAhead < n) table.PrefetchEntry(keys[i + 2 * kAhead].nHash);
            if (i + kAhead < n) table.PrefetchLongKey(keys[i + kAhead].nHash);
        }
        const CKeyTally::Key& key = keys[i];
        HostCounts& counts = *table.FindOrInsert(key.key, key.nHash).pCounts;
        counts.nHits += key.nHits;
        counts.nBytes = counts.nBytes.Value() + key.nBytes.Value();
    }
}

}  // namespace

void CLogStatistics::AddKeyTallies(const KeyTallies& tallies) {
    const unsigned nAsked = m_panels.m_nAsked;
    if ((nAsked & kPanelPaths) != 0) AddTally(m_panels.m_tablePaths, tallies.paths);
    if ((nAsked & kPanelErrors) != 0) AddTally(m_panels.m_tableErrors, tallies.errors);
    if ((nAsked & kPanelReferrers) != 0) AddTally(m_panels.m_tableReferrers, tallies.referrers);
    if ((nAsked & kPanelAgents) != 0) AddTally(m_panels.m_tableAgents, tallies.agents);
}

void CLogStatistics::ResetStatistics() {
    m_mapStatusCount.clear();
    m_mapHosts.clear();
    m_listBadLines.clear();
    m_listBadLines.shrink_to_fit();
    m_nTotalBytes = {};
    m_nRequests = 0;
    // The remembered host and counters point into the table cleared above and must be forgotten
    // with it.
    m_strLastHost = {};
    m_pLastCounts = nullptr;
    m_nLastEntry = 0;
    m_panels.clear();
    m_nFiltered = 0;
    m_vecLogSpans.clear();
}

void CLogStatistics::DropIndexes() noexcept {
    m_mapHosts.DropIndex();
    // Entries stay where they are, so the remembered counters remain usable; only the lookup slots
    // go.
    for (CKeyedTable* pTable : m_panels.KeyedTables()) pTable->DropIndex();
}

void CLogStatistics::SetAnalysisOptions(const AnalysisOptions& options) {
    m_options = options;
    m_options.nPanels &= kPanelAll;
    m_fieldReader = CFieldReader(m_options);
    // Clearing the panels leaves m_nAsked alone, so it can be set before the reset. The reset
    // keeps counts made under the old options from mixing with new ones.
    m_panels.m_nAsked = m_options.nPanels;
    ResetStatistics();
}

}  // namespace quelbrin
