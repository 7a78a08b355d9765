// A header click on a host table of two million rows, as the window's table makes it: the list's
// quicksort over one column, from the order the previous click left. Beside it, in the same run,
// the same click through the quicksort that compared cell texts at every comparison (the
// reference the tests hold the list to), on the same rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "report/ListCtrlEx.h"
#include "report/ReportTexts.h"
#include "report/TableRefill.h"
#include "tests/TextSortReference.h"

namespace quelbrin {
namespace {

constexpr int kRows = 2000000;

// Host rows in host order, as a refill inserts them: most clients seen once or twice, a few
// heavy ones, sizes spread widely, one address in ten IPv6.
std::vector<std::vector<std::string>> MakeRows() {
    std::mt19937_64 random(20261216);
    std::vector<std::vector<std::string>> vecRows;
    vecRows.reserve(kRows);
    std::int64_t nTotal = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> vecCounts;
    for (int i = 0; i < kRows; ++i) {
        const unsigned roll = static_cast<unsigned>(random() % 1000);
        const std::int64_t nHits =
            roll < 700
                ? 1
                : (roll < 900 ? 2
                              : (roll < 999 ? 3 + roll % 40
                                            : 5000 + static_cast<std::int64_t>(random() % 5000)));
        const std::int64_t nBytes = nHits * static_cast<std::int64_t>(random() % 60000);
        vecCounts.emplace_back(nHits, nBytes);
        nTotal += nBytes;
    }
    for (int i = 0; i < kRows; ++i) {
        char sz[64];
        const auto u = static_cast<std::uint32_t>(i) * 2654435761u;
        if (i % 10 == 7) {
            std::snprintf(sz, sizeof sz, "2001:db8:%x:%x::1", u >> 16, u & 0xffff);
        } else {
            std::snprintf(sz, sizeof sz, "%u.%u.%u.%u", u >> 24, u >> 16 & 0xff, u >> 8 & 0xff,
                          u & 0xff);
        }
        const auto [nHits, nBytes] = vecCounts[static_cast<std::size_t>(i)];
        vecRows.push_back({sz, FormatDecimal(nHits), FormatDecimal(nBytes),
                           FormatShare(static_cast<double>(nBytes), static_cast<double>(nTotal))});
    }
    std::sort(vecRows.begin(), vecRows.end(),
              [](const auto& a, const auto& b) { return a[0] < b[0]; });
    return vecRows;
}

const std::vector<std::vector<std::string>>& Rows() {
    static const std::vector<std::vector<std::string>> rows = MakeRows();
    return rows;
}

void BM_HeaderClick(benchmark::State& state) {
    const int nColumn = static_cast<int>(state.range(0));
    const bool bAscending = state.range(1) != 0;
    CListCtrlEx list;
    InsertHostColumns(list);
    for (const auto& row : Rows()) {
        const std::string_view cells[] = {row[0], row[1], row[2], row[3]};
        list.InsertItem(cells);
    }
    for (auto _ : state) {
        state.PauseTiming();
        list.SortTextItems(1, false);  // the order a finished run shows: by hits, highest first
        state.ResumeTiming();
        list.SortTextItems(nColumn, bAscending);  // what a click on the header runs
    }
    state.counters["rows"] = list.GetItemCount();
}

void BM_HeaderClickComparingTexts(benchmark::State& state) {
    const int nColumn = static_cast<int>(state.range(0));
    const bool bAscending = state.range(1) != 0;
    const int nTypes[] = {SORT_TEXT, SORT_INT, SORT_INT, SORT_PERCENT};
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<reference::Row> rows;
        rows.reserve(Rows().size());
        for (const auto& cells : Rows()) rows.push_back({cells, 0});
        reference::SortRange(rows, 1, SORT_INT, false, 0, static_cast<int>(rows.size()) - 1);
        state.ResumeTiming();
        reference::SortRange(rows, static_cast<std::size_t>(nColumn), nTypes[nColumn], bAscending,
                             0, static_cast<int>(rows.size()) - 1);
    }
}

// From the table sorted by hits, highest first: a click on each header (the second click on hits
// turns the order around). Arguments: column, ascending.
void Clicks(benchmark::internal::Benchmark* pBenchmark) {
    pBenchmark->Args({0, 0})->Args({1, 1})->Args({2, 0})->Args({3, 0});
}

BENCHMARK(BM_HeaderClick)->Apply(Clicks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HeaderClickComparingTexts)
    ->Apply(Clicks)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace quelbrin

BENCHMARK_MAIN();
