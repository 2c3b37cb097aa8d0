/*
 * Builds the word list of a set of documents, reusing cached work where it can. fast_list returns
 * a remembered result if there is one; otherwise it gathers one count table per document, adds
 * user items of other lengths where they are to be included, and hands all tables to
 * wordlist_counts. Cancellation throws out of any of these steps, so a stopped run never reaches
 * the line that remembers the result.
 */
#include <set>

#include "errors.h"
#include "item_text.h"
#include "wordlist.h"

namespace tess {

namespace {

void stop_if(const CancelTest& cancelled) {
    if (cancelled && cancelled()) throw Cancelled();
}

// The document's table with the counts of the user items whose length differs from N added,
// each taken from the document's table for that length.
CountTablePtr with_items(const DocPtr& d, CountTablePtr table, const AnalysisSettings& cfg, ListCache& cache,
                         const CancelTest& cancelled) {
    std::set<size_t> lengths;
    for (const auto& item : *cfg.user_items) lengths.insert(word_count(item));
    // The document's own table already covers length N: with N = 1 and items of one and three
    // words, only 3 remains.
    lengths.erase(static_cast<size_t>(cfg.get_n()));
    lengths.erase(0);  // an item without words can match nothing
    if (lengths.empty()) return table;
    // Works on a copy, since the table came from the cache and may be shared.
    auto combined = std::make_shared<CountTable>(*table);
    for (size_t length : lengths) {
        AnalysisSettings other = cfg;
        other.n = static_cast<int64_t>(length);
        CountTablePtr counts = cache.get(d, other, cancelled);
        for (const auto& item : *cfg.user_items) {
            if (word_count(item) != length) continue;
            std::string text = item_text(item, cfg.get_case());
            // An item that does not occur gets no entry, rather than one with count 0.
            if (int64_t c = counts->count(text); c > 0) combined->set(text, c);
        }
    }
    return combined;
}

}  // namespace

ResultTable fast_list(const Docs& docs, const AnalysisSettings& cfg, ListCache& cache, const CancelTest& cancelled) {
    stop_if(cancelled);
    ListKey key = list_key(docs, cfg);
    if (const ResultTable* remembered = cache.recall(key)) return *remembered;
    // Items that are to be excluded need no counts of their own.
    const bool include = cfg.has_user_items() && !cfg.get_user_exclude();
    DocumentCounts counts;
    counts.reserve(docs.size());
    for (const auto& d : docs) {
        stop_if(cancelled);
        CountTablePtr table = cache.get(d, cfg, cancelled);
        if (include) table = with_items(d, std::move(table), cfg, cache, cancelled);
        counts.emplace_back(d, std::move(table));
    }
    ResultTable table = wordlist_counts(counts, cfg);
    stop_if(cancelled);
    cache.remember(std::move(key), docs, table);
    return table;
}

}  // namespace tess
