// Rows inserted many to a statement: every row arrives once with its run's id, whatever the
// count's remainder, and a count that does not match is an error rather than rows quietly left
// out.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "store/RowInserter.h"
#include "store/Sqlite.h"

namespace quelbrin {
namespace {

struct Db {
    Db() {
        sqlite3_open(":memory:", &pDb);
        sql::Execute(
            pDb,
            "CREATE TABLE t (run INTEGER NOT NULL, n INTEGER PRIMARY KEY, text TEXT NOT NULL)");
    }
    ~Db() { sqlite3_close(pDb); }
    // The rows as "run:n:text" in order of n, counted by SQLite.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        sql::CStatement select(pDb, "SELECT run, n, text FROM t ORDER BY n");
        while (select.Step())
            rows.push_back(std::to_string(select.Int(0)) + ":" + std::to_string(select.Int(1)) +
                           ":" + std::string(select.Text(2)));
        return rows;
    }
    sqlite3* pDb = nullptr;
};

TEST(StoreRowInserter, EveryRowArrivesOnceWhateverTheRemainder) {
    constexpr std::size_t k = sql::CRowInserter::kRowsPerStatement;
    for (const std::size_t nRows : {std::size_t{0}, std::size_t{1}, k - 1, k, k + 1, 3 * k + 7}) {
        SCOPED_TRACE(nRows);
        Db db;
        std::vector<std::string> texts;
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < nRows; ++i) {
            texts.push_back("row " + std::to_string(i * 7));
            expected.push_back("7:" + std::to_string(i) + ":" + texts.back());
        }
        sql::CRowInserter insert(db.pDb, "t (run, n, text)", 7, 2, nRows);
        for (std::size_t i = 0; i < nRows; ++i) {
            insert.Add([&](sql::CStatement& row, int p) {
                row.Bind(p, static_cast<std::int64_t>(i)).BindStatic(p + 1, texts[i]);
            });
        }
        insert.Finish();
        EXPECT_EQ(db.Rows(), expected);
    }
}

TEST(StoreRowInserter, ACountThatDoesNotMatchIsNotLostQuietly) {
    constexpr std::size_t k = sql::CRowInserter::kRowsPerStatement;
    const auto add = [](sql::CRowInserter& insert, std::size_t nFrom, std::size_t nCount) {
        for (std::size_t i = nFrom; i < nFrom + nCount; ++i) {
            insert.Add([&](sql::CStatement& row, int p) {
                row.Bind(p, static_cast<std::int64_t>(i)).Bind(p + 1, std::string_view("x"));
            });
        }
    };
    {
        // Fewer rows than announced: the rows bound and not run make Finish fail.
        Db db;
        sql::CRowInserter insert(db.pDb, "t (run, n, text)", 7, 2, k + 3);
        add(insert, 0, k + 1);
        EXPECT_THROW(insert.Finish(), sql::CSqlError);
        EXPECT_EQ(db.Rows().size(), k);
    }
    {
        // More rows than announced still go in, one at a time.
        Db db;
        sql::CRowInserter insert(db.pDb, "t (run, n, text)", 7, 2, 3);
        add(insert, 0, 5);
        insert.Finish();
        EXPECT_EQ(db.Rows().size(), 5U);
    }
}

}  // namespace
}  // namespace quelbrin
