/*
 * Sums one set of statistics into another, table by table; host and keyed tables go through a
 * batched add that finds or inserts each key.
 */
#include "engine/tables/AddTables.h"

#include <cstddef>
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
        // n is an entry of from alone; the batch finds the key's own entry in into.
        add.Add(entry.host, entry.counts.nHits, entry.counts.nBytes.Value(),
                pClassesFrom != nullptr ? pClassesFrom->HostClasses(n) : ClassCounts{});
    }
    // Up to 31 keys may still be pending: 70 keys flush at 32 and 64, leaving 6.
    add.Flush();
}

}  // namespace

void AddTables(CLogStatistics& into, const CLogStatistics& from) {
    CPanels& panels = into.m_panels;
    const bool bClasses =
        panels.IsAsked(kPanelHostStatus) && from.m_panels.IsAsked(kPanelHostStatus);
    // Both pointers or neither: unless both sides keep classes, only hits and bytes are added.
    AddTable(into.m_mapHosts, from.m_mapHosts, bClasses ? &panels : nullptr,
             bClasses ? &from.m_panels : nullptr);
    for (const auto& [nStatus, nCount] : from.m_mapStatusCount.Entries())
        into.m_mapStatusCount.Add(nStatus, nCount);
    for (const TimeRow& minute : from.m_panels.m_time.Minutes()) panels.m_time.AddMinuteRow(minute);
    panels.m_time.AddNoTime(from.m_panels.m_time.NoTime());
    const auto tablesFrom = from.m_panels.KeyedTables();
    const auto tablesInto = panels.KeyedTables();
    // Tables pair by position, so both sides must list the same panels in the same order.
    for (std::size_t i = 0; i < tablesInto.size(); ++i)
        AddTable(*tablesInto[i], *tablesFrom[i], nullptr, nullptr);
}

}  // namespace quelbrin
