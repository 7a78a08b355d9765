// Saved runs: the store on real SQLite files in a temporary directory, through the library and
// through the built program. A report of saved runs must equal, record for record, one run over
// the same logs read one after the other.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "FileBytes.h"
#include "TablesText.h"
#include "engine/input/LogFacts.h"
#include "engine/lines/LogTime.h"
#include "engine/tables/LogStatistics.h"
#include "engine/tables/Panels.h"
#include "store/RunStore.h"
#include "store/StoreSchema.h"

namespace quelbrin {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;

void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Result {
    int nExit = -1;
    std::string strOut;
    std::string strErr;
};

// Runs `program` with `args`, standard output and error into files of `dir`. With a gate, the
// child waits until the gate's write end is closed, so that several start at the same moment.
// nFileLimit (bytes) limits the size of any file the child writes, as a full disk would.
pid_t Start(const std::string& program, const std::vector<std::string>& args, const fs::path& out,
            const fs::path& err, const int* pGate = nullptr, rlim_t nFileLimit = 0) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int fdOut = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int fdErr = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fdOut < 0 || fdErr < 0 || ::dup2(fdOut, 1) < 0 || ::dup2(fdErr, 2) < 0) ::_exit(126);
    if (pGate != nullptr) {
        // The gate opens when every write end is closed, this process's copy first.
        ::close(pGate[1]);
        char c = 0;
        while (::read(pGate[0], &c, 1) > 0) {
        }
        ::close(pGate[0]);
    }
    if (nFileLimit > 0) {
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the program
        const rlimit limit{nFileLimit, nFileLimit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    std::vector<const char*> argv{program.c_str()};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    ::execv(program.c_str(), const_cast<char* const*>(argv.data()));
    ::_exit(126);
}

Result Finish(pid_t pid, const fs::path& out, const fs::path& err) {
    int nStatus = 0;
    ::waitpid(pid, &nStatus, 0);
    Result result;
    result.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    result.strOut = ReadFile(out);
    result.strErr = ReadFile(err);
    return result;
}

// Whether a JSON report of saved runs is the document of one run (`whole`) with the member
// `runs` added last, listing nRuns runs.
testing::AssertionResult IsJsonWithRuns(const std::string& strFrom, const std::string& strWhole,
                                        std::size_t nRuns) {
    const std::string strEnd = "\n}\n";
    if (!strWhole.ends_with(strEnd)) return testing::AssertionFailure() << "not a document";
    const std::string strBody = strWhole.substr(0, strWhole.size() - strEnd.size());
    if (!strFrom.starts_with(strBody + ",\n  \"runs\": [") || !strFrom.ends_with("]" + strEnd))
        return testing::AssertionFailure() << strFrom.substr(0, 2000);
    std::size_t nFound = 0;
    for (std::size_t n = strFrom.find("{\"id\": ", strBody.size()); n != std::string::npos;
         n = strFrom.find("{\"id\": ", n + 1))
        ++nFound;
    if (nFound != nRuns) return testing::AssertionFailure() << nFound << " runs listed";
    return testing::AssertionSuccess();
}

// The records of a TSV report without those that list the saved runs.
std::string WithoutRunRecords(const std::string& strTsv) {
    std::istringstream in(strTsv);
    std::string strLine;
    std::string kept;
    while (std::getline(in, strLine)) {
        if (strLine.starts_with("run\t") || strLine.starts_with("runlog\t") ||
            strLine.starts_with("runbad\t")) {
            continue;
        }
        kept += strLine + "\n";
    }
    return kept;
}

std::vector<std::string> RecordsOf(const std::string& strTsv, std::string_view kind) {
    std::istringstream in(strTsv);
    std::string strLine;
    std::vector<std::string> records;
    while (std::getline(in, strLine)) {
        if (strLine.starts_with(std::string(kind) + "\t")) records.push_back(strLine);
    }
    return records;
}

// What a database holds, as text: every row of every table in key order, and its header's
// identity. Two databases with the same text hold the same runs.
std::string Contents(const fs::path& db) {
    sqlite3* pDb = nullptr;
    if (sqlite3_open_v2(db.c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(pDb);
        return "cannot open";
    }
    std::string text;
    const auto dump = [&](const std::string& strSql) {
        sqlite3_stmt* pStmt = nullptr;
        if (sqlite3_prepare_v2(pDb, strSql.c_str(), -1, &pStmt, nullptr) != SQLITE_OK) {
            text += "error " + strSql + "\n";
            return;
        }
        while (sqlite3_step(pStmt) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(pStmt); ++i) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(pStmt, i));
                text.append(p == nullptr ? "NULL" : std::string(p, sqlite3_column_bytes(pStmt, i)));
                text += '|';
            }
            text += '\n';
        }
        sqlite3_finalize(pStmt);
    };
    dump("PRAGMA application_id");
    dump("PRAGMA user_version");
    dump("SELECT name FROM sqlite_master ORDER BY name");
    for (const char* szTable : {"run", "run_filter", "log", "host", "status", "minute", "path",
                                "error", "referrer", "agent", "malformed"}) {
        dump(std::string("SELECT * FROM ") + szTable + " ORDER BY 1, 2, 3");
    }
    sqlite3_close(pDb);
    return text;
}

// What a pragma answers on the file, its rows run together.
std::string Pragma(const fs::path& db, const char* szPragma) {
    sqlite3* pDb = nullptr;
    std::string text;
    if (sqlite3_open_v2(db.c_str(), &pDb, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* pStmt = nullptr;
        if (sqlite3_prepare_v2(pDb, szPragma, -1, &pStmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(pStmt) == SQLITE_ROW)
                text += reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 0));
        }
        sqlite3_finalize(pStmt);
    }
    sqlite3_close(pDb);
    return text;
}

std::string IntegrityCheck(const fs::path& db) {
    return Pragma(db, "PRAGMA integrity_check");
}

