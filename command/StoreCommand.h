#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quelbrin {

struct CommandLine;
class CLogAnalyzerDoc;
class CRunStore;
struct StoreError;

// The exit status for a failure of the store: 4 when it refused (a file not ours, a newer
// version, a log saved already), 3 when a save could not be written (a full disk), 1 else.
int ExitStatusOf(const StoreError& error);

// Before the run of `--save DB`: opens the database, refusing what is not ours before any log
// is read. Null after a message on standard error; *pnExit then holds the exit status.
std::unique_ptr<CRunStore> OpenStoreForSave(const CommandLine& cmd, int* pnExit);
// Once the run has counted its last line: saves it, printing nothing (it may run on any
// thread). ExitAfterSave then says how it went.
StoreError SaveRun(const CommandLine& cmd, CRunStore& store, const CLogAnalyzerDoc& doc);
// 0 when the run was saved, else the exit status after a message on standard error.
int ExitAfterSave(const CommandLine& cmd, const StoreError& error);

// The window's File Save to Database: saves the finished run of `doc` (which recorded its logs'
// facts) into the database at strDb, created when missing, under strLabel. Empty when saved;
// else the store's words (a file not ours, a log saved already and the run that holds it, a full
// disk), the database being then as it was. While another process holds the database the save
// waits, asking shouldStop (from this thread) whether to give up.
std::string SaveFinishedRun(const std::string& strDb, const std::string& strLabel,
                            const CLogAnalyzerDoc& doc,
                            const std::function<bool()>& shouldStop = {});

// `quelbrin --report --from DB`: the report of the saved runs, read from the database alone.
int RunReportFromStore(const CommandLine& cmd);

}  // namespace quelbrin
