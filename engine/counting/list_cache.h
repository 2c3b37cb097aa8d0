#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/counting/count_table.h"
#include "engine/counting/term_counts.h"
#include "engine/counting/term_index.h"
#include "engine/counting/worker_counters.h"
#include "engine/records/errors.h"
#include "engine/records/lru_cache.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"
#include "engine/text/tokenizer.h"

namespace tess {

// Everything a finished frequency list depends on: per requested document (in request order) its
// identity, subcorpus label and token pattern; N; the case rule; what tokens count as (the mode);
// the user items and their mode; the extra columns and the minimum frequency of the rows.
struct ListKey {
    std::vector<std::tuple<uint64_t, std::string, std::string>> documents;
    int64_t n = 1;
    bool case_sensitive = false;
    std::string mode = "Word";
    std::vector<std::string> user_items;
    bool user_exclude = false;
    bool extra_stats = false;
    int64_t min_freq = 0;
    bool operator==(const ListKey&) const = default;
};

ListKey list_key(const Docs& docs, const AnalysisSettings& cfg);

// The per-document N-gram counts of the frequency lists, kept between requests and bounded by the
// total number of types they hold (least recently used out first), with a memo of the last
// finished list. Entries and the memo hold their documents, so an identity in a key can never be
// taken over by another document while the key exists. Used by one computation at a time.
//
// Every table's terms are ids into one dictionary owned by the cache, so a term is stored once
// however many documents use it, and a list merges tables by id. The dictionary also keeps the
// terms of tables since evicted; compact_dictionary() (called by fast_list before each list, never
// during one) rebuilds it from the cached tables once it holds more than DICTIONARY_SLACK times
// their types plus DICTIONARY_FLOOR, so that it stays within a fixed multiple of the cache's bound
// however many different corpora pass through.
class ListCache {
public:
    static constexpr int64_t DICTIONARY_SLACK = 4;
    static constexpr int64_t DICTIONARY_FLOOR = 1 << 16;

    // Whether finished lists are remembered. A cache made for one list and dropped after it
    // (the command line's) skips the copy, which would double the memory of a long table; bound
    // to no types as well, it keeps no document's counts either.
    enum class Memo { kept, skipped };

    static constexpr int64_t MAX_TYPES = 1'000'000;

    explicit ListCache(int64_t max_types = MAX_TYPES, Memo memo = Memo::kept);
    ListCache(const ListCache&) = delete;
    ListCache& operator=(const ListCache&) = delete;

    // The count table of `d` for the settings' N, case rule and mode under the document's own pattern:
    // from the cache, or counted (by the fast path for N = 1 under a built-in pattern) and stored
    // when it fits. Its ids are valid in dictionary() until the next compact_dictionary() or
    // clear(). Fails with tess::Cancelled when `cancelled` asks to stop.
    TermCountsPtr get(const DocPtr& d, const AnalysisSettings& cfg, const CancelTest& cancelled = {});
    // The tables of several documents, for each document one per entry of `configs` in order, as
    // get() called document by document and setting by setting gives them, and leaving the cache
    // and the dictionary as those calls would. What the cache lacks is counted on every thread
    // through `workers` (or taken from the tables counted ahead into them, count_ahead), while the
    // calling thread hands each document's tables to `take` in order: `take(i, tables)` may move
    // them away. A text above AHEAD_BYTES is counted on the calling thread, where its stop
    // requests are seen between chunks. `cancelled` is asked on the calling thread only.
    using TablesTake = std::function<void(size_t document, std::vector<TermCountsPtr>& tables)>;
    void each_table(const Docs& docs, const std::vector<AnalysisSettings>& configs, WorkerCounters& workers,
                    const CancelTest& cancelled, const TablesTake& take);
    // The same tables gathered: for each document one per entry of `configs`, in order.
    std::vector<TermCountsPtr> get_block(const Docs& docs, const std::vector<AnalysisSettings>& configs,
                                         WorkerCounters& workers, const CancelTest& cancelled = {});
    // Counts `d` under each of `configs` into `workers` before each_table asks for it, on any
    // thread, several at once: each_table takes these tables instead of counting the document
    // again, where the cache lacks it. Touches neither the cache nor its dictionary. A text above
    // AHEAD_BYTES is left for each_table; a count that fails leaves nothing (each_table counts again
    // and meets the failure where a plain count would).
    static void count_ahead(const Document& d, const std::vector<AnalysisSettings>& configs, WorkerCounters& workers);
    static constexpr size_t AHEAD_BYTES = size_t{4} << 20;
    // The terms behind every table's ids.
    const TermIndex& dictionary() const { return *dictionary_; }
    // Rebuilds the dictionary from the cached tables when it has grown far beyond them. Tables
    // handed out earlier keep ids of the old dictionary, so no list may be in progress.
    void compact_dictionary();
    // Back to the starting state: no entries, size 0, no remembered list, an empty dictionary.
    void clear();

    int64_t size() const { return entries_.weight(); }
    int64_t max_types() const { return entries_.max_weight(); }
    size_t entry_count() const { return entries_.size(); }
    bool contains(const Document& d, const Tokenizer& tokenizer, int64_t n, bool case_sensitive,
                  const std::string& mode = "Word") const;

    // The remembered list when `key` equals the key of the last finished list.
    const ResultTable* recall(const ListKey& key) const;
    // Keeps a copy of a finished list, unless its cells hold more than MEMO_BYTES of text: such a
    // list (a giant token) is not held twice, and asked for again it is merged anew from the
    // cached counts.
    void remember(ListKey key, Docs docs, const ResultTable& table);
    static constexpr size_t MEMO_BYTES = size_t{32} << 20;

private:
    using Key = std::tuple<uint64_t, std::string, int64_t, bool, std::string>;  // identity, pattern, N, case, mode
    struct Entry {
        DocPtr doc;
        TermCountsPtr table;
    };
    TermCounts count(const Document& d, const AnalysisSettings& cfg, const CancelTest& cancelled);
    static Key key_of(const Document& d, const AnalysisSettings& cfg);
    // The cached table under `key`, made the most recently used, or null.
    TermCountsPtr lookup(const Key& key);
    // Keeps a counted table when it fits, evicting the least recently used first; returns it.
    TermCountsPtr store(Key key, const DocPtr& d, TermCountsPtr table);

    std::unique_ptr<TermIndex> dictionary_;
    std::unique_ptr<DenseCounter> counter_;
    LruCache<Key, Entry> entries_;  // weighed by their types
    Memo memo_;
    std::optional<ListKey> last_key_;
    Docs last_docs_;
    std::optional<ResultTable> last_result_;
    // Documents whose texts the dictionary holds views into (its giant terms), kept alive while it
    // does even when their tables have left the cache.
    Docs pinned_;
};

// Counts the N-grams of one document afresh, by the fast path when it applies, else the slow one.
CountTable count_document(const Document& d, const AnalysisSettings& cfg, const CancelTest& cancelled = {});

}  // namespace tess
