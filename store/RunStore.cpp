#include "store/RunStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "engine/input/LogFile.h"
#include "engine/tables/AddTables.h"
#include "engine/tables/LogStatistics.h"
#include "engine/tables/Panels.h"
#include "engine/util/TwoCores.h"
#include "store/RowInserter.h"
#include "store/RunTables.h"
#include "store/Sqlite.h"
#include "store/StoreSchema.h"

namespace quelbrin {
namespace {

using sql::CSqlError;
using sql::CStatement;
using sql::Execute;

// How long an open waits before trying again when SQLite answered busy without waiting itself.
constexpr int kBusyRetryMs = 5;
// How long the busy handler sleeps between two asks whether the lock is free (and whether to
// stop): short at first, as most waits are for a save of a few milliseconds.
constexpr int kBusySleepMs = 10;

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char sz[32];
    std::strftime(sz, sizeof sz, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return sz;
}

// A bound of the filter as the options hold it, in the form --since and --until take.
std::string FormatBound(const TimeBound& bound) {
    LogTime time{bound.nSeconds, bound.nOffsetMinutes.value_or(0)};
    std::string text = FormatIsoTime(time.nLocalSeconds, time.nOffsetMinutes);
    if (!bound.nOffsetMinutes) text.resize(text.size() - 6);  // the wall clock alone
    return text;
}

StoreError ErrorOf(const CSqlError& e, StoreError::Kind otherwise, const std::string& strWhat) {
    StoreError error;
    switch (e.Code()) {
        case SQLITE_FULL:
            error.kind = StoreError::Kind::kFull;
            error.strMessage = strWhat + ": the disk is full (nothing was changed)";
            return error;
        case SQLITE_NOTADB:
            error.kind = StoreError::Kind::kNotOurs;
            error.strMessage = "not a database of saved runs (left as it is)";
            return error;
        default:
            error.kind = otherwise;
            error.strMessage = strWhat + ": " + e.what();
            return error;
    }
}

// Rolls back whatever the connection has open; used on every failure path of a save.
void RollBack(sqlite3* pDb) {
    if (sqlite3_get_autocommit(pDb) == 0) sqlite3_exec(pDb, "ROLLBACK", nullptr, nullptr, nullptr);
}

std::int64_t PragmaInt(sqlite3* pDb, const char* szSql) {
    CStatement stmt(pDb, szSql);
    return stmt.Step() ? stmt.Int(0) : 0;
}

std::optional<LogTime> TimeOf(const CStatement& stmt, int nLocal, int nOffset) {
    if (stmt.IsNull(nLocal) || stmt.IsNull(nOffset)) return std::nullopt;
    return LogTime{stmt.Int(nLocal), static_cast<std::int32_t>(stmt.Int(nOffset))};
}

void BindTime(CStatement& stmt, int nLocal, int nOffset, const std::optional<LogTime>& time) {
    if (time) {
        stmt.Bind(nLocal, time->nLocalSeconds).Bind(nOffset, std::int64_t{time->nOffsetMinutes});
    } else {
        stmt.BindNull(nLocal).BindNull(nOffset);
    }
}

// Whether a time lies after (or at) a bound of the filter: instants when the bound has an offset,
// wall clocks when it does not, as the filter of a run compares each line.
bool AtOrAfter(const LogTime& time, const TimeBound& bound) {
    if (bound.nOffsetMinutes)
        return time.Instant() >= bound.nSeconds - std::int64_t{*bound.nOffsetMinutes} * 60;
    return time.nLocalSeconds >= bound.nSeconds;
}

// "time,paths" for the panel bits, as --panels takes them; "none" for none.
std::string PanelNames(unsigned nPanels) {
    static constexpr std::pair<unsigned, const char*> kNames[] = {
        {kPanelTime, "time"},           {kPanelPaths, "paths"},   {kPanelErrors, "errors"},
        {kPanelReferrers, "referrers"}, {kPanelAgents, "agents"}, {kPanelHostStatus, "hoststatus"}};
    std::string text;
    for (const auto& [nBit, szName] : kNames) {
        if ((nPanels & nBit) == 0) continue;
        if (!text.empty()) text += ',';
        text += szName;
    }
    return text.empty() ? "none" : text;
}

}  // namespace

struct CRunStore::BusyWait {
    std::function<bool()> shouldStop;
    std::chrono::steady_clock::time_point started;  // of the wait going on

    bool Stopped() const { return shouldStop && shouldStop(); }

