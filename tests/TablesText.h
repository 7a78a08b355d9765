// Statistics as text, for tests that compare two ways of counting the same lines.
#pragma once

#include <sstream>
#include <string>

#include "engine/tables/LogStatistics.h"
#include "engine/tables/Panels.h"

namespace quelbrin::test {

// Every table of a run, as text: equal texts, equal tables.
inline std::string TablesOf(const CLogStatistics& stats) {
    std::ostringstream text;
    text << "requests " << stats.m_nRequests << " bytes " << stats.m_nTotalBytes << " filtered "
         << stats.m_nFiltered << "\nbad";
    // The line numbers are written in the order the list holds them, so two runs with the same bad
    // lines in another order give different texts.
    for (const std::int64_t nLine : stats.m_listBadLines) text << ' ' << nLine;
    text << "\n";
    for (const auto& [nStatus, nCount] : stats.m_mapStatusCount.Entries())
        text << "status " << nStatus << ' ' << nCount << "\n";
    const CPanels& panels = stats.m_panels;
    // n is the host's index in the table, not its rank, which is why the same n can be handed to
    // both EntryAt and HostClasses.
    for (const std::uint32_t n : stats.m_mapHosts.SortedOrder()) {
        const CHostTable::Entry entry = stats.m_mapHosts.EntryAt(n);
        text << "host " << entry.host << ' ' << entry.counts.nHits << ' ' << entry.counts.nBytes;
        // The class counts are read only when the panel was asked for; without it a host's line
        // ends after its bytes.
        if (panels.IsAsked(kPanelHostStatus)) {
            for (const std::uint64_t nCount : panels.HostClasses(n)) text << ' ' << nCount;
        }
        text << "\n";
    }
    // Pointers spare copying the tables; they stay valid because stats outlives the loop.
    const std::pair<const char*, const CKeyedTable*> keyed[] = {
        {"path", &panels.m_tablePaths},
        {"error", &panels.m_tableErrors},
        {"referrer", &panels.m_tableReferrers},
        {"agent", &panels.m_tableAgents}};
    for (const auto& [szName, pTable] : keyed) {
        for (const CHostTable::Entry& entry : pTable->SortedEntries())
            text << szName << ' ' << entry.host << ' ' << entry.counts.nHits << ' '
                 << entry.counts.nBytes << "\n";
    }
    // Each width is written out, the automatic one included. The width's number leads the row, as
    // a minute and an hour may begin at the same start and would otherwise look alike.
    for (const Bucket bucket : {Bucket::kMinute, Bucket::kHour, Bucket::kDay, Bucket::kAuto}) {
        for (const TimeRow& row : panels.m_time.Rows(bucket)) {
            text << "time " << static_cast<int>(bucket) << ' ' << row.nStart << ' '
                 << row.nOffsetMinutes << ' ' << row.nRequests << ' ' << row.nBytes;
            for (const std::uint64_t nCount : row.classes) text << ' ' << nCount;
            text << "\n";
        }
    }
    text << "notime " << panels.m_time.NoTime() << "\nhours";
    for (const std::uint64_t n : panels.m_time.Hours()) text << ' ' << n;
    text << "\nweekdays";
    for (const std::uint64_t n : panels.m_time.Weekdays()) text << ' ' << n;
    text << "\n";
    return text.str();
}

}  // namespace quelbrin::test
