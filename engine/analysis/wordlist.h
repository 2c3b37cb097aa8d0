#pragma once
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/dispersion.h"
#include "engine/analysis/pattern_note.h"
#include "engine/counting/count_table.h"
#include "engine/counting/list_cache.h"
#include "engine/counting/term_counts.h"
#include "engine/counting/term_index.h"
#include "engine/counting/worker_counters.h"
#include "engine/records/errors.h"
#include "engine/records/progress.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"

namespace tess {

// One document with its combined count table, in request order.
using DocumentCounts = std::vector<std::pair<DocPtr, CountTablePtr>>;

// The totals of a List, fed one document's combined counts at a time in request order, so that a
// document's table can be dropped as soon as it is added: memory then follows the distinct terms
// of the whole list, not the sum of every document's types.
class ListTotals {
public:
    // Totals over tables of terms of their own (CountTable).
    ListTotals() : dictionary_(&own_) {}
    // Totals over tables whose ids come from `dictionary`, which must outlive this and keep its
    // ids while it is in use.
    explicit ListTotals(const TermIndex& dictionary) : dictionary_(&dictionary) {}
    ListTotals(const ListTotals&) = delete;
    ListTotals& operator=(const ListTotals&) = delete;

    // Keeps each document's counts by term as well, for the dispersion columns of `extra_stats`
    // (about 3 bytes per term and document, see DispersionTally); called before the first add.
    void gather_dispersion() { dispersion_.emplace(); }
    // Adds one document's counts; its subcorpus label is recorded even when the table is empty.
    // `ngrams` is the document's number of N-grams of the list's length, its share of the list's
    // total (dispersion only); negative means every count of the table.
    void add(const Document& d, const CountTable& table, int64_t ngrams = -1);
    void add(const Document& d, const TermCounts& table, int64_t ngrams = -1);
    // The List table of everything added so far: rows below `min_freq` left out (included user
    // items stay whatever their count), and with `extra_stats` (which needs gather_dispersion)
    // "DP", "DPnorm" and "Juilland D" after the subcorpus columns.
    ResultTable table(const AnalysisSettings& cfg) const;
    // The same table a row at a time, for a caller that writes rows as they come instead of
    // holding them: the headers and the note, without rows, and then each row in table order
    // (`take` may move the row away; it is rebuilt for the next).
    ResultTable frame(const AnalysisSettings& cfg) const;
    void each_row(const AnalysisSettings& cfg, const std::function<void(Row&)>& take) const;

private:
    // The rows' terms in table order (an item that occurs nowhere has NONE), the N-gram total
    // the rates divide by, and the distinct item texts.
    struct Layout {
        std::vector<std::pair<std::string_view, uint32_t>> rows;
        int64_t total = 0;
        TermIndex items;
        bool extra = false;              // `extra_stats`: the rows end in their dispersion
        std::vector<Dispersion> spread;  // by accumulated term, with `extra_stats` only
    };
    Layout layout(const AnalysisSettings& cfg) const;
    ResultTable frame(const AnalysisSettings& cfg, const Layout& layout) const;
    void each_row(const Layout& layout, const std::function<void(Row&)>& take) const;
    int64_t count_of(uint32_t t) const { return t == TermIndex::NONE ? int64_t{0} : totals_[t]; }
    [[gnu::always_inline]] uint32_t add_count(std::vector<int64_t>& label, uint32_t id, int64_t count) {
        if (id >= row_.size()) row_.resize(std::max<size_t>(dictionary_->size(), id + 1), TermIndex::NONE);
        uint32_t t = row_[id];
        if (t == TermIndex::NONE) t = new_row(id);
        if (t >= label.size()) label.resize(order_.size(), 0);
        totals_[t] += count;
        files_[t] += 1;
        label[t] += count;
        return t;
    }
    template <class Table, class Id>
    void add_table(const Document& d, const Table& table, int64_t ngrams, Id&& id_at);
    uint32_t new_row(uint32_t id);
    std::string_view term(uint32_t t) const { return dictionary_->term(order_[t]); }
    // The row of a dictionary term, or NONE when it was not counted.
    uint32_t row_of(std::string_view text) const;

    TermIndex own_;
    const TermIndex* dictionary_;
    std::vector<uint32_t> row_;    // by dictionary id: the term's row, or NONE
    std::vector<uint32_t> order_;  // by row: the dictionary id, rows in first-counted order
    std::vector<int64_t> totals_;
    std::vector<int64_t> files_;
    std::map<std::string, std::vector<int64_t>> by_label_;  // by row; std::string orders by code point
    std::optional<DispersionTally> dispersion_;
};

// The List table from per-document counts: terms by total frequency (first-counted order among
// equals), per-million rate, number of files and one column per subcorpus label in code-point
// order; user items select (each listed, by frequency and then by code point) or exclude rows.
ResultTable wordlist_counts(const DocumentCounts& counts, const AnalysisSettings& cfg);

// A List counted block by block, for texts that need not all be held at once: documents are
// added in request order, as many at a time as the caller likes, and each block can be let go once
// added (the cache keeps what it needs of them). The table is that of fast_list over all the
// documents added, without the remembered list. The cache is used by this run alone until it ends.
class ListRun {
public:
    // Fails as fast_list does for a faulty token pattern. `progress` hears the texts counted of
    // `total` (0 when not known beforehand).
    ListRun(const AnalysisSettings& cfg, ListCache& cache, const CancelTest& cancelled = {},
            const ProgressReport& progress = {}, uint64_t total = 0);
    ListRun(const ListRun&) = delete;
    ListRun& operator=(const ListRun&) = delete;
    // Counts the next documents; fails with tess::Cancelled when `cancelled` asks to stop.
    void add(const Docs& docs);
    // Counts a document before add is given it, on any thread, several at once, so that the
    // counting of texts as they are read runs beside the reading (ListCache::count_ahead): add
    // takes the counts where the cache lacks them. For a cache that holds none of the documents
    // (the command line's), since the count does not ask the cache first; asks no stop request.
    void count_ahead(const Document& d);
    // The table of everything added so far, its note complete.
    ResultTable table() const;
    // The same, a row at a time (see ListTotals::each_row).
    ResultTable frame() const;
    void each_row(const std::function<void(Row&)>& take) const { totals_.each_row(cfg_, take); }
    uint64_t documents() const { return done_; }
    // The user items of lengths other than N and the settings each document is counted under.
    struct Items;

private:
    AnalysisSettings cfg_;
    ListCache& cache_;
    CancelTest cancelled_;
    ProgressReport progress_;
    uint64_t total_;
    std::shared_ptr<const Items> items_;
    ListTotals totals_;
    WorkerCounters workers_;
    uint64_t done_ = 0;
    TokenizationCounts tokenization_;  // of the texts added so far, for the note
    size_t untagged_ = 0;              // tokens of the texts added that have no tag
};

// The List table of `docs` in the given order, counting through `cache` and answering an
// identical request from its remembered list. `cancelled` is asked between steps; a stop fails
// with tess::Cancelled and leaves the remembered list as it was. `progress` hears the texts counted.
ResultTable fast_list(const Docs& docs, const AnalysisSettings& cfg, ListCache& cache, const CancelTest& cancelled = {},
                      const ProgressReport& progress = {});

}  // namespace tess
