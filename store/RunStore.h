#pragma once

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/LogFacts.h"
#include "engine/lines/LogTime.h"
#include "engine/run/AnalysisOptions.h"
#include "engine/util/ExactSum.h"

namespace quelbrin {

class CLogStatistics;

// Why the store refused or failed. The report command turns the kinds into exit statuses.
struct StoreError {
    enum class Kind {
        kNone,
        kNotOurs,    // not a SQLite file, or one of another program: left as it is
        kNewer,      // saved by a newer version of this program: left as it is
        kDuplicate,  // a log of the run is saved already (or given twice)
        kMissing,    // no database at that path (reading)
        kFull,       // the disk (or the file's size limit) is full: nothing was changed
        kWrite,      // another failure while saving: nothing was changed
        kRead,       // a failure while reading
        kMismatch,   // the runs asked for cannot be merged as asked
    };
    Kind kind = Kind::kNone;
    std::string strMessage;

    explicit operator bool() const noexcept { return kind != Kind::kNone; }
};

// A run to save: its statistics (with their options: the panels and the filter) and what it
// read.
struct RunToSave {
    const CLogStatistics* pStats = nullptr;
    const std::vector<LogFacts>* pLogs = nullptr;
    std::string strLabel;
    bool bReplace = false;   // replace the saved runs that hold one of the logs
    std::string strVersion;  // of the program that saves
};

// One log of a saved run, as the store lists it.
struct SavedLog {
    std::string strName;
    std::int64_t nFileBytes = 0;
    std::optional<std::int64_t> nModified;  // Unix seconds
    std::int64_t nTextBytes = 0;
    std::string strFingerprint;  // 32 hexadecimal digits
    std::optional<LogTime> first;
    std::optional<LogTime> last;
};

// A saved run as the store lists it, without its tables.
struct SavedRun {
    std::int64_t nId = 0;
    std::string strLabel;
    std::string strSavedAt;
    std::int64_t nLines = 0;
    std::int64_t nRequests = 0;
    std::int64_t nMalformed = 0;
    std::int64_t nFiltered = 0;
    Int128 nBytes = 0;
    unsigned nPanels = 0;
    bool bKeepQuery = false;
    std::int64_t nNoTime = 0;
    std::optional<LogTime> first;  // the time of its earliest line, as far as known
    std::optional<LogTime> last;
    std::vector<std::pair<std::string, std::string>> vecFilter;  // (kind, value)
    std::vector<SavedLog> vecLogs;
};

// Which saved runs a report from the store reads.
struct RunSelection {
    std::string strLabelGlob;  // SQLite GLOB on the label; empty: every run
    std::optional<TimeBound> since;
    std::optional<TimeBound> until;
};

// The database of saved runs: one SQLite file, shared safely by several processes (WAL, a busy
// timeout, one transaction per save). Every function catches its own failures and returns them.
class CRunStore {
public:
    enum class Mode {
        kSave,  // create the file and its tables when missing
        kRead,  // the file must exist and be ours; nothing is written
    };
    // Opens (and when saving, creates) the store, refusing a file that is not ours or that a
    // newer version wrote without changing a byte of it. While another process holds the
    // database, every step waits for it, up to kBusyTimeoutMs at a time; shouldStop, asked every
    // few milliseconds meanwhile, ends the wait (the step then fails, changing nothing).
    static std::unique_ptr<CRunStore> Open(const std::string& strPath, Mode mode, StoreError& error,
                                           std::function<bool()> shouldStop = {});
    ~CRunStore();
    CRunStore(const CRunStore&) = delete;
    CRunStore& operator=(const CRunStore&) = delete;

    // Saves the run in one transaction. On any failure the database is as it was.
    StoreError Save(const RunToSave& run, std::int64_t* pRunId = nullptr);

    // The runs that match, oldest save first, and notes on the runs a time bound left out.
    StoreError SelectRuns(const RunSelection& selection, std::vector<SavedRun>& vecRuns,
                          std::vector<std::string>& vecNotes);
    // Sets `stats` to the tables of the runs added up, in their order: sums per key; malformed
    // line numbers continue from run to run as in one run over their logs in turn. The panels
    // of `shown` (with its bucket and query setting) are added too; each run must have them
    // (else kMismatch, and `stats` is left alone). The statistics' options name the period of
    // `shown` (since, until), by which the runs were selected.
    StoreError MergeRuns(const std::vector<SavedRun>& vecRuns, const AnalysisOptions& shown,
                         CLogStatistics& stats);
    // The malformed line numbers of one run, in order.
    StoreError ForEachBadLine(std::int64_t nRunId, const std::function<void(std::int64_t)>& onLine);

    // The connection, for tests that install SQLite's hooks.
    sqlite3* Handle() const noexcept { return m_pDb; }

    static constexpr int kBusyTimeoutMs = 10 * 60 * 1000;

private:
    // How the connections wait while another process holds the database (SQLite's busy
    // handler), and whether to give up.
    struct BusyWait;
    CRunStore(sqlite3* pDb, std::function<bool()> shouldStop);
    // Checks that the file is ours (making the tables in an empty one) and sets the connection
    // up; false with `error` set when the file is not for us.
    static bool Prepare(sqlite3* pDb, Mode mode, StoreError& error);
    void SaveInTransaction(const RunToSave& run, std::int64_t& nRunId);

    sqlite3* m_pDb;
    std::unique_ptr<BusyWait> m_pBusyWait;  // where the connections' busy handler finds it
};

// The exact sum as stored: bytes_hi * 2^64 + bytes, bytes being its low 64 bits read as signed,
// so that any sum within 64 bits is stored as itself with bytes_hi 0.
struct StoredSum {
    std::int64_t nLow = 0;
    std::int64_t nHigh = 0;
};
StoredSum SplitSum(Int128 nValue) noexcept;
Int128 JoinSum(std::int64_t nLow, std::int64_t nHigh) noexcept;

}  // namespace quelbrin
