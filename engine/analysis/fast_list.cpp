#include <map>
#include <string>
#include <vector>

#include "engine/analysis/item_text.h"
#include "engine/analysis/min_freq.h"
#include "engine/analysis/pattern_note.h"
#include "engine/analysis/wordlist.h"
#include "engine/records/errors.h"
#include "engine/text/token_pattern.h"
#include "engine/text/token_values.h"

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
        out[length].push_back(item_text(item, cfg));
    }
    return out;
}

// The settings whose tables a document's row needs: the list's own, then one per other length.
std::vector<AnalysisSettings> needed_settings(const AnalysisSettings& cfg, const ItemsByLength& items) {
    std::vector<AnalysisSettings> out{cfg};
    for (const auto& entry : items) {
        AnalysisSettings other = cfg;
        other.n = static_cast<int64_t>(entry.first);
        out.push_back(std::move(other));
    }
    return out;
}

// The document's table with the counts of the items of other lengths added, each taken from the
// document's table for that length (`others`, in the order of `items`); the tables stay unchanged.
TermCountsPtr with_items(TermCountsPtr table, const ItemsByLength& items, const TermCountsPtr* others,
                         const TermIndex& dictionary) {
    if (items.empty()) return table;
    auto combined = std::make_shared<TermCounts>(*table);
    for (const auto& entry : items) {
        const TermCounts& counts = **others++;
        for (const auto& text : entry.second) {
            const uint32_t id = dictionary.find(text);
            if (id == TermIndex::NONE) continue;
            if (int64_t c = counts.count_of(id); c > 0) combined->set(id, c);
        }
    }
    return combined;
}

}  // namespace

// The user items of other lengths than N, and the settings whose tables each document needs.
struct ListRun::Items {
    ItemsByLength by_length;
    std::vector<AnalysisSettings> configs;
    bool include = false;
};

namespace {

std::shared_ptr<const ListRun::Items> items_of(const AnalysisSettings& cfg) {
    auto out = std::make_shared<ListRun::Items>();
    out->include = cfg.has_user_items() && !cfg.get_user_exclude();
    if (out->include) out->by_length = other_lengths(cfg);
    out->configs = needed_settings(cfg, out->by_length);
    return out;
}

// The cache's dictionary once compacted: compacting replaces it, so the totals that keep it must
// see the new one, and no compacting may happen while they do.
const TermIndex& compacted(ListCache& cache, const AnalysisSettings& cfg) {
    check_token_pattern(cfg);
    cache.compact_dictionary();
    return cache.dictionary();
}

}  // namespace

ListRun::ListRun(const AnalysisSettings& cfg, ListCache& cache, const CancelTest& cancelled,
                 const ProgressReport& progress, uint64_t total)
    : cfg_(cfg),
      cache_(cache),
      cancelled_(cancelled),
      progress_(progress),
      total_(total),
      items_(items_of(cfg)),
      totals_(compacted(cache, cfg)) {
    if (cfg.get_extra_stats()) totals_.gather_dispersion();
    report(progress_, 0, total_);
}

void ListRun::add(const Docs& docs) {
    check_tagged(docs, cfg_);
    untagged_ += untagged_tokens(docs);
    stop_if(cancelled_);
    // Each document's table joins the totals as soon as its turn comes and is let go: one the
    // cache did not keep (evicted, or above its bound) is freed at once, while the other threads
    // count the documents after it.
    const auto& configs = items_->configs;
    cache_.each_table(docs, configs, workers_, cancelled_, [&](size_t i, std::vector<TermCountsPtr>& tables) {
        TermCountsPtr* own = tables.data();
        // The document's N-grams of length N, before items of other lengths join its table.
        const int64_t ngrams = items_->include ? (*own)->total() : -1;
        TermCountsPtr table = items_->include
                                  ? with_items(std::move(*own), items_->by_length, own + 1, cache_.dictionary())
                                  : std::move(*own);
        totals_.add(*docs[i], *table, ngrams);
        ++done_;
        report(progress_, done_, std::max(total_, done_));
    });
    tokenization_ += tokenization_counts(docs, cfg_);
}

void ListRun::count_ahead(const Document& d) { ListCache::count_ahead(d, items_->configs, workers_); }

ResultTable ListRun::table() const {
    ResultTable table = totals_.table(cfg_);
    table.note += count_by_note(untagged_, cfg_);
    table.note += tokenization_notes(tokenization_) + min_freq_note(cfg_);
    return table;
}

ResultTable ListRun::frame() const {
    ResultTable table = totals_.frame(cfg_);
    table.note += count_by_note(untagged_, cfg_);
    table.note += tokenization_notes(tokenization_) + min_freq_note(cfg_);
    return table;
}

ResultTable fast_list(const Docs& docs, const AnalysisSettings& cfg, ListCache& cache, const CancelTest& cancelled,
                      const ProgressReport& progress) {
    stop_if(cancelled);
    check_token_pattern(cfg);
    check_tagged(docs, cfg);
    ListKey key = list_key(docs, cfg);
    if (const ResultTable* remembered = cache.recall(key)) {
        report(progress, docs.size(), docs.size());
        return *remembered;
    }
    ListRun run(cfg, cache, cancelled, progress, docs.size());
    run.add(docs);
    ResultTable table = run.table();
    stop_if(cancelled);
    cache.remember(std::move(key), docs, table);
    return table;
}

}  // namespace tess
