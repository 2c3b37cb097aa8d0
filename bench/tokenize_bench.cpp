// Throughput of the tokenizer and the expression walk over a large English text built from the
// inaugural addresses (or a synthetic text when the corpora are absent).
#include <benchmark/benchmark.h>
#include <zip.h>

#include <filesystem>
#include <string>

#include "engine/builtin_scanner.h"
#include "engine/expression.h"
#include "engine/tokenize.h"

namespace {

// Joins the archive's readable entries in index order. A missing archive or a failed entry raises
// no error: the entry is passed over, and when nothing was read the one built-in sentence is
// returned, so the result is never empty.
std::string corpus_text() {
    std::string all;
    auto path = std::filesystem::path(TESSAROW_CORPORA) / "inaugural.zip";
    int error = 0;
    if (zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error)) {
        for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
            zip_stat_t st;
            if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 || st.size == 0) continue;
            zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
            if (!f) continue;
            std::string bytes(st.size, '\0');
            // An entry that yields fewer bytes than its stated size, or a read error (-1), is left
            // out whole rather than added half filled with zero bytes.
            if (zip_fread(f, bytes.data(), st.size) == static_cast<zip_int64_t>(st.size)) all += bytes;
            zip_fclose(f);
        }
        zip_close(archive);
    }
    if (all.empty()) all = "The people, in their wisdom, chose well-known paths; e-mail was not yet invented.\n";
    // Keep the text ASCII so that every expression walk can read it.
    for (char& c : all)
        if (static_cast<unsigned char>(c) >= 0x80) c = ' ';
    return all;
}

const std::string& big_text() {
    // Built on the first call and then shared. The benchmarks call this before their timed loops,
    // so reading and repeating the corpus is not measured.
    static const std::string text = [] {
        // Whole units are appended, so the text ends at 64,000,000 bytes or less than one unit
        // above. The loop needs a unit that is not empty.
        std::string unit = corpus_text(), out;
        while (out.size() < 64'000'000) out += unit;
        return out;
    }();
    return text;
}

void scan_english(benchmark::State& state) {
    const std::string& text = big_text();
    for (auto _ : state) {
        size_t breaks = 0;
        // Tokens go to the callback and are not stored, so this times scanning without building a
        // result; the sum gives the optimiser a value it must keep.
        tess::scan_builtin(text, tess::BuiltinPattern::English,
                           [&](const tess::ScannedToken& t) { breaks += t.break_before; });
        benchmark::DoNotOptimize(breaks);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void tokenize_english(benchmark::State& state) {
    const std::string& text = big_text();
    // The returned value is also destroyed inside the timed loop, so its release counts too.
    for (auto _ : state) benchmark::DoNotOptimize(tess::_tokenize_pattern(text, tess::ENGLISH_PATTERN));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void tokenize_chinese_pattern(benchmark::State& state) {
    const std::string& text = big_text();
    // The text is the same ASCII one, so this shows the pattern's cost on English, not on Chinese
    // characters.
    for (auto _ : state) benchmark::DoNotOptimize(tess::_tokenize_pattern(text, tess::CHINESE_PATTERN));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void walk_expression(benchmark::State& state) {
    // A shorter copy, an eighth of the 64,000,000 bytes; the rate below uses this copy's size. The
    // expression is compiled once, outside the loop.
    const std::string text = big_text().substr(0, 8'000'000);
    tess::RegexPtr word = tess::rx("\\w+");
    for (auto _ : state) benchmark::DoNotOptimize(tess::iter_spans(*word, text).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(scan_english)->Unit(benchmark::kMillisecond);
BENCHMARK(tokenize_english)->Unit(benchmark::kMillisecond);
BENCHMARK(tokenize_chinese_pattern)->Unit(benchmark::kMillisecond);
BENCHMARK(walk_expression)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
