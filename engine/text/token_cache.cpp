#include "engine/text/token_cache.h"

#include "engine/records/parallel.h"

namespace tess {

namespace {

TokenList share(TokenVector tokens) { return std::make_shared<const TokenVector>(std::move(tokens)); }

}  // namespace

TokenList TokenCache::get(const DocPtr& d, const AnalysisSettings& cfg) { return get(d, cfg, nullptr); }

TokenList TokenCache::find(const Document& d, const Tokenizer& tokenizer) const {
    const Entry* held = entries_.find_quietly(Key{d.id(), tokenizer.key()});
    return held ? held->tokens : nullptr;
}

TokenList TokenCache::get(const DocPtr& d, const AnalysisSettings& cfg, TokenList made) {
    const Tokenizer tokenizer = document_pattern(*d, cfg);
    Key key{d->id(), tokenizer.key()};
    if (const Entry* held = entries_.find(key)) return held->tokens;
    TokenList tokens = made ? std::move(made) : share(_tokenize_pattern(d->text, tokenizer));
    // A list larger than the whole bound is handed out without displacing anything.
    entries_.insert(std::move(key), Entry{d, tokens}, static_cast<int64_t>(tokens->size()));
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
