// quelbrin-html-bench LOG PAGE [RUNS]: the cost of the HTML page beside the analysis it shows.
// Analyses LOG once as the report command does (the run, then the form's refill), then writes its
// page to PAGE RUNS times; prints wall and CPU time of each step (the page's as the median and
// the best of its runs) and the page's size. bench/html-page runs it beside whole-process runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/run/AnalysisView.h"
#include "engine/run/AnalyzeLogThread.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "report/FormSnapshot.h"
#include "report/HtmlReport.h"

namespace {

struct Times {
    double wall;
    double cpu;
};

Times Now() {
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    return {wall, static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9};
}

Times Since(const Times& start) {
    const Times now = Now();
    return {now.wall - start.wall, now.cpu - start.cpu};
}

void Print(const char* pszStep, const Times& t) {
    std::printf("%-22s wall %8.4f s   cpu %8.4f s\n", pszStep, t.wall, t.cpu);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: quelbrin-html-bench LOG PAGE [RUNS]\n", stderr);
        return 2;
    }
    const int nRuns = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    using namespace quelbrin;
    auto pDoc = CLogAnalyzerDoc::Create();
    pDoc->SetPathName(argv[1]);
    // Every panel, as the report command computes them for its page.
    AnalysisOptions options;
    options.nPanels = kPanelAll;
    pDoc->SetAnalysisOptions(options);

    Times start = Now();
    if (AnalyzeLogThread(*pDoc, nullptr) != 1) return 1;
    Print("analysis", Since(start));

    start = Now();
    FormSnapshot form;
    RefreshForm(*pDoc, kHintRunFinished, form);
    Print("form refill", Since(start));

    std::vector<Times> vecPage;
    for (int i = 0; i < nRuns; ++i) {
        start = Now();
        std::string strError;
        if (!WriteHtmlReportFile(HtmlPageOfRun(*pDoc, form, {argv[1]}), argv[2], strError)) {
            std::fprintf(stderr, "cannot write %s: %s\n", argv[2], strError.c_str());
            return 1;
        }
        vecPage.push_back(Since(start));
    }
    const auto median = [&](double Times::*p) {
        std::vector<double> v;
        for (const Times& t : vecPage) v.push_back(t.*p);
        std::sort(v.begin(), v.end());
        return std::pair{v[v.size() / 2], v.front()};
    };
    const auto [wallMedian, wallBest] = median(&Times::wall);
    const auto [cpuMedian, cpuBest] = median(&Times::cpu);
    Print("page (median)", {wallMedian, cpuMedian});
    Print("page (best)", {wallBest, cpuBest});
    std::FILE* pPage = std::fopen(argv[2], "rb");
    if (pPage == nullptr) return 1;
    std::fseek(pPage, 0, SEEK_END);
    std::printf("page size              %ld bytes\n", std::ftell(pPage));
    std::fclose(pPage);
    return 0;
}
