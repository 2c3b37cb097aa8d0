/*
 * Defines the pattern texts and keys that identify tokenizers, builds the tokenizers that need
 * more than a fixed key, and answers questions about a kind. A key doubles as the expression only
 * for a custom tokenizer.
 */
#include "engine/text/tokenizer.h"

#include <utility>

namespace tess {

const std::string CHINESE_PATTERN = R"([\u4e00-\u9fa5Ａ-ＺA-Za-zａ-ｚ0-9０-９\.%％]+)";
const std::string ENGLISH_PATTERN = "[A-Za-z0-9-]+";
const std::string LETTERS_PATTERN = R"([\p{L}\p{M}\p{Nd}\x{200C}\x{200D}-]+)";
// Begin as no expression can: "(*segmented words)" is no verb of the expression library.
const std::string SEGMENTED_CHINESE = "(*segmented words)" + CHINESE_PATTERN;
// Strings in one file are initialized in the order they are defined, so the patterns must stay
// above the keys built from them.
const std::string SEGMENTED_LETTERS = "(*segmented words)" + LETTERS_PATTERN;
const std::string ANNOTATED_TOKENS = "(*annotated tokens)";

namespace {

std::string with_words(const std::string& key, const SegmentWordsPtr& words) {
    return words ? key + words->key() : key;
}

}  // namespace

Tokenizer Tokenizer::segmented_chinese(SegmentWordsPtr words) {
    // The key is built before words is moved from; afterwards the pointer would be null and the
    // words' key lost.
    std::string key = with_words(SEGMENTED_CHINESE, words);
    return {Kind::SegmentedChinese, std::move(key), std::move(words)};
}

Tokenizer Tokenizer::segmented_letters(SegmentWordsPtr words) {
    std::string key = with_words(SEGMENTED_LETTERS, words);
    return {Kind::SegmentedLetters, std::move(key), std::move(words)};
}

// The comparison is of text alone: "[A-Za-z0-9-]+" becomes English, while "[0-9A-Za-z-]+" stays
// Custom.
Tokenizer Tokenizer::of_pattern(std::string pattern) {
    if (pattern == ENGLISH_PATTERN) return english();
    if (pattern == CHINESE_PATTERN) return chinese();
    if (pattern == LETTERS_PATTERN) return letters();
    return {Kind::Custom, std::move(pattern)};
}

const std::string& Tokenizer::expression() const {
    // Static, so that the returned reference stays valid after the call.
    static const std::string none;
    return kind_ == Kind::Custom ? key_ : none;
}

// Segmenting kinds give none because they cut a run further, so a run need not be one token.
std::optional<BuiltinPattern> Tokenizer::builtin() const {
    switch (kind_) {
    case Kind::English: return BuiltinPattern::English;
    case Kind::Chinese: return BuiltinPattern::Chinese;
    case Kind::Letters: return BuiltinPattern::Letters;
    case Kind::SegmentedChinese:
    case Kind::SegmentedLetters:
    case Kind::Custom:
    case Kind::Annotated: return std::nullopt;
    }
    return std::nullopt;
}

// Not the opposite of builtin(): a Custom tokenizer has no built-in scan and does not promise
// words either.
bool Tokenizer::makes_words() const {
    switch (kind_) {
    case Kind::SegmentedChinese:
    case Kind::SegmentedLetters:
    case Kind::Annotated: return true;
    case Kind::English:
    case Kind::Chinese:
    case Kind::Letters:
    case Kind::Custom: return false;
    }
    return false;
}

}  // namespace tess
