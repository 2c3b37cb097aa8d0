#include "engine/counting/list_cache.h"

#include <atomic>
#include <optional>
#include <thread>

#include "engine/counting/fast_count.h"
#include "engine/counting/ngrams.h"
#include "engine/records/errors.h"
#include "engine/records/parallel.h"
#include "engine/text/token_pattern.h"
#include "engine/text/token_values.h"

namespace tess {

namespace {
// The slow path asks whether to stop once per this many N-grams.
constexpr int64_t NGRAMS_PER_STOP_TEST = 4096;
}  // namespace

ListKey list_key(const Docs& docs, const AnalysisSettings& cfg) {
    ListKey key;
    key.documents.reserve(docs.size());
    for (const auto& d : docs) key.documents.emplace_back(d->id(), d->group, document_pattern(*d, cfg).key());
    key.n = cfg.get_n();
    key.case_sensitive = cfg.get_case();
    key.mode = cfg.get_mode();
    if (cfg.user_items) key.user_items = *cfg.user_items;
    key.user_exclude = cfg.get_user_exclude();
    key.extra_stats = cfg.get_extra_stats();
    key.min_freq = cfg.get_min_freq();
    return key;
}

namespace {

// The built-in scan that counts a document fast: unigrams of a plain text under a built-in
// pattern, whose values are its words (by word, by lemma or by word and tag alike, as a plain text
// has neither lemmas nor tags); none otherwise.
std::optional<BuiltinPattern> counted_fast(const Document& d, const AnalysisSettings& cfg) {
    const auto builtin = document_pattern(d, cfg).builtin();
    if (!builtin || ngram_length(cfg) != 1 || count_by(cfg) == CountBy::pos) return std::nullopt;
    return builtin;
}

}  // namespace

CountTable count_document(const Document& d, const AnalysisSettings& cfg, const CancelTest& cancelled) {
    if (const auto builtin = counted_fast(d, cfg))
        return count_builtin_unigrams(d, *builtin, cfg.get_case(), cancelled);
    CountTable table;
    table.reserve(expected_types(d.text.size()));
    int64_t position = 0;
    for_each_document_ngram(d, cfg, [&](std::string_view gram) {
        if (position++ % NGRAMS_PER_STOP_TEST == 0 && cancelled && cancelled()) throw Cancelled();
        table.add(gram);
    });
    return table;
}

ListCache::ListCache(int64_t max_types, Memo memo)
    : dictionary_(std::make_unique<TermIndex>()),
      counter_(std::make_unique<DenseCounter>(*dictionary_)),
      entries_(max_types),
      memo_(memo) {}

namespace {

// One document's counts into `out`, by the fast path when it applies; a stopped or failed count
// leaves nothing in `out` for the next document.
void count_into(const Document& d, const AnalysisSettings& cfg, const CancelTest& cancelled, DenseCounter& out) {
    const auto builtin = counted_fast(d, cfg);
    out.borrow_from(d.text);
    try {
        if (builtin) {
            count_builtin_unigrams(d, *builtin, cfg.get_case(), cancelled, out);
        } else {
            int64_t position = 0;
            for_each_document_ngram(d, cfg, [&](std::string_view gram) {
                if (position++ % NGRAMS_PER_STOP_TEST == 0 && cancelled && cancelled()) throw Cancelled();
                out.add(gram);
            });
        }
    } catch (...) {
        out.reset();
        throw;
    }
}

}  // namespace

TermCounts ListCache::count(const Document& d, const AnalysisSettings& cfg, const CancelTest& cancelled) {
    count_into(d, cfg, cancelled, *counter_);
    return counter_->take();
}

ListCache::Key ListCache::key_of(const Document& d, const AnalysisSettings& cfg) {
    return Key{d.id(), document_pattern(d, cfg).key(), cfg.get_n(), cfg.get_case(), cfg.get_mode()};
}

TermCountsPtr ListCache::lookup(const Key& key) {
    const Entry* held = entries_.find(key);
    return held ? held->table : nullptr;
}

TermCountsPtr ListCache::store(Key key, const DocPtr& d, TermCountsPtr table) {
    const auto types = static_cast<int64_t>(table->size());
    entries_.insert(std::move(key), Entry{d, table}, types);
    return table;
}

TermCountsPtr ListCache::get(const DocPtr& d, const AnalysisSettings& cfg, const CancelTest& cancelled) {
    Key key = key_of(*d, cfg);
    if (TermCountsPtr cached = lookup(key)) return cached;
    // A giant term is a view into the text, so the text stays as long as the dictionary holds it,
    // also when the count stops half-way.
    TermCountsPtr table;
    try {
        table = std::make_shared<const TermCounts>(count(*d, cfg, cancelled));
    } catch (...) {
        if (counter_->borrowed()) pinned_.push_back(d);
        throw;
    }
    if (counter_->borrowed()) pinned_.push_back(d);
    return store(std::move(key), d, std::move(table));
}

namespace {

// The tables of documents waiting to be taken are at most about this many bytes, or this many
// documents, beyond the one to take next.
constexpr size_t AHEAD_TABLE_BYTES = size_t{32} << 20;
constexpr size_t AHEAD_DOCUMENTS = 512;

}  // namespace

void ListCache::count_ahead(const Document& d, const std::vector<AnalysisSettings>& configs, WorkerCounters& workers) {
    if (d.text.size() > AHEAD_BYTES) return;
    for (size_t j = 0; j < configs.size(); ++j) {
        std::shared_ptr<WorkerCounters::Counter> c = workers.take();
        try {
            count_into(d, configs[j], {}, c->counter);
        } catch (...) {
            workers.give_back(std::move(c));
            return;
        }
        workers.keep_ahead(d.id(), j, workers.finish(std::move(c)));
    }
}

// Kept whole: counting on every core and storing in document order must be read together.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void ListCache::each_table(const Docs& docs, const std::vector<AnalysisSettings>& configs, WorkerCounters& workers,
                           const CancelTest& cancelled, const TablesTake& take) {
    const size_t settings = configs.size();
    // What the cache lacks now is counted first, on every thread, each table by the ids of its
    // counter's own dictionary; a large text is left for the calling thread.
    std::vector<uint8_t> missing(docs.size() * settings, 0);
    for (size_t i = 0; i < docs.size(); ++i)
        for (size_t j = 0; j < settings; ++j)
            if (docs[i]->text.size() <= AHEAD_BYTES && !entries_.contains(key_of(*docs[i], configs[j])))
                missing[i * settings + j] = 1;
    // The other threads only hear of a stop from the calling thread, which asks `cancelled`
    // before each text it takes and between the chunks of the texts it counts itself.
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> stop{false};
    const CancelTest asked = [&] {
        if (cancelled && cancelled()) stop = true;
        return stop.load();
    };
    const CancelTest stop_test = [&] { return std::this_thread::get_id() == caller ? asked() : stop.load(); };
    const OrderedAhead ahead{AHEAD_DOCUMENTS, AHEAD_TABLE_BYTES};
    std::vector<std::vector<std::optional<WorkerCounters::Counted>>> counted(std::min(docs.size(), ahead.indexes));
    std::vector<TermCountsPtr> tables;
    const bool finished = parallel_ordered(
        docs.size(),
        [&](size_t i) {
            auto& slot = counted[i % ahead.indexes];
            slot.assign(settings, std::nullopt);
            size_t bytes = 0;
            for (size_t j = 0; j < settings; ++j) {
                if (!missing[i * settings + j]) continue;
                slot[j] = workers.take_ahead(docs[i]->id(), j);
                if (!slot[j]) {
                    std::shared_ptr<WorkerCounters::Counter> c = workers.take();
                    try {
                        count_into(*docs[i], configs[j], stop_test, c->counter);
                    } catch (...) {
                        workers.give_back(std::move(c));
                        throw;
                    }
                    slot[j] = workers.finish(std::move(c));
                }
                bytes += slot[j]->table.size() * sizeof(TermCounts::Entry);
            }
            return bytes;
        },
        [&](size_t i) {
            // Then the document's tables in order, as get() would give them: an entry stored
            // meanwhile by an earlier document (the same text listed twice) is taken from the cache,
            // one evicted meanwhile is counted again here.
            auto& slot = counted[i % ahead.indexes];
            tables.clear();
            for (size_t j = 0; j < settings; ++j) {
                Key key = key_of(*docs[i], configs[j]);
                if (TermCountsPtr cached = lookup(key)) {
                    tables.push_back(std::move(cached));
                } else if (slot[j]) {
                    if (WorkerCounters::carry_over(*slot[j], *dictionary_, docs[i]->text)) pinned_.push_back(docs[i]);
                    tables.push_back(
                        store(std::move(key), docs[i], std::make_shared<const TermCounts>(std::move(slot[j]->table))));
                } else {
                    tables.push_back(get(docs[i], configs[j], cancelled));
                }
                slot[j].reset();
            }
            take(i, tables);
        },
        asked, ahead);
    if (!finished) throw Cancelled();
}

