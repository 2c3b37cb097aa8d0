/*
 * Chooses a tokenizer from a document's language and the settings, and offers the ready patterns
 * behind that choice. Documents and bare texts go through the same language rule, so both are cut
 * alike; only annotated documents bypass it. Counting and tokenizing both rest on this choice.
 */
#include "engine/text/token_pattern.h"

#include <algorithm>

namespace tess {

const std::string ANY_SCRIPT_PATTERN = R"([\p{L}\p{M}\p{N}]+)";

const std::vector<PatternChoice>& token_pattern_choices() {
    // Built once, on the first call, so the returned reference stays valid. The second pattern
    // keeps "well-known" whole but leaves a hyphen at a word's end outside the token.
    static const std::vector<PatternChoice> choices = {
        {"Letters and digits of any script", ANY_SCRIPT_PATTERN},
        {"Words of any script with inner hyphens and apostrophes",
         R"([\p{L}\p{M}\p{N}]+(?:['\x{2019}-][\p{L}\p{M}\p{N}]+)*)"},
        {"Everything between spaces", R"(\S+)"},
        {"English letters, digits and hyphens", ENGLISH_PATTERN},
    };
    return choices;
}

namespace {

Tokenizer tokenizer_for_language(std::string_view language, const AnalysisSettings& cfg) {
    // Chinese and English are settled before auto_pattern is looked at, so a custom pattern
    // reaches only texts of other languages.
    if (language == "Chinese")
        return cfg.get_segment() ? Tokenizer::segmented_chinese(cfg.segment_dictionary) : Tokenizer::chinese();
    if (language == "English") return Tokenizer::english();
    if (cfg.get_auto_pattern())
        return cfg.get_segment() ? Tokenizer::segmented_letters(cfg.segment_dictionary) : Tokenizer::letters();
    return Tokenizer::of_pattern(token_pattern(cfg));
}

}  // namespace

std::string default_token_pattern(const Docs& docs) {
    const auto any = [&](std::string_view language) {
        return std::any_of(docs.begin(), docs.end(), [&](const DocPtr& d) { return d->language() == language; });
    };
    // One Chinese document decides for the whole corpus, even when the rest are English.
    if (any("Chinese")) return CHINESE_PATTERN;
    return any("Other") ? LETTERS_PATTERN : ENGLISH_PATTERN;
}

std::string token_pattern(const AnalysisSettings& cfg) {
    std::string pattern = cfg.get_token_pattern();
    return pattern.empty() ? ENGLISH_PATTERN : pattern;
}

Tokenizer document_pattern(const Document& d, const AnalysisSettings& cfg) {
    // An annotated text's tokens came with it: no pattern re-cuts them.
    if (d.annotation) return Tokenizer::annotated(*d.annotation);
    return tokenizer_for_language(d.language(), cfg);
}

void check_token_pattern(const AnalysisSettings& cfg) {
    // An empty custom pattern is checked as ENGLISH_PATTERN, because token_pattern puts that in
    // its place.
    if (!cfg.get_auto_pattern()) check_tokenizer(Tokenizer::of_pattern(token_pattern(cfg)));
}

TokenVector tokenize(std::string_view text, const AnalysisSettings& cfg) {
    // A throw-away document would only copy the text to learn its language.
    return _tokenize_pattern(text, tokenizer_for_language(identify_language(text), cfg));
}

std::vector<int64_t> token_counts(const Docs& docs, const AnalysisSettings& cfg) {
    std::vector<int64_t> counts;
    counts.reserve(docs.size());
    for (const DocPtr& d : docs) {
        int64_t n = 0;
        // Counts the spans as they are found, so no token list is built or cached.
        token_spans(d->text, document_pattern(*d, cfg), [&](const ScannedToken&) { ++n; });
        counts.push_back(n);
    }
    return counts;
}

}  // namespace tess
