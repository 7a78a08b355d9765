#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quelbrin::sql {

// A failed SQLite call inside the store: its result code and message. Only the store's own
// functions throw it; every public function of CRunStore turns it into a StoreError.
class CSqlError : public std::runtime_error {
public:
    CSqlError(int nCode, const std::string& strMessage)
        : std::runtime_error(strMessage), m_nCode(nCode) {}
    CSqlError(sqlite3* pDb, int nCode);
    int Code() const noexcept { return m_nCode; }  // primary result code

private:
    int m_nCode;
};

// Runs statements without results (and without parameters).
void Execute(sqlite3* pDb, const char* szSql);

// A prepared statement. Columns and parameters count as SQLite counts them (parameters from 1,
// columns from 0). Texts are bound and read as bytes: log text that is not UTF-8 goes in and
// comes out unchanged.
class CStatement {
public:
    CStatement(sqlite3* pDb, std::string_view sql);
    ~CStatement() { sqlite3_finalize(m_pStmt); }
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;

    CStatement& Bind(int nParam, std::int64_t nValue);
    CStatement& Bind(int nParam, std::string_view text);
    // Without a copy: `text` must stay as it is until the statement has run (Run, or Reset).
    CStatement& BindStatic(int nParam, std::string_view text);
    CStatement& BindBlob(int nParam, const void* pData, std::size_t nSize);
    CStatement& BindNull(int nParam);

    // True when a row is ready, false when the statement is done.
    bool Step();
    // Runs the statement to its end and makes it ready to run again.
    void Run();
    void Reset();

    std::int64_t Int(int nColumn) const { return sqlite3_column_int64(m_pStmt, nColumn); }
    bool IsNull(int nColumn) const { return sqlite3_column_type(m_pStmt, nColumn) == SQLITE_NULL; }
    std::string_view Text(int nColumn) const;
    std::string_view Blob(int nColumn) const;

private:
    sqlite3* m_pDb;
    sqlite3_stmt* m_pStmt = nullptr;
};

}  // namespace quelbrin::sql
