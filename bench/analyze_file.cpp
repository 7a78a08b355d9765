// quelbrin-analyze: runs the analysis worker over one file with no view and prints its counters.
// The benchmark scripts time it as a whole process, beside `wc -l` on the same file.
//
//   quelbrin-analyze [--panels LIST] [--since T] [--until T] [--host H] [--status S] LOG
//
// The options set the analysis options as the report command's do (LIST: time, paths, errors,
// referrers, agents, hoststatus or all, comma-separated), so that a benchmark times what the
// panels and the filter cost without anything printed.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/lines/LineFilter.h"
#include "engine/run/AnalyzeLogThread.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "engine/util/DecimalText.h"

namespace {

int Usage() {
    std::fputs(
        "usage: quelbrin-analyze [--panels LIST] [--since T] [--until T] [--host H] [--status S] "
        "LOG\n",
        stderr);
    return 2;
}

bool ParsePanels(std::string_view list, unsigned& nPanels) {
    using namespace quelbrin;
    constexpr std::pair<std::string_view, unsigned> kNames[] = {
        {"time", kPanelTime},     {"paths", kPanelPaths},
        {"errors", kPanelErrors}, {"referrers", kPanelReferrers},
        {"agents", kPanelAgents}, {"hoststatus", kPanelHostStatus},
        {"all", kPanelAll}};
    while (!list.empty()) {
        const std::string_view name = list.substr(0, list.find(','));
        list.remove_prefix(std::min(list.size(), name.size() + 1));
        bool bKnown = false;
        for (const auto& [text, bit] : kNames) {
            if (name == text) {
                nPanels |= bit;
                bKnown = true;
            }
        }
        if (!bKnown) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    quelbrin::AnalysisOptions options;
    const char* pLog = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const char* pValue = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--panels" && pValue != nullptr) {
            if (!ParsePanels(pValue, options.nPanels)) return Usage();
        } else if ((arg == "--since" || arg == "--until") && pValue != nullptr) {
            if (!quelbrin::ParseTimeBound(
                    pValue, (arg == "--since" ? options.since : options.until).emplace()))
                return Usage();
        } else if (arg == "--host" && pValue != nullptr) {
            if (!quelbrin::IsValidHostFilter(pValue)) return Usage();
            options.vecHosts.emplace_back(pValue);
        } else if (arg == "--status" && pValue != nullptr) {
            if (!quelbrin::IsValidStatusFilter(pValue)) return Usage();
            options.vecStatuses.emplace_back(pValue);
        } else if (pLog == nullptr && !arg.starts_with("--")) {
            pLog = argv[i];
            continue;
        } else {
            return Usage();
        }
        ++i;
    }
    if (pLog == nullptr) return Usage();
    auto pDoc = quelbrin::CLogAnalyzerDoc::Create();
    pDoc->SetAnalysisOptions(options);
    pDoc->SetPathName(pLog);
    if (quelbrin::AnalyzeLogThread(*pDoc, nullptr) != 1) return 1;
    const std::string_view bytes = quelbrin::CDecimalText(pDoc->m_nTotalBytes.Value());
    std::printf("requests %lld bytes %.*s malformed %zu hosts %zu",
                static_cast<long long>(pDoc->m_nRequests), static_cast<int>(bytes.size()),
                bytes.data(), pDoc->m_listBadLines.size(), pDoc->m_mapHosts.size());
    const quelbrin::CPanels& panels = pDoc->m_panels;
    if (options.HasFilter())
        std::printf(" filtered %llu", static_cast<unsigned long long>(pDoc->m_nFiltered));
    if (panels.IsAsked(quelbrin::kPanelTime))
        std::printf(" minutes %zu", panels.m_time.Minutes().size());
    if (panels.IsAsked(quelbrin::kPanelPaths))
        std::printf(" paths %zu", panels.m_tablePaths.size());
    if (panels.IsAsked(quelbrin::kPanelAgents))
        std::printf(" agents %zu", panels.m_tableAgents.size());
    std::printf("\n");
    return 0;
}
