#include "operations.h"

#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>

#include "engine/tessarow.h"
#include "engine/records/parallel.h"
#include "engine/records/usable_cores.h"
#include "measure.h"

// Operations that other parts of the engine provide are compiled in once their headers exist, so the
// harness builds (and reports them as missing) before every piece has landed.
#if __has_include("engine/analysis/wordlist.h")
#include "engine/analysis/wordlist.h"
#include "engine/counting/list_cache.h"
#include "engine/text/search_bound.h"
#define BENCH_HAS_LIST 1
#endif
#if __has_include("engine/files/levels.h")
#include "engine/files/levels.h"
#define BENCH_HAS_LEVELS 1
#endif

namespace bench {
namespace {

struct Corpus {
    tess::Docs docs;
    int64_t text_bytes = 0;
};

Corpus load(const std::vector<std::string>& paths) {
    auto imported = tess::import_paths(paths);
    for (const auto& e : imported.errors) std::cerr << e << "\n";
    Corpus c{std::move(imported.documents), 0};
    for (const auto& d : c.docs) c.text_bytes += static_cast<int64_t>(d->text.size());
    return c;
}

// The settings the command line and the window send: the token pattern follows the corpus.
tess::AnalysisSettings settings(const Options& o, const tess::Docs& docs) {
    tess::AnalysisSettings cfg;
    cfg.query = o.query;
    cfg.regex = o.regex;
    cfg.case_sensitive = false;
    cfg.token_mode = "Custom Regex";
    cfg.auto_pattern = true;
    cfg.token_pattern = tess::default_token_pattern(docs);
    cfg.mode = "Word";
    cfg.n = o.n;
    cfg.span = 15;
    cfg.left = 5;
    cfg.right = 5;
    if (o.extra_stats) cfg.extra_stats = true;
    return cfg;
}

Facts table_facts(const tess::ResultTable& t) { return {{"rows", static_cast<int64_t>(t.rows.size())}}; }

template <class F>
void repeat_timed(const Options& o, const std::string& op, int64_t bytes, F&& once) {
    for (int i = 0; i < o.repeat; ++i) {
        Facts facts;
        Sample s = time_once([&] { facts = once(); });
        report(op, i, s, bytes, facts);
    }
}

int measure_import(const Options& o) {
    repeat_timed(o, "import", 0, [&] {
        auto r = tess::import_paths(o.paths);
        int64_t bytes = 0;
        for (const auto& d : r.documents) bytes += static_cast<int64_t>(d->text.size());
        return Facts{{"docs", static_cast<int64_t>(r.documents.size())},
                     {"errors", static_cast<int64_t>(r.errors.size())},
                     {"bytes", bytes}};
    });
    return 0;
}

int measure_analysis(const Options& o, const std::string& action, bool with_cache) {
    Corpus c = load(o.paths);
    Corpus refs = o.references.empty() ? Corpus{} : load(o.references);
    auto cfg = settings(o, c.docs);
#ifdef BENCH_HAS_LEVELS
    if (!o.levels.empty()) {
        std::vector<tess::VocabularyLevel> levels;
        for (const auto& f : o.levels) levels.push_back(tess::load_level(f));
        cfg.levels = levels;
    }
#else
    if (!o.levels.empty()) throw std::runtime_error("This build cannot load vocabulary levels yet.");
#endif
    repeat_timed(o, action, c.text_bytes, [&] {
        // A fresh cache per run: the first request to a new worker, which has tokenized nothing yet.
        tess::TokenCache cache;
        auto t = tess::analyze(action, c.docs, refs.docs, cfg, with_cache ? &cache : nullptr);
        return table_facts(t);
    });
    return 0;
}

// The bare match walk of the compiled query over every text: what a concordance cannot avoid.
int measure_count(const Options& o) {
    Corpus c = load(o.paths);
    auto cfg = settings(o, c.docs);
    tess::set_jit_matching(!o.interpreted);
    repeat_timed(o, "count", c.text_bytes, [&] {
        auto compiled = tess::query(cfg);
        int64_t hits = 0;
        for (const auto& d : c.docs)
            compiled->for_each_match(
                d->text,
                [&](size_t, size_t) {
                    ++hits;
                    return true;
                },
                d->is_ascii());
        return Facts{{"hits", hits}};
    });
    return 0;
}

#ifdef BENCH_HAS_LIST
// The sum of a column of integers: lets the script compare our totals with a baseline's.
int64_t column_sum(const tess::ResultTable& t, const std::string& header) {
    size_t col = 0;
    while (col < t.headers.size() && t.headers[col] != header) ++col;
    int64_t sum = 0;
    if (col == t.headers.size()) return -1;
    for (const auto& row : t.rows)
        if (const auto* v = std::get_if<int64_t>(&row[col])) sum += *v;
    return sum;
}

Facts list_facts(const tess::ResultTable& t) {
    return {{"rows", static_cast<int64_t>(t.rows.size())}, {"total", column_sum(t, "Frequency")}};
}

int measure_list(const Options& o) {
    Corpus c = load(o.paths);
    auto cfg = settings(o, c.docs);
    const std::string op = "list-" + o.list_mode;
    if (o.list_mode == "extra-paired") {
        // By turns in one process over one imported corpus, so that the load of the machine falls on
        // both alike and their ratio holds where their times drift.
        tess::AnalysisSettings extra = cfg;
        extra.extra_stats = true;
        const std::pair<const char*, const tess::AnalysisSettings*> turns[] = {{"list-cold", &cfg},
                                                                               {"list-cold-extra", &extra}};
        for (int i = 0; i < o.repeat; ++i)
            for (const auto& turn : turns) {
                // Named apart: a lambda cannot take a structured binding with the Clang of this system.
                const tess::AnalysisSettings& chosen = *turn.second;
                Facts facts;
                Sample s = time_once([&] {
                    tess::ListCache cache;
                    facts = list_facts(tess::fast_list(c.docs, chosen, cache));
                });
                report(turn.first, i, s, c.text_bytes, facts);
            }
        return 0;
    }
    if (o.list_mode == "cold") {
        repeat_timed(o, op, c.text_bytes, [&] {
            tess::ListCache cache;
            return list_facts(tess::fast_list(c.docs, cfg, cache));
        });
        return 0;
    }
    tess::ListCache cache;
    tess::fast_list(c.docs, cfg, cache);  // fills the cache; not timed
    int flip = 0;
    repeat_timed(o, op, c.text_bytes, [&] {
        if (o.list_mode == "regroup") {
            // A new subcorpus label changes the list key but not the per-document counts.
            ++flip;
            for (const auto& d : c.docs) d->group = (flip % 2 ? "relabelled-" : "") + d->name.substr(0, 1);
        }
        return list_facts(tess::fast_list(c.docs, cfg, cache));
    });
    return 0;
}

// Peak resident memory of a process that holds the corpus and has built its list.
int measure_memory(const Options& o) {
    int64_t start = peak_rss_bytes();
    Corpus c = load(o.paths);
    int64_t loaded = peak_rss_bytes();
    auto cfg = settings(o, c.docs);
    tess::ListCache cache;
    auto t = tess::fast_list(c.docs, cfg, cache);
    int64_t listed = peak_rss_bytes();
    report("memory", 0, {}, c.text_bytes,
           {{"rss_start", start},
            {"rss_loaded", loaded},
            {"rss_listed", listed},
            {"rows", static_cast<int64_t>(t.rows.size())}});
    return 0;
}
#else
int measure_list(const Options&) { throw std::runtime_error("This build has no frequency list yet."); }
int measure_memory(const Options&) { throw std::runtime_error("This build has no frequency list yet."); }
#endif

// The threads the engine spreads work over, and the cores the process may use: what a pin to two
// cores (or a container's quota) should make 2 and 2.
int measure_threads(const Options&) {
    report("threads", 0, {}, 0, {{"threads", tess::thread_count()}, {"usable_cores", tess::usable_cores()}});
    return 0;
}

}  // namespace

int run_operation(const Options& o) {
    static const std::map<std::string, std::function<int(const Options&)>> ops = {
        {"import", measure_import},
        {"threads", measure_threads},
        {"list", measure_list},
        {"memory", measure_memory},
        {"count", measure_count},
        {"search", [](const Options& x) { return measure_analysis(x, "Search", true); }},
        {"search-uncached", [](const Options& x) { return measure_analysis(x, "Search", false); }},
        {"collocation", [](const Options& x) { return measure_analysis(x, "Collocation", true); }},
        {"keyword", [](const Options& x) { return measure_analysis(x, "Keyword", true); }},
        {"levels", [](const Options& x) { return measure_analysis(x, "Vocabulary Levels", true); }},
    };
    auto it = ops.find(o.op);
    if (it == ops.end()) throw std::invalid_argument("Unknown operation " + o.op + ".");
    return it->second(o);
}

}  // namespace bench