class Store : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(testing::TempDir()) /
                ("quelbrin_store_" +
                 std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_db = m_dir / "runs.db";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    Result Run(const std::vector<std::string>& args, rlim_t nFileLimit = 0) {
        const fs::path out = m_dir / "out";
        const fs::path err = m_dir / "err";
        return Finish(Start(QUELBRIN_BINARY, args, out, err, nullptr, nFileLimit), out, err);
    }
    Result Report(std::vector<std::string> logs) {
        logs.insert(logs.begin(), {"--report", "--tsv"});
        return Run(logs);
    }
    Result Save(std::vector<std::string> logs, const std::string& strLabel = "",
                bool bReplace = false) {
        logs.insert(logs.begin(), {"--report", "--tsv", "--save", m_db.string()});
        if (!strLabel.empty()) logs.insert(logs.end(), {"--label", strLabel});
        if (bReplace) logs.emplace_back("--replace");
        return Run(logs);
    }
    Result FromStore(const std::string& strLabel = "") {
        std::vector<std::string> args{"--report", "--tsv", "--from", m_db.string()};
        if (!strLabel.empty()) args.insert(args.end(), {"--label", strLabel});
        return Run(args);
    }
    fs::path Generate(const std::string& strName, const std::vector<std::string>& args) {
        fs::path path = m_dir / strName;
        const fs::path err = m_dir / "gen.err";
        const Result result = Finish(Start(QUELBRIN_LOGGEN, args, path, err), path, err);
        EXPECT_EQ(result.nExit, 0) << result.strErr;
        return path;
    }

public:
    // For the helpers that build a database of runs.
    fs::path GenerateLog(const std::string& strName, const std::vector<std::string>& args) {
        return Generate(strName, args);
    }
    Result RunProgram(const std::vector<std::string>& args) { return Run(args); }
    const fs::path& Dir() const { return m_dir; }
    const fs::path& Db() const { return m_db; }

protected:
    fs::path m_dir;
    fs::path m_db;
};

// Splits a log into one file per day of its lines' times (lines without one go with the day
// before), so that the days read in turn give the log back.
std::vector<fs::path> SplitByDay(const fs::path& log, const fs::path& dir,
                                 const std::string& strPrefix) {
    std::ifstream in(log, std::ios::binary);
    std::string strLine;
    std::map<std::string, std::string> days;
    std::vector<std::string> order;
    std::string strDay = "0000";
    while (std::getline(in, strLine)) {
        const std::size_t nOpen = strLine.find('[');
        const std::size_t nClose = strLine.find(']');
        LogTime time;
        if (nOpen < nClose && nClose != std::string::npos &&
            ParseLogTime(std::string_view(strLine).substr(nOpen + 1, nClose - nOpen - 1), time)) {
            strDay = FormatIsoTime(time.nLocalSeconds, time.nOffsetMinutes).substr(0, 10);
        }
        if (!days.contains(strDay)) order.push_back(strDay);
        days[strDay] += strLine + "\n";
    }
    std::vector<fs::path> paths;
    for (const std::string& day : order) {
        std::string strName = strPrefix;
        strName += '-';
        strName += day;
        strName += ".log";
        paths.push_back(dir / strName);
        WriteFile(paths.back(), days[day]);
    }
    return paths;
}

TEST_F(Store, SavedDaysAndServersAddUpToOneRunOverTheirLogs) {
    // Three servers, three days each, a malformed line here and there (their numbers continue
    // across runs as in one run), every day saved as a run of its own labelled by server.
    std::vector<std::string> vecAll;
    for (const std::string strServer : {"web1", "web2", "web3"}) {
        const fs::path log = Generate(
            strServer + ".log",
            {"--seed", std::to_string(strServer.back()), "--hosts", "3000", "--lines", "6000",
             "--start", "2024-03-01T00:00:00+01:00", "--span", "3d", "--offset", "+0100"});
        std::vector<fs::path> days = SplitByDay(log, m_dir, strServer);
        ASSERT_EQ(days.size(), 3U);
        std::ofstream(days[1], std::ios::app) << "not a log line\n\n";
        for (const fs::path& day : days) {
            const Result saved = Save({day.string()}, strServer);
            ASSERT_EQ(saved.nExit, 0) << saved.strErr;
            // The save prints the run's own report.
            EXPECT_EQ(saved.strOut, Report({day.string()}).strOut);
            vecAll.push_back(day.string());
        }
    }
    const Result whole = Report(vecAll);
    ASSERT_EQ(whole.nExit, 0);
    const Result merged = FromStore();
    ASSERT_EQ(merged.nExit, 0) << merged.strErr;
    EXPECT_EQ(WithoutRunRecords(merged.strOut), whole.strOut);
    EXPECT_EQ(RecordsOf(merged.strOut, "run").size(), 9U);
    EXPECT_EQ(RecordsOf(merged.strOut, "runbad").size(), 6U);
    EXPECT_EQ(RecordsOf(whole.strOut, "bad").size(), 6U);

    // One server: the runs its label selects, equal to its three days read in turn.
    const Result web2 = FromStore("web2");
    ASSERT_EQ(web2.nExit, 0);
    EXPECT_EQ(WithoutRunRecords(web2.strOut), Report({vecAll[3], vecAll[4], vecAll[5]}).strOut);
    // Malformed line numbers as each run counted them.
    EXPECT_EQ(RecordsOf(web2.strOut, "runbad").size(), 2U);
    // The human report adds the runs after the usual sections, which are those of the run.
    const Result human = Run({"--report", "--from", m_db.string(), "--label", "web[13]"});
    ASSERT_EQ(human.nExit, 0);
    const Result humanWhole =
        Run({"--report", vecAll[0], vecAll[1], vecAll[2], vecAll[6], vecAll[7], vecAll[8]});
    EXPECT_TRUE(human.strOut.starts_with(humanWhole.strOut)) << human.strOut;
    EXPECT_NE(human.strOut.find("已保存的运行: 6"), std::string::npos);
}

TEST_F(Store, RealLogsSavedInPiecesAddUpToOneRun) {
    // Every real log cut in three pieces of lines, the middle one compressed: saved one piece
    // per run, they give the report of all pieces read in turn.
    std::vector<std::string> vecPieces;
    for (const auto& entry : fs::directory_iterator(QUELBRIN_REAL_DATA_DIR)) {
        if (entry.path().extension() != ".log") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<std::string> lines;
        for (std::string strLine; std::getline(in, strLine);) lines.push_back(strLine);
        const std::size_t nThird = lines.size() / 3 + 1;
        for (std::size_t nPiece = 0; nPiece < 3; ++nPiece) {
            std::string text;
            for (std::size_t i = nPiece * nThird; i < std::min(lines.size(), (nPiece + 1) * nThird);
                 ++i)
                text += lines[i] + "\n";
            const fs::path piece =
                m_dir / (entry.path().stem().string() + "." + std::to_string(nPiece));
            WriteFile(piece, text);
            if (nPiece == 1) {
                ASSERT_EQ(std::system(("gzip -n " + piece.string()).c_str()), 0);
                vecPieces.push_back(piece.string() + ".gz");
            } else {
                vecPieces.push_back(piece.string());
            }
        }
    }
    ASSERT_GE(vecPieces.size(), 27U);
    for (const std::string& strPiece : vecPieces) {
        const Result saved = Run({"--report", "--tsv", "--panels", "all", "--save", m_db.string(),
                                  strPiece, "--label", fs::path(strPiece).stem().string()});
        ASSERT_EQ(saved.nExit, 0) << strPiece << ": " << saved.strErr;
    }
    const Result whole = Report(vecPieces);
    ASSERT_EQ(whole.nExit, 0);
    const Result merged = FromStore();
    ASSERT_EQ(merged.nExit, 0) << merged.strErr;
    EXPECT_EQ(WithoutRunRecords(merged.strOut), whole.strOut);
    EXPECT_EQ(IntegrityCheck(m_db), "ok");
    // Every panel, as JSON: the document of one run, then the runs.
    std::vector<std::string> args{"--report", "--json", "--panels", "all"};
    args.insert(args.end(), vecPieces.begin(), vecPieces.end());
    const Result wholeJson = Run(args);
    ASSERT_EQ(wholeJson.nExit, 0);
    const Result mergedJson =
        Run({"--report", "--json", "--panels", "all", "--from", m_db.string()});
    ASSERT_EQ(mergedJson.nExit, 0) << mergedJson.strErr;
    EXPECT_TRUE(IsJsonWithRuns(mergedJson.strOut, wholeJson.strOut, vecPieces.size()));
}

