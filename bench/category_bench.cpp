// What the "Category" column costs a concordance of a million lines cut from their texts, as the
// window holds them: building the column, counting the lines of each category, sorting by it, and
// reading every row with its category cell beside reading the row alone (what a filter or an
// export does either way); and a key press that puts a thousand lines into a category among ten
// thousand categorised ones. A hundredth of the lines have a category, spread over every text.
//
//   category_bench [benchmark options]
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/analysis/analyze.h"
#include "engine/analysis/category_column.h"
#include "engine/files/import.h"

namespace {

constexpr size_t LINES = 1'000'000;

struct Fixture {
    std::shared_ptr<const tess::Docs> docs;
    std::shared_ptr<const tess::ResultTable> table;
    std::vector<tess::RowRef> rows;
    std::shared_ptr<const tess::LineCategories> categories;

    Fixture() {
        tess::Docs once;
        for (const char* archive : {"state_union.zip", "inaugural.zip"})
            for (auto& d : tess::import_paths({std::string(TESSAROW_CORPORA) + "/" + archive}).documents)
                once.push_back(std::move(d));
        tess::AnalysisSettings cfg;
        cfg.query = "the";
        cfg.regex = false;
        const size_t per_copy = tess::row_count(tess::analyze_with_places("Search", once, {}, cfg));
        tess::Docs all;
        for (size_t copy = 0; copy * per_copy < LINES; ++copy)
            for (const auto& d : once)
                all.push_back(tess::make_document(d->name + "#" + std::to_string(copy), d->group, d->text, d->source));
        docs = std::make_shared<const tess::Docs>(all);
        table = std::make_shared<const tess::ResultTable>(tess::analyze_with_places("Search", all, {}, cfg));
        for (size_t i = 0; i < tess::row_count(*table); ++i) rows.push_back(tess::row_at(*table, i));
        const tess::CategoryColumn column(table, docs, std::make_shared<const tess::LineCategories>());
        std::vector<tess::LineKey> lines[3];
        for (size_t i = 0; i < rows.size(); i += 100) lines[i / 100 % 3].push_back(*column.line(rows[i]));
        tess::LineCategories made;
        for (int c = 0; c < 3; ++c) made = made.with_lines(lines[c], c + 1);
        categories = std::make_shared<const tess::LineCategories>(made.with_name(1, "direction"));
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_BuildColumn(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(tess::CategoryColumn(f.table, f.docs, f.categories));
    state.counters["lines"] = static_cast<double>(f.rows.size());
    state.counters["texts"] = static_cast<double>(f.docs->size());
    state.counters["categorised"] = static_cast<double>(f.categories->size());
}

void BM_CountCategories(benchmark::State& state) {
    Fixture& f = fixture();
    const tess::CategoryColumn column(f.table, f.docs, f.categories);
    for (auto _ : state) benchmark::DoNotOptimize(column.counts(f.rows));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.rows.size()));
}

void BM_SortByCategory(benchmark::State& state) {
    Fixture& f = fixture();
    const tess::CategoryColumn column(f.table, f.docs, f.categories);
    for (auto _ : state) benchmark::DoNotOptimize(column.sorted_order(f.rows, state.iterations() % 2 == 1));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.rows.size()));
}

// Every row's cells: with the category cell (1), or the row's own (0), the baseline.
void BM_ReadRows(benchmark::State& state) {
    Fixture& f = fixture();
    const tess::CategoryColumn column(f.table, f.docs, f.categories);
    tess::Row scratch;
    for (auto _ : state)
        for (const auto& row : f.rows)
            benchmark::DoNotOptimize(state.range(0) ? column.cells(row, scratch).size() : row.cells(scratch).size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * f.rows.size()));
}

void BM_PutThousandLines(benchmark::State& state) {
    Fixture& f = fixture();
    const tess::CategoryColumn column(f.table, f.docs, f.categories);
    std::vector<tess::LineKey> lines;
    for (size_t i = 7; lines.size() < 1000; i += f.rows.size() / 1000) lines.push_back(*column.line(f.rows[i]));
    for (auto _ : state) benchmark::DoNotOptimize(f.categories->with_lines(lines, 4));
}

BENCHMARK(BM_BuildColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountCategories)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByCategory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PutThousandLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
