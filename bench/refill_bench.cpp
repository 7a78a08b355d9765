// The hint 3 refill for a million hosts, beside the analysis of the log that produced them, and
// the status table of a log with hundreds of thousands of distinct statuses.
//
// A deterministic log with 1,000,000 distinct hosts (IPv4 and IPv6, most seen once or twice, a
// few heavy ones) is written to a temporary file. BM_AnalyzeLog runs the worker over it, as the
// window does; BM_RefillTables builds the texts, inserts the rows and sorts both tables by count,
// highest first. The closing summary sets the two times side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/AllocationCount.h"
#include "engine/run/AnalysisView.h"
#include "engine/run/AnalyzeLogThread.h"
#include "engine/run/LogAnalyzerDoc.h"
#include "engine/tables/LogStatistics.h"
#include "report/FormSnapshot.h"
#include "report/ListCtrlEx.h"
#include "report/ReportPrinter.h"
#include "report/TableRefill.h"

namespace quelbrin {
namespace {

constexpr int kHosts = 1000000;
constexpr int kHeavyHosts = 50;

std::filesystem::path LogPath() {
    return std::filesystem::temp_directory_path() / "quelbrin_refill_bench.log";
}

std::string HostName(int i, std::mt19937_64& random) {
    char sz[64];
    if (random() % 10 == 0) {
        std::snprintf(sz, sizeof sz, "2001:db8:%x::%x", static_cast<unsigned>(i >> 16),
                      static_cast<unsigned>(i & 0xFFFF));
    } else {
        // Distinct for every i: the index spread over the last three octets.
        std::snprintf(sz, sizeof sz, "%u.%u.%u.%u", 10u + static_cast<unsigned>(random() % 200),
                      static_cast<unsigned>(i >> 16), static_cast<unsigned>((i >> 8) & 0xFF),
                      static_cast<unsigned>(i & 0xFF));
    }
    return sz;
}

void WriteLog() {
    std::mt19937_64 random(20261215);
    std::vector<std::string> vecHosts;
    vecHosts.reserve(kHosts);
    for (int i = 0; i < kHosts; ++i) vecHosts.push_back(HostName(i, random));
    // A long tail of hosts seen once or twice and a few that make a good part of the traffic.
    std::vector<int> vecLines;
    for (int i = 0; i < kHosts; ++i) {
        const unsigned roll = static_cast<unsigned>(random() % 100);
        const int nHits = i < kHeavyHosts
                              ? 2000 + static_cast<int>(random() % 3000)
                              : (roll < 70 ? 1 : (roll < 90 ? 2 : 3 + static_cast<int>(roll % 8)));
        vecLines.insert(vecLines.end(), static_cast<std::size_t>(nHits), i);
    }
    std::shuffle(vecLines.begin(), vecLines.end(), random);

    constexpr int kStatuses[] = {200, 200, 200, 200, 200, 200, 304, 301, 302, 404, 403, 500};
    std::FILE* pFile = std::fopen(LogPath().c_str(), "wb");
    if (pFile == nullptr) std::abort();
    for (const int i : vecLines) {
        const int nStatus = kStatuses[random() % std::size(kStatuses)];
        const std::string strSize = nStatus == 304 ? "-" : std::to_string(random() % 200000);
        std::fprintf(pFile, "%s - - [15/Dec/2026:12:00:00 +0000] \"GET /page/%u HTTP/1.1\" %d %s\n",
                     vecHosts[static_cast<std::size_t>(i)].c_str(),
                     static_cast<unsigned>(random() % 5000), nStatus, strSize.c_str());
    }
    std::fclose(pFile);
}

std::shared_ptr<CLogAnalyzerDoc> Analyze() {
    auto pDoc = CLogAnalyzerDoc::Create();
    pDoc->SetPathName(LogPath().string());
    if (AnalyzeLogThread(*pDoc, nullptr) != 1) std::abort();
    return pDoc;
}

double g_analysisSeconds = 0;
double g_refillSeconds = 0;
std::shared_ptr<CLogAnalyzerDoc> g_pDoc;

void BM_AnalyzeLog(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto pDoc = Analyze();
        g_analysisSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        g_pDoc = std::move(pDoc);  // the previous document goes away outside the measurement
        state.ResumeTiming();
    }
    state.counters["hosts"] = static_cast<double>(g_pDoc->m_mapHosts.size());
    state.counters["lines"] = static_cast<double>(g_pDoc->m_nRequests);
}

void BM_RefillTables(benchmark::State& state) {
    if (!g_pDoc) g_pDoc = Analyze();
    for (auto _ : state) {
        state.PauseTiming();
        auto pStatus = std::make_unique<CListCtrlEx>();
        auto pHost = std::make_unique<CListCtrlEx>();
        InsertStatusColumns(*pStatus);
        InsertHostColumns(*pHost);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RefillTables(*g_pDoc, *pStatus, *pHost));
        g_refillSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        pHost.reset();  // freeing a million rows is not part of the refill
        pStatus.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(g_pDoc->m_mapHosts.size());
}

// The sort alone, from the rows' insertion order, counting the allocations it makes.
void BM_SortHostsByCount(benchmark::State& state) {
    if (!g_pDoc) g_pDoc = Analyze();
    CListCtrlEx listStatus;
    CListCtrlEx listHost;
    InsertStatusColumns(listStatus);
    InsertHostColumns(listHost);
    RefillTables(*g_pDoc, listStatus, listHost);
    std::uint64_t nAllocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Hosts are unique: sorting by them restores the order in which the refill inserts rows.
        listHost.SortTextItems(0, true);
        const std::uint64_t nBefore = AllocationCount();
        state.ResumeTiming();
        listHost.SortTextItems(1, false, 0, -1);
        nAllocations = AllocationCount() - nBefore;
    }
    state.counters["allocations"] = static_cast<double>(nAllocations);
}