// Two servers, three days each, every day saved as a run of its own with every panel, labelled
// by server; a malformed line in each server's second day. The days in the order saved.
std::vector<std::string> SaveDaysOfTwoServers(Store& store) {
    std::vector<std::string> vecDays;
    for (const std::string strServer : {"web1", "web2"}) {
        const fs::path log = store.GenerateLog(
            strServer + ".log", {"--seed", std::to_string(strServer.back()), "--hosts", "500",
                                 "--lines", "3000", "--paths", "200", "--start",
                                 "2024-03-01T00:00:00+01:00", "--span", "3d", "--offset", "+0100"});
        const std::vector<fs::path> days = SplitByDay(log, store.Dir(), strServer);
        EXPECT_EQ(days.size(), 3U);
        if (days.size() < 2) return {};
        std::ofstream(days[1], std::ios::app) << "not a log line\n";
        for (const fs::path& day : days) {
            const Result saved =
                store.RunProgram({"--report", "--tsv", "--panels", "all", "--save",
                                  store.Db().string(), day.string(), "--label", strServer});
            EXPECT_EQ(saved.nExit, 0) << saved.strErr;
            vecDays.push_back(day.string());
        }
    }
    return vecDays;
}

std::vector<std::string> Args(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST_F(Store, FromPrintsEveryPanelInEveryFormatAsOneRunOverTheSameLogs) {
    const std::vector<std::string> days = SaveDaysOfTwoServers(*this);
    ASSERT_EQ(days.size(), 6U);
    const std::string db = m_db.string();
    // JSON: the document of one run over the six days, then the runs.
    const Result wholeJson = Run(Args({"--report", "--json", "--panels", "all"}, days));
    const Result json = Run({"--report", "--json", "--panels", "all", "--from", db});
    ASSERT_EQ(json.nExit, 0) << json.strErr;
    EXPECT_TRUE(IsJsonWithRuns(json.strOut, wholeJson.strOut, 6));
    // The malformed lines continue from run to run; each run lists its own as it numbered them.
    EXPECT_EQ(RecordsOf(Run(Args({"--report", "--tsv"}, days)).strOut, "bad").size(), 2U);
    // The malformed line ends each server's second day: its number within its run is the
    // day's number of lines.
    const auto lines = [](const std::string& strPath) {
        const std::string text = ReadFile(strPath);
        return std::to_string(std::count(text.begin(), text.end(), '\n'));
    };
    EXPECT_NE(json.strOut.find("\"malformed_lines\": [" + lines(days[1]) + "]}"),
              std::string::npos);
    EXPECT_NE(json.strOut.find("\"malformed_lines\": [" + lines(days[4]) + "]}"),
              std::string::npos);
    // TSV, and the human report with its section of runs after the run's own.
    const Result tsv = Run({"--report", "--tsv", "--panels", "all", "--from", db});
    ASSERT_EQ(tsv.nExit, 0);
    EXPECT_EQ(WithoutRunRecords(tsv.strOut),
              Run(Args({"--report", "--tsv", "--panels", "all"}, days)).strOut);
    EXPECT_EQ(RecordsOf(tsv.strOut, "runbad").size(), 2U);
    const Result human = Run({"--report", "--panels", "all", "--from", db});
    ASSERT_EQ(human.nExit, 0);
    const std::string humanWhole = Run(Args({"--report", "--panels", "all"}, days)).strOut;
    EXPECT_TRUE(human.strOut.starts_with(humanWhole)) << human.strOut.substr(0, 3000);
    EXPECT_NE(human.strOut.find("已保存的运行: 6", humanWhole.size()), std::string::npos);
    // One server's runs with some panels, their bucket and a number of rows.
    const std::vector<std::string> web2(days.begin() + 3, days.end());
    const std::vector<std::string> some{
        "--tsv", "--panels", "time,paths,hoststatus", "--bucket", "hour", "--top", "7"};
    const Result label = Run(Args({"--report", "--from", db, "--label", "web2"}, some));
    ASSERT_EQ(label.nExit, 0) << label.strErr;
    EXPECT_EQ(WithoutRunRecords(label.strOut), Run(Args(Args({"--report"}, some), web2)).strOut);
    // The page: the same file as the page of one run.
    const fs::path wholePage = m_dir / "whole.html";
    const fs::path page = m_dir / "from.html";
    ASSERT_EQ(Run(Args({"--report", "--html", wholePage.string()}, days)).nExit, 0);
    const Result html = Run({"--report", "--html", page.string(), "--from", db});
    ASSERT_EQ(html.nExit, 0) << html.strErr;
    EXPECT_TRUE(html.strOut.empty());
    const std::string strPage = ReadFile(page);
    EXPECT_GT(strPage.size(), 10000U);
    EXPECT_TRUE(strPage == ReadFile(wholePage));
}

TEST_F(Store, APeriodTakesWholeRunsAndSaysWhenItDoesNotFallOnTheirEdges) {
    const std::vector<std::string> days = SaveDaysOfTwoServers(*this);
    ASSERT_EQ(days.size(), 6U);
    struct Case {
        std::vector<std::string> period;
        std::vector<std::size_t> daysIn;  // of `days`
        std::size_t nPartly;              // runs left out that lie partly inside
    };
    const Case cases[] = {
        // On the runs' edges: whole days, as wall clocks or instants.
        {{"--since", "2024-03-02", "--until", "2024-03-03"}, {1, 4}, 0},
        {{"--since", "2024-03-02T00:00+01:00"}, {1, 2, 4, 5}, 0},
        {{"--until", "2024-03-01T23:00:00Z"}, {0, 3}, 0},
        // Not on them: the second day starts before the period and is left out, said so.
        {{"--since", "2024-03-02T12:00"}, {2, 5}, 2},
        {{"--since", "2024-03-01T06:00", "--until", "2024-03-03T06:00"}, {1, 4}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.period));
        std::vector<std::string> vecIn;
        for (const std::size_t n : c.daysIn) vecIn.push_back(days[n]);
        const std::vector<std::string> args =
            Args({"--report", "--tsv", "--panels", "time,hoststatus"}, c.period);
        const Result from = Run(Args(args, {"--from", m_db.string()}));
        ASSERT_EQ(from.nExit, 0) << from.strErr;
        // The tables are those of one run over the days inside, with the same period.
        std::string strRecords;
        for (const std::string& record : RecordsOf(from.strOut, "filternote"))
            strRecords += record + "\n";
        const std::string strTables = WithoutRunRecords(from.strOut);
        std::string strWithoutNotes;
        std::istringstream in(strTables);
        for (std::string strLine; std::getline(in, strLine);)
            if (!strLine.starts_with("filternote\t")) strWithoutNotes += strLine + "\n";
        EXPECT_EQ(strWithoutNotes, Run(Args(args, vecIn)).strOut);
        EXPECT_EQ(RecordsOf(from.strOut, "run").size(), vecIn.size());
        // Each run left out partly inside is named, on standard error and in the report.
        EXPECT_EQ(RecordsOf(from.strOut, "filternote").size(), c.nPartly) << strRecords;
        std::size_t nSaid = 0;
        for (std::size_t n = from.strErr.find("lies partly outside"); n != std::string::npos;
             n = from.strErr.find("lies partly outside", n + 1))
            ++nSaid;
        EXPECT_EQ(nSaid, c.nPartly) << from.strErr;
        const Result json = Run(Args({"--report", "--json", "--from", m_db.string()}, c.period));
        EXPECT_EQ(json.strOut.find("\"notes\": [") != std::string::npos, c.nPartly > 0);
        const Result human = Run(Args({"--report", "--from", m_db.string()}, c.period));
        EXPECT_EQ(human.strOut.find("注意: run ") != std::string::npos, c.nPartly > 0);
    }
    // The page says it beside the filter.
    const fs::path page = m_dir / "period.html";
    ASSERT_EQ(Run({"--report", "--html", page.string(), "--from", m_db.string(), "--since",
                   "2024-03-02T12:00"})
                  .nExit,
              0);
    const std::string strPage = ReadFile(page);
    const std::size_t nNotes = strPage.find("id=\"filternotes\"");
    ASSERT_NE(nNotes, std::string::npos);
    EXPECT_NE(strPage.find("lies partly outside", nNotes), std::string::npos);
    const Result none = Run({"--report", "--from", m_db.string(), "--until", "2024-01-01"});
    EXPECT_EQ(none.nExit, 0);
    EXPECT_NE(none.strErr.find("no saved run matches"), std::string::npos);
}

