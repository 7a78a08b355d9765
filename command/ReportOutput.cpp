// The report command's output once the statistics are final, for a run and for saved runs.
#include "command/ReportOutput.h"

#include <cstdio>
#include <string_view>

#include "command/CommandLine.h"
#include "command/Commands.h"
#include "engine/tables/LogStatistics.h"
#include "report/HtmlReport.h"
#include "report/PanelPrinter.h"

namespace quelbrin {
namespace {

// The human report shows this many rows of each panel table unless --top says otherwise; the
// records for programs show every row.
constexpr std::size_t kHumanTopRows = 20;

}  // namespace

int PrintFinishedReport(const CommandLine& cmd, const CLogStatistics& stats,
                        const FormSnapshot& form, const ReportAdditions& more) {
    if (!cmd.strHtml.empty()) {
        std::string strError;
        HtmlPage page =
            HtmlPageOfRun(stats, form, more.vecLogs, cmd.nTop != 0 ? cmd.nTop : kHtmlDefaultTop);
        page.vecFilterNotes = more.vecFilterNotes;
        if (!WriteHtmlReportFile(page, cmd.strHtml, strError)) {
            std::fprintf(stderr, "quelbrin: cannot write the page to '%s': %s\n",
                         cmd.strHtml.c_str(), strError.c_str());
            return kExitWriteFailed;
        }
    }

    bool bWritten = true;
    const ReportWriter write = [&](std::string_view text) {
        bWritten = bWritten && std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    };
    PanelReport panels = MakePanelReport(stats);
    panels.vecLogs = more.vecLogs;
    panels.nTop = cmd.nTop != 0 || cmd.bTsv || cmd.bJson ? cmd.nTop : kHumanTopRows;
    panels.vecFilterNotes = more.vecFilterNotes;
    panels.moreJsonMembers = more.moreJsonMembers;
    // The page computes every panel; the records beside it print the panels asked.
    panels.options.nPanels = cmd.options.nPanels;
    if (cmd.bJson) {
        WriteJsonReport(form, stats.m_listBadLines, panels, write);
    } else if (cmd.bTsv) {
        WriteTsvReport(form, stats.m_listBadLines, write, &panels);
        if (more.afterTsv) more.afterTsv(write);
    } else if (cmd.strHtml.empty()) {
        WriteHumanReport(form, write, &panels);
        if (more.afterHuman) more.afterHuman(write);
    }
    if (!bWritten || std::fflush(stdout) != 0) {
        std::fputs("quelbrin: cannot write the report\n", stderr);
        return kExitWriteFailed;
    }
    return kExitOk;
}

}  // namespace quelbrin
