// The report command's saved runs: `--save DB` after a run, `--from DB` instead of one.
#include "command/StoreCommand.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/CommandLine.h"
#include "command/Commands.h"
#include "command/ReportOutput.h"
#include "engine/run/AnalysisView.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "engine/tables/LogStatistics.h"
#include "report/FormSnapshot.h"
#include "report/PanelPrinter.h"
#include "report/ReportPrinter.h"
#include "report/ReportTexts.h"
#include "report/TextLanguage.h"
#include "res/Strings.h"
#include "store/RunStore.h"

namespace quelbrin {
namespace {

// The store's words may quote a label or a log's name: escaped, as every log text on a terminal.
void PrintStoreError(const std::string& strDb, const StoreError& error) {
    std::fprintf(stderr, "quelbrin: %s: %s\n", EscapeForTerminal(strDb).c_str(),
                 EscapeForTerminal(error.strMessage).c_str());
}

// The per-run records after the report's own: which runs were added up, their logs, and the
// malformed line numbers as each run numbered them.
void WriteRunRecords(CRunStore& store, const std::vector<SavedRun>& vecRuns,
                     const ReportWriter& write, StoreError& error) {
    // One buffer serves all the records, so standard output gets large pieces instead of one write
    // per line; runs with many malformed lines would otherwise cost a write for each number.
    std::string out;
    const auto flush = [&](bool bAlways) {
        // The limit is 1 MiB (1 << 20 = 1,048,576 bytes), tested only after a whole record has
        // been added, so a piece never ends in the middle of a line.
        if (bAlways || out.size() >= (1 << 20)) {
            write(out);
            out.clear();
        }
    };
    // The kind is the first column and each field brings its own leading tab, so a record has one
    // column more than it has fields and no trailing tab.
    const auto record = [&](std::string_view kind, const std::vector<std::string>& fields) {
        out += kind;
        for (const std::string& field : fields) {
            out += '\t';
            AppendTsvField(out, field);
        }
        out += '\n';
        flush(false);
    };
    for (const SavedRun& run : vecRuns) {
        const std::string strId = FormatDecimal(run.nId);
        record("run", {strId, run.strLabel, run.strSavedAt, FormatDecimal(run.nLines),
                       FormatDecimal(run.nRequests), FormatDecimal(run.nMalformed)});
        for (const SavedLog& log : run.vecLogs) {
            // A missing time becomes "-" rather than a dropped field, so every runlog record keeps
            // the same columns.
            record("runlog",
                   {strId, log.strName, FormatDecimal(log.nTextBytes), log.strFingerprint,
                    log.first ? FormatIsoTime(log.first->nLocalSeconds, log.first->nOffsetMinutes)
                              : "-",
                    log.last ? FormatIsoTime(log.last->nLocalSeconds, log.last->nOffsetMinutes)
                             : "-"});
        }
        // After the first failure the remaining runs still get their run and runlog records, but
        // no further malformed lines are read; another call would overwrite the error that the
        // caller is to report.
        if (error) continue;
        error = store.ForEachBadLine(run.nId, [&](std::int64_t nLine) {
            record("runbad", {strId, FormatDecimal(nLine)});
        });
    }
    flush(true);
}

// The same for a reader, after the human report.
void WriteRunSection(const std::vector<SavedRun>& vecRuns, const ReportWriter& write) {
    const auto word = [](const char* pszText) { return std::string(Localized(pszText)); };
    std::string out = "\n" + word(res::kSavedRuns) + " " +
                      FormatDecimal(static_cast<std::int64_t>(vecRuns.size())) + "\n";
    for (const SavedRun& run : vecRuns) {
        out += "  " + word(res::kSavedRun) + " " + FormatDecimal(run.nId);
        if (!run.strLabel.empty())
            out += "  " + word(res::kSavedRunLabel) + " " + EscapeForTerminal(run.strLabel);
        out += "  " + word(res::kSavedRunLines) + " " + FormatDecimal(run.nLines) + "  " +
               word(res::kSavedRunRequests) + " " + FormatDecimal(run.nRequests) + "  " +
               word(res::kSavedRunMalformed) + " " + FormatDecimal(run.nMalformed) + "  " +
               word(res::kSavedRunAt) + " " + run.strSavedAt + "\n";
        for (const SavedLog& log : run.vecLogs) {
            out += "    " + EscapeForTerminal(log.strName);
            // A span needs both ends: a log with only one time, or none, is listed by name alone.
            if (log.first && log.last)
                out += "  " + FormatIsoTime(log.first->nLocalSeconds, log.first->nOffsetMinutes) +
                       " - " + FormatIsoTime(log.last->nLocalSeconds, log.last->nOffsetMinutes);
            out += "\n";
        }
    }
    // Written in one piece: the section gives only the count of malformed lines, so its size
    // depends on the runs and logs, not on the lines read.
    write(out);
}

// The same as JSON members: `"runs"`, an array of {id, label, saved_at, lines, requests,
// malformed, logs: [{log, bytes, fingerprint, first, last}], malformed_lines} (docs/json.md).
void AppendJsonRuns(CRunStore& store, const std::vector<SavedRun>& vecRuns, std::string& out,
                    const ReportWriter& write, StoreError& error) {
    // Captures `out` by reference, so the value lands right after the member name just appended. A
    // missing time is JSON null here, where the TSV records have "-".
    const auto time = [&out](const std::optional<LogTime>& at) {
        if (at) {
            AppendJsonString(out, FormatIsoTime(at->nLocalSeconds, at->nOffsetMinutes));
        } else {
            out += "null";
        }
    };
    // Starts with a comma because the members continue an object that already has some.
    out += ",\n  \"runs\": [";
    for (std::size_t i = 0; i < vecRuns.size(); ++i) {
        const SavedRun& run = vecRuns[i];
        out += i == 0 ? "\n    {\"id\": " : ",\n    {\"id\": ";
        out += FormatDecimal(run.nId);
        out += ", \"label\": ";
        AppendJsonString(out, run.strLabel);
        out += ", \"saved_at\": ";
        AppendJsonString(out, run.strSavedAt);
        out += ", \"lines\": " + FormatDecimal(run.nLines) +
               ", \"requests\": " + FormatDecimal(run.nRequests) +
               ", \"malformed\": " + FormatDecimal(run.nMalformed) + ", \"logs\": [";
        for (std::size_t j = 0; j < run.vecLogs.size(); ++j) {
            const SavedLog& log = run.vecLogs[j];
            out += j == 0 ? "{\"log\": " : ", {\"log\": ";
            AppendJsonString(out, log.strName);
            out += ", \"bytes\": " + FormatDecimal(log.nTextBytes) + ", \"fingerprint\": ";
            AppendJsonString(out, log.strFingerprint);
            out += ", \"first\": ";
            time(log.first);
            out += ", \"last\": ";
            time(log.last);
            out += '}';
        }
        out += "], \"malformed_lines\": [";
        // Whether a comma is due cannot be told from `out`, which may have been emptied in the
        // middle of this array; the flag survives that.
        bool bFirst = true;
        // Once a read has failed, later runs get an empty array. The brackets are still closed, so
        // the document stays well formed and the failure shows only in `error`.
        if (!error) {
            error = store.ForEachBadLine(run.nId, [&](std::int64_t nLine) {
                if (!bFirst) out += ", ";
                bFirst = false;
                out += FormatDecimal(nLine);
                // `out` is the caller's buffer, so the first write here also sends whatever the
                // caller had left in it, in order. What remains below 1 MiB at the end is left in
                // `out` for the caller to write.
                if (out.size() >= (1 << 20)) {
                    write(out);
                    out.clear();
                }
            });
        }
        out += "]}";
    }
    // Without runs the array closes on the line it opened on, as `"runs": []`.
    out += vecRuns.empty() ? "]" : "\n  ]";
}

}  // namespace

// The default branch takes in every kind not named above it, so a kind added to StoreError later
// ends as kExitUnreadable until it gets a case here.
int ExitStatusOf(const StoreError& error) {
    switch (error.kind) {
        case StoreError::Kind::kNone:
            return kExitOk;
        case StoreError::Kind::kNotOurs:
        case StoreError::Kind::kNewer:
        case StoreError::Kind::kDuplicate:
            return kExitRefused;
        case StoreError::Kind::kFull:
        case StoreError::Kind::kWrite:
            return kExitWriteFailed;
        case StoreError::Kind::kMismatch:
            return kExitUsage;
        default:
            return kExitUnreadable;
    }
}

// *pnExit is written only on failure, so the caller must test the returned pointer before reading
// it.
std::unique_ptr<CRunStore> OpenStoreForSave(const CommandLine& cmd, int* pnExit) {
    StoreError error;
    std::unique_ptr<CRunStore> pStore =
        CRunStore::Open(cmd.strSaveDb, CRunStore::Mode::kSave, error);
    if (!pStore) {
        PrintStoreError(cmd.strSaveDb, error);
        *pnExit = ExitStatusOf(error);
    }
    return pStore;
}

namespace {

// The result points into `doc`, both as the statistics and for the logs' facts, so `doc` must
// outlive the Save that uses it and must not change meanwhile.
RunToSave RunOf(const CLogAnalyzerDoc& doc, const std::string& strLabel, bool bReplace) {
    RunToSave run;
    run.pStats = &doc;
    run.pLogs = &doc.m_vecLogFacts;
    run.strLabel = strLabel;
    run.bReplace = bReplace;
    run.strVersion = QUELBRIN_VERSION;
    return run;
}

}  // namespace

std::string SaveFinishedRun(const std::string& strDb, const std::string& strLabel,
                            const CLogAnalyzerDoc& doc, const std::function<bool()>& shouldStop) {
    StoreError error;
    const std::unique_ptr<CRunStore> pStore =
        CRunStore::Open(strDb, CRunStore::Mode::kSave, error, shouldStop);
    // When Open fails, `error` already holds the reason and Save is skipped. Replacing is never
    // asked for on this path.
    if (pStore) error = pStore->Save(RunOf(doc, strLabel, false));
    // An empty result means success to the caller, so a failure that came without words needs some
    // of its own.
    if (error && error.strMessage.empty()) return "the run could not be saved";
    return error.strMessage;
}

StoreError SaveRun(const CommandLine& cmd, CRunStore& store, const CLogAnalyzerDoc& doc) {
    return store.Save(RunOf(doc, cmd.strLabel, cmd.bReplace));
}

int ExitAfterSave(const CommandLine& cmd, const StoreError& error) {
    if (error) {
        PrintStoreError(cmd.strSaveDb, error);
        return ExitStatusOf(error);
    }
    return kExitOk;
}

// Selects the runs, merges their statistics, then builds the form and prints. Each store step runs
// only while `error` is clear, and nothing reaches standard output before the merge has succeeded.
int RunReportFromStore(const CommandLine& cmd) {
    StoreError error;
    const std::unique_ptr<CRunStore> pStore =
        CRunStore::Open(cmd.strFromDb, CRunStore::Mode::kRead, error);
    if (!pStore) {
        PrintStoreError(cmd.strFromDb, error);
        return ExitStatusOf(error);
    }
    RunSelection selection;
    // The same option that names a run when saving is a pattern here, choosing among the saved
    // labels.
    selection.strLabelGlob = cmd.strLabel;
    selection.since = cmd.options.since;
    selection.until = cmd.options.until;
    std::vector<SavedRun> vecRuns;
    ReportAdditions more;
    error = pStore->SelectRuns(selection, vecRuns, more.vecFilterNotes);
    for (const std::string& strNote : more.vecFilterNotes)
        std::fprintf(stderr, "quelbrin: note: %s\n", EscapeForTerminal(strNote).c_str());
    // No match is a note, not an error: the empty list goes on to the merge like any other.
    if (!error && vecRuns.empty()) std::fputs("quelbrin: note: no saved run matches\n", stderr);
    // The panels asked must be in every run; the page shows besides every panel that all the
    // runs have, and says which it lacks.
    AnalysisOptions shown = cmd.options;
    // Without runs the loop below would leave kPanelAll untouched and claim every panel, hence the
    // test for an empty list.
    if (!cmd.strHtml.empty() && !vecRuns.empty()) {
        unsigned nCommon = kPanelAll;
        for (const SavedRun& run : vecRuns) nCommon &= run.nPanels;
        // A run saved the other way about the query string cannot give paths and errors
        // that the command line did not ask for.
        for (const SavedRun& run : vecRuns)
            if (run.bKeepQuery != shown.bKeepQuery) nCommon &= ~(kPanelPaths | kPanelErrors);
        // Added to the panels asked, not put in their place: with 001 asked and 110 common the
        // merge is given 111, so a panel asked that some run lacks still reaches it.
        shown.nPanels |= nCommon;
    }
    CLogStatistics stats;
    if (!error) error = pStore->MergeRuns(vecRuns, shown, stats);
    if (error) {
        PrintStoreError(cmd.strFromDb, error);
        return ExitStatusOf(error);
    }
    FormSnapshot form;
    RefreshForm(stats, kHintRunFinished, form);
    std::int64_t nLines = 0;
    for (const SavedRun& run : vecRuns) {
        nLines += run.nLines;
        for (const SavedLog& log : run.vecLogs) {
            // Name and span are pushed in the same pass, one span for each log even when its times
            // are unknown, so the two lists stay in step.
            more.vecLogs.push_back(log.strName);
            LogTimeSpan span;
            if (log.first && log.last) {
                span.bHasTime = true;
                span.first = *log.first;
                span.last = *log.last;
            }
            stats.m_vecLogSpans.push_back(span);
        }
    }
    form.strLine = FormatDecimal(nLines);

    // These callbacks hold references to locals of this function, which is sound because
    // PrintFinishedReport is called before it returns. They return nothing, so a failed read
    // reaches the code below through `error`.
    more.afterTsv = [&](const ReportWriter& write) {
        WriteRunRecords(*pStore, vecRuns, write, error);
    };
    more.afterHuman = [&](const ReportWriter& write) { WriteRunSection(vecRuns, write); };
    more.moreJsonMembers = [&](std::string& out, const ReportWriter& write) {
        AppendJsonRuns(*pStore, vecRuns, out, write, error);
    };
    const int nExit = PrintFinishedReport(cmd, stats, form, more);
    // The store is still being read while the report prints, so `error` can be set this late,
    // after output has gone out. It then takes precedence: an nExit of 0 does not hide a failed
    // read.
    if (error) {
        PrintStoreError(cmd.strFromDb, error);
        return ExitStatusOf(error);
    }
    return nExit;
}

}  // namespace quelbrin
