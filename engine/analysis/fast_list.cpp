#include <map>
#include <string>
#include <vector>

#include "engine/analysis/item_text.h"
#include "engine/analysis/pattern_note.h"
#include "engine/analysis/wordlist.h"
#include "engine/records/errors.h"
#include "engine/text/tokenize.h"

namespace tess {

namespace {

void stop_if(const CancelTest& cancelled) {
    if (cancelled && cancelled()) throw Cancelled();
}

// The user items whose word count differs from N, by length, as the texts they are compared under.
using ItemsByLength = std::map<size_t, std::vector<std::string>>;

ItemsByLength other_lengths(const AnalysisSettings& cfg) {
    ItemsByLength out;
    for (const auto& item : *cfg.user_items) {
        const size_t length = word_count(item);
        // An item without words can match nothing; items of length N are in the table already.
        if (length == 0 || length == static_cast<size_t>(cfg.get_n())) continue;
        out[length].push_back(item_text(item, cfg.get_case()));
    }
    return out;
}

// The document's table with the counts of the items of other lengths added, each taken from the
// document's (cached) table for that length; the cached tables stay unchanged.
TermCountsPtr with_items(const DocPtr& d, TermCountsPtr table, const ItemsByLength& items, const AnalysisSettings& cfg,
                         ListCache& cache, const CancelTest& cancelled) {
    if (items.empty()) return table;
    auto combined = std::make_shared<TermCounts>(*table);
    for (const auto& [length, texts] : items) {
        AnalysisSettings other = cfg;
        other.n = static_cast<int64_t>(length);
        TermCountsPtr counts = cache.get(d, other, cancelled);
        for (const auto& text : texts) {
            const uint32_t id = cache.dictionary().find(text);
            if (id == TermIndex::NONE) continue;
            if (int64_t c = counts->count_of(id); c > 0) combined->set(id, c);
        }
    }
    return combined;
}

}  // namespace

ResultTable fast_list(const Docs& docs, const AnalysisSettings& cfg, ListCache& cache, const CancelTest& cancelled,
                      const ProgressReport& progress) {
    stop_if(cancelled);
    check_token_pattern(cfg);
    ListKey key = list_key(docs, cfg);
    if (const ResultTable* remembered = cache.recall(key)) {
        report(progress, docs.size(), docs.size());
        return *remembered;
    }
    const bool include = cfg.has_user_items() && !cfg.get_user_exclude();
    const ItemsByLength items = include ? other_lengths(cfg) : ItemsByLength{};
    // Each document's table joins the totals at once and is let go: one the cache did not keep
    // (evicted, or above its bound) is freed before the next document is counted.
    cache.compact_dictionary();
    ListTotals totals(cache.dictionary());
    uint64_t done = 0;
    report(progress, done, docs.size());
    for (const auto& d : docs) {
        stop_if(cancelled);
        TermCountsPtr table = cache.get(d, cfg, cancelled);
        if (include) table = with_items(d, std::move(table), items, cfg, cache, cancelled);
        totals.add(*d, *table);
        report(progress, ++done, docs.size());
    }
    ResultTable table = totals.table(cfg);
    table.note += english_pattern_note(docs, cfg);
    stop_if(cancelled);
    cache.remember(std::move(key), docs, table);
    return table;
}

}  // namespace tess
