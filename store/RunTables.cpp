/*
 * Adds the saved tables of one run after another to a CLogStatistics. The constructor prepares the
 * SELECTs once for a panel mask; each call of Add binds the run's id to them and steps through the
 * rows. Hosts and statuses are read for every run, the minute table and the keyed tables only when
 * their panel is in the mask. Host and keyed rows pass through a CBatchedAdd, which is flushed
 * before its statement is reset.
 */
#include "store/RunTables.h"

#include <array>
#include <cstdint>

#include "engine/tables/BatchedAdd.h"
#include "engine/tables/LogStatistics.h"
#include "engine/tables/Panels.h"
#include "store/RunStore.h"
#include "store/Sqlite.h"

namespace quelbrin {

using sql::CStatement;

struct CRunTables::Statements {
    // Add reads the columns by number, so their order here must match it. The error and referrer
    // queries yield a constant 0 for both byte columns, which lets one loop read all four keyed
    // tables.
    explicit Statements(sqlite3* pDb, bool bHostClasses)
        : hosts(pDb, bHostClasses
                         ? "SELECT host, hits, bytes, bytes_hi, c2xx, c3xx, c4xx, c5xx, "
                           "c_other FROM host WHERE run_id = ?"
                         : "SELECT host, hits, bytes, bytes_hi FROM host WHERE run_id = ?"),
          statuses(pDb, "SELECT status, hits FROM status WHERE run_id = ?"),
          minutes(pDb,
                  "SELECT start, offset, requests, bytes, bytes_hi, c2xx, c3xx, c4xx, c5xx, "
                  "c_other FROM minute WHERE run_id = ?"),
          keyed{
              CStatement(pDb, "SELECT request, hits, bytes, bytes_hi FROM path WHERE run_id = ?"),
              CStatement(pDb, "SELECT request, hits, 0, 0 FROM error WHERE run_id = ?"),
              CStatement(pDb, "SELECT referrer, hits, 0, 0 FROM referrer WHERE run_id = ?"),
              CStatement(pDb, "SELECT agent, hits, bytes, bytes_hi FROM agent WHERE run_id = ?")} {}

    CStatement hosts;
    CStatement statuses;
    CStatement minutes;
    // In the order of kKeyedPanels.
    std::array<CStatement, 4> keyed;
};

// Every statement is prepared, even for panels not asked, so a missing table throws here.
CRunTables::CRunTables(sqlite3* pDb, unsigned nPanels)
    : m_pStatements(std::make_unique<Statements>(pDb, (nPanels & kPanelHostStatus) != 0)),
      m_nPanels(nPanels) {}

CRunTables::~CRunTables() = default;

void CRunTables::Add(const SavedRun& run, CLogStatistics& stats) {
    Statements& s = *m_pStatements;
    CPanels& panels = stats.m_panels;
    const bool bHostClasses = (m_nPanels & kPanelHostStatus) != 0;
    {
        CBatchedAdd add(stats.m_mapHosts, bHostClasses ? &panels : nullptr);
        s.hosts.Bind(1, run.nId);
        while (s.hosts.Step()) {
            ClassCounts classes{};
            if (bHostClasses) {
                // The classes follow four other columns: c = 0 reads c2xx from column 4, c = 4
                // reads c_other from column 8.
                for (std::size_t c = 0; c < kStatusClasses; ++c)
                    classes[c] = static_cast<std::uint64_t>(s.hosts.Int(4 + static_cast<int>(c)));
            }
            // With bytes 5 and bytes_hi 1, the joined sum is 2^64 + 5.
            add.Add(s.hosts.Text(0), static_cast<std::uint64_t>(s.hosts.Int(1)),
                    JoinSum(s.hosts.Int(2), s.hosts.Int(3)), classes);
        }
        add.Flush();
        s.hosts.Reset();
    }
    s.statuses.Bind(1, run.nId);
    while (s.statuses.Step())
        stats.m_mapStatusCount.Add(static_cast<std::int32_t>(s.statuses.Int(0)), s.statuses.Int(1));
    s.statuses.Reset();
    if ((m_nPanels & kPanelTime) != 0) {
        s.minutes.Bind(1, run.nId);
        while (s.minutes.Step()) {
            TimeRow minute;
            minute.nStart = s.minutes.Int(0);
            minute.nOffsetMinutes = static_cast<std::int32_t>(s.minutes.Int(1));
            minute.nRequests = static_cast<std::uint64_t>(s.minutes.Int(2));
            minute.nBytes = JoinSum(s.minutes.Int(3), s.minutes.Int(4));
            for (std::size_t c = 0; c < kStatusClasses; ++c)
                minute.classes[c] =
                    static_cast<std::uint64_t>(s.minutes.Int(5 + static_cast<int>(c)));
            panels.m_time.AddMinuteRow(minute);
        }
        s.minutes.Reset();
        // This count comes from the run itself, not from a minute row, so it is added once, after
        // the loop.
        panels.m_time.AddNoTime(static_cast<std::uint64_t>(run.nNoTime));
    }
    // One index serves three lists that must keep the same order: panel bits, statements and
    // tables to fill.
    for (std::size_t i = 0; i < kKeyedPanels.size(); ++i) {
        if ((m_nPanels & kKeyedPanels[i]) == 0) continue;
        CStatement& select = s.keyed[i];
        CBatchedAdd add(*panels.KeyedTables()[i]);
        select.Bind(1, run.nId);
        while (select.Step()) {
            add.Add(select.Text(0), static_cast<std::uint64_t>(select.Int(1)),
                    JoinSum(select.Int(2), select.Int(3)));
        }
        add.Flush();
        select.Reset();
    }
}

}  // namespace quelbrin
