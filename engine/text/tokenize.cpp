#include "engine/text/tokenize.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/records/errors.h"
#include "engine/text/casefold.h"
#include "engine/text/expression.h"
#include "engine/text/utf8.h"

namespace tess {

namespace {

const char* const EMPTY_MATCH = "The tokenization regex must not match an empty string.";

bool whitespace_only(std::string_view s) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end)
        if (!utf8::is_whitespace(utf8::next(p, end))) return false;
    return true;
}

// Collects tokens into `tokens`, reserving once by the token density of the first stretch of text:
// a fixed guess would reserve far too much for a text in another script under the English pattern,
// and token lists live long in the caches. A vector that already has room keeps it.
class TokenSink {
public:
    TokenSink(size_t text_bytes, TokenVector& tokens) : text_bytes_(text_bytes), tokens_(tokens) {
        tokens_.clear();
        tokens_.reserve(64);
    }

    // Called for every token of every text: kept small enough to inline into the scanners.
    [[gnu::always_inline]] void add(const ScannedToken& t) {
        if (t.byte_end >= reserve_at_) reserve(t.byte_end);
        tokens_.push_back(Token{static_cast<uint32_t>(t.byte_start), static_cast<uint32_t>(t.byte_end),
                                static_cast<uint32_t>(t.start), static_cast<uint32_t>(t.end), t.break_before});
    }

private:
    [[gnu::noinline]] void reserve(size_t byte_end) {
        reserve_at_ = SIZE_MAX;
        double per_byte = static_cast<double>(tokens_.size() + 1) / static_cast<double>(byte_end);
        tokens_.reserve(static_cast<size_t>(per_byte * static_cast<double>(text_bytes_) * 1.1) + 16);
    }

    static constexpr size_t SAMPLE_BYTES = 1 << 16;
    size_t text_bytes_;
    size_t reserve_at_ = SAMPLE_BYTES;
    TokenVector& tokens_;
};

}  // namespace

void require_token_offsets_fit(std::string_view text) {
    if (text.size() >= std::numeric_limits<uint32_t>::max())
        throw Error("The text is larger than 4 GiB and cannot be tokenized. Split it before analysing.");
}

void check_tokenizer(const Tokenizer& tokenizer) {
    if (tokenizer.kind() != Tokenizer::Kind::Custom) return;
    if (rx(tokenizer.expression())->matches_empty()) throw Error(EMPTY_MATCH);
}

bool ngram_break(std::string_view gap) {
    const char* p = gap.data();
    const char* end = p + gap.size();
    while (p < end)
        if (breaks_ngram(utf8::next(p, end))) return true;
    return false;
}

void expression_tokens(std::string_view text, const std::string& expression,
                       const std::function<void(const ScannedToken&)>& fn) {
    RegexPtr compiled = rx(expression);
    if (compiled->matches_empty()) throw Error(EMPTY_MATCH);
    // Whitespace matches skipped here stay inside the next token's gap, so a skipped line break
    // still breaks N-grams.
    size_t previous_end = 0;
    for_each_span(*compiled, text, [&](const Span& s) {
        if (s.start == s.end) throw Error(EMPTY_MATCH);
        if (whitespace_only(s.text)) return true;
        const auto byte_start = static_cast<size_t>(s.text.data() - text.data());
        const size_t gap_start = std::min(previous_end, byte_start);
        fn(ScannedToken{byte_start, byte_start + s.text.size(), s.start, s.end,
                        ngram_break(text.substr(gap_start, byte_start - gap_start))});
        previous_end = byte_start + s.text.size();
        return true;
    });
}

void tokenize_into(std::string_view text, const Tokenizer& tokenizer, TokenVector& tokens) {
    require_token_offsets_fit(text);
    TokenSink sink(text.size(), tokens);
    token_spans(text, tokenizer, [&](const ScannedToken& t) { sink.add(t); });
}

TokenVector _tokenize_pattern(std::string_view text, const Tokenizer& tokenizer) {
    // Grown in a vector kept between calls and copied out at its exact size: one allocation per
    // list instead of a chain of reallocations, and no slack in lists that the caches keep. The
    // kept vector is dropped after a very large text so that it does not pin that memory.
    constexpr size_t KEEP_TOKENS = size_t{1} << 18;
    thread_local TokenVector scratch;
    tokenize_into(text, tokenizer, scratch);
    TokenVector tokens(scratch.begin(), scratch.end());
    if (scratch.capacity() > KEEP_TOKENS) TokenVector().swap(scratch);
    return tokens;
}

std::string token_value(const Token& t, std::string_view text, const AnalysisSettings& cfg) {
    const std::string mode = cfg.get_mode();
    if (mode == "POS") return {};  // a plain text's token has no tag
    if (mode != "Word" && mode != "Lemma" && mode != "Word+POS")
        throw Error("Count by takes Word, Lemma, POS or Word+POS, not \"" + mode + "\".");
    return normalized(t.word(text), cfg.get_case());
}

}  // namespace tess
