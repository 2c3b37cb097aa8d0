#include "engine/text/tokenize.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/records/errors.h"
#include "engine/records/parallel.h"
#include "engine/text/annotated_tokens.h"
#include "engine/text/builtin_scanner.h"
#include "engine/text/casefold.h"
#include "engine/text/expression.h"
#include "engine/text/segment.h"
#include "engine/text/utf8.h"

namespace tess {

// The window shows these texts and the tokenizer recognises them by equality, so they are exact.
const std::string CHINESE_PATTERN = R"([\u4e00-\u9fa5Ａ-ＺA-Za-zａ-ｚ0-9０-９\.%％]+)";
const std::string ENGLISH_PATTERN = "[A-Za-z0-9-]+";
const std::string SEGMENTED_CHINESE = "(*segmented words)" + CHINESE_PATTERN;
const std::string ANNOTATED_TOKENS = "(*annotated tokens)";
const std::string ANY_SCRIPT_PATTERN = R"([\p{L}\p{M}\p{N}]+)";

const std::vector<PatternChoice>& token_pattern_choices() {
    static const std::vector<PatternChoice> choices = {
        {"Letters and digits of any script", ANY_SCRIPT_PATTERN},
        {"Words of any script with inner hyphens and apostrophes",
         R"([\p{L}\p{M}\p{N}]+(?:['\x{2019}-][\p{L}\p{M}\p{N}]+)*)"},
        {"Everything between spaces", R"(\S+)"},
        {"English letters, digits and hyphens", ENGLISH_PATTERN},
    };
    return choices;
}

std::optional<BuiltinPattern> builtin_pattern(std::string_view pattern) {
    if (pattern == ENGLISH_PATTERN) return BuiltinPattern::English;
    if (pattern == CHINESE_PATTERN) return BuiltinPattern::Chinese;
    return std::nullopt;
}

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
    [[gnu::always_inline]] void add(size_t byte_start, size_t byte_end, int64_t start, int64_t end, bool break_before) {
        if (byte_end >= reserve_at_) reserve(byte_end);
        tokens_.push_back(Token{static_cast<uint32_t>(byte_start), static_cast<uint32_t>(byte_end),
                                static_cast<uint32_t>(start), static_cast<uint32_t>(end), break_before});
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

std::string pattern_for_language(std::string_view language, const AnalysisSettings& cfg) {
    if (language == "Chinese") return cfg.get_segment() ? SEGMENTED_CHINESE : CHINESE_PATTERN;
    if (language == "English" || cfg.get_auto_pattern()) return ENGLISH_PATTERN;
    return token_pattern(cfg);
}

TokenList share(TokenVector tokens) { return std::make_shared<const TokenVector>(std::move(tokens)); }

}  // namespace

void require_token_offsets_fit(std::string_view text) {
    if (text.size() >= std::numeric_limits<uint32_t>::max())
        throw Error("The text is larger than 4 GiB and cannot be tokenized. Split it before analysing.");
}

void token_spans(std::string_view text, const std::string& pattern, const std::function<void(const TokenSpan&)>& fn) {
    if (pattern == ANNOTATED_TOKENS)
        throw Error("The tokens of an annotated text come with the text, not from its letters.");
    if (pattern == SEGMENTED_CHINESE) {
        segment_chinese(text, [&](const ScannedToken& t) { fn(TokenSpan{t.start, t.end, t.byte_start, t.byte_end}); });
        return;
    }
    if (auto builtin = builtin_pattern(pattern)) {
        scan_builtin(text, *builtin, [&](const ScannedToken& t) {
            fn(TokenSpan{t.start, t.end, t.byte_start, t.byte_end});
        });
        return;
    }
    // Tokens never depend on the Case setting, so custom patterns are always case-sensitive.
    RegexPtr compiled = rx(pattern);
    if (compiled->matches_empty()) throw Error(EMPTY_MATCH);
    for_each_span(*compiled, text, [&](const Span& s) {
        if (s.start == s.end) throw Error(EMPTY_MATCH);
        if (whitespace_only(s.text)) return true;
        auto byte_start = static_cast<size_t>(s.text.data() - text.data());
        fn(TokenSpan{s.start, s.end, byte_start, byte_start + s.text.size()});
        return true;
    });
}

bool ngram_break(std::string_view gap) {
    const char* p = gap.data();
    const char* end = p + gap.size();
    while (p < end)
        if (breaks_ngram(utf8::next(p, end))) return true;
    return false;
}

void tokenize_into(std::string_view text, const std::string& pattern, TokenVector& tokens) {
    require_token_offsets_fit(text);
    TokenSink sink(text.size(), tokens);
    if (pattern == SEGMENTED_CHINESE) {
        segment_chinese(
            text, [&](const ScannedToken& t) { sink.add(t.byte_start, t.byte_end, t.start, t.end, t.break_before); });
        return;
    }
    if (auto builtin = builtin_pattern(pattern)) {
        scan_builtin(text, *builtin, [&](const ScannedToken& t) {
            sink.add(t.byte_start, t.byte_end, t.start, t.end, t.break_before);
        });
        return;
    }
    // Whitespace matches skipped by token_spans stay inside the gap, so a skipped line break
    // still breaks N-grams.
    size_t previous_end = 0;
    token_spans(text, pattern, [&](const TokenSpan& s) {
        size_t gap_start = std::min(previous_end, s.byte_start);
        sink.add(s.byte_start, s.byte_end, s.start, s.end,
                 ngram_break(text.substr(gap_start, s.byte_start - gap_start)));
        previous_end = s.byte_end;
    });
}

void tokenize_document_into(const Document& d, const std::string& pattern, TokenVector& tokens) {
    if (pattern == ANNOTATED_TOKENS && d.annotation) {
        annotated_tokens_into(d.text, *d.annotation, tokens);
        return;
    }
    tokenize_into(d.text, pattern, tokens);
}

TokenVector tokenize_document(const Document& d, const std::string& pattern) {
    if (pattern == ANNOTATED_TOKENS && d.annotation) {
        TokenVector tokens;
        annotated_tokens_into(d.text, *d.annotation, tokens);
        return tokens;
    }
    return _tokenize_pattern(d.text, pattern);
}

TokenVector _tokenize_pattern(std::string_view text, const std::string& pattern) {
    // Grown in a vector kept between calls and copied out at its exact size: one allocation per
    // list instead of a chain of reallocations, and no slack in lists that the caches keep. The
    // kept vector is dropped after a very large text so that it does not pin that memory.
    constexpr size_t KEEP_TOKENS = size_t{1} << 18;
    thread_local TokenVector scratch;
    tokenize_into(text, pattern, scratch);
    TokenVector tokens(scratch.begin(), scratch.end());
    if (scratch.capacity() > KEEP_TOKENS) TokenVector().swap(scratch);
    return tokens;
}

std::string default_token_pattern(const Docs& docs) {
    bool chinese = std::any_of(docs.begin(), docs.end(), [](const DocPtr& d) { return d->language() == "Chinese"; });
    return chinese ? CHINESE_PATTERN : ENGLISH_PATTERN;
}

std::string token_pattern(const AnalysisSettings& cfg) {
    std::string pattern = cfg.get_token_pattern();
    return pattern.empty() ? ENGLISH_PATTERN : pattern;
}

std::string document_pattern(const Document& d, const AnalysisSettings& cfg) {
    if (d.annotation) return ANNOTATED_TOKENS;
    return pattern_for_language(d.language(), cfg);
}

void check_token_pattern(const AnalysisSettings& cfg) {
    if (cfg.get_auto_pattern()) return;
    const std::string pattern = token_pattern(cfg);
    if (builtin_pattern(pattern) || pattern == SEGMENTED_CHINESE) return;
    if (rx(pattern)->matches_empty()) throw Error(EMPTY_MATCH);
}

TokenVector tokenize(std::string_view text, const AnalysisSettings& cfg) {
    // A throw-away document would only copy the text to learn its language.
    return _tokenize_pattern(text, pattern_for_language(identify_language(text), cfg));
}

std::vector<int64_t> token_counts(const Docs& docs, const AnalysisSettings& cfg) {
    std::vector<int64_t> counts;
    counts.reserve(docs.size());
    for (const DocPtr& d : docs) {
        int64_t n = 0;
        std::string pattern = document_pattern(*d, cfg);
        if (d->annotation)
            n = static_cast<int64_t>(d->annotation->tokens.size());
        else if (auto builtin = builtin_pattern(pattern))
            scan_builtin(d->text, *builtin, [&](const ScannedToken&) { ++n; });
        else
            token_spans(d->text, pattern, [&](const TokenSpan&) { ++n; });
        counts.push_back(n);
    }
    return counts;
}

std::string token_value(const Token& t, std::string_view text, const AnalysisSettings& cfg) {
    const std::string mode = cfg.get_mode();
    if (mode == "POS") return {};  // a plain text's token has no tag
    if (mode != "Word" && mode != "Lemma" && mode != "Word+POS")
        throw Error("Count by takes Word, Lemma, POS or Word+POS, not \"" + mode + "\".");
    return normalized(t.word(text), cfg.get_case());
}

TokenList TokenCache::get(const DocPtr& d, const AnalysisSettings& cfg) { return get(d, cfg, nullptr); }

TokenList TokenCache::find(const Document& d, const std::string& pattern) const {
    auto hit = std::find_if(entries_.begin(), entries_.end(),
                            [&](const Entry& e) { return e.id == d.id() && e.pattern == pattern; });
    return hit == entries_.end() ? nullptr : hit->tokens;
}

TokenList TokenCache::get(const DocPtr& d, const AnalysisSettings& cfg, TokenList made) {
    std::string pattern = document_pattern(*d, cfg);
    auto hit = std::find_if(entries_.begin(), entries_.end(),
                            [&](const Entry& e) { return e.id == d->id() && e.pattern == pattern; });
    if (hit != entries_.end()) {
        std::rotate(hit, hit + 1, entries_.end());
        return entries_.back().tokens;
    }
    TokenList tokens = made ? std::move(made) : share(tokenize_document(*d, pattern));
    auto count = static_cast<int64_t>(tokens->size());
    // A list larger than the whole bound is handed out without displacing anything.
    if (count <= max_tokens_) {
        while (!entries_.empty() && size_ + count > max_tokens_) {
            size_ -= static_cast<int64_t>(entries_.front().tokens->size());
            entries_.erase(entries_.begin());
        }
        entries_.push_back(Entry{d->id(), std::move(pattern), d, tokens});
        size_ += count;
    }
    return tokens;
}

bool TokenCache::contains(const Document& d, const std::string& pattern) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.id == d.id() && e.pattern == pattern; });
}

Prepared prepare(const Docs& docs, const AnalysisSettings& cfg, TokenCache* cache, const ProgressReport& progress) {
    // Tokenized on every core; the cache is consulted and filled in document order afterwards, so
    // it ends as a plain loop would leave it.
    std::vector<TokenList> made(docs.size());
    ProgressCount count(progress, docs.size());
    parallel_for(docs.size(), [&](size_t i) {
        const DocPtr& d = docs[i];
        std::string pattern = document_pattern(*d, cfg);
        if (!cache || !cache->find(*d, pattern)) made[i] = share(tokenize_document(*d, pattern));
        count.step();
    });
    Prepared prepared;
    prepared.reserve(docs.size());
    for (size_t i = 0; i < docs.size(); ++i)
        prepared.emplace_back(docs[i], cache ? cache->get(docs[i], cfg, std::move(made[i])) : std::move(made[i]));
    return prepared;
}

}  // namespace tess
