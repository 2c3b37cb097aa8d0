#include "engine/text/token_cache.h"

#include <algorithm>

#include "engine/records/parallel.h"

namespace tess {

namespace {

TokenList share(TokenVector tokens) { return std::make_shared<const TokenVector>(std::move(tokens)); }

}  // namespace

TokenList TokenCache::get(const DocPtr& d, const AnalysisSettings& cfg) { return get(d, cfg, nullptr); }

TokenList TokenCache::find(const Document& d, const Tokenizer& tokenizer) const {
    auto hit = std::find_if(entries_.begin(), entries_.end(),
                            [&](const Entry& e) { return e.id == d.id() && e.key == tokenizer.key(); });
    return hit == entries_.end() ? nullptr : hit->tokens;
}

TokenList TokenCache::get(const DocPtr& d, const AnalysisSettings& cfg, TokenList made) {
    const Tokenizer tokenizer = document_pattern(*d, cfg);
    auto hit = std::find_if(entries_.begin(), entries_.end(),
                            [&](const Entry& e) { return e.id == d->id() && e.key == tokenizer.key(); });
    if (hit != entries_.end()) {
        std::rotate(hit, hit + 1, entries_.end());
        return entries_.back().tokens;
    }
    TokenList tokens = made ? std::move(made) : share(_tokenize_pattern(d->text, tokenizer));
    auto count = static_cast<int64_t>(tokens->size());
    // A list larger than the whole bound is handed out without displacing anything.
    if (count <= max_tokens_) {
        while (!entries_.empty() && size_ + count > max_tokens_) {
            size_ -= static_cast<int64_t>(entries_.front().tokens->size());
            entries_.erase(entries_.begin());
        }
        entries_.push_back(Entry{d->id(), tokenizer.key(), d, tokens});
        size_ += count;
    }
    return tokens;
}

Prepared prepare(const Docs& docs, const AnalysisSettings& cfg, TokenCache* cache, const ProgressReport& progress) {
    // Tokenized on every core; the cache is consulted and filled in document order afterwards, so
    // it ends as a plain loop would leave it.
    std::vector<TokenList> made(docs.size());
    ProgressCount count(progress, docs.size());
    parallel_for(docs.size(), [&](size_t i) {
        const DocPtr& d = docs[i];
        const Tokenizer tokenizer = document_pattern(*d, cfg);
        if (!cache || !cache->find(*d, tokenizer)) made[i] = share(_tokenize_pattern(d->text, tokenizer));
        count.step();
    });
    Prepared prepared;
    prepared.reserve(docs.size());
    for (size_t i = 0; i < docs.size(); ++i)
        prepared.emplace_back(docs[i], cache ? cache->get(docs[i], cfg, std::move(made[i])) : std::move(made[i]));
    return prepared;
}

}  // namespace tess
