// `quelbrin --report [--tsv | --json] [--html FILE] LOG...`: the document, its worker and the
// form's tables without a window; prints what the window shows once the run has ended, and the
// panels asked.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command/CommandLine.h"
#include "command/Commands.h"
#include "command/ReportOutput.h"
#include "command/ReportView.h"
#include "command/StoreCommand.h"
#include "engine/input/LogFile.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "report/Messages.h"
#include "report/ReportPrinter.h"
#include "report/TextLanguage.h"
#include "store/RunStore.h"

namespace quelbrin {
namespace {

// The framework's prompts on a terminal: warnings go to standard error, questions are answered
// No (nothing is ever asked while the command runs).
class CConsolePrompts final : public CTextPrompts {
public:
    explicit CConsolePrompts(CReportView& view) : m_view(view) {}

protected:
    void ShowWarning(std::string_view text) override {
        m_view.ClearProgress();
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
    bool AskYesNo(std::string_view) override { return false; }

private:
    CReportView& m_view;
};

bool WriteAll(std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

int RunReport(const CommandLine& cmd) {
    if (!cmd.strFromDb.empty()) return RunReportFromStore(cmd);
    // A database that is not ours is refused before any log is read.
    std::unique_ptr<CRunStore> pStore;
    if (!cmd.strSaveDb.empty()) {
        int nExit = kExitOk;
        pStore = OpenStoreForSave(cmd, &nExit);
        if (!pStore) return nExit;
    }
    // Standard input is read as it was given, once (the command line allows one "-"): a pipe or
    // socket as a stream, a file from where it stands.
    std::vector<std::string> vecPaths;
    for (const std::string& strLog : cmd.vecLogs)
        vecPaths.push_back(strLog == "-" ? kStandardInputPath : strLog);

    const std::shared_ptr<CLogAnalyzerDoc> pDoc = CLogAnalyzerDoc::Create();
    CReportView view(::isatty(STDERR_FILENO) == 1);
    pDoc->SetPrompts(std::make_shared<CConsolePrompts>(view));
    pDoc->AddView(&view);
    // What the command line asks; the page shows every panel.
    AnalysisOptions options = cmd.options;
    if (!cmd.strHtml.empty()) options.nPanels = kPanelAll;
    pDoc->SetAnalysisOptions(options);
    pDoc->SetRecordLogFacts(pStore != nullptr);
    // The run is saved while the worker builds its form, each on a core: both only read the
    // finished statistics.
    std::optional<StoreError> saved;
    if (pStore) {
        view.SetWhileFormIsBuilt([&] { saved = SaveRun(cmd, *pStore, *pDoc); });
    }
    view.OnInitialUpdate();
    if (!pDoc->OnOpenDocuments(std::move(vecPaths))) return kExitUnreadable;
    const unsigned nResult = pDoc->m_pAnalyzeThread->Join();
    view.ClearProgress();
    if (nResult != 1) {
        // Only running out of memory while the form was built fails a run after its save.
        if (saved && !*saved)
            std::fprintf(stderr,
                         "quelbrin: %s: the run was saved, but its report could not be made\n",
                         EscapeForTerminal(cmd.strSaveDb).c_str());
        return kExitUnreadable;
    }
    // The report is printed once the run is saved, so that it never stands for a run that
    // the database does not hold.
    if (pStore) {
        if (!saved) saved = SaveRun(cmd, *pStore, *pDoc);
        if (const int nExit = ExitAfterSave(cmd, *saved); nExit != kExitOk) return nExit;
    }

    // From here the tables are only read: their lookup indexes make room for ranking them.
    pDoc->DropIndexes();
    ReportAdditions more;
    more.vecLogs = cmd.vecLogs;
    return PrintFinishedReport(cmd, *pDoc, view.GetForm(), more);
}

}  // namespace

int RunReportCommand(const CommandLine& cmd) {
    // The human report and the messages follow the locale; the records for programs do not.
    SetTextLanguage(LanguageOfEnvironment());
    switch (cmd.mode) {
        case CommandLine::Mode::kHelp:
            return WriteAll(kUsageText) ? kExitOk : kExitWriteFailed;
        case CommandLine::Mode::kVersion:
            return WriteAll("quelbrin " QUELBRIN_VERSION "\n") ? kExitOk : kExitWriteFailed;
        default:
            break;
    }
    if (!cmd.strError.empty()) {
        std::fprintf(stderr, "quelbrin: %s\nTry 'quelbrin --help' for more information.\n",
                     cmd.strError.c_str());
        return kExitUsage;
    }
    return RunReport(cmd);
}

}  // namespace quelbrin
