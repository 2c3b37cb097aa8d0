#pragma once
// Scanning: a text cut into tokens by a Tokenizer (tokenizer.h). Which tokenizer a document gets
// is token_pattern.h's business, and the worker's lists are kept by token_cache.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/settings.h"
#include "engine/text/annotated_tokens.h"
#include "engine/text/builtin_scanner.h"
#include "engine/text/segment.h"
#include "engine/text/tokenizer.h"

namespace tess {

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

// A large corpus holds millions of tokens: offsets only, the word read from the text.
static_assert(sizeof(Token) == 20, "a token is four 32-bit offsets and a flag");

using TokenVector = std::vector<Token>;
using TokenList = std::shared_ptr<const TokenVector>;

// Fails with the tokenizer's sentence for a text whose byte offsets do not fit a token's 32 bits.
void require_token_offsets_fit(std::string_view text);

// Fails as tokenizing any text with `tokenizer` would fail before its first token: a custom
// expression that does not compile (PatternError), or that matches the empty text ("The
// tokenization regex must not match an empty string."). The built-in tokenizers always pass.
void check_tokenizer(const Tokenizer& tokenizer);

// Whether the gap text between two tokens breaks an N-gram.
bool ngram_break(std::string_view gap);

// The tokens of a custom tokenizer: the matches of `expression` (through rx, case-sensitive, since
// tokens never depend on the Case setting) that are not whitespace only, each with break_before
// from the gap since the previous token, skipped matches included. Fails as check_tokenizer does,
// and on an empty match when it is reached.
void expression_tokens(std::string_view text, const std::string& expression,
                       const std::function<void(const ScannedToken&)>& fn);

// Calls fn(const ScannedToken&) for each token of `text` (valid UTF-8) under `tokenizer`, in text
// order. The built-in tokenizers are scanned directly and allocate nothing; a segmented text goes
// through the word break rules, a custom one through the expression library.
template <class Fn>
void token_spans(std::string_view text, const Tokenizer& tokenizer, Fn&& fn) {
    switch (tokenizer.kind()) {
    case Tokenizer::Kind::English: scan_builtin(text, BuiltinPattern::English, fn); return;
    case Tokenizer::Kind::Chinese: scan_builtin(text, BuiltinPattern::Chinese, fn); return;
    case Tokenizer::Kind::SegmentedChinese: segment_chinese(text, tokenizer.words(), fn); return;
    case Tokenizer::Kind::Letters: scan_builtin(text, BuiltinPattern::Letters, fn); return;
    case Tokenizer::Kind::SegmentedLetters: segment_letters(text, tokenizer.words(), fn); return;
    case Tokenizer::Kind::Custom: expression_tokens(text, tokenizer.expression(), fn); return;
    case Tokenizer::Kind::Annotated:
        // `text` is the annotated document's own, which its tokens' offsets are into.
        for_each_annotated_token(text, *tokenizer.annotation(), 0,
                                 [&](size_t, const ScannedToken& t) { return fn(t); });
        return;
    }
}

// The token list of `text` under `tokenizer`, at its exact size.
TokenVector _tokenize_pattern(std::string_view text, const Tokenizer& tokenizer);
// Like _tokenize_pattern, into `tokens` (emptied first), keeping its memory: a caller that
// tokenizes text after text into one vector allocates only when a text has more tokens than any before.
void tokenize_into(std::string_view text, const Tokenizer& tokenizer, TokenVector& tokens);

// The value under which a token of a plain text is counted and compared: its word, case-folded
// unless `case` (by lemma or by word and tag alike: a plain text has neither); empty by tag, as
// it has no tags (token_values.h values the tokens of annotated texts). Fails with a sentence for
// an unknown mode.
std::string token_value(const Token& t, std::string_view text, const AnalysisSettings& cfg);

}  // namespace tess
