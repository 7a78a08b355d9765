// Feeds arbitrary bytes, line by line, to the parser and checks that the statistics stay
// consistent. Crashes and sanitizer reports are what the fuzzer looks for; a broken invariant
// aborts too.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/tables/LogStatistics.h"

namespace {

void Check(bool bOk) {
    if (!bOk) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::string_view input(reinterpret_cast<const char*>(pData), nSize);
    quelbrin::CLogStatistics stats;
    std::int64_t nLines = 0;
    for (std::size_t start = 0; start <= input.size();) {
        std::size_t lf = input.find('\n', start);
        if (lf == std::string_view::npos) lf = input.size();
        const std::string_view line = input.substr(start, lf - start);
        quelbrin::ParsedLine parsed;
        const bool bWellFormed = quelbrin::SplitLogLine(line, parsed);
        Check(stats.ParseLine(++nLines, line) == (bWellFormed ? 1 : 0));
        if (bWellFormed) {
            Check(parsed.host == line.substr(0, parsed.host.size()));
            Check(parsed.host.find(' ') == std::string_view::npos);
        }
        start = lf + 1;
    }

    std::uint64_t nHits = 0;
    std::string_view previous;
    bool bFirst = true;
    for (const auto& entry : stats.m_mapHosts.SortedEntries()) {
        Check(bFirst || previous < entry.host);  // char_traits<char> compares bytes as unsigned
        Check(stats.m_mapHosts.Find(entry.host) != nullptr);
        nHits += entry.counts.nHits;
        previous = entry.host;
        bFirst = false;
    }
    std::int64_t nStatus = 0;
    for (const auto& [status, count] : stats.m_mapStatusCount.Entries()) nStatus += count;
    Check(nHits == static_cast<std::uint64_t>(stats.m_nRequests));
    Check(nStatus == stats.m_nRequests);
    Check(stats.m_nRequests + static_cast<std::int64_t>(stats.m_listBadLines.size()) == nLines);
    return 0;
}