    // SQLite's busy handler: 1 to try the lock again, 0 to fail with SQLITE_BUSY.
    static int OnBusy(void* pWait, int nTries) noexcept {
        BusyWait& wait = *static_cast<BusyWait*>(pWait);
        const auto now = std::chrono::steady_clock::now();
        if (nTries == 0) wait.started = now;
        try {
            if (wait.Stopped()) return 0;
        } catch (...) {
            return 0;  // the question failed: stop rather than wait without asking
        }
        if (now - wait.started >= std::chrono::milliseconds(kBusyTimeoutMs)) return 0;
        sqlite3_sleep(nTries < 5 ? 1 : kBusySleepMs);
        return 1;
    }
};

CRunStore::CRunStore(sqlite3* pDb, std::function<bool()> shouldStop)
    : m_pDb(pDb), m_pBusyWait(std::make_unique<BusyWait>()) {
    m_pBusyWait->shouldStop = std::move(shouldStop);
}

namespace {

// A second connection to the file of pDb, for reading beside it, with the busy handler of pDb's;
// null when none can be opened.
sqlite3* OpenAnotherReader(sqlite3* pDb, int (*pOnBusy)(void*, int), void* pWait) {
    const char* szPath = sqlite3_db_filename(pDb, "main");
    if (szPath == nullptr || *szPath == '\0') return nullptr;
    sqlite3* pOther = nullptr;
    if (sqlite3_open_v2(szPath, &pOther, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(pOther);
        return nullptr;
    }
    sqlite3_extended_result_codes(pOther, 0);
    sqlite3_busy_handler(pOther, pOnBusy, pWait);
    return pOther;
}

// The malformed line numbers of one run, in order, from its runs of consecutive numbers.
class CBadLines {
public:
    explicit CBadLines(sqlite3* pDb)
        : m_select(pDb,
                   "SELECT first_line, count FROM malformed WHERE run_id = ? ORDER BY first_line") {
    }

    template <typename OnLine>
    void ForEach(std::int64_t nRunId, const OnLine& onLine) {
        m_select.Bind(1, nRunId);
        while (m_select.Step()) {
            for (std::int64_t i = 0; i < m_select.Int(1); ++i) onLine(m_select.Int(0) + i);
        }
        m_select.Reset();
    }

private:
    CStatement m_select;
};

// The malformed line numbers of the runs, in their order, each run's numbered on from the lines
// of the runs before it, as one run over their logs in turn numbers them.
void AddBadLines(sqlite3* pDb, const std::vector<SavedRun>& vecRuns, CLogStatistics& stats) {
    CBadLines bad(pDb);
    std::int64_t nLinesBefore = 0;
    for (const SavedRun& run : vecRuns) {
        bad.ForEach(run.nId, [&](std::int64_t nLine) {
            stats.m_listBadLines.push_back(nLinesBefore + nLine);
        });
        nLinesBefore += run.nLines;
    }
}

// How far ahead a save loads the entries of a table it walks in key order.
constexpr std::size_t kEntryAhead = 8;

const char* const kTablesOfARun[] = {"run",      "run_filter", "log",      "host",
                                     "status",   "minute",     "path",     "error",
                                     "referrer", "agent",      "malformed"};

}  // namespace

StoredSum SplitSum(Int128 nValue) noexcept {
    StoredSum sum;
    sum.nLow = static_cast<std::int64_t>(static_cast<std::uint64_t>(nValue));
    sum.nHigh = static_cast<std::int64_t>((nValue - sum.nLow) >> 64);
    return sum;
}

Int128 JoinSum(std::int64_t nLow, std::int64_t nHigh) noexcept {
    return static_cast<Int128>(static_cast<unsigned __int128>(static_cast<std::uint64_t>(nHigh))
                               << 64) +
           nLow;
}

std::unique_ptr<CRunStore> CRunStore::Open(const std::string& strPath, Mode mode, StoreError& error,
                                           std::function<bool()> shouldStop) {
    error = {};
    struct stat st {};
    const bool bExists = ::stat(strPath.c_str(), &st) == 0;
    if (!bExists && mode == Mode::kRead) {
        error.kind = StoreError::Kind::kMissing;
        error.strMessage = "no such database";
        return nullptr;
    }
    const int nFlags =
        mode == Mode::kSave ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE;
    sqlite3* pDb = nullptr;
    const int nOpen = sqlite3_open_v2(strPath.c_str(), &pDb, nFlags | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<CRunStore> pStore(new CRunStore(pDb, std::move(shouldStop)));
    if (nOpen != SQLITE_OK) {
        error.kind = mode == Mode::kSave ? StoreError::Kind::kWrite : StoreError::Kind::kRead;
        error.strMessage = pDb != nullptr ? sqlite3_errmsg(pDb) : "cannot open";
        return nullptr;
    }
    sqlite3_extended_result_codes(pDb, 0);
    sqlite3_busy_handler(pDb, &BusyWait::OnBusy, pStore->m_pBusyWait.get());
    // SQLite answers busy at once, without its busy handler, where waiting could deadlock: when
    // this connection would turn a read into a write while another holds the write lock. Switching
    // a file to WAL does that, and several processes opening a new file at once meet there (one
    // making the tables, another switching). Nothing is held between tries, so the open waits its
    // turn as a save waits for the lock.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        try {
            if (!Prepare(pDb, mode, error)) return nullptr;
            return pStore;
        } catch (const CSqlError& e) {
            RollBack(pDb);
            if (e.Code() == SQLITE_BUSY && std::chrono::steady_clock::now() < deadline &&
                !pStore->m_pBusyWait->Stopped()) {
                sqlite3_sleep(kBusyRetryMs);
                continue;
            }
            error =
                ErrorOf(e, mode == Mode::kSave ? StoreError::Kind::kWrite : StoreError::Kind::kRead,
                        "cannot open the database");
            return nullptr;
        }
    }
}

bool CRunStore::Prepare(sqlite3* pDb, Mode mode, StoreError& error) {
    // Only reads until the file is known to be ours: a foreign file stays byte for byte as it
    // was. A file of zero bytes (or a new one) is an empty database, which becomes ours.
    // One statement, so one snapshot: another process may be creating the tables.
    CStatement identity(pDb,
                        "SELECT (SELECT application_id FROM pragma_application_id), "
                        "(SELECT user_version FROM pragma_user_version), "
                        "(SELECT count(*) FROM sqlite_master)");
    identity.Step();
    const std::int64_t nApplicationId = identity.Int(0);
    const std::int64_t nVersion = identity.Int(1);
    const std::int64_t nObjects = identity.Int(2);
    identity.Reset();
    const bool bEmpty = nApplicationId == 0 && nVersion == 0 && nObjects == 0;
    if (!bEmpty && nApplicationId != kStoreApplicationId) {
        error.kind = StoreError::Kind::kNotOurs;
        error.strMessage = "not a database of saved runs (left as it is)";
        return false;
    }
    if (nVersion > kStoreSchemaVersion) {
        error.kind = StoreError::Kind::kNewer;
        error.strMessage = "saved by a newer version (schema " + std::to_string(nVersion) +
                           ", this program reads " + std::to_string(kStoreSchemaVersion) +
                           "); left as it is";
        return false;
    }
    if (bEmpty) {
        if (mode == Mode::kRead) {
            error.kind = StoreError::Kind::kNotOurs;
            error.strMessage = "not a database of saved runs (it is empty)";
            return false;
        }
        // Pages of 16 KiB: a save writes each page of its rows to the log and again into the
        // file, a few hundred thousand host rows are a few thousand pages of 4 KiB, and as
        // many system calls each way. A file keeps the page size it was made with; the pragma
        // must come before the transaction that makes it.
        Execute(pDb, "PRAGMA page_size = 16384");
        // Several processes may create it at once: the first to take the write lock does,
        // the others find the tables made.
        Execute(pDb, "BEGIN IMMEDIATE");
        if (PragmaInt(pDb, "PRAGMA application_id") == 0 &&
            PragmaInt(pDb, "SELECT count(*) FROM sqlite_master") == 0) {
            Execute(pDb, kStoreSchemaSql);
            Execute(pDb, ("PRAGMA application_id = " + std::to_string(kStoreApplicationId) +
                          "; PRAGMA user_version = " + std::to_string(kStoreSchemaVersion))
                             .c_str());
        }
        Execute(pDb, "COMMIT");
    }
    // Version 1 is the first: no older layout to migrate yet (docs/store.md says how one is).
    if (mode == Mode::kSave) {
        // Readers never wait for a save, and a save appends to the log rather than rewriting
        // pages in place. journal_mode is kept in the file; setting it again is a no-op.
        CStatement wal(pDb, "PRAGMA journal_mode = WAL");
        wal.Step();
        Execute(pDb, "PRAGMA synchronous = FULL");
        // A save writes every row of a run in one transaction: room for its pages, so that
        // they are not written out to the log and read back while it goes.
        Execute(pDb, "PRAGMA cache_size = -65536");
    }
    return true;
}

CRunStore::~CRunStore() {
    sqlite3_close_v2(m_pDb);
}

StoreError CRunStore::Save(const RunToSave& run, std::int64_t* pRunId) {
    StoreError error;
    std::int64_t nRunId = 0;
    try {
        Execute(m_pDb, "BEGIN IMMEDIATE");
        SaveInTransaction(run, nRunId);
        Execute(m_pDb, "COMMIT");
    } catch (const CSqlError& e) {
        RollBack(m_pDb);
        error = ErrorOf(e, StoreError::Kind::kWrite, "cannot save the run");
        if (error.kind == StoreError::Kind::kWrite) error.strMessage += " (nothing was changed)";
        return error;
    } catch (const StoreError& refused) {
        RollBack(m_pDb);
        return refused;
    } catch (const std::bad_alloc&) {
        RollBack(m_pDb);
        error.kind = StoreError::Kind::kWrite;
        error.strMessage = "cannot save the run: out of memory (nothing was changed)";
        return error;
    }
    if (pRunId != nullptr) *pRunId = nRunId;
    return error;
}

void CRunStore::SaveInTransaction(const RunToSave& run, std::int64_t& nRunId) {
    const CLogStatistics& stats = *run.pStats;
    const AnalysisOptions& options = stats.GetAnalysisOptions();
    const CPanels& panels = stats.m_panels;
    const unsigned nPanels = panels.Asked();
    const std::vector<LogFacts>& logs = *run.pLogs;

    // Never counted twice: a text (by digest and length) that a saved run holds, or that this
    // run reads twice. Empty texts count nothing and may repeat.
    std::set<std::int64_t> setReplaced;
    {
        CStatement find(m_pDb,
                        "SELECT log.run_id, run.label, log.name FROM log JOIN run USING (run_id) "
                        "WHERE fingerprint = ? AND text_size = ?");
        std::map<std::pair<std::string, std::uint64_t>, const LogFacts*> mapSeen;
        for (const LogFacts& log : logs) {
            if (log.nTextBytes == 0) continue;
            const std::string strDigest(reinterpret_cast<const char*>(log.arrDigest.data()),
                                        log.arrDigest.size());
            const auto [it, bNew] = mapSeen.try_emplace({strDigest, log.nTextBytes}, &log);
            if (!bNew) {
                throw StoreError{StoreError::Kind::kDuplicate,
                                 "'" + log.strPath + "' has the same content as '" +
                                     it->second->strPath + "': a run counts a log once"};
            }
            find.BindBlob(1, log.arrDigest.data(), log.arrDigest.size())
                .Bind(2, static_cast<std::int64_t>(log.nTextBytes));
            while (find.Step()) {
                if (!run.bReplace) {
                    const std::string strLabel(find.Text(1));
                    throw StoreError{StoreError::Kind::kDuplicate,
                                     "'" + log.strPath + "' is saved already (run " +
                                         std::to_string(find.Int(0)) +
                                         (strLabel.empty() ? "" : " '" + strLabel + "'") +
                                         ", as '" + std::string(find.Text(2)) +
                                         "'); nothing was saved. --replace replaces that run"};
                }
                setReplaced.insert(find.Int(0));
            }
            find.Reset();
        }
    }
    for (const std::int64_t nOld : setReplaced) {
        for (const char* szTable : kTablesOfARun) {
            CStatement del(m_pDb, std::string("DELETE FROM ") + szTable + " WHERE run_id = ?");
            del.Bind(1, nOld).Run();
        }
    }

    // The run's span: its logs' first and last lines with a time, or with the time panel its
    // first and last minute (a log need not be in order; the minutes hold every line).
    std::optional<LogTime> first;
    std::optional<LogTime> last;
    const auto widen = [&](const LogTime& earliest, const LogTime& latest) {
        if (!first || earliest.Instant() < first->Instant()) first = earliest;
        if (!last || latest.Instant() > last->Instant()) last = latest;
    };
    if ((nPanels & kPanelTime) != 0) {
        for (const TimeRow& minute : panels.m_time.Minutes())
            widen({minute.nStart, minute.nOffsetMinutes},
                  {minute.nStart + 59, minute.nOffsetMinutes});
    } else {
        for (const LogTimeSpan& span : stats.m_vecLogSpans) {
            if (span.bHasTime) widen(span.first, span.last);
        }
    }

    const std::int64_t nMalformed = static_cast<std::int64_t>(stats.m_listBadLines.size());
    const auto nFiltered = static_cast<std::int64_t>(stats.m_nFiltered);
    const StoredSum bytes = SplitSum(stats.m_nTotalBytes.Value());
    {
        CStatement insert(m_pDb,
                          "INSERT INTO run (label, saved_at, version, lines, requests, "
                          "malformed, filtered, bytes, bytes_hi, panels, keep_query, no_time, "
                          "first_local, first_offset, last_local, last_offset) "
                          "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        insert.Bind(1, run.strLabel)
            .Bind(2, UtcNow())
            .Bind(3, run.strVersion)
            .Bind(4, stats.m_nRequests + nMalformed + nFiltered)
            .Bind(5, stats.m_nRequests)
            .Bind(6, nMalformed)
            .Bind(7, nFiltered)
            .Bind(8, bytes.nLow)
            .Bind(9, bytes.nHigh)
            .Bind(10, std::int64_t{nPanels})
            .Bind(11, std::int64_t{options.bKeepQuery ? 1 : 0})
            .Bind(12, static_cast<std::int64_t>(panels.m_time.NoTime()));
        BindTime(insert, 13, 14, first);
        BindTime(insert, 15, 16, last);
        insert.Run();
        nRunId = sqlite3_last_insert_rowid(m_pDb);
    }
    {
        CStatement insert(m_pDb, "INSERT INTO run_filter (run_id, kind, value) VALUES (?,?,?)");
        const auto add = [&](const char* szKind, const std::string& strValue) {
            insert.Bind(1, nRunId).Bind(2, std::string_view(szKind)).Bind(3, strValue).Run();
        };
        if (options.since) add("since", FormatBound(*options.since));
        if (options.until) add("until", FormatBound(*options.until));
        for (const std::string& strHost : options.vecHosts) add("host", strHost);
        for (const std::string& strStatus : options.vecStatuses) add("status", strStatus);
    }
    {
        CStatement insert(m_pDb,
                          "INSERT INTO log (run_id, position, name, file_size, modified, "
                          "text_size, fingerprint, first_time, last_time, first_local, "
                          "first_offset, last_local, last_offset) "
                          "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (std::size_t i = 0; i < logs.size(); ++i) {
            const LogFacts& log = logs[i];
            insert.Bind(1, nRunId)
                .Bind(2, static_cast<std::int64_t>(i))
                .Bind(3, log.strPath == kStandardInputPath ? std::string("-") : log.strPath)
                .Bind(4, log.nFileBytes);
            struct stat st {};
            if (::stat(log.strPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                insert.Bind(5, static_cast<std::int64_t>(st.st_mtim.tv_sec));
            } else {
                insert.BindNull(5);
            }
            insert.Bind(6, static_cast<std::int64_t>(log.nTextBytes))
                .BindBlob(7, log.arrDigest.data(), log.arrDigest.size());
            std::optional<LogTime> logFirst;
            std::optional<LogTime> logLast;
            if (i < stats.m_vecLogSpans.size() && stats.m_vecLogSpans[i].bHasTime) {
                logFirst = stats.m_vecLogSpans[i].first;
                logLast = stats.m_vecLogSpans[i].last;
            }
            if (logFirst) {
                insert.Bind(8, FormatIsoTime(logFirst->nLocalSeconds, logFirst->nOffsetMinutes))
                    .Bind(9, FormatIsoTime(logLast->nLocalSeconds, logLast->nOffsetMinutes));
            } else {
                insert.BindNull(8).BindNull(9);
            }
            BindTime(insert, 10, 11, logFirst);
            BindTime(insert, 12, 13, logLast);
            insert.Run();
        }
    }
    {
        // In key order, which is the table's own: each row goes at the end of the tree.
        const bool bClasses = (nPanels & kPanelHostStatus) != 0;
        const std::vector<std::uint32_t> order = stats.m_mapHosts.SortedOrder();
        // Without the host-by-status panel the class columns are left to their default, NULL.
        sql::CRowInserter insert(m_pDb,
                                 bClasses ? "host (run_id, host, hits, bytes, bytes_hi, "
                                            "c2xx, c3xx, c4xx, c5xx, c_other)"
                                          : "host (run_id, host, hits, bytes, bytes_hi)",
                                 nRunId, bClasses ? 9 : 4, order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            // Key order is not the order the entries lie in: load them a few rows ahead.
            if (i + kEntryAhead < order.size())
                stats.m_mapHosts.PrefetchEntryAt(order[i + kEntryAhead]);
            const std::uint32_t n = order[i];
            insert.Add([&](CStatement& row, int p) {
                const CHostTable::Entry entry = stats.m_mapHosts.EntryAt(n);
                const StoredSum sum = SplitSum(entry.counts.nBytes.Value());
                row.BindStatic(p, entry.host)
                    .Bind(p + 1, static_cast<std::int64_t>(entry.counts.nHits))
                    .Bind(p + 2, sum.nLow)
                    .Bind(p + 3, sum.nHigh);
                if (!bClasses) return;
                const ClassCounts& classes = panels.HostClasses(n);
                for (std::size_t c = 0; c < kStatusClasses; ++c)
                    row.Bind(p + 4 + static_cast<int>(c), static_cast<std::int64_t>(classes[c]));
            });
        }
        insert.Finish();
    }
    {
        CStatement insert(m_pDb, "INSERT INTO status (run_id, status, hits) VALUES (?,?,?)");
        for (const auto& [nStatus, nCount] : stats.m_mapStatusCount.Entries()) {
            insert.Bind(1, nRunId).Bind(2, std::int64_t{nStatus}).Bind(3, nCount).Run();
        }
    }
    if ((nPanels & kPanelTime) != 0) {
        const CTimePanel::MinuteRows& minutes = panels.m_time.Minutes();
        sql::CRowInserter insert(m_pDb,
                                 "minute (run_id, start, offset, requests, bytes, "
                                 "bytes_hi, c2xx, c3xx, c4xx, c5xx, c_other)",
                                 nRunId, 10, minutes.size());
        for (const TimeRow& minute : minutes) {
            insert.Add([&](CStatement& row, int p) {
                const StoredSum sum = SplitSum(minute.nBytes.Value());
                row.Bind(p, minute.nStart)
                    .Bind(p + 1, std::int64_t{minute.nOffsetMinutes})
                    .Bind(p + 2, static_cast<std::int64_t>(minute.nRequests))
                    .Bind(p + 3, sum.nLow)
                    .Bind(p + 4, sum.nHigh);
                for (int c = 0; c < static_cast<int>(kStatusClasses); ++c)
                    row.Bind(p + 5 + c, static_cast<std::int64_t>(
                                            minute.classes[static_cast<std::size_t>(c)]));
            });
        }
        insert.Finish();
    }
    struct KeyedTable {
        Panel panel;
        const CKeyedTable& table;
        const char* szHead;
        bool bBytes;
    };
    const KeyedTable keyedTables[] = {
        {kPanelPaths, panels.m_tablePaths, "path (run_id, request, hits, bytes, bytes_hi)", true},
        {kPanelErrors, panels.m_tableErrors, "error (run_id, request, hits)", false},
        {kPanelReferrers, panels.m_tableReferrers, "referrer (run_id, referrer, hits)", false},
        {kPanelAgents, panels.m_tableAgents, "agent (run_id, agent, hits, bytes, bytes_hi)", true},
    };
    for (const KeyedTable& keyed : keyedTables) {
        if ((nPanels & keyed.panel) == 0) continue;
        const std::vector<std::uint32_t> order = keyed.table.SortedOrder();
        sql::CRowInserter insert(m_pDb, keyed.szHead, nRunId, keyed.bBytes ? 4 : 2, order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i + kEntryAhead < order.size()) keyed.table.PrefetchEntryAt(order[i + kEntryAhead]);
            const std::uint32_t n = order[i];
            insert.Add([&](CStatement& row, int p) {
                const CHostTable::Entry entry = keyed.table.EntryAt(n);
                row.BindStatic(p, entry.host)
                    .Bind(p + 1, static_cast<std::int64_t>(entry.counts.nHits));
                if (keyed.bBytes) {
                    const StoredSum sum = SplitSum(entry.counts.nBytes.Value());
                    row.Bind(p + 2, sum.nLow).Bind(p + 3, sum.nHigh);
                }
            });
        }
        insert.Finish();
    }
    {
        // Runs of consecutive numbers, as the list keeps them: a binary file's million
        // malformed lines in a row are one row.
        CStatement insert(m_pDb,
                          "INSERT INTO malformed (run_id, first_line, count) VALUES (?,?,?)");
        std::int64_t nFirst = 0;
        std::int64_t nCount = 0;
        const auto flush = [&] {
            if (nCount > 0) insert.Bind(1, nRunId).Bind(2, nFirst).Bind(3, nCount).Run();
        };
        for (const std::int64_t nLine : stats.m_listBadLines) {
            if (nCount > 0 && nLine == nFirst + nCount) {
                ++nCount;
                continue;
            }
            flush();
            nFirst = nLine;
            nCount = 1;
        }
        flush();
    }
}

StoreError CRunStore::SelectRuns(const RunSelection& selection, std::vector<SavedRun>& vecRuns,
                                 std::vector<std::string>& vecNotes) {
    vecRuns.clear();
    try {
        Execute(m_pDb, "BEGIN");
        CStatement runs(m_pDb,
                        "SELECT run_id, label, saved_at, lines, requests, malformed, filtered, "
                        "bytes, bytes_hi, panels, keep_query, no_time, first_local, "
                        "first_offset, last_local, last_offset FROM run "
                        "WHERE ?1 = '' OR label GLOB ?1 ORDER BY run_id");
        runs.Bind(1, selection.strLabelGlob);
        while (runs.Step()) {
            SavedRun run;
            run.nId = runs.Int(0);
            run.strLabel = runs.Text(1);
            run.strSavedAt = runs.Text(2);
            run.nLines = runs.Int(3);
            run.nRequests = runs.Int(4);
            run.nMalformed = runs.Int(5);
            run.nFiltered = runs.Int(6);
            run.nBytes = JoinSum(runs.Int(7), runs.Int(8));
            run.nPanels = static_cast<unsigned>(runs.Int(9));
            run.bKeepQuery = runs.Int(10) != 0;
            run.nNoTime = runs.Int(11);
            run.first = TimeOf(runs, 12, 13);
            run.last = TimeOf(runs, 14, 15);
            vecRuns.push_back(std::move(run));
        }
        CStatement filters(m_pDb,
                           "SELECT kind, value FROM run_filter WHERE run_id = ? ORDER BY rowid");
        CStatement logs(m_pDb,
                        "SELECT name, file_size, modified, text_size, fingerprint, first_local, "
                        "first_offset, last_local, last_offset FROM log WHERE run_id = ? "
                        "ORDER BY position");
        for (SavedRun& run : vecRuns) {
            filters.Bind(1, run.nId);
            while (filters.Step()) run.vecFilter.emplace_back(filters.Text(0), filters.Text(1));
            filters.Reset();
            logs.Bind(1, run.nId);
            while (logs.Step()) {
                SavedLog log;
                log.strName = logs.Text(0);
                log.nFileBytes = logs.Int(1);
                if (!logs.IsNull(2)) log.nModified = logs.Int(2);
                log.nTextBytes = logs.Int(3);
                log.strFingerprint = Hex(logs.Blob(4));
                log.first = TimeOf(logs, 5, 6);
                log.last = TimeOf(logs, 7, 8);
                run.vecLogs.push_back(std::move(log));
            }
            logs.Reset();
        }
        Execute(m_pDb, "COMMIT");
    } catch (const CSqlError& e) {
        RollBack(m_pDb);
        return ErrorOf(e, StoreError::Kind::kRead, "cannot read the saved runs");
    }

    // A time bound takes whole runs: a run's tables cannot be cut at an instant.
    if (selection.since || selection.until) {
        std::vector<SavedRun> vecKept;
        for (SavedRun& run : vecRuns) {
            const bool bKnown = run.first && run.last;
            const bool bAfterSince =
                !selection.since || (bKnown && AtOrAfter(*run.first, *selection.since));
            const bool bBeforeUntil =
                !selection.until || (bKnown && !AtOrAfter(*run.last, *selection.until));
            if (bAfterSince && bBeforeUntil) {
                // Its lines without a readable time come along: a run's own filter would have
                // left them out, but they cannot be told apart in its tables.
                if (run.nNoTime > 0)
                    vecNotes.push_back("run " + std::to_string(run.nId) +
                                       (run.strLabel.empty() ? "" : " '" + run.strLabel + "'") +
                                       " is counted with its " + std::to_string(run.nNoTime) +
                                       " requests without a readable time");
                vecKept.push_back(std::move(run));
                continue;
            }
            const bool bOutside =
                bKnown && ((selection.until && AtOrAfter(*run.first, *selection.until)) ||
                           (selection.since && !AtOrAfter(*run.last, *selection.since)));
            if (bOutside) continue;
            vecNotes.push_back(
                "run " + std::to_string(run.nId) +
                (run.strLabel.empty() ? "" : " '" + run.strLabel + "'") +
                (bKnown
                     ? " (" + FormatIsoTime(run.first->nLocalSeconds, run.first->nOffsetMinutes) +
                           " to " +
                           FormatIsoTime(run.last->nLocalSeconds, run.last->nOffsetMinutes) +
                           ") lies partly outside the period"
                     : " has no readable time") +
                " and is left out: a saved run is counted whole or not at all");
        }
        vecRuns = std::move(vecKept);
    }
    return {};
}

StoreError CRunStore::MergeRuns(const std::vector<SavedRun>& vecRuns, const AnalysisOptions& shown,
                                CLogStatistics& stats) {
    // Every panel shown must be in every run added, and kept the same way: a sum over the runs
    // that have it would be a sum over part of the logs.
    const unsigned nPanels = shown.nPanels & kPanelAll;
    for (const SavedRun& run : vecRuns) {
        const unsigned nMissing = nPanels & ~run.nPanels;
        const bool bQueryDiffers =
            (nPanels & (kPanelPaths | kPanelErrors)) != 0 && run.bKeepQuery != shown.bKeepQuery;
        if (nMissing != 0 || bQueryDiffers) {
            StoreError error;
            error.kind = StoreError::Kind::kMismatch;
            error.strMessage =
                "run " + std::to_string(run.nId) +
                (run.strLabel.empty() ? "" : " '" + run.strLabel + "'") +
                (nMissing != 0 ? " was saved without a panel asked for (saved with --panels " +
                                     PanelNames(run.nPanels) + ")"
                               : std::string(" was saved ") +
                                     (run.bKeepQuery ? "with" : "without") + " --keep-query") +
                "; choose the runs with --label";
            return error;
        }
    }
    // The statistics carry the period asked, so that every output names it; the runs were
    // chosen by it (SelectRuns) and are added whole.
    AnalysisOptions options;
    options.nPanels = nPanels;
    options.bucket = shown.bucket;
    options.bKeepQuery = shown.bKeepQuery;
    options.since = shown.since;
    options.until = shown.until;
    stats.SetAnalysisOptions(options);

    // Two connections read half the runs each (whichever is free takes the next) into tables of
    // their own, and the second's are added to the first's at the end: SQLite's stepping and the
    // lookups into a table of a few hundred thousand hosts are each about half of the work. The
    // malformed line numbers continue from run to run, so the first reads them all, in order.
    // The second connection waits on a thread of its own: it keeps its own count of the wait.
    BusyWait secondWait{m_pBusyWait->shouldStop, {}};
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> pSecond(nullptr, sqlite3_close_v2);
    if (vecRuns.size() > 1) pSecond.reset(OpenAnotherReader(m_pDb, &BusyWait::OnBusy, &secondWait));
    CLogStatistics other;
    other.SetAnalysisOptions(options);
    std::atomic<std::size_t> nNext{0};
    std::atomic<bool> bFailed{false};
    StoreError errors[2];
    const auto read = [&](sqlite3* pDb, CLogStatistics& into, bool bFirst, StoreError& error) {
        try {
            Execute(pDb, "BEGIN");
            // The runs were chosen in an earlier transaction: a save with --replace since then
            // may have taken one away, and its tables would silently be missing from the sums.
            // A run is saved in one transaction, so a run still there is there whole.
            CStatement exists(pDb, "SELECT 1 FROM run WHERE run_id = ?");
            for (const SavedRun& run : vecRuns) {
                exists.Bind(1, run.nId);
                if (!exists.Step()) {
                    throw CSqlError(SQLITE_ABORT, "run " + std::to_string(run.nId) +
                                                      " was replaced while the saved runs were "
                                                      "read; run the report again");
                }
                exists.Reset();
            }
            if (bFirst) AddBadLines(pDb, vecRuns, into);
            CRunTables tables(pDb, nPanels);
            for (std::size_t i = nNext++; i < vecRuns.size() && !bFailed; i = nNext++)
                tables.Add(vecRuns[i], into);
            Execute(pDb, "COMMIT");
        } catch (const CSqlError& e) {
            RollBack(pDb);
            error = ErrorOf(e, StoreError::Kind::kRead, "cannot read the saved runs");
        } catch (const std::exception& e) {
            // Out of memory, most likely: on another thread, so reported rather than thrown.
            RollBack(pDb);
            error.kind = StoreError::Kind::kRead;
            error.strMessage = std::string("cannot read the saved runs: ") + e.what();
        }
        if (error) bFailed = true;
    };
    if (pSecond) {
        RunOnTwoCores([&] { read(m_pDb, stats, true, errors[0]); },
                      [&] { read(pSecond.get(), other, false, errors[1]); });
    } else {
        read(m_pDb, stats, true, errors[0]);
    }
    for (const StoreError& error : errors) {
        if (error) return error;
    }
    try {
        AddTables(stats, other);
    } catch (const std::bad_alloc&) {
        StoreError error;
        error.kind = StoreError::Kind::kRead;
        error.strMessage = "cannot read the saved runs: out of memory";
        return error;
    }
    Int128 nTotal = 0;
    for (const SavedRun& run : vecRuns) {
        stats.m_nRequests += run.nRequests;
        stats.m_nFiltered += static_cast<std::uint64_t>(run.nFiltered);
        nTotal += run.nBytes;
    }
    stats.m_nTotalBytes = nTotal;
    return {};
}

StoreError CRunStore::ForEachBadLine(std::int64_t nRunId,
                                     const std::function<void(std::int64_t)>& onLine) {
    try {
        CBadLines(m_pDb).ForEach(nRunId, onLine);
    } catch (const CSqlError& e) {
        return ErrorOf(e, StoreError::Kind::kRead, "cannot read the saved runs");
    }
    return {};
}

}  // namespace quelbrin
