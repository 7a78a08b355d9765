/*
 * Wraps SQLite's C calls so that a failing execute, prepare, bind or step throws a CSqlError. A
 * CStatement is prepared once, then bound, stepped until Step returns false, and reset before it
 * is bound again, because SQLite refuses to bind a statement that is still amid its rows.
 */
#include "store/Sqlite.h"

namespace quelbrin::sql {

// The low byte is the primary code: 778, an extended I/O error, becomes 10, SQLITE_IOERR.
CSqlError::CSqlError(sqlite3* pDb, int nCode)
    : std::runtime_error(sqlite3_errmsg(pDb)), m_nCode(nCode & 0xFF) {}

void Execute(sqlite3* pDb, const char* szSql) {
    const int nCode = sqlite3_exec(pDb, szSql, nullptr, nullptr, nullptr);
    if (nCode != SQLITE_OK) throw CSqlError(pDb, nCode);
}

// On failure SQLite leaves m_pStmt null, so nothing leaks although a throwing constructor skips
// the destructor.
CStatement::CStatement(sqlite3* pDb, std::string_view sql) : m_pDb(pDb) {
    const int nCode = sqlite3_prepare_v3(pDb, sql.data(), static_cast<int>(sql.size()),
                                         SQLITE_PREPARE_PERSISTENT, &m_pStmt, nullptr);
    if (nCode != SQLITE_OK) throw CSqlError(pDb, nCode);
}

CStatement& CStatement::Bind(int nParam, std::int64_t nValue) {
    const int nCode = sqlite3_bind_int64(m_pStmt, nParam, nValue);
    if (nCode != SQLITE_OK) throw CSqlError(m_pDb, nCode);
    return *this;
}

CStatement& CStatement::Bind(int nParam, std::string_view text) {
    // SQLITE_TRANSIENT: the statement keeps its own copy, so the caller's buffer may change.
    const int nCode = sqlite3_bind_text64(m_pStmt, nParam, text.data(), text.size(),
                                          SQLITE_TRANSIENT, SQLITE_UTF8);
    if (nCode != SQLITE_OK) throw CSqlError(m_pDb, nCode);
    return *this;
}

CStatement& CStatement::BindStatic(int nParam, std::string_view text) {
    const int nCode =
        sqlite3_bind_text64(m_pStmt, nParam, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (nCode != SQLITE_OK) throw CSqlError(m_pDb, nCode);
    return *this;
}

CStatement& CStatement::BindBlob(int nParam, const void* pData, std::size_t nSize) {
    const int nCode = sqlite3_bind_blob64(m_pStmt, nParam, pData, nSize, SQLITE_TRANSIENT);
    if (nCode != SQLITE_OK) throw CSqlError(m_pDb, nCode);
    return *this;
}

CStatement& CStatement::BindNull(int nParam) {
    const int nCode = sqlite3_bind_null(m_pStmt, nParam);
    if (nCode != SQLITE_OK) throw CSqlError(m_pDb, nCode);
    return *this;
}

bool CStatement::Step() {
    const int nCode = sqlite3_step(m_pStmt);
    if (nCode == SQLITE_ROW) return true;
    if (nCode == SQLITE_DONE) return false;
    throw CSqlError(m_pDb, nCode);
}

void CStatement::Run() {
    while (Step()) {
    }
    // Every parameter is bound again before the next run: clearing them would cost as much.
    sqlite3_reset(m_pStmt);
}

// The result of sqlite3_reset is ignored because it repeats the error of the last step, which Step
// has already thrown. Clearing the bindings also drops pointers given to BindStatic.
void CStatement::Reset() {
    sqlite3_reset(m_pStmt);
    sqlite3_clear_bindings(m_pStmt);
}

// The text is fetched before its length, since fetching may convert the value and change its size.
// The view points into SQLite's memory and is valid only until the next Step or Reset.
std::string_view CStatement::Text(int nColumn) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_pStmt, nColumn));
    const int nBytes = sqlite3_column_bytes(m_pStmt, nColumn);
    return p == nullptr ? std::string_view()
                        : std::string_view(p, static_cast<std::size_t>(nBytes));
}

// SQLite returns a null pointer for an empty blob too, so only IsNull tells it from NULL.
std::string_view CStatement::Blob(int nColumn) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(m_pStmt, nColumn));
    const int nBytes = sqlite3_column_bytes(m_pStmt, nColumn);
    return p == nullptr ? std::string_view()
                        : std::string_view(p, static_cast<std::size_t>(nBytes));
}

}  // namespace quelbrin::sql
