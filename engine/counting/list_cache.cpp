#include "engine/counting/list_cache.h"

#include "engine/counting/fast_count.h"
#include "engine/counting/ngrams.h"
#include "engine/records/errors.h"
#include "engine/text/tokenize.h"

namespace tess {

namespace {
// The slow path asks whether to stop once per this many N-grams.
constexpr int64_t NGRAMS_PER_STOP_TEST = 4096;
}  // namespace

ListKey list_key(const Docs& docs, const AnalysisSettings& cfg) {
    ListKey key;
    key.documents.reserve(docs.size());
    for (const auto& d : docs) key.documents.emplace_back(d->id(), d->group, document_pattern(*d, cfg));
    key.n = cfg.get_n();
    key.case_sensitive = cfg.get_case();
    if (cfg.user_items) key.user_items = *cfg.user_items;
    key.user_exclude = cfg.get_user_exclude();
    return key;
}

CountTable count_document(const Document& d, const AnalysisSettings& cfg, const CancelTest& cancelled) {
    const std::string pattern = document_pattern(d, cfg);
    const bool builtin = pattern == CHINESE_PATTERN || pattern == ENGLISH_PATTERN;
    if (builtin && ngram_length(cfg) == 1)
        return count_builtin_unigrams(d, pattern == CHINESE_PATTERN, cfg.get_case(), cancelled);
    CountTable table;
    table.reserve(expected_types(d.text.size()));
    int64_t position = 0;
    for_each_document_ngram(d, cfg, [&](std::string_view gram) {
        if (position++ % NGRAMS_PER_STOP_TEST == 0 && cancelled && cancelled()) throw Cancelled();
        table.add(gram);
    });
    return table;
}

ListCache::ListCache(int64_t max_types)
    : dictionary_(std::make_unique<TermIndex>()),
      counter_(std::make_unique<DenseCounter>(*dictionary_)),
      max_types_(max_types) {}

TermCounts ListCache::count(const Document& d, const AnalysisSettings& cfg, const CancelTest& cancelled) {
    const std::string pattern = document_pattern(d, cfg);
    const bool builtin = pattern == CHINESE_PATTERN || pattern == ENGLISH_PATTERN;
    counter_->borrow_from(d.text);
    try {
        if (builtin && ngram_length(cfg) == 1) {
            count_builtin_unigrams(d, pattern == CHINESE_PATTERN, cfg.get_case(), cancelled, *counter_);
        } else {
            int64_t position = 0;
            for_each_document_ngram(d, cfg, [&](std::string_view gram) {
                if (position++ % NGRAMS_PER_STOP_TEST == 0 && cancelled && cancelled()) throw Cancelled();
                counter_->add(gram);
            });
        }
    } catch (...) {
        counter_->reset();  // a stopped or failed count leaves nothing for the next document
        throw;
    }
    return counter_->take();
}

TermCountsPtr ListCache::get(const DocPtr& d, const AnalysisSettings& cfg, const CancelTest& cancelled) {
    Key key{d->id(), document_pattern(*d, cfg), cfg.get_n(), cfg.get_case()};
    if (auto it = entries_.find(key); it != entries_.end()) {
        order_.splice(order_.end(), order_, it->second);
        return it->second->table;
    }
    // A giant term is a view into the text, so the text stays as long as the dictionary holds it,
    // also when the count stops half-way.
    std::shared_ptr<const TermCounts> table;
    try {
        table = std::make_shared<const TermCounts>(count(*d, cfg, cancelled));
    } catch (...) {
        if (counter_->borrowed()) pinned_.push_back(d);
        throw;
    }
    if (counter_->borrowed()) pinned_.push_back(d);
    const auto types = static_cast<int64_t>(table->size());
    if (types <= max_types_) {
        while (!order_.empty() && size_ + types > max_types_) {
            size_ -= static_cast<int64_t>(order_.front().table->size());
            entries_.erase(order_.front().key);
            order_.pop_front();
        }
        order_.push_back(Entry{key, d, table});
        entries_.emplace(std::move(key), std::prev(order_.end()));
        size_ += types;
    }
    return table;
}

void ListCache::compact_dictionary() {
    if (static_cast<int64_t>(dictionary_->size()) <= DICTIONARY_SLACK * size_ + DICTIONARY_FLOOR) return;
    // New tables rather than rewritten ones: a caller may still hold an old table with its ids.
    auto fresh = std::make_unique<TermIndex>();
    for (Entry& e : order_) {
        auto remapped = std::make_shared<TermCounts>(*e.table);
        for (auto& entry : remapped->entries) {
            const std::string_view term = dictionary_->term(entry.id);
            entry.id = dictionary_->borrowed(entry.id) ? fresh->intern_borrowed(term) : fresh->intern(term);
        }
        e.table = std::move(remapped);
    }
    std::erase_if(pinned_, [&](const DocPtr& d) { return !fresh->borrows_from(d->text); });
    dictionary_ = std::move(fresh);
    counter_ = std::make_unique<DenseCounter>(*dictionary_);
}

void ListCache::clear() {
    order_.clear();
    entries_.clear();
    size_ = 0;
    last_key_.reset();
    last_docs_.clear();
    last_result_.reset();
    dictionary_ = std::make_unique<TermIndex>();
    counter_ = std::make_unique<DenseCounter>(*dictionary_);
    pinned_.clear();
}

bool ListCache::contains(const Document& d, const std::string& pattern, int64_t n, bool case_sensitive) const {
    return entries_.count(Key{d.id(), pattern, n, case_sensitive}) > 0;
}

const ResultTable* ListCache::recall(const ListKey& key) const {
    return last_key_ && *last_key_ == key ? &*last_result_ : nullptr;
}

void ListCache::remember(ListKey key, Docs docs, const ResultTable& table) {
    if (max_types_ == 0) return;
    size_t bytes = 0;
    for (const auto& row : table.rows)
        for (const auto& cell : row)
            if (const auto* text = std::get_if<std::string>(&cell)) bytes += text->size();
    if (bytes > MEMO_BYTES) {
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
