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

namespace {

// Tokenized on every core; the cache is consulted and filled in document order afterwards, so
// it ends as a plain loop would leave it.
Prepared prepare_range(const Docs& docs, size_t begin, size_t end, const AnalysisSettings& cfg, TokenCache* cache,
                       ProgressCount& count) {
    std::vector<TokenList> made(end - begin);
    parallel_for(made.size(), [&](size_t k) {
        const DocPtr& d = docs[begin + k];
        const Tokenizer tokenizer = document_pattern(*d, cfg);
        if (!cache || !cache->find(*d, tokenizer)) made[k] = share(_tokenize_pattern(d->text, tokenizer));
        count.step();
    });
    Prepared prepared;
    prepared.reserve(made.size());
    for (size_t k = 0; k < made.size(); ++k) {
        const DocPtr& d = docs[begin + k];
        prepared.emplace_back(d, cache ? cache->get(d, cfg, std::move(made[k])) : std::move(made[k]));
    }
    return prepared;
}

// The blocks of prepare_by_block: a block's tokens stay a small multiple of its text.
constexpr size_t BLOCK_DOCS = 256;
constexpr size_t BLOCK_BYTES = size_t{4} << 20;

}  // namespace

Prepared prepare(const Docs& docs, const AnalysisSettings& cfg, TokenCache* cache, const ProgressReport& progress) {
    ProgressCount count(progress, docs.size());
    return prepare_range(docs, 0, docs.size(), cfg, cache, count);
}

void prepare_by_block(const Docs& docs, const AnalysisSettings& cfg, TokenCache* cache, const ProgressReport& progress,
                      const std::function<void(const Prepared&)>& take) {
    ProgressCount count(progress, docs.size());
    for (size_t begin = 0; begin < docs.size();) {
        const size_t end = block_end(docs, begin, BLOCK_DOCS, BLOCK_BYTES);
        take(prepare_range(docs, begin, end, cfg, cache, count));
        begin = end;
    }
}

}  // namespace tess
