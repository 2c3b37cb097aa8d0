#pragma once
// Annotated texts: texts whose tokens came with their part-of-speech tags and lemmas (tagged,
// vertical and CoNLL-U files) instead of being cut by a token pattern.
//
// An annotated document keeps its words as prose in its text (the words joined by single spaces,
// each sentence on a line of its own) and beside it one Annotation: for each token three ids
// (word, lemma, tag) into a Vocabulary that the texts opened together share, so that a string is
// held once however many texts use it. Token records (offsets and breaks) are not kept: they follow
// from the text and the words' lengths and are made whenever the text is tokenized, as a plain
// text's are, so an annotated token costs 12 bytes at rest.
//
// Invariant of every Annotation (the builder makes it so, restore_annotation checks it): the text
// is exactly the tokens' words in order, with one space between two words of a sentence and one
// line feed between sentences, and nothing else; no word is empty or holds a line feed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

// The strings of annotations, each held once, by dense id in first-seen order; id 0 is the empty
// string (no tag, no lemma). About 8 bytes a string beside its bytes. Immutable once built.
class Vocabulary {
public:
    static constexpr uint32_t EMPTY = 0;

    Vocabulary();
    size_t size() const { return ends_.size(); }
    std::string_view at(uint32_t id) const {
        const uint32_t begin = id == 0 ? 0 : ends_[id - 1];
        return std::string_view(bytes_).substr(begin, ends_[id] - begin);
    }
    // The string's length in code points.
    uint32_t points(uint32_t id) const { return shapes_[id] & ~WORDLIKE; }
    // Whether the string holds a letter, a mark or a digit of any script. A token whose word holds
    // none (punctuation) has an N-gram break on both sides, as the gap before and after a
    // punctuation mark of a plain text has.
    bool wordlike(uint32_t id) const { return (shapes_[id] & WORDLIKE) != 0; }
    size_t memory_bytes() const;

private:
    friend class VocabularyBuilder;
    static constexpr uint32_t WORDLIKE = 0x80000000u;
    std::string bytes_;
    std::vector<uint32_t> ends_;    // end of string i in bytes_
    std::vector<uint32_t> shapes_;  // code points, with WORDLIKE set for a word-like string
};

// One token of an annotated text: ids into its annotation's strings.
struct TokenTags {
    uint32_t word;
    uint32_t lemma;  // Vocabulary::EMPTY when the token has none
    uint32_t pos;    // Vocabulary::EMPTY when the token has no tag
    bool operator==(const TokenTags&) const = default;
};

// Where a token starts in its text, in bytes and in code points.
struct TokenMark {
    uint32_t byte;
    uint32_t point;
    bool operator==(const TokenMark&) const = default;
};

using VocabularyPtr = std::shared_ptr<const Vocabulary>;

struct Annotation {
    // A mark is kept for every this many tokens, so that the tokens about a place of the text are
    // found without walking from its start (a tagged context, the details of a line): 8 bytes
    // per 128 tokens.
    static constexpr size_t MARK_EVERY = 128;

    VocabularyPtr strings;          // never null; often shared with other texts
    std::vector<TokenTags> tokens;  // in text order
    std::vector<TokenMark> marks;   // the start of tokens 0, MARK_EVERY, 2 * MARK_EVERY, ...
    size_t untagged = 0;            // tokens without a tag

    std::string_view word(size_t i) const { return strings->at(tokens[i].word); }
    std::string_view lemma(size_t i) const { return strings->at(tokens[i].lemma); }
    std::string_view pos(size_t i) const { return strings->at(tokens[i].pos); }
    // The bytes of the text's own part: its ids and marks, not the vocabulary it may share.
    size_t memory_bytes() const { return tokens.capacity() * sizeof(TokenTags) + marks.capacity() * sizeof(TokenMark); }
};
using AnnotationPtr = std::shared_ptr<const Annotation>;

// What the readers of annotated files give: the document's text and its annotation, with a
// vocabulary of its own until share_vocabulary joins it to others'.
struct AnnotatedText {
    std::string text;
    std::shared_ptr<Annotation> annotation;
};

// Interns strings into a Vocabulary; lookups hash the bytes already held, so adding a string seen
// before allocates nothing.
class VocabularyBuilder {
public:
    VocabularyBuilder();
    // Room for about `strings` strings before the table grows.
    void reserve(size_t strings);
    uint32_t intern(std::string_view s);
    Vocabulary finish();
    const Vocabulary& current() const { return v_; }

private:
    void grow();
    Vocabulary v_;
    std::vector<uint32_t> slots_;  // id + 1, or 0 for an empty slot
};

// Builds an annotated text token by token, in text order.
class AnnotatedTextBuilder {
public:
    // Room for `tokens` tokens and `text_bytes` of text: readers count first, so nothing grows twice.
    void reserve(size_t tokens, size_t text_bytes);
    // Appends a token. `word` must be non-empty valid UTF-8 without a line feed; `tag` and `lemma`
    // may be empty.
    void add(std::string_view word, std::string_view tag, std::string_view lemma);
    // Ends the current sentence: the next token starts a new line. Nothing when no token came
    // since the last end, so sentences are never empty.
    void end_sentence() { sentence_open_ = false; }
    size_t token_count() const { return tokens_.size(); }
    // The text and its annotation; fails with a sentence for a text of 4 GiB or more.
    AnnotatedText finish();

private:
    std::string text_;
    std::vector<TokenTags> tokens_;
    std::vector<TokenMark> marks_;
    VocabularyBuilder strings_;
    uint64_t points_ = 0;  // code points of text_
    bool sentence_open_ = false;
};

// Gives the annotations one vocabulary, their ids mapped over, in the order given (so the ids are
// those one builder would have given them); an annotation's own strings are let go as it is taken.
void share_vocabulary(const std::vector<Annotation*>& annotations);

// A vocabulary as another process or a file gave it: its strings, the first of them empty, none
// holding a tab or a line feed; equal strings are held once, and `ids` maps the given ids to the
// vocabulary's. Fails with a sentence for strings that are not such.
struct RestoredVocabulary {
    VocabularyPtr strings;
    std::vector<uint32_t> ids;
};
RestoredVocabulary restore_vocabulary(const std::vector<std::string>& strings);
// The annotation of `text` from its tokens' ids into the given strings. Fails with a sentence
// unless the ids name strings, every word is a non-empty string, and the text is exactly the words
// joined as the builder joins them.
AnnotationPtr restore_annotation(std::string_view text, const RestoredVocabulary& strings,
                                 std::vector<TokenTags> tokens);

// The annotation as lines of text: a line "word TAB tag TAB lemma" a token, each ended by a line
// feed, and an empty line before the first token of every sentence but the first. A field never
// holds a tab or a line feed (the readers split at them), so the lines read back exactly.
void append_annotation_lines(std::string& out, std::string_view text, const Annotation& annotation);
// Reads such lines back; fails with a sentence naming the first line that is not of that form.
AnnotatedText annotation_from_lines(std::string_view lines);

}  // namespace tess
