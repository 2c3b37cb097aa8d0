#pragma once
// The worker's token lists, and the prepared corpus that the analyses read.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/records/lru_cache.h"
#include "engine/records/progress.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"
#include "engine/text/token_pattern.h"
#include "engine/text/tokenize.h"

namespace tess {

// The worker's token lists, bounded by the number of tokens held; least recently used first out.
// Keyed by (document identity, the tokenizer's key). Each entry holds its document, so the
// identity in its key cannot be reused while it lives.
class TokenCache {
public:
    explicit TokenCache(int64_t max_tokens = 1'000'000) : entries_(max_tokens) {}
    // The list of `d` under document_pattern(d, cfg), from the cache or tokenized and stored.
    TokenList get(const DocPtr& d, const AnalysisSettings& cfg);
    // The same, but a missing list is `made` (tokenized beforehand, perhaps on another thread)
    // when given; the cache then changes exactly as get without it would change it.
    TokenList get(const DocPtr& d, const AnalysisSettings& cfg, TokenList made);
    // The list held for `d` under `tokenizer`, or nothing; changes nothing, so threads may ask at
    // the same time while no one else changes the cache.
    TokenList find(const Document& d, const Tokenizer& tokenizer) const;
    int64_t size() const { return entries_.weight(); }
    int64_t max_tokens() const { return entries_.max_weight(); }
    size_t entry_count() const { return entries_.size(); }
    bool contains(const Document& d, const Tokenizer& tokenizer) const { return find(d, tokenizer) != nullptr; }

private:
    using Key = std::pair<uint64_t, std::string>;  // the document's identity, the tokenizer's key
    struct Entry {
        DocPtr doc;
        TokenList tokens;
    };
    LruCache<Key, Entry> entries_;  // weighed by their tokens
};

using PreparedDoc = std::pair<DocPtr, TokenList>;
using Prepared = std::vector<PreparedDoc>;

// The (document, token list) pairs of `docs`, in order; through `cache` when one is given.
// `progress` hears the texts prepared.
Prepared prepare(const Docs& docs, const AnalysisSettings& cfg, TokenCache* cache = nullptr,
                 const ProgressReport& progress = {});
// The same pairs a block at a time (up to 256 texts and 4 MiB of text, or one larger text alone),
// handed to `take` in order; a block's token lists are let go once it is taken, unless the cache
// keeps them, so an analysis that reads its documents one after the other never holds a corpus
// tokenized whole (tokens take about three times their text). The cache ends as prepare leaves it.
void prepare_by_block(const Docs& docs, const AnalysisSettings& cfg, TokenCache* cache, const ProgressReport& progress,
                      const std::function<void(const Prepared&)>& take);

}  // namespace tess
