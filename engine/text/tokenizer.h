#pragma once
// How a text is cut into tokens, as a value: the kind of tokenizer and the key under which caches
// hold its tokens. A pattern text or a setting is resolved into one once (token_pattern.h picks it
// per document), and everything after asks the value, never the text, which scanner to run.
//
// Adding a kind of tokenizer:
//   1. an enumerator in Tokenizer::Kind, a named constructor below that gives its key (a text no
//      other tokenizer has, since the token cache, the list cache and the list key compare keys
//      alone), and its answers in tokenizer.cpp (-Wswitch names every switch that misses it);
//   2. its scan in token_spans (tokenize.h), which calls fn for each token with break_before;
//   3. the rule that gives it to a document in document_pattern (token_pattern.cpp), with the
//      setting that asks for it when one does (a new field of AnalysisSettings).
// The analyses need nothing more: they tokenize and count through token_spans and tokenize_into.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/text/annotation.h"
#include "engine/text/builtin_scanner.h"
#include "engine/text/segment_words.h"

namespace tess {

// The built-in patterns' texts: the window shows them in its token-pattern field, so they are exact,
// and a pattern of exactly one of these texts is resolved into that built-in tokenizer.
extern const std::string CHINESE_PATTERN;
extern const std::string ENGLISH_PATTERN;
// The letters, combining marks and decimal digits of every script, the hyphen-minus, and the
// zero-width non-joiner and joiner: the pattern of texts neither English nor Chinese while the
// token pattern follows the corpus. On ASCII it takes exactly ENGLISH_PATTERN's tokens.
extern const std::string LETTERS_PATTERN;
// The key of Chinese texts segmented into words: the Chinese pattern's runs, with Japanese kana,
// cut into dictionary words (segment.h). It names no expression; it stands beside the pattern
// texts as a key only.
extern const std::string SEGMENTED_CHINESE;
// The key of other texts segmented into words: LETTERS_PATTERN's runs, their stretches of scripts
// written without spaces cut into dictionary words.
extern const std::string SEGMENTED_LETTERS;
// The key of an annotated text's own tokens (annotation.h), which came with it and are never cut
// from its letters; like SEGMENTED_CHINESE it names no expression.
extern const std::string ANNOTATED_TOKENS;

class Tokenizer {
public:
    enum class Kind : uint8_t {
        English,           // the maximal runs of ENGLISH_PATTERN's characters
        Chinese,           // the maximal runs of CHINESE_PATTERN's characters (a clause is a token)
        SegmentedChinese,  // those runs, with Japanese kana, cut into dictionary words
        Letters,           // the maximal runs of LETTERS_PATTERN's characters
        SegmentedLetters,  // those runs with their stretches of Japanese, Thai, Lao, Khmer and
                           // Myanmar (and Chinese characters) cut into dictionary words
        Custom,            // the matches of a user's expression, whitespace-only matches left out
        Annotated,         // the tokens an annotated text came with (annotated_tokens.h)
    };

    static Tokenizer english() { return {Kind::English, ENGLISH_PATTERN}; }
    static Tokenizer chinese() { return {Kind::Chinese, CHINESE_PATTERN}; }
    static Tokenizer letters() { return {Kind::Letters, LETTERS_PATTERN}; }
    // The segmenting tokenizers take the user's words first where `words` are given; their key
    // then ends in the words' own key.
    static Tokenizer segmented_chinese(SegmentWordsPtr words = {});
    static Tokenizer segmented_letters(SegmentWordsPtr words = {});
    // The tokens of the text that `annotation` belongs to; the annotation must outlive the value.
    static Tokenizer annotated(const Annotation& annotation) {
        Tokenizer t{Kind::Annotated, ANNOTATED_TOKENS};
        t.annotation_ = &annotation;
        return t;
    }
    // The tokenizer of a token pattern: built-in when the text is exactly CHINESE_PATTERN,
    // ENGLISH_PATTERN or LETTERS_PATTERN (another text that matches the same runs is still
    // custom), otherwise the expression itself. Compiles nothing; check_tokenizer (tokenize.h) does.
    static Tokenizer of_pattern(std::string pattern);

    Kind kind() const { return kind_; }
    // What the token cache, the list cache and the list key hold its tokens under: the pattern's
    // text, or SEGMENTED_CHINESE. Unchanged from when these keys were the pattern texts themselves.
    const std::string& key() const { return key_; }
    // The expression of a custom tokenizer (its key); empty for the others.
    const std::string& expression() const;
    // The user's words that a segmenting tokenizer takes first; null for none (and for the others).
    const SegmentWords* words() const { return words_.get(); }
    // The built-in scan whose runs are exactly this tokenizer's tokens, for the paths that read
    // tokens straight from the text (the fast list count, a search's contexts read outwards).
    std::optional<BuiltinPattern> builtin() const;
    // Whether its tokens are words, so that terms match them whole and never begin inside one.
    bool makes_words() const;
    // The annotation whose tokens an annotated tokenizer gives; null for the others.
    const Annotation* annotation() const { return annotation_; }

    // The key tells tokenizers apart, the user's words included.
    bool operator==(const Tokenizer& other) const { return kind_ == other.kind_ && key_ == other.key_; }

private:
    Tokenizer(Kind kind, std::string key, SegmentWordsPtr words = {})
        : kind_(kind), key_(std::move(key)), words_(std::move(words)) {}
    Kind kind_;
    std::string key_;
    SegmentWordsPtr words_;
    const Annotation* annotation_ = nullptr;
};

}  // namespace tess
