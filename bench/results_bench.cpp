// How long the results table takes to show a million rows, to sort them by a header click, to
// filter and to chart them, on the offscreen platform, with the view laid out and painted as on
// screen; and how much memory the Back history adds over such a table.
#include <malloc.h>

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <random>
#include <utility>

#include "app/chart_data.h"
#include "app/results.h"
#include "app/results_sort.h"
#include "app/row_filter.h"
#include "app/window.h"
#include "offscreen_main.h"
#include "engine/records/format.h"
#include "engine/text/expression.h"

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
                           tess::Cell{static_cast<double>(freq) * 1.234},
                           tess::Cell{static_cast<int64_t>(random() % 60)}});
    }
    return t;
}

struct Fixture {
    Window window;
    WindowParts parts = window.parts();
    std::shared_ptr<tess::ResultTable> table = big_table(1'000'000);
    Fixture() {
        parts.results.show_output({table, "List"});
        // Every question is answered at once: the chart takes its first column, shown nowhere.
        window.dialogs.ask_item = [](const QString&, const QString&, const QStringList& items) {
            return std::optional<QString>(items.value(0));
        };
        window.dialogs.run_dialog = [](QDialog&) {};
        window.show();
        QApplication::processEvents();
    }
};

// Bytes the allocator has handed out and not taken back, large blocks included.
int64_t heap_in_use() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<int64_t>(m.uordblks + m.hblkhd);
}

// Made on first use and ended before the application object, which the window needs.
std::unique_ptr<Fixture> shared_fixture;

Fixture& fixture() {
    if (!shared_fixture) shared_fixture = std::make_unique<Fixture>();
    return *shared_fixture;
}

void BM_ShowMillionRows(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.parts.results.show_rows(all_rows(*f.table));
        QApplication::processEvents();  // the view lays out and paints the visible rows
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.table->rows.size()));
}
BENCHMARK(BM_ShowMillionRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HeaderSort(benchmark::State& state) {
    Fixture& f = fixture();
    const int column = static_cast<int>(state.range(0));
    f.parts.results.show_rows(all_rows(*f.table));
    bool descending = false;
    for (auto _ : state) {
        // What a header click does; sortByColumn would sort twice.
        f.parts.results.view()->horizontalHeader()->setSortIndicator(
            column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        // A table this big is sorted on a thread of its own; the click is done when its rows are.
        do QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        while (f.parts.results.sorting());
        descending = !descending;
    }
    state.SetLabel(f.table->headers[static_cast<size_t>(column)]);
}
BENCHMARK(BM_HeaderSort)->Arg(2)->Arg(3)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

// The Filter command over a million shown rows: the Back step it records, the match over every
// row's tab-joined text, and the display of what is kept.
void BM_FilterMillionRows(benchmark::State& state) {
    Fixture& f = fixture();
    const char* patterns[] = {"nation", "^[0-9]*7\\t[A-Z]", "Justice1[0-9]\\t"};
    const char* pattern = patterns[state.range(0)];
    f.parts.results.filter_box()->setText(pattern);
    size_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.parts.history.clear();
        f.window.reset_filter(false);
        QApplication::processEvents();
        state.ResumeTiming();
        f.window.apply_filter();
        QApplication::processEvents();
        kept = f.parts.results.model().rows().size();
    }
    f.parts.history.clear();
    state.SetLabel(std::string(pattern) + ", " + std::to_string(kept) + " rows kept");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.table->rows.size()));
}
BENCHMARK(BM_FilterMillionRows)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);

// The match alone, without the step for Back and the display (case-sensitive, as the baseline).
void BM_FilterRowsOnly(benchmark::State& state) {
    Fixture& f = fixture();
    const auto rows = all_rows(*f.table);
    const tess::RegexPtr expression = tess::rx("nation", true);
    for (auto _ : state) benchmark::DoNotOptimize(app::filtered_rows(rows, *expression, false));
}
BENCHMARK(BM_FilterRowsOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

// Baseline for the filter: one walk of the same expression over the whole table as one
// tab-separated text (what a line-oriented search tool would do over an exported file). Case-
// sensitive: over one huge text, the library's caseless search for a first letter looks for the
// rarer case up to the end of the text at every match, which would time the library's quirk.
void BM_FilterBaselineWholeText(benchmark::State& state) {
    Fixture& f = fixture();
    std::string text;
    for (const auto& row : f.table->rows) {
        tess::append_row_text(text, row);
        text += '\n';
    }
    const tess::RegexPtr expression = tess::rx("nation", true);
    int64_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        size_t last_line = std::string::npos;
        expression->for_each_match(text, [&](size_t start, size_t) {
            const size_t line = text.rfind('\n', start);
            if (line != last_line) ++lines;
            last_line = line;
            return true;
        });
    }
    state.SetLabel(std::to_string(lines) + " lines");
}
BENCHMARK(BM_FilterBaselineWholeText)->Unit(benchmark::kMillisecond)->Iterations(5);