std::vector<TermCountsPtr> ListCache::get_block(const Docs& docs, const std::vector<AnalysisSettings>& configs,
                                                WorkerCounters& workers, const CancelTest& cancelled) {
    std::vector<TermCountsPtr> out;
    out.reserve(docs.size() * configs.size());
    each_table(docs, configs, workers, cancelled, [&](size_t, std::vector<TermCountsPtr>& tables) {
        for (auto& t : tables) out.push_back(std::move(t));
    });
    return out;
}

void ListCache::compact_dictionary() {
    if (static_cast<int64_t>(dictionary_->size()) <= DICTIONARY_SLACK * size() + DICTIONARY_FLOOR) return;
    // New tables rather than rewritten ones: a caller may still hold an old table with its ids.
    auto fresh = std::make_unique<TermIndex>();
    entries_.for_each([&](Entry& e) {
        auto remapped = std::make_shared<TermCounts>(*e.table);
        for (auto& entry : remapped->entries) {
            const std::string_view term = dictionary_->term(entry.id);
            entry.id = dictionary_->borrowed(entry.id) ? fresh->intern_borrowed(term) : fresh->intern(term);
        }
        e.table = std::move(remapped);
    });
    std::erase_if(pinned_, [&](const DocPtr& d) { return !fresh->borrows_from(d->text); });
    dictionary_ = std::move(fresh);
    counter_ = std::make_unique<DenseCounter>(*dictionary_);
}

