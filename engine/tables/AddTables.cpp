#include "engine/tables/AddTables.h"

#include <cstdint>

#include "engine/tables/BatchedAdd.h"
#include "engine/tables/LogStatistics.h"

namespace quelbrin {
namespace {

void AddTable(CHostTable& into, const CHostTable& from, CPanels* pClassesInto,
              const CPanels* pClassesFrom) {
    CBatchedAdd add(into, pClassesInto);
    for (std::uint32_t n = 0; n < from.size(); ++n) {
        const CHostTable::Entry entry = from.EntryAt(n);
        add.Add(entry.host, entry.counts.nHits, entry.counts.nBytes.Value(),
                pClassesFrom != nullptr ? pClassesFrom->HostClasses(n) : ClassCounts{});
    }
    add.Flush();
}

}  // namespace

void AddTables(CLogStatistics& into, const CLogStatistics& from) {
    CPanels& panels = into.m_panels;
    const bool bClasses =
        panels.IsAsked(kPanelHostStatus) && from.m_panels.IsAsked(kPanelHostStatus);
    AddTable(into.m_mapHosts, from.m_mapHosts, bClasses ? &panels : nullptr,
             bClasses ? &from.m_panels : nullptr);
    for (const auto& [nStatus, nCount] : from.m_mapStatusCount.Entries())
        into.m_mapStatusCount.Add(nStatus, nCount);
    for (const TimeRow& minute : from.m_panels.m_time.Minutes()) panels.m_time.AddMinuteRow(minute);
    panels.m_time.AddNoTime(from.m_panels.m_time.NoTime());
    AddTable(panels.m_tablePaths, from.m_panels.m_tablePaths, nullptr, nullptr);
    AddTable(panels.m_tableErrors, from.m_panels.m_tableErrors, nullptr, nullptr);
    AddTable(panels.m_tableReferrers, from.m_panels.m_tableReferrers, nullptr, nullptr);
    AddTable(panels.m_tableAgents, from.m_panels.m_tableAgents, nullptr, nullptr);
}

}  // namespace quelbrin
