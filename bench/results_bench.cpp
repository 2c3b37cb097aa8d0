// How long the results table takes to show a million rows and to sort them by a header click,
// on the offscreen platform, with the view laid out and painted as on screen.
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <random>

#include "app/results.h"
#include "app/results_sort.h"
#include "app/window.h"

namespace {

std::shared_ptr<tess::ResultTable> big_table(int64_t rows) {
    auto t = std::make_shared<tess::ResultTable>();
    t->headers = {"Rank", "Term", "Frequency", "Per Million Frequency", "Files"};
    std::mt19937_64 random(7);
    const char* stems[] = {"Freedom", "nation", "people", "Government", "peace", "union", "liberty", "Justice"};
    t->rows.reserve(static_cast<size_t>(rows));
    for (int64_t i = 0; i < rows; ++i) {
        const int64_t freq = static_cast<int64_t>(random() % 50000);
        std::string term = stems[random() % 8] + std::to_string(random() % 200000);
        t->rows.push_back({tess::Cell{i + 1}, tess::Cell{std::move(term)}, tess::Cell{freq},
                           tess::Cell{static_cast<double>(freq) * 1.234}, tess::Cell{static_cast<int64_t>(random() % 60)}});
    }
    return t;
}

struct Fixture {
    Window window;
    std::shared_ptr<tess::ResultTable> table = big_table(1'000'000);
    Fixture() {
        window.output = table;
        window.show();
        QApplication::processEvents();
    }
};

// Made on first use and ended before the application object, which the window needs.
std::unique_ptr<Fixture> shared_fixture;

Fixture& fixture() {
    if (!shared_fixture) shared_fixture = std::make_unique<Fixture>();
    return *shared_fixture;
}

void BM_ShowMillionRows(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.window.show_rows(all_rows(*f.table));
        QApplication::processEvents();  // the view lays out and paints the visible rows
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.table->rows.size()));
}
BENCHMARK(BM_ShowMillionRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HeaderSort(benchmark::State& state) {
    Fixture& f = fixture();
    const int column = static_cast<int>(state.range(0));
    f.window.show_rows(all_rows(*f.table));
    bool descending = false;
    for (auto _ : state) {
        // What a header click does; sortByColumn would sort twice.
        f.window.table->horizontalHeader()->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        QApplication::processEvents();
        descending = !descending;
    }
    state.SetLabel(f.table->headers[static_cast<size_t>(column)]);
}
BENCHMARK(BM_HeaderSort)->Arg(2)->Arg(3)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared_fixture.reset();
    return 0;
}

namespace {
void BM_SortRowsOnly(benchmark::State& state) {
    Fixture& f = fixture();
    auto rows = all_rows(*f.table);
    bool descending = false;
    for (auto _ : state) {
        app::sort_rows(rows, static_cast<int>(state.range(0)), descending);
        descending = !descending;
    }
}
BENCHMARK(BM_SortRowsOnly)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(4);
}  // namespace
