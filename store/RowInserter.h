#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/Sqlite.h"

namespace quelbrin::sql {

// Inserts the rows of one run into one of its tables many to a statement: SQLite spends about as
// long running an INSERT of one row as adding the row itself, and a save writes hundreds of
// thousands of host rows. The run's id, the first column of every row, is one parameter bound
// once per statement. The number of rows is known before the first: all but the last few go in
// statements of kRowsPerStatement rows, the rest in one statement of as many rows as are left.
// A failing row rolls back the whole transaction (INSERT OR ROLLBACK), which a save does anyway:
// a statement of many rows that may fail alone keeps a journal to undo itself, a copy of every
// page it changes written to a temporary file, which cost more than the rows.
class CRowInserter {
public:
    static constexpr std::size_t kRowsPerStatement = 32;

    // `table` names the table and its columns ("t (run_id, a, b)"), the run's id first; each
    // row has nColumns values after it, nRows rows are added.
    CRowInserter(sqlite3* pDb, std::string_view table, std::int64_t nRunId, int nColumns,
                 std::size_t nRows);

    // Binds the next row with bind(statement, nFirst), whose values after the run's id are the
    // parameters nFirst to nFirst + nColumns - 1, and runs the statement once its rows are all
    // bound. Texts may be bound without a copy (BindStatic) when they stay put until Finish.
    template <typename BindRow>
    void Add(const BindRow& bind) {
        if (m_nBound == 0) Choose();
        bind(*m_pCurrent, static_cast<int>(m_nBound) * m_nColumns + 2);
        if (++m_nBound == m_nCurrentRows) {
            m_pCurrent->Run();
            m_nLeft -= m_nBound;
            m_nBound = 0;
        }
    }

    // Throws when fewer rows were added than announced: their statement was never run.
    void Finish() const;

private:
    void Choose();
    std::string Sql(std::size_t nRows) const;

    sqlite3* m_pDb;
    std::string m_strHead;
    std::int64_t m_nRunId;
    int m_nColumns;
    std::size_t m_nLeft;  // rows not yet run
    std::size_t m_nFullRows;
    std::optional<CStatement> m_full;  // of m_nFullRows rows
    std::optional<CStatement> m_last;  // of the rows left at the end
    std::size_t m_nLastRows = 0;
    CStatement* m_pCurrent = nullptr;
    std::size_t m_nCurrentRows = 0;
    std::size_t m_nBound = 0;
};

}  // namespace quelbrin::sql