// The Chart command over a million shown rows up to the dialog: the numeric columns, the top 20
// of the chosen one and the chart widget.
void BM_ChartMillionRows(benchmark::State& state) {
    Fixture& f = fixture();
    f.window.reset_filter(false);
    for (auto _ : state) f.window.chart();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.table->rows.size()));
}
BENCHMARK(BM_ChartMillionRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TopRowsOnly(benchmark::State& state) {
    Fixture& f = fixture();
    const auto rows = all_rows(*f.table);
    for (auto _ : state) benchmark::DoNotOptimize(app::top_rows(rows, static_cast<size_t>(state.range(0)), 20));
}
BENCHMARK(BM_TopRowsOnly)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(5);

// Baseline for the chart: the top 20 of the same column already copied into a plain array.
void BM_ChartBaselinePlainArray(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<int64_t> numbers;
    for (const auto& row : f.table->rows) numbers.push_back(std::get<int64_t>(row[2]));
    for (auto _ : state) {
        std::vector<int64_t> work = numbers;
        std::partial_sort(work.begin(), work.begin() + 20, work.end(), std::greater<>());
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_ChartBaselinePlainArray)->Unit(benchmark::kMillisecond)->Iterations(5);

// The heap that 50 Back steps add over a million-row output: steps over the same shown rows
// (settings, navigation, lists), and steps each over a new order of those rows (the worst case:
// every step holds its own list of a million row references).
void BM_FiftySnapshotsMemory(benchmark::State& state) {
    Fixture& f = fixture();
    const bool reordered = state.range(0) != 0;
    int64_t added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.parts.history.clear();
        f.window.reset_filter(false);
        QApplication::processEvents();
        const int64_t before = heap_in_use();
        state.ResumeTiming();
        for (int step = 0; step < 50; ++step) {
            if (reordered) {
                state.PauseTiming();
                std::vector<tess::RowRef> rows = f.parts.results.model().rows();
                app::sort_rows(rows, 2, step % 2 == 0);
                f.parts.results.show_rows(std::move(rows));
                state.ResumeTiming();
            }
            f.window.remember();
        }
        state.PauseTiming();
        added = heap_in_use() - before;
        state.ResumeTiming();
    }
    f.parts.history.clear();
    state.counters["MB_added"] = static_cast<double>(added) / 1e6;
    state.counters["KB_per_step"] = static_cast<double>(added) / 50 / 1e3;
    state.SetLabel(reordered ? "each step over a new order" : "steps over the same rows");
}
BENCHMARK(BM_FiftySnapshotsMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    return run_offscreen_benchmarks(argc, argv, [] { shared_fixture.reset(); });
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

// A concordance of a million lines: contexts of eight words drawn from a small vocabulary, so that
// many lines share their nearest words and the comparisons reach deep into the keys.
std::shared_ptr<tess::ResultTable> concordance_table(int64_t rows) {
    auto t = std::make_shared<tess::ResultTable>();
    t->headers = {"Rank", "Left Context", "Search Term", "Right Context", "Subcorpus", "File"};
    std::mt19937_64 random(11);
    const char* words[] = {"the", "of", "and", "Freedom", "people", "nation", "our", "liberty,", "peace", "in"};
    const auto context = [&] {
        std::string s;
        for (int w = 0; w < 8; ++w) (s += words[random() % 10]) += ' ';
        return s;
    };
    t->rows.reserve(static_cast<size_t>(rows));
    for (int64_t i = 0; i < rows; ++i) {
        // Appended piece by piece: GCC 12's -Wrestrict misreads a literal + string chain once inlined.
        std::string left = context();
        std::string right = " ";
        right += context();
        t->rows.push_back({tess::Cell{i + 1}, tess::Cell{std::move(left)}, tess::Cell{std::string("freedom")},
                           tess::Cell{std::move(right)}, tess::Cell{std::string("inaugural")},
                           tess::Cell{std::string("1861-Lincoln.txt")}});
    }
    return t;
}

// The left context sorted as one text (the baseline, arg 0) and word by word from the hit (arg 1),
// as a header click sorts it.
void BM_ContextSort(benchmark::State& state) {
    static const auto table = concordance_table(1'000'000);
    auto rows = all_rows(*table);
    const auto key = state.range(0) == 0 ? app::TextKey::whole : app::TextKey::words_from_end;
    bool descending = false;
    for (auto _ : state) {
        app::sort_rows(rows, 1, descending, key);
        descending = !descending;
    }
    state.SetLabel(state.range(0) == 0 ? "whole text" : "words from the hit");
}
BENCHMARK(BM_ContextSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(6);
}  // namespace
