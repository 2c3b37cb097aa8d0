// Throughput of unigram counting over English text built from the real corpora, and the hash
// maps it was chosen against. Run: build-bench/bench/list_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <boost/unordered_map.hpp>

#include "engine/counting/count_table.h"
#include "engine/counting/fast_count.h"
#include "engine/text/document.h"

namespace {

// The ASCII members of an archive, concatenated.
std::string ascii_members(const std::string& archive) {
    // An archive that cannot be opened gives an empty string, which travels through english() and
    // ends as a skipped benchmark instead of a crash.
    std::string out;
    int err = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    if (!z) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        // Entries without content, such as directories, have nothing to read.
        if (zip_stat_index(z, i, 0, &st) != 0 || st.size == 0) continue;
        std::string data(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, i, 0);
        if (!f) continue;
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        bool ascii = true;
        // The cast matters where char is signed: byte 0xC3 would be negative there and pass as
        // below 0x80.
        for (char c : data) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        // The newline keeps the last word of one member from joining the first word of the next.
        if (ascii) out += data + "\n";
    }
    zip_close(z);
    return out;
}

// About 64 MB of real English prose.
const std::string& english() {
    // Built on the first call and shared afterwards; each benchmark calls this before its timed
    // loop, so reading the archives is not measured.
    static const std::string text = [] {
        std::string dir = TESSAROW_CORPORA;
        std::string unit = ascii_members(dir + "/inaugural.zip") + ascii_members(dir + "/state_union.zip");
        std::string t;
        // Without this return the loop below would never end, since appending an empty unit adds
        // nothing. Whole units are appended, so the text may pass 64 MiB by less than one unit.
        if (unit.empty()) return t;
        while (t.size() < (64u << 20)) t += unit;
        return t;
    }();
    return text;
}

void report(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// The product's fast path: arg 0 = case off (whole-text folding), 1 = case on; arg 1 = 1 makes
// the text non-ASCII so folding runs token by token.
void BM_FastList(benchmark::State& state) {
    // A copy, because the line that appends to it must not change the text the other benchmarks
    // share.
    std::string text = english();
    if (text.empty()) return state.SkipWithError("corpora not found");
    if (state.range(1)) text += "\xC3\xA9";
    // Constructed outside the loop, so only the counting is timed.
    tess::Document d("bench", "", text);
    size_t types = 0, memory = 0;
    for (auto _ : state) {
        tess::CountTable t = tess::count_builtin_unigrams(d, tess::BuiltinPattern::English, state.range(0) != 0, {});
        // The table dies with its iteration, so its figures are carried out here and the counters
        // show those of the last one.
        types = t.size();
        memory = t.memory_bytes();
        benchmark::DoNotOptimize(t);
    }
    state.counters["types"] = static_cast<double>(types);
    state.counters["table_bytes"] = static_cast<double>(memory);
    report(state, text.size());
}
BENCHMARK(BM_FastList)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMillisecond);

// The same scan counting into other maps, to justify the choice of table.
template <class Count>
void scan(const std::string& text, Count&& count) {
    // Walks the text once and hands over each maximal run of letters, digits and hyphens: "a
    // well-known fact" gives "a", "well-known" and "fact", while "don't" gives "don" and "t". Case
    // is not folded, so "The" and "the" are separate keys.
    const char* p = text.data();
    const char* end = p + text.size();
    auto tok = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    };
    while (p < end) {
        if (!tok(*p)) {
            ++p;
            continue;
        }
        const char* q = p;
        while (q < end && tok(*q)) ++q;
        // The view is at least one byte long, since *p already passed the test, and it points into
        // the text, so a map with std::string keys must copy it.
        count(std::string_view(p, static_cast<size_t>(q - p)));
        p = q;
    }
}

// Together with std::equal_to<>, is_transparent lets find() take a string_view, so a std::string
// is built only for a new word. This works because the standard gives equal hashes to a string and
// a view of the same characters.
struct TransparentHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

void BM_StdUnorderedMap(benchmark::State& state) {
    const std::string& text = english();
    if (text.empty()) return state.SkipWithError("corpora not found");
    for (auto _ : state) {
        std::unordered_map<std::string, int64_t, TransparentHash, std::equal_to<>> m;
        scan(text, [&](std::string_view w) {
            auto it = m.find(w);
            if (it == m.end())
                m.emplace(std::string(w), 1);
            else
                ++it->second;
        });
        benchmark::DoNotOptimize(m);
    }
    report(state, text.size());
}
BENCHMARK(BM_StdUnorderedMap)->Unit(benchmark::kMillisecond);

void BM_BoostUnorderedMap(benchmark::State& state) {
    const std::string& text = english();
    if (text.empty()) return state.SkipWithError("corpora not found");
    for (auto _ : state) {
        boost::unordered_map<std::string, int64_t> m;
        scan(text, [&](std::string_view w) {
            // Boost takes the hash and equality for a foreign key type as arguments; the hash must
            // agree with the map's own hash of std::string, or stored words would not be found.
            auto it = m.find(w, boost::hash<std::string_view>(), std::equal_to<>());
            if (it == m.end())
                m.emplace(std::string(w), 1);
            else
                ++it->second;
        });
        benchmark::DoNotOptimize(m);
    }
    report(state, text.size());
}
BENCHMARK(BM_BoostUnorderedMap)->Unit(benchmark::kMillisecond);

void BM_CountTable(benchmark::State& state) {
    const std::string& text = english();
    if (text.empty()) return state.SkipWithError("corpora not found");
    for (auto _ : state) {
        tess::CountTable t;
        scan(text, [&](std::string_view w) { t.add(w); });
        benchmark::DoNotOptimize(t);
    }
    report(state, text.size());
}
BENCHMARK(BM_CountTable)->Unit(benchmark::kMillisecond);

// Memory growth with types: distinct synthetic terms of about 8 bytes.
void BM_CountTableTypes(benchmark::State& state) {
    const auto types = static_cast<size_t>(state.range(0));
    size_t memory = 0;
    for (auto _ : state) {
        tess::CountTable t;
        char buf[32];
        for (size_t i = 0; i < types; ++i) {
            // Zero padding keeps terms equally long: 42 becomes "w0000042", 8 bytes, and the
            // largest index used, 999999, still fits the 7 digits.
            int n = std::snprintf(buf, sizeof buf, "w%07zu", i);
            t.add(std::string_view(buf, static_cast<size_t>(n)));
        }
        memory = t.memory_bytes();
        benchmark::DoNotOptimize(t);
    }
    // Whole table size over types, so unused capacity counts too; the two sizes below show how
    // that share changes with growth.
    state.counters["bytes_per_type"] = static_cast<double>(memory) / static_cast<double>(types);
}
BENCHMARK(BM_CountTableTypes)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