TEST_F(Store, FromRefusesWhatTheSavedTablesCannotAnswer) {
    const fs::path log = Generate("a.log", {"--seed", "5", "--lines", "500"});
    ASSERT_EQ(Run({"--report", "--panels", "paths,time", "--save", m_db.string(), log.string(),
                   "--label", "web"})
                  .nExit,
              0);
    const fs::path plain = Generate("b.log", {"--seed", "6", "--lines", "500"});
    // A label that would clear the screen is quoted escaped.
    ASSERT_EQ(Save({plain.string()}, "plain\x1b[2J").nExit, 0);
    struct Case {
        std::vector<std::string> args;
        const char* pszSaid;  // nullptr: answered
    };
    const Case cases[] = {
        {{"--host", "10.0.0.1"}, "--host and --status do not apply to --from"},
        {{"--status", "5xx"}, "--host and --status do not apply to --from"},
        {{"--panels", "paths"}, "'plain\\x1B[2J' was saved without a panel asked for"},
        {{"--panels", "paths", "--label", "w*"}, nullptr},
        {{"--panels", "paths", "--keep-query", "--label", "w*"}, "saved without --keep-query"},
        {{"--panels", "agents", "--label", "w*"}, "saved with --panels time,paths"},
        {{log.string()}, "--from reads no log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Result result = Run(Args({"--report", "--json", "--from", m_db.string()}, c.args));
        if (c.pszSaid == nullptr) {
            EXPECT_EQ(result.nExit, 0) << result.strErr;
            continue;
        }
        EXPECT_EQ(result.nExit, 2);
        EXPECT_TRUE(result.strOut.empty());
        EXPECT_NE(result.strErr.find(c.pszSaid), std::string::npos) << result.strErr;
    }
}

TEST_F(Store, RefusesALogItHoldsHoweverNamedOrCompressed) {
    const fs::path log = Generate("a.log", {"--seed", "7", "--lines", "2000"});
    ASSERT_EQ(Save({log.string()}, "first").nExit, 0);
    const std::string strBefore = Contents(m_db);

    fs::copy_file(log, m_dir / "copy.log");
    ASSERT_EQ(std::system(("gzip -nk " + log.string()).c_str()), 0);
    ASSERT_EQ(
        std::system(("zstd -q " + log.string() + " -o " + (m_dir / "a.zst").string()).c_str()), 0);
    const fs::path other = Generate("b.log", {"--seed", "8", "--lines", "2000"});
    struct Case {
        std::vector<std::string> logs;
        const char* szWhy;
    };
    const std::vector<Case> cases = {
        {{(m_dir / "copy.log").string()}, "the same text under another name"},
        {{log.string() + ".gz"}, "the same text compressed with gzip"},
        {{(m_dir / "a.zst").string()}, "the same text compressed with zstd"},
        {{other.string(), log.string()}, "one of several logs"},
        {{other.string(), (m_dir / "b.log").string()}, "a log given twice in one run"},
    };
    for (const Case& c : cases) {
        const Result refused = Save(c.logs, "again");
        EXPECT_EQ(refused.nExit, 4) << c.szWhy;
        EXPECT_EQ(refused.strOut, "") << c.szWhy;
        EXPECT_NE(refused.strErr.find("quelbrin: "), std::string::npos) << c.szWhy;
        EXPECT_EQ(Contents(m_db), strBefore) << c.szWhy;
    }
    EXPECT_NE(Save({log.string() + ".gz"}).strErr.find("is saved already (run 1 'first', as '"),
              std::string::npos);

    // --replace takes the old run out and saves the new one, in one transaction.
    const Result replaced = Save({other.string(), (m_dir / "a.zst").string()}, "both", true);
    ASSERT_EQ(replaced.nExit, 0) << replaced.strErr;
    const Result merged = FromStore();
    EXPECT_EQ(RecordsOf(merged.strOut, "run").size(), 1U);
    EXPECT_EQ(WithoutRunRecords(merged.strOut), Report({other.string(), log.string()}).strOut);
}

TEST_F(Store, ADatabaseMadeFromTheDocumentedSchemaTakesSavesAsItIs) {
    // Made by sqlite3 with its own page size and journal, not the ones the program gives a new
    // file: a database of an earlier version, or made by hand.
    ASSERT_EQ(
        std::system(
            ("sqlite3 " + m_db.string() + " < " QUELBRIN_SOURCE_DIR "/docs/store.sql").c_str()),
        0);
    const auto pageSize = [this] {
        sqlite3* pDb = nullptr;
        sqlite3_open_v2(m_db.c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* pStmt = nullptr;
        sqlite3_prepare_v2(pDb, "PRAGMA page_size", -1, &pStmt, nullptr);
        const std::int64_t nSize =
            sqlite3_step(pStmt) == SQLITE_ROW ? sqlite3_column_int64(pStmt, 0) : 0;
        sqlite3_finalize(pStmt);
        sqlite3_close(pDb);
        return nSize;
    };
    const std::int64_t nPageSize = pageSize();
    ASSERT_GT(nPageSize, 0);
    const fs::path a = Generate("a.log", {"--seed", "11", "--hosts", "5000", "--lines", "20000"});
    const fs::path b = Generate("b.log", {"--seed", "12", "--hosts", "5000", "--lines", "20000"});
    // A fresh file, for the other page size.
    const fs::path fresh = m_dir / "fresh.db";
    for (const fs::path& log : {a, b}) {
        for (const fs::path& db : {m_db, fresh}) {
            const Result saved = Run({"--report", "--tsv", log.string(), "--save", db.string()});
            ASSERT_EQ(saved.nExit, 0) << saved.strErr;
        }
    }
    const std::string strWhole = Report({a.string(), b.string()}).strOut;
    EXPECT_EQ(WithoutRunRecords(FromStore().strOut), strWhole);
    EXPECT_EQ(WithoutRunRecords(Run({"--report", "--tsv", "--from", fresh.string()}).strOut),
              strWhole);
    EXPECT_EQ(IntegrityCheck(m_db), "ok");
    EXPECT_EQ(pageSize(), nPageSize);
}

TEST_F(Store, RefusesAFileNotItsOwnOrFromANewerVersionAndLeavesItAsItWas) {
    // A text file, another program's SQLite database, and one of ours from a newer version.
    const fs::path text = m_dir / "notes.txt";
    WriteFile(text, "SQLite format 3 is not what this is\n");
    const fs::path foreign = m_dir / "foreign.db";
    ASSERT_EQ(std::system(("sqlite3 " + foreign.string() +
                           " 'CREATE TABLE t (x); INSERT INTO t VALUES (1);'")
                              .c_str()),
              0);
    const fs::path log = Generate("a.log", {"--seed", "3", "--lines", "100"});
    ASSERT_EQ(Save({log.string()}).nExit, 0);
    const fs::path newer = m_dir / "newer.db";
    fs::copy_file(m_db, newer);
    ASSERT_EQ(std::system(("sqlite3 " + newer.string() +
                           " 'PRAGMA journal_mode=DELETE; PRAGMA user_version=" +
                           std::to_string(kStoreSchemaVersion + 1) + "' >/dev/null")
                              .c_str()),
              0);
    for (const fs::path& file : {text, foreign, newer}) {
        const std::string strBytes = ReadFile(file);
        const Result save = Run({"--report", log.string(), "--save", file.string()});
        EXPECT_EQ(save.nExit, 4) << file;
        EXPECT_EQ(save.strOut, "") << file;
        EXPECT_NE(
            save.strErr.find(file == newer ? "newer version" : "not a database of saved runs"),
            std::string::npos)
            << save.strErr;
        const Result from = Run({"--report", "--from", file.string()});
        EXPECT_EQ(from.nExit, 4) << file;
        EXPECT_EQ(ReadFile(file), strBytes) << file;
        EXPECT_FALSE(fs::exists(file.string() + "-wal") &&
                     fs::file_size(file.string() + "-wal") > 0)
            << file;
    }
    // A database that is not there is not made by reading it.
    EXPECT_EQ(Run({"--report", "--from", (m_dir / "none.db").string()}).nExit, 1);
    EXPECT_FALSE(fs::exists(m_dir / "none.db"));
}

TEST_F(Store, FourProcessesSavingAtOnceLoseNothing) {
    std::vector<std::string> vecLogs;
    for (int i = 0; i < 4; ++i) {
        std::string strName = "s";
        strName += std::to_string(i);
        strName += ".log";
        vecLogs.push_back(Generate(strName, {"--seed", std::to_string(20 + i), "--hosts", "20000",
                                             "--lines", "40000"})
                              .string());
    }
    // All four wait on one pipe and start when it closes.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::vector<pid_t> pids;
    for (int i = 0; i < 4; ++i) {
        const std::string strI = std::to_string(i);
        pids.push_back(Start(QUELBRIN_BINARY,
                             {"--report", "--tsv", vecLogs[static_cast<std::size_t>(i)], "--save",
                              m_db.string(), "--label", "s" + strI},
                             m_dir / ("out" + strI), m_dir / ("err" + strI), fds));
    }
    ::close(fds[0]);
    ::close(fds[1]);
    for (int i = 0; i < 4; ++i) {
        const std::string strI = std::to_string(i);
        const Result result = Finish(pids[static_cast<std::size_t>(i)], m_dir / ("out" + strI),
                                     m_dir / ("err" + strI));
        EXPECT_EQ(result.nExit, 0) << result.strErr;
    }
    const Result merged = FromStore();
    ASSERT_EQ(merged.nExit, 0) << merged.strErr;
    EXPECT_EQ(RecordsOf(merged.strOut, "run").size(), 4U);
    // The runs were saved in whatever order the four took the lock: read the logs in that order.
    std::vector<std::string> vecInOrder;
    for (const std::string& strRun : RecordsOf(merged.strOut, "run")) {
        const std::size_t nLabel = strRun.find("\ts") + 2;
        vecInOrder.push_back(vecLogs[static_cast<std::size_t>(strRun[nLabel] - '0')]);
    }
    EXPECT_EQ(WithoutRunRecords(merged.strOut), Report(vecInOrder).strOut);
    EXPECT_EQ(IntegrityCheck(m_db), "ok");
}

// The last of several processes to open a new database meets the others there: one may hold the
// write lock (making the tables) while this one switches the file to WAL. SQLite then answers
// busy at once, without waiting, as a read cannot become a write beside another writer; the open
// must wait its turn instead of failing. Here a second connection holds the write lock on a file
// of ours that is not in WAL yet, and lets it go when the opener starts its switch a second time.
struct HeldWriteLock {
    sqlite3* pHolder = nullptr;
    int nSwitches = 0;
};
HeldWriteLock g_held;

int ReleaseOnSecondSwitch(unsigned, void*, void* pStmt, void*) {
    const char* szSql = sqlite3_sql(static_cast<sqlite3_stmt*>(pStmt));
    if (szSql != nullptr &&
        std::string_view(szSql).find("journal_mode") != std::string_view::npos &&
        ++g_held.nSwitches == 2) {
        sqlite3_exec(g_held.pHolder, "COMMIT", nullptr, nullptr, nullptr);
    }
    return 0;
}

int WatchSwitches(sqlite3* pDb, const char**, const sqlite3_api_routines*) {
    if (pDb != g_held.pHolder)
        sqlite3_trace_v2(pDb, SQLITE_TRACE_STMT, ReleaseOnSecondSwitch, nullptr);
    return SQLITE_OK;
}

TEST_F(Store, AnOpenThatMeetsAnotherWriterWaitsForItInsteadOfFailing) {
    StoreError error;
    ASSERT_TRUE(CRunStore::Open(m_db.string(), CRunStore::Mode::kSave, error)) << error.strMessage;
    ASSERT_EQ(sqlite3_open(m_db.c_str(), &g_held.pHolder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(g_held.pHolder, "PRAGMA journal_mode = DELETE; BEGIN IMMEDIATE", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    g_held.nSwitches = 0;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(WatchSwitches));
    auto pStore = CRunStore::Open(m_db.string(), CRunStore::Mode::kSave, error);
    sqlite3_reset_auto_extension();
    EXPECT_TRUE(pStore) << error.strMessage;
    EXPECT_EQ(g_held.nSwitches, 2);  // refused once, then taken once the writer was done
    EXPECT_NE(sqlite3_get_autocommit(g_held.pHolder), 0);
    sqlite3_close(g_held.pHolder);
    g_held = {};
    pStore.reset();
    EXPECT_EQ(Pragma(m_db, "PRAGMA journal_mode"), "wal");
}

TEST_F(Store, ASaveThatCannotBeWrittenFailsWithStatus3AndChangesNothing) {
    const fs::path small = Generate("small.log", {"--seed", "5", "--lines", "50"});
    ASSERT_EQ(Save({small.string()}).nExit, 0);
    const std::string strBefore = Contents(m_db);
    // A log of many hosts, saved where no file may grow past a few pages more than it has.
    const fs::path big = Generate("big.log", {"--unique-hosts", "30000"});
    const rlim_t nLimit = static_cast<rlim_t>(fs::file_size(m_db)) + rlim_t{64} * 1024;
    const Result full = Run({"--report", big.string(), "--save", m_db.string()}, nLimit);
    EXPECT_EQ(full.nExit, 3) << full.strErr;
    EXPECT_EQ(full.strOut, "");
    EXPECT_NE(full.strErr.find("nothing was changed"), std::string::npos) << full.strErr;
    EXPECT_EQ(Contents(m_db), strBefore);
    EXPECT_EQ(IntegrityCheck(m_db), "ok");
}

// The library on its own: a run counted from lines, saved into a store opened here.
struct CountedRun {
    CLogStatistics stats;
    std::vector<LogFacts> logs;
};

void Count(CountedRun& run, const std::string& strName, const std::vector<std::string>& lines) {
    CLogFactsRecorder recorder;
    recorder.Begin(strName);
    std::int64_t n = 0;
    for (const std::string& strLine : lines) {
        run.stats.ParseLine(++n, strLine);
        recorder.Text(strLine + "\n");
    }
    recorder.End(0);
    for (LogFacts& facts : recorder.Take()) run.logs.push_back(std::move(facts));
}

std::vector<std::string> ManyHosts(int nHosts, int nSeed) {
    std::vector<std::string> lines;
    for (int i = 0; i < nHosts; ++i) {
        lines.push_back("10." + std::to_string(nSeed) + "." + std::to_string(i / 256) + "." +
                        std::to_string(i % 256) +
                        " - - [01/Mar/2024:10:00:00 +0000] \"GET / HTTP/1.1\" 200 " +
                        std::to_string(i));
    }
    return lines;
}

TEST_F(Store, FullDiskInsideSQLiteRollsTheSaveBack) {
    StoreError error;
    {
        auto pStore = CRunStore::Open(m_db.string(), CRunStore::Mode::kSave, error);
        ASSERT_TRUE(pStore) << error.strMessage;
        CountedRun first;
        Count(first, "first.log", ManyHosts(100, 1));
        RunToSave run{&first.stats, &first.logs, "first", false, "test"};
        ASSERT_FALSE(pStore->Save(run));
    }
    const std::string strBefore = Contents(m_db);
    auto pStore = CRunStore::Open(m_db.string(), CRunStore::Mode::kSave, error);
    ASSERT_TRUE(pStore);
    // The file may not grow by more than a few pages: SQLite's own limit, reported as full.
    sqlite3_stmt* pStmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(pStore->Handle(), "PRAGMA page_count", -1, &pStmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(pStmt), SQLITE_ROW);
    const std::int64_t nPages = sqlite3_column_int64(pStmt, 0);
    sqlite3_finalize(pStmt);
    ASSERT_EQ(sqlite3_exec(pStore->Handle(),
                           ("PRAGMA max_page_count = " + std::to_string(nPages + 4)).c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    CountedRun big;
    Count(big, "big.log", ManyHosts(20000, 2));
    RunToSave run{&big.stats, &big.logs, "big", false, "test"};
    error = pStore->Save(run);
    EXPECT_EQ(error.kind, StoreError::Kind::kFull) << error.strMessage;
    pStore.reset();
    EXPECT_EQ(Contents(m_db), strBefore);
    EXPECT_EQ(IntegrityCheck(m_db), "ok");
}

// A save that meets another writer waits for it, asking meanwhile whether to stop: the window
// asks so for its user and when it closes. Asked to stop, the save gives up, changing nothing;
// otherwise it is saved once the other writer is done. The wait is asked about only while it
// waits, so the question itself is the gate: no clock.
TEST_F(Store, ASaveWaitingForAnotherWriterStopsWhenAskedOrSavesOnceItIsDone) {
    for (const bool bStop : {true, false}) {
        SCOPED_TRACE(bStop ? "stopped" : "waited for");
        std::filesystem::remove(m_db);
        StoreError error;
        {
            auto pStore = CRunStore::Open(m_db.string(), CRunStore::Mode::kSave, error);
            ASSERT_TRUE(pStore) << error.strMessage;
            CountedRun first;
            Count(first, "first.log", ManyHosts(10, 1));
            ASSERT_FALSE(pStore->Save(RunToSave{&first.stats, &first.logs, "first", false, "t"}));
        }
        const std::string strBefore = Contents(m_db);
        sqlite3* pHolder = nullptr;
        ASSERT_EQ(sqlite3_open(m_db.c_str(), &pHolder), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(pHolder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

        std::promise<void> waiting;
        std::atomic<bool> bAsked{false};
        std::atomic<bool> bStopNow{false};
        const auto shouldStop = [&] {
            if (!bAsked.exchange(true)) waiting.set_value();
            return bStopNow.load();
        };
        CountedRun next;
        Count(next, "next.log", ManyHosts(10, 2));
        std::thread saver([&] {
            auto pStore = CRunStore::Open(m_db.string(), CRunStore::Mode::kSave, error, shouldStop);
            if (pStore)
                error = pStore->Save(RunToSave{&next.stats, &next.logs, "next", false, "t"});
        });
        waiting.get_future().wait();  // the save has met the other writer's lock
        if (bStop) {
            bStopNow = true;
            saver.join();
            sqlite3_exec(pHolder, "COMMIT", nullptr, nullptr, nullptr);
        } else {
            sqlite3_exec(pHolder, "COMMIT", nullptr, nullptr, nullptr);
            saver.join();
        }
        sqlite3_close(pHolder);
        if (bStop) {
            EXPECT_EQ(error.kind, StoreError::Kind::kWrite) << error.strMessage;
            EXPECT_EQ(Contents(m_db), strBefore);
        } else {
            EXPECT_FALSE(error) << error.strMessage;
            EXPECT_EQ(Pragma(m_db, "SELECT count(*) FROM run"), "2");
        }
        EXPECT_EQ(IntegrityCheck(m_db), "ok");
    }
}

// A save in a child process that stops at a gate: it tells the parent through one pipe that it
// has reached the gate and then waits on another that never delivers, until it is killed.
enum class Gate { kMidway, kCommit };

int WaitAtGate(void* pArg) {
    const int* fds = static_cast<const int*>(pArg);
    const char c = 1;
    if (::write(fds[0], &c, 1) != 1) ::_exit(125);
    char d = 0;
    while (::read(fds[1], &d, 1) != 0) {
    }
    ::_exit(124);  // not reached: the parent kills the process first
}

void KilledSave(const fs::path& db, Gate gate) {
    int fdsReached[2];
    int fdsHold[2];
    ASSERT_EQ(::pipe(fdsReached), 0);
    ASSERT_EQ(::pipe(fdsHold), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        static int fds[2];
        fds[0] = fdsReached[1];
        fds[1] = fdsHold[0];
        StoreError error;
        auto pStore = CRunStore::Open(db.string(), CRunStore::Mode::kSave, error);
        if (!pStore) ::_exit(123);
        CountedRun run;
        Count(run, "killed.log", ManyHosts(30000, 9));
        if (gate == Gate::kCommit) {
            sqlite3_commit_hook(pStore->Handle(), WaitAtGate, fds);
        } else {
            // After some ten thousand steps of the inserts: rows and pages written, more to come.
            sqlite3_progress_handler(pStore->Handle(), 100000, WaitAtGate, fds);
        }
        RunToSave toSave{&run.stats, &run.logs, "killed", false, "test"};
        pStore->Save(toSave);
        ::_exit(122);
    }
    ::close(fdsReached[1]);
    ::close(fdsHold[0]);
    char c = 0;
    ASSERT_EQ(::read(fdsReached[0], &c, 1), 1);  // the child waits at its gate
    ::kill(pid, SIGKILL);
    int nStatus = 0;
    ::waitpid(pid, &nStatus, 0);
    EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == SIGKILL);
    ::close(fdsReached[0]);
    ::close(fdsHold[1]);
}

TEST_F(Store, RunsReplacedAfterTheyWereChosenAreNotAddedUpAsNothing) {
    StoreError error;
    auto pStore = CRunStore::Open(m_db.string(), CRunStore::Mode::kSave, error);
    ASSERT_TRUE(pStore) << error.strMessage;
    CountedRun first;
    CountedRun second;
    Count(first, "first.log", ManyHosts(100, 1));
    Count(second, "second.log", ManyHosts(50, 2));
    ASSERT_FALSE(pStore->Save({&first.stats, &first.logs, "first", false, "test"}));
    ASSERT_FALSE(pStore->Save({&second.stats, &second.logs, "second", false, "test"}));
    std::vector<SavedRun> runs;
    std::vector<std::string> notes;
    ASSERT_FALSE(pStore->SelectRuns({}, runs, notes));
    ASSERT_EQ(runs.size(), 2U);
    // Another save replaces the first run between the choice and the reading.
    auto pOther = CRunStore::Open(m_db.string(), CRunStore::Mode::kSave, error);
    ASSERT_TRUE(pOther) << error.strMessage;
    ASSERT_FALSE(pOther->Save({&first.stats, &first.logs, "first again", true, "test"}));
    CLogStatistics merged;
    error = pStore->MergeRuns(runs, AnalysisOptions{}, merged);
    EXPECT_EQ(error.kind, StoreError::Kind::kRead);
    EXPECT_NE(error.strMessage.find("replaced"), std::string::npos) << error.strMessage;
}

TEST_F(Store, ASaveKilledAtAnyMomentLeavesTheDatabaseAsItWas) {
    StoreError error;
    {
        auto pStore = CRunStore::Open(m_db.string(), CRunStore::Mode::kSave, error);
        ASSERT_TRUE(pStore);
        CountedRun first;
        Count(first, "first.log", ManyHosts(500, 1));
        RunToSave run{&first.stats, &first.logs, "first", false, "test"};
        ASSERT_FALSE(pStore->Save(run));
    }
    const std::string strBefore = Contents(m_db);
    for (const Gate gate : {Gate::kMidway, Gate::kCommit}) {
        KilledSave(m_db, gate);
        EXPECT_EQ(IntegrityCheck(m_db), "ok");
        EXPECT_EQ(Contents(m_db), strBefore);
    }
    // And the database takes the next save as usual.
    auto pStore = CRunStore::Open(m_db.string(), CRunStore::Mode::kSave, error);
    ASSERT_TRUE(pStore);
    CountedRun next;
    Count(next, "next.log", ManyHosts(30000, 9));
    RunToSave run{&next.stats, &next.logs, "next", false, "test"};
    EXPECT_FALSE(pStore->Save(run));
}

TEST_F(Store, EveryPanelOfSavedPiecesAddsUpToOneRunOverThem) {
    // The real logs cut in pieces of 700 lines, counted with every panel and a filter: each
    // piece saved as a run, all of them added up, against one run over every line in turn.
    AnalysisOptions options;
    options.nPanels = kPanelAll;
    options.vecStatuses = {"2xx", "3xx", "404", "5xx"};
    CLogStatistics whole;
    whole.SetAnalysisOptions(options);
    std::int64_t nWholeLine = 0;
    StoreError error;
    auto pStore = CRunStore::Open(m_db.string(), CRunStore::Mode::kSave, error);
    ASSERT_TRUE(pStore) << error.strMessage;
    int nPieces = 0;
    std::vector<std::filesystem::path> logs;
    for (const auto& entry : fs::directory_iterator(QUELBRIN_REAL_DATA_DIR)) {
        if (entry.path().extension() == ".log") logs.push_back(entry.path());
    }
    std::sort(logs.begin(), logs.end());
    for (const fs::path& log : logs) {
        std::ifstream in(log, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string strLine; std::getline(in, strLine);) lines.push_back(strLine);
        for (std::size_t nFirst = 0; nFirst < lines.size(); nFirst += 700) {
            CountedRun piece;
            piece.stats.SetAnalysisOptions(options);
            CLogFactsRecorder recorder;
            recorder.Begin(log.string() + "#" + std::to_string(nFirst));
            std::int64_t nLine = 0;
            for (std::size_t i = nFirst; i < std::min(lines.size(), nFirst + 700); ++i) {
                piece.stats.ParseLine(++nLine, lines[i]);
                whole.ParseLine(++nWholeLine, lines[i]);
                recorder.Text(lines[i] + "\n");
            }
            recorder.End(0);
            piece.logs = recorder.Take();
            RunToSave run{&piece.stats, &piece.logs, log.stem().string(), false, "test"};
            ASSERT_FALSE(pStore->Save(run));
            ++nPieces;
        }
    }
    ASSERT_GT(nPieces, 20);
    std::vector<SavedRun> runs;
    std::vector<std::string> notes;
    ASSERT_FALSE(pStore->SelectRuns({}, runs, notes));
    ASSERT_EQ(runs.size(), static_cast<std::size_t>(nPieces));
    AnalysisOptions shown;
    shown.nPanels = kPanelAll;
    CLogStatistics merged;
    ASSERT_FALSE(pStore->MergeRuns(runs, shown, merged));
    EXPECT_EQ(test::TablesOf(merged), test::TablesOf(whole));
    EXPECT_GT(whole.m_nFiltered, 0U);
    EXPECT_FALSE(whole.m_panels.m_time.Rows(Bucket::kHour).empty());

    // A panel the runs were saved without is refused, not added up over nothing.
    CountedRun plain;
    Count(plain, "plain.log", ManyHosts(10, 3));
    RunToSave run{&plain.stats, &plain.logs, "plain", false, "test"};
    ASSERT_FALSE(pStore->Save(run));
    ASSERT_FALSE(pStore->SelectRuns({}, runs, notes));
    CLogStatistics refused;
    error = pStore->MergeRuns(runs, shown, refused);
    EXPECT_EQ(error.kind, StoreError::Kind::kMismatch);
    EXPECT_NE(error.strMessage.find("'plain' was saved without a panel"), std::string::npos)
        << error.strMessage;
    shown.nPanels = 0;
    EXPECT_FALSE(pStore->MergeRuns(runs, shown, refused));
    EXPECT_EQ(refused.m_nRequests, merged.m_nRequests + 10);
}

TEST(StoreSums, ExactSumsRoundTripThroughTwoIntegers) {
    const Int128 kMax = (static_cast<Int128>(1) << 126) + 12345;
    const std::vector<Int128> values = {0,
                                        1,
                                        -1,
                                        INT64_MAX,
                                        INT64_MIN,
                                        static_cast<Int128>(INT64_MAX) + 1,
                                        static_cast<Int128>(INT64_MIN) - 1,
                                        kMax,
                                        -kMax};
    for (const Int128 nValue : values) {
        const StoredSum sum = SplitSum(nValue);
        EXPECT_TRUE(JoinSum(sum.nLow, sum.nHigh) == nValue);
        // A sum within 64 bits is stored as itself.
        if (nValue >= INT64_MIN && nValue <= INT64_MAX) {
            EXPECT_EQ(sum.nHigh, 0);
            EXPECT_TRUE(sum.nLow == nValue);
        }
    }
}

TEST(StoreSchema, TheDocumentedSchemaIsTheOneTheStoreCreates) {
    const fs::path dir = fs::path(testing::TempDir()) / "quelbrin_store_schema";
    fs::remove_all(dir);
    fs::create_directories(dir);
    StoreError error;
    ASSERT_TRUE(CRunStore::Open((dir / "ours.db").string(), CRunStore::Mode::kSave, error));
    ASSERT_EQ(std::system(("sqlite3 " + (dir / "doc.db").string() +
                           " < " QUELBRIN_SOURCE_DIR "/docs/store.sql")
                              .c_str()),
              0);
    const auto schema = [](const fs::path& db) {
        sqlite3* pDb = nullptr;
        sqlite3_open_v2(db.c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr);
        std::string text;
        sqlite3_exec(
            pDb,
            "SELECT type, name, sql FROM sqlite_master ORDER BY name; PRAGMA application_id; "
            "PRAGMA user_version",
            [](void* p, int n, char** values, char**) {
                for (int i = 0; i < n; ++i)
                    *static_cast<std::string*>(p) += std::string(values[i] ? values[i] : "") + "|";
                *static_cast<std::string*>(p) += "\n";
                return 0;
            },
            &text, nullptr);
        sqlite3_close(pDb);
        return text;
    };
    EXPECT_EQ(schema(dir / "doc.db"), schema(dir / "ours.db"));
    // A new database of ours has larger pages than SQLite's default (docs/store.md says why).
    EXPECT_EQ(Pragma(dir / "ours.db", "PRAGMA page_size"), "16384");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace quelbrin
