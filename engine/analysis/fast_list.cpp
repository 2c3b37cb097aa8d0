#include <map>
#include <string>
#include <vector>

#include "engine/analysis/item_text.h"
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

// The documents of one block, counted together on every thread: up to BLOCK_DOCS texts of
// BLOCK_BYTES in all, or one larger text alone. A block's tables are held until they join the
// totals, so the bound keeps that memory small; a lone large text is counted on the calling
// thread, where its stop requests are seen between chunks.
constexpr size_t BLOCK_DOCS = 256;
constexpr size_t BLOCK_BYTES = size_t{4} << 20;

}  // namespace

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
    const bool include = cfg.has_user_items() && !cfg.get_user_exclude();
    const ItemsByLength items = include ? other_lengths(cfg) : ItemsByLength{};
    const std::vector<AnalysisSettings> configs = needed_settings(cfg, items);
    // Each document's table joins the totals at once and is let go: one the cache did not keep
    // (evicted, or above its bound) is freed with its block.
    cache.compact_dictionary();
    ListTotals totals(cache.dictionary());
    WorkerCounters workers;
    uint64_t done = 0;
    report(progress, done, docs.size());
    for (size_t begin = 0; begin < docs.size();) {
        stop_if(cancelled);
        const size_t end = block_end(docs, begin, BLOCK_DOCS, BLOCK_BYTES);
        const Docs block(docs.begin() + static_cast<std::ptrdiff_t>(begin),
                         docs.begin() + static_cast<std::ptrdiff_t>(end));
        std::vector<TermCountsPtr> tables = cache.get_block(block, configs, workers, cancelled);
        for (size_t i = 0; i < block.size(); ++i) {
            TermCountsPtr* own = &tables[i * configs.size()];
            TermCountsPtr table =
                include ? with_items(std::move(*own), items, own + 1, cache.dictionary()) : std::move(*own);
            totals.add(*block[i], *table);
            report(progress, ++done, docs.size());
        }
        workers.trim();
        begin = end;
    }
    ResultTable table = totals.table(cfg);
    table.note += untagged_note(docs, cfg);
    table.note += english_pattern_note(docs, cfg);
    stop_if(cancelled);
    cache.remember(std::move(key), docs, table);
    return table;
}

}  // namespace tess
