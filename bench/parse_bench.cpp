// The two halves of the analysis on one core each, over the first 256 MiB of a log held in
// memory: splitting lines (what the reader thread and the consumer share) and counting them
// (what the consumer alone does, in file order), without panels and with them. Beside them, in the
// same run, a memchr pass that only finds the line ends: the least any splitter must do.
//
//   quelbrin-parse-bench [--benchmark_...] LOG
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/LogReader.h"
#include "engine/lines/LineSearch.h"
#include "engine/tables/HostPrefetch.h"
#include "engine/tables/LogStatistics.h"

namespace quelbrin {
namespace {

constexpr std::size_t kBytes = std::size_t{256} << 20;

// Whole lines, then kLinePadding bytes, as the reader's blocks have them.
std::string g_strData;
std::string_view Lines() {
    return std::string_view(g_strData).substr(0, g_strData.size() - kLinePadding);
}

// The data cut into blocks of whole lines, as the reader hands them out.
std::vector<std::string_view> Blocks() {
    std::vector<std::string_view> blocks;
    std::string_view rest = Lines();
    while (!rest.empty()) {
        std::size_t nEnd = rest.size();
        if (nEnd > CLogReader::kBlockSize) nEnd = rest.rfind('\n', CLogReader::kBlockSize) + 1;
        blocks.push_back(rest.substr(0, nEnd));
        rest.remove_prefix(nEnd);
    }
    return blocks;
}

// Each block is first copied into one reused buffer, as reading it does: the splitter then works
// on bytes in the cache, as it does in a run.
void BM_FindLineEnds(benchmark::State& state) {
    const std::vector<std::string_view> blocks = Blocks();
    std::vector<char> buffer(CLogReader::kBlockSize + kLinePadding);
    for (auto _ : state) {
        std::size_t nLines = 0;
        for (const std::string_view block : blocks) {
            std::memcpy(buffer.data(), block.data(), block.size());
            const char* p = buffer.data();
            const char* const pEnd = p + block.size();
            while (const void* pLf = std::memchr(p, '\n', static_cast<std::size_t>(pEnd - p))) {
                p = static_cast<const char*>(pLf) + 1;
                ++nLines;
            }
        }
        benchmark::DoNotOptimize(nLines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Lines().size()));
}

void BM_SplitLines(benchmark::State& state) {
    const std::vector<std::string_view> blocks = Blocks();
    LineRecords records;
    std::vector<char> buffer(CLogReader::kBlockSize + kLinePadding);
    for (auto _ : state) {
        for (const std::string_view block : blocks) {
            std::memcpy(buffer.data(), block.data(), block.size());
            records.clear();
            AppendLineRecords(std::string_view(buffer.data(), block.size()), records);
            benchmark::DoNotOptimize(records.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Lines().size()));
}

void BM_CountLines(benchmark::State& state) {
    std::vector<LineRecords> blocks;
    for (const std::string_view block : Blocks()) AppendLineRecords(block, blocks.emplace_back());
    std::size_t nHosts = 0;
    for (auto _ : state) {
        CLogStatistics stats;
        std::int64_t n = 0;
        for (const LineRecords& records : blocks) {
            for (std::size_t i = 0; i < records.size(); ++i) {
                PrefetchHosts(stats.m_mapHosts, records, i);
                const LineRecord& record = records[i];
                stats.CountLine(++n, record.bWellFormed, record.parsed, record.nHostHash);
            }
        }
        nHosts = stats.m_mapHosts.size();
    }
    state.counters["hosts"] = static_cast<double>(nHosts);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Lines().size()));
}

// The same halves with the fields of the argument's panels read (splitting), or with every
// panel's fields read and the argument's panels counted (counting), so that each panel's share
// of both shows.
AnalysisOptions Panels(unsigned nPanels) {
    AnalysisOptions options;
    options.nPanels = nPanels;
    return options;
}

void BM_SplitFields(benchmark::State& state) {
    const std::vector<std::string_view> blocks = Blocks();
    const CFieldReader reader(Panels(static_cast<unsigned>(state.range(0))));
    LineRecords records;
    CBlockMarks marks;
    KeyTallyIndexes keys;
    std::vector<char> buffer(CLogReader::kBlockSize + kLinePadding);
    for (auto _ : state) {
        for (const std::string_view block : blocks) {
            std::memcpy(buffer.data(), block.data(), block.size());
            records.clear();
            marks.Clear();
            AppendLineRecords(std::string_view(buffer.data(), block.size()), records, reader, marks,
                              keys);
            benchmark::DoNotOptimize(records.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Lines().size()));
}

void BM_CountPanels(benchmark::State& state) {
    struct SplitBlock {
        LineRecords records;
        CBlockMarks marks;
    };
    const CFieldReader reader(Panels(kPanelAll));
    std::vector<SplitBlock> blocks;
    KeyTallyIndexes keys;
    for (const std::string_view block : Blocks()) {
        SplitBlock& split = blocks.emplace_back();
        AppendLineRecords(block, split.records, reader, split.marks, keys);
    }
    const AnalysisOptions counted = Panels(static_cast<unsigned>(state.range(0)));
    for (auto _ : state) {
        CLogStatistics stats;
        stats.SetAnalysisOptions(counted);
        std::int64_t n = 0;
        for (const SplitBlock& block : blocks) {
            const LineRecords& records = block.records;
            const bool bHostClasses = stats.m_panels.IsAsked(kPanelHostStatus);
            for (std::size_t i = 0; i < records.size(); ++i) {
                PrefetchHosts(stats.m_mapHosts, records, i);
                if (bHostClasses) PrefetchHostClasses(stats.m_panels, stats.m_mapHosts, records, i);
                const LineRecord& record = records[i];
                stats.CountBlockLine(++n, record.bWellFormed, record.parsed, record.nHostHash,
                                     false);
            }
            stats.AddKeyTallies(block.marks.Keys());
            if (stats.m_panels.IsAsked(kPanelTime)) {
                for (const MinuteMark& mark : block.marks.Minutes())
                    stats.m_panels.m_time.Add(mark);
            }
        }
        benchmark::DoNotOptimize(stats.m_nRequests);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Lines().size()));
}

BENCHMARK(BM_FindLineEnds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountLines)->Unit(benchmark::kMillisecond);
// All panels, then each alone.
void EachPanel(benchmark::internal::Benchmark* pBenchmark) {
    pBenchmark->Unit(benchmark::kMillisecond)->Arg(kPanelAll);
    for (const unsigned nPanel :
         {kPanelTime, kPanelPaths, kPanelErrors, kPanelReferrers, kPanelAgents, kPanelHostStatus})
        pBenchmark->Arg(nPanel);
}
BENCHMARK(BM_SplitFields)->Apply(EachPanel);
BENCHMARK(BM_CountPanels)->Apply(EachPanel);

}  // namespace
}  // namespace quelbrin

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fputs("usage: quelbrin-parse-bench [--benchmark_...] LOG\n", stderr);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::string& data = quelbrin::g_strData;
    data.resize(quelbrin::kBytes);
    file.read(data.data(), static_cast<std::streamsize>(data.size()));
    data.resize(static_cast<std::size_t>(file.gcount()));
    data.resize(data.rfind('\n') + 1);  // whole lines only
    data.append(quelbrin::kLinePadding, '\0');
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
