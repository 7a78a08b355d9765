#pragma once

#include <sqlite3.h>

#include <memory>

namespace quelbrin {

class CLogStatistics;
struct SavedRun;

// Reads the tables of saved runs on one connection and adds them to statistics, per key: hosts
// (with their status classes when the host-by-status panel is asked), statuses, and the panels
// asked. Not the totals nor the malformed lines, which depend on the order of the runs. Keys are
// looked up in prefetched batches. Throws sql::CSqlError (and std::bad_alloc); the connection
// must be in a read transaction.
class CRunTables {
public:
    CRunTables(sqlite3* pDb, unsigned nPanels);
    ~CRunTables();
    CRunTables(const CRunTables&) = delete;
    CRunTables& operator=(const CRunTables&) = delete;

    // Adds the tables of `run` to `stats`, whose options ask the panels given above.
    void Add(const SavedRun& run, CLogStatistics& stats);

private:
    struct Statements;
    std::unique_ptr<Statements> m_pStatements;
    unsigned m_nPanels;
};

}  // namespace quelbrin