// The engine's part of the refill: the host entries in key order.
void BM_SortedHostEntries(benchmark::State& state) {
    if (!g_pDoc) g_pDoc = Analyze();
    for (auto _ : state) benchmark::DoNotOptimize(g_pDoc->m_mapHosts.SortedEntries());
}

// Both reports of the refilled form, written to a sink that only counts the bytes.
void BM_WriteReport(benchmark::State& state) {
    if (!g_pDoc) g_pDoc = Analyze();
    FormSnapshot form;
    RefreshForm(*g_pDoc, kHintRunFinished, form);
    std::size_t nBytes = 0;
    const ReportWriter write = [&nBytes](std::string_view text) { nBytes += text.size(); };
    for (auto _ : state) {
        nBytes = 0;
        if (state.range(0) == 0) {
            WriteTsvReport(form, g_pDoc->m_listBadLines, write);
        } else {
            WriteHumanReport(form, write);
        }
    }
    state.counters["bytes"] = static_cast<double>(nBytes);
}

// The status table of a log with N distinct statuses (a format with the size before the status
// gives one per size): built in order and sorted once. Inserting each row in its place, as the
// refill did before, took 14 to 16 s for 400,000 statuses and over five minutes for 2,000,000.
void BM_RefillDistinctStatuses(benchmark::State& state) {
    const auto nStatuses = static_cast<std::int32_t>(state.range(0));
    CLogStatistics stats;
    std::mt19937_64 random(20261220);
    std::vector<std::int32_t> vecStatuses(static_cast<std::size_t>(nStatuses));
    for (std::int32_t i = 0; i < nStatuses; ++i)
        vecStatuses[static_cast<std::size_t>(i)] = 1000 + i;
    std::shuffle(vecStatuses.begin(), vecStatuses.end(), random);
    for (const std::int32_t nStatus : vecStatuses) {
        const int nHits = 1 + static_cast<int>(random() % 3);
        for (int h = 0; h < nHits; ++h) stats.m_mapStatusCount.Increment(nStatus);
        stats.m_nRequests += nHits;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto pStatus = std::make_unique<CListCtrlEx>();
        auto pHost = std::make_unique<CListCtrlEx>();
        InsertStatusColumns(*pStatus);
        InsertHostColumns(*pHost);
        state.ResumeTiming();
        benchmark::DoNotOptimize(RefillTables(stats, *pStatus, *pHost));
        state.PauseTiming();
        pStatus.reset();
        pHost.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(stats.m_mapStatusCount.size());
}

BENCHMARK(BM_AnalyzeLog)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RefillTables)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RefillDistinctStatuses)
    ->Arg(400000)
    ->Arg(2000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_SortedHostEntries)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortHostsByCount)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteReport)
    ->ArgName("human")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace quelbrin

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::fprintf(stderr, "writing %s ...\n", quelbrin::LogPath().c_str());
    quelbrin::WriteLog();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (quelbrin::g_analysisSeconds > 0 && quelbrin::g_refillSeconds > 0) {
        std::printf(
            "\nrefill of %zu hosts: %.3f s (last run); analysis of their log: %.3f s; "
            "refill/analysis %.2f\n",
            quelbrin::g_pDoc->m_mapHosts.size(), quelbrin::g_refillSeconds,
            quelbrin::g_analysisSeconds, quelbrin::g_refillSeconds / quelbrin::g_analysisSeconds);
    }
    quelbrin::g_pDoc.reset();
    std::filesystem::remove(quelbrin::LogPath());
    return 0;
}
