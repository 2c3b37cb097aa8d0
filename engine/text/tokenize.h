#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/progress.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"

namespace tess {

extern const std::string CHINESE_PATTERN;
extern const std::string ENGLISH_PATTERN;
// The rule of Chinese texts when the settings ask for word segmentation: the Chinese pattern's
// runs cut into dictionary words (segment.h). It is no expression; like a pattern it names how a
// text is tokenized, so the token and list caches key on it as on a pattern.
extern const std::string SEGMENTED_CHINESE;
// Stands where a pattern would for an annotated text, whose tokens are given with it and never
// cut by a pattern (annotated_tokens.h); the caches key on it as on a pattern.
extern const std::string ANNOTATED_TOKENS;
// Letters, marks and digits of any script: a ready pattern for texts neither English nor Chinese.
extern const std::string ANY_SCRIPT_PATTERN;

// Ready token patterns the window offers beside its pattern box, with their labels.
struct PatternChoice {
    std::string label;
    std::string pattern;
};
const std::vector<PatternChoice>& token_pattern_choices();

// One token, compact because a large corpus holds tens of millions: byte offsets to reach its
// word inside the text, code-point offsets for everything the user sees.
struct Token {
    uint32_t byte_start;
    uint32_t byte_end;
    uint32_t start;  // code points
    uint32_t end;
    bool break_before;  // an N-gram break lies in the gap before this token
    std::string_view word(std::string_view text) const { return text.substr(byte_start, byte_end - byte_start); }
};

using TokenVector = std::vector<Token>;
using TokenList = std::shared_ptr<const TokenVector>;

// One token match: code-point span and byte span.
struct TokenSpan {
    int64_t start;
    int64_t end;
    size_t byte_start;
    size_t byte_end;
};

// Fails with the tokenizer's sentence for a text whose byte offsets do not fit a token's 32 bits.
void require_token_offsets_fit(std::string_view text);

// Calls fn for each token match of `pattern` in `text`. The two built-in patterns are scanned
// directly; any other pattern goes through rx (case-sensitive) and fails with "The tokenization
// regex must not match an empty string." on an empty match. Whitespace-only matches are skipped.
void token_spans(std::string_view text, const std::string& pattern, const std::function<void(const TokenSpan&)>& fn);
// Whether the gap text between two tokens breaks an N-gram.
bool ngram_break(std::string_view gap);
TokenVector _tokenize_pattern(std::string_view text, const std::string& pattern);
// Like _tokenize_pattern, into `tokens` (emptied first), keeping its memory: a caller that
// tokenizes text after text into one vector allocates only when a text has more tokens than any before.
void tokenize_into(std::string_view text, const std::string& pattern, TokenVector& tokens);

// The tokens of document `d` under `pattern` (document_pattern's): an annotated text's own tokens
// for ANNOTATED_TOKENS, else those of its text under the pattern.
void tokenize_document_into(const Document& d, const std::string& pattern, TokenVector& tokens);
TokenVector tokenize_document(const Document& d, const std::string& pattern);

std::string default_token_pattern(const Docs& docs);
std::string token_pattern(const AnalysisSettings& cfg);
// The pattern (or SEGMENTED_CHINESE, or ANNOTATED_TOKENS for an annotated text) by which `d` is
// tokenized under `cfg`.
std::string document_pattern(const Document& d, const AnalysisSettings& cfg);
// Refuses a custom token pattern that is in force (auto_pattern off) but cannot tokenize: one that
// does not compile, or that matches the empty text. Checked before any text is read, also when no
// text of the request would use it, so that a faulty pattern never passes unnoticed.
void check_token_pattern(const AnalysisSettings& cfg);
TokenVector tokenize(std::string_view text, const AnalysisSettings& cfg);
std::vector<int64_t> token_counts(const Docs& docs, const AnalysisSettings& cfg);

// The value under which a token of a plain text is counted and compared: its word, case-folded
// unless `case` (by lemma or by word and tag alike: a plain text has neither); empty by tag, as
// it has no tags (token_values.h values the tokens of annotated texts). Fails with a sentence for
// an unknown mode.
std::string token_value(const Token& t, std::string_view text, const AnalysisSettings& cfg);

// The worker's token lists, bounded by the number of tokens held; least recently used first out.
// Each entry holds its document, so the identity in its key cannot be reused while it lives.
class TokenCache {
public:
    explicit TokenCache(int64_t max_tokens = 1'000'000) : max_tokens_(max_tokens) {}
    TokenList get(const DocPtr& d, const AnalysisSettings& cfg);
    // The same, but a missing list is `made` (tokenized beforehand, perhaps on another thread)
    // when given; the cache then changes exactly as get without it would change it.
    TokenList get(const DocPtr& d, const AnalysisSettings& cfg, TokenList made);
    // The list held for `d` under `pattern`, or nothing; changes nothing, so threads may ask at
    // the same time while no one else changes the cache.
    TokenList find(const Document& d, const std::string& pattern) const;
    int64_t size() const { return size_; }
    int64_t max_tokens() const { return max_tokens_; }
    size_t entry_count() const { return entries_.size(); }
    bool contains(const Document& d, const std::string& pattern) const;

private:
    struct Entry {
        uint64_t id;
        std::string pattern;
        DocPtr doc;
        TokenList tokens;
    };
    std::vector<Entry> entries_;  // least recently used first; few entries, so a vector serves
    int64_t size_ = 0;
    int64_t max_tokens_;
};

using PreparedDoc = std::pair<DocPtr, TokenList>;
using Prepared = std::vector<PreparedDoc>;

// The (document, token list) pairs of `docs`, in order; through `cache` when one is given.
// `progress` hears the texts prepared.
Prepared prepare(const Docs& docs, const AnalysisSettings& cfg, TokenCache* cache = nullptr,
                 const ProgressReport& progress = {});

}  // namespace tess
