// What telling progress costs the work it reports on. Each job runs with no report (argument 0) and
// with the report the window gives it (argument 1): two relaxed atomic stores per file or text, and
// for an analysis, as in the worker, a clock read per text and a record at most every 100 ms.
// Run with repetitions interleaved, so that both halves of a pair see the same machine:
//
//   progress_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//                  --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/analysis/analyze.h"
#include "engine/analysis/wordlist.h"
#include "engine/files/import.h"

namespace {

namespace fs = std::filesystem;
using namespace tess;

std::atomic<uint64_t> seen_done{0}, seen_total{0};

void store(uint64_t done, uint64_t total) {
    seen_total.store(total, std::memory_order_relaxed);
    seen_done.store(done, std::memory_order_relaxed);
}

// As the worker sends them: a clock read per report, a record only when 100 ms have passed.
struct Throttled {
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    uint64_t sent = 0;
    void operator()(uint64_t done, uint64_t total) {
        const auto now = std::chrono::steady_clock::now();
        if (done < total && now - last < std::chrono::milliseconds(100)) return;
        last = now;
        ++sent;
        store(done, total);
    }
};

std::string words(unsigned seed, size_t bytes) {
    const char* pool[] = {"the", "people", "of", "government", "freedom", "nation", "and", "shall", "liberty"};
    std::string text;
    while (text.size() < bytes) {
        seed = seed * 1103515245u + 12345u;
        text += pool[(seed >> 16) % 9];
        text += ' ';
    }
    return text;
}

// Built piece by piece: GCC 12 warns falsely about "t" + std::to_string(i) at -O2.
std::string numbered(const char* prefix, unsigned i, const char* suffix) {
    std::string out = prefix;
    out += std::to_string(i);
    out += suffix;
    return out;
}

// 3,000 small files in one folder, made once for the whole run.
const fs::path& folder() {
    static const fs::path made = [] {
        fs::path dir = fs::temp_directory_path() / numbered("progress_bench_", static_cast<unsigned>(::getpid()), "");
        fs::create_directories(dir);
        for (unsigned i = 0; i < 3000; ++i) std::ofstream(dir / numbered("t", i, ".txt")) << words(i, 2000);
        return dir;
    }();
    return made;
}

// 2,000 texts of 5 KB in memory.
const Docs& corpus() {
    static const Docs docs = [] {
        Docs out;
        for (unsigned i = 0; i < 2000; ++i) out.push_back(make_document(numbered("t", i, ""), "", words(i, 5000)));
        return out;
    }();
    return docs;
}

void BM_ImportFolder(benchmark::State& state) {
    const std::vector<std::string> paths{folder().string()};
    const ProgressReport progress = state.range(0) ? ProgressReport(store) : ProgressReport();
    for (auto _ : state) benchmark::DoNotOptimize(import_paths(paths, "Auto", {}, 0, progress));
}
BENCHMARK(BM_ImportFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_List(benchmark::State& state) {
    AnalysisSettings cfg;
    cfg.n = 2;
    const ProgressReport progress = state.range(0) ? ProgressReport(store) : ProgressReport();
    for (auto _ : state) {
        ListCache cache;  // counted afresh every time
        benchmark::DoNotOptimize(fast_list(corpus(), cfg, cache, {}, progress));
    }
}
BENCHMARK(BM_List)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// An analysis as the worker runs it, its report throttled as the worker's is.
void BM_Analysis(benchmark::State& state, const char* action, const char* query) {
    AnalysisSettings cfg;
    cfg.query = query;
    for (auto _ : state) {
        Throttled throttled;
        const ProgressReport progress = state.range(0) ? ProgressReport(std::ref(throttled)) : ProgressReport();
        benchmark::DoNotOptimize(analyze(action, corpus(), {}, cfg, nullptr, progress));
    }
}
BENCHMARK_CAPTURE(BM_Analysis, Collocation, "Collocation", "freedom")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Analysis, Search, "Search", "liberty")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(folder(), ec);
}
