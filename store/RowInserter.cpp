#include "store/RowInserter.h"

#include <algorithm>

namespace quelbrin::sql {

CRowInserter::CRowInserter(sqlite3* pDb, std::string_view table, std::int64_t nRunId, int nColumns,
                           std::size_t nRows)
    : m_pDb(pDb),
      m_strHead("INSERT OR ROLLBACK INTO " + std::string(table)),
      m_nRunId(nRunId),
      m_nColumns(nColumns),
      m_nLeft(nRows) {
    // A statement takes at most so many parameters (32766 in the builds of these years).
    const int nLimit = sqlite3_limit(pDb, SQLITE_LIMIT_VARIABLE_NUMBER, -1) - 1;
    m_nFullRows =
        std::clamp<std::size_t>(static_cast<std::size_t>(nLimit / nColumns), 1, kRowsPerStatement);
}

void CRowInserter::Choose() {
    if (m_nLeft >= m_nFullRows) {
        if (!m_full) {
            m_full.emplace(m_pDb, Sql(m_nFullRows));
            m_full->Bind(1, m_nRunId);  // running a statement keeps its parameters
        }
        m_pCurrent = &*m_full;
        m_nCurrentRows = m_nFullRows;
    } else {
        // Rows beyond those announced go one at a time rather than be lost.
        const std::size_t nRows = std::max<std::size_t>(m_nLeft, 1);
        if (!m_last || m_nLastRows != nRows) {
            m_last.emplace(m_pDb, Sql(nRows));
            m_last->Bind(1, m_nRunId);
            m_nLastRows = nRows;
        }
        m_pCurrent = &*m_last;
        m_nCurrentRows = nRows;
        if (m_nLeft == 0) m_nLeft = 1;
    }
}

void CRowInserter::Finish() const {
    if (m_nBound != 0) throw CSqlError(SQLITE_MISUSE, "rows bound but not inserted");
}

std::string CRowInserter::Sql(std::size_t nRows) const {
    // "?" numbers itself one past the highest number so far: every row's own values follow.
    std::string row = "(?1";
    for (int i = 0; i < m_nColumns; ++i) row += ",?";
    row += ')';
    std::string sql = m_strHead + " VALUES ";
    sql.reserve(sql.size() + nRows * (row.size() + 1));
    for (std::size_t i = 0; i < nRows; ++i) {
        if (i > 0) sql += ',';
        sql += row;
    }
    return sql;
}

}  // namespace quelbrin::sql
