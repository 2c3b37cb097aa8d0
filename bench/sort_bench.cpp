// How long a header click takes to sort a concordance of three million lines, cut from their texts
// as the window holds them, and how long the window's event loop waits meanwhile. The texts are the
// English addresses and reviews of the shared corpora, repeated until "the" has three million hits.
//
//   sort_bench [benchmark options]
//
// Columns: the sort alone (the work the sort's thread does), and the click as the window takes it
// (the sort on its thread, then the rows reordered in the model), with the longest pause of a 10 ms
// timer on the interface thread while the sort ran.
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/results_sort.h"
#include "app/window.h"
#include "offscreen_main.h"
#include "engine/analysis/analyze.h"
#include "engine/files/import.h"
#include "engine/records/parallel.h"

namespace {

constexpr size_t LINES = 3'000'000;

struct Fixture {
    Window window;
    WindowParts parts = window.parts();
    std::shared_ptr<const tess::ResultTable> table;

    Fixture() {
        tess::Docs once;
        for (const char* archive : {"state_union.zip", "inaugural.zip", "movie_reviews.zip"})
            for (auto& d : tess::import_paths({std::string(TESSAROW_CORPORA) + "/" + archive}).documents)
                once.push_back(std::move(d));
        tess::AnalysisSettings cfg;
        cfg.query = "the";
        cfg.regex = false;
        cfg.auto_pattern = true;
        const size_t per_copy = tess::row_count(tess::analyze_with_places("Search", once, {}, cfg));
        tess::Docs docs;
        for (size_t copy = 0; copy * per_copy < LINES; ++copy)
            for (const auto& d : once)
                docs.push_back(tess::make_document(d->name + "#" + std::to_string(copy), d->group, d->text, d->source));
        table = std::make_shared<const tess::ResultTable>(tess::analyze_with_places("Search", docs, {}, cfg));
        parts.results.show_output({table, "Search", std::make_shared<const tess::Docs>(docs)});
        window.show();
        QApplication::processEvents();
    }
};

std::unique_ptr<Fixture> shared_fixture;  // ended before the application object

Fixture& fixture() {
    if (!shared_fixture) shared_fixture = std::make_unique<Fixture>();
    return *shared_fixture;
}

int column_of(const Fixture& f, const char* header) {
    const auto& headers = f.table->headers;
    return static_cast<int>(std::find(headers.begin(), headers.end(), header) - headers.begin());
}

const char* const HEADERS[] = {"Left Context", "Right Context", "Search Term", "File"};

// The sort alone, on every core the process may use (second argument 0) or on one (1), which is
// what a click made the interface thread do before the sort had a thread of its own.
void BM_SortLinesOnly(benchmark::State& state) {
    Fixture& f = fixture();
    const char* header = HEADERS[state.range(0)];
    tess::set_thread_count(static_cast<int>(state.range(1)));
    const auto rows = all_rows(*f.table);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            app::sorted_order(rows, column_of(f, header), state.iterations() % 2 == 1, app::text_key_of(header)));
    tess::set_thread_count(0);
    state.SetLabel(std::string(header) + ", " + std::to_string(rows.size()) + " lines, " +
                   (state.range(1) == 1 ? "one core" : std::to_string(tess::thread_count()) + " cores"));
}
BENCHMARK(BM_SortLinesOnly)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_HeaderClickSort(benchmark::State& state) {
    Fixture& f = fixture();
    const char* header = HEADERS[state.range(0)];
    QHeaderView* headers = f.parts.results.view()->horizontalHeader();
    bool descending = false;
    qint64 longest_pause = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.parts.results.show_rows(all_rows(*f.table));
        QApplication::processEvents();
        // The interface thread's own clock: a tick every 10 ms, and the longest wait between two.
        QElapsedTimer since_tick;
        QTimer ticks;
        ticks.setInterval(10);
        QObject::connect(&ticks, &QTimer::timeout,
                         [&] { longest_pause = std::max(longest_pause, since_tick.restart()); });
        state.ResumeTiming();
        headers->setSortIndicator(column_of(f, header), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        since_tick.start();
        ticks.start();
        while (f.parts.results.sorting()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ticks.stop();
        descending = !descending;
    }
    state.counters["longest_pause_ms"] = static_cast<double>(longest_pause);
    state.SetLabel(std::string(header) + ", " + std::to_string(f.parts.results.model().rows().size()) + " lines");
}
BENCHMARK(BM_HeaderClickSort)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return run_offscreen_benchmarks(argc, argv, [] { shared_fixture.reset(); });
}