void ListCache::clear() {
    entries_.clear();
    last_key_.reset();
    last_docs_.clear();
    last_result_.reset();
    dictionary_ = std::make_unique<TermIndex>();
    counter_ = std::make_unique<DenseCounter>(*dictionary_);
    pinned_.clear();
}

bool ListCache::contains(const Document& d, const Tokenizer& tokenizer, int64_t n, bool case_sensitive,
                         const std::string& mode) const {
    return entries_.contains(Key{d.id(), tokenizer.key(), n, case_sensitive, mode});
}

const ResultTable* ListCache::recall(const ListKey& key) const {
    return last_key_ && *last_key_ == key ? &*last_result_ : nullptr;
}

namespace {

size_t text_bytes(const ResultTable& table) {
    size_t bytes = 0;
    for (const auto& row : table.rows)
        for (const auto& cell : row)
            if (const auto* text = std::get_if<std::string>(&cell)) bytes += text->size();
    return bytes;
}

}  // namespace

void ListCache::remember(ListKey key, Docs docs, const ResultTable& table) {
    if (memo_ == Memo::skipped || text_bytes(table) > MEMO_BYTES) {
        last_key_.reset();
        last_docs_.clear();
        last_result_.reset();
        return;
    }
    last_key_ = std::move(key);
    last_docs_ = std::move(docs);
    last_result_ = table;
}

}  // namespace tess
