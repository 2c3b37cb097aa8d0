#pragma once
// What a token counts as under a request's `mode` ("Count by"): its word, its lemma, its tag, or
// its word and tag joined as "word_TAG". `case` applies to words and lemmas, never to tags. A plain
// text has neither lemmas nor tags: by lemma its tokens count as their words, by word and tag as
// their words alone, and by tag not at all (the analyses that count refuse such a text first).
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/records/settings.h"
#include "engine/text/document.h"
#include "engine/text/tokenize.h"

namespace tess {

enum class CountBy { word, lemma, pos, word_pos };

// The mode of the settings; fails with a sentence for a mode that is none of "Word", "Lemma",
// "POS" and "Word+POS".
CountBy count_by(const AnalysisSettings& cfg);
// Fails as count_by does.
void check_mode(const AnalysisSettings& cfg);
// Fails with a sentence naming the count-by choice when `cfg` counts by tag and a text of `docs`
// has no annotation.
void check_tagged(const Docs& docs, const AnalysisSettings& cfg);

// What joins a word and its tag under "Word+POS", and in the tagged form of contexts.
inline constexpr std::string_view TAG_JOIN = "_";

// The values of one document's tokens (the list its document_pattern makes) under a request.
class TokenValues {
public:
    TokenValues(const Document& d, const AnalysisSettings& cfg);
    // The value of token `i` whose word is `word`, viewing the text or the annotation, or written
    // into `buf`; empty when the token has no value (no tag, counting by tag): it is left out.
    std::string_view of(size_t i, std::string_view word, std::string& buf) const;
    std::string_view of(size_t i, const Token& t, std::string& buf) const { return of(i, t.word(text_), buf); }
    CountBy by() const { return by_; }

private:
    std::string_view text_;
    const Annotation* annotation_;
    CountBy by_;
    bool case_sensitive_;
};

// A text typed by the user (a list item, a term, a collocate; N-grams as values joined by single
// spaces) as the value it must equal: case-folded as `case` says, except the tags: a whole value
// under "POS", the part after the last "_" of each word under "Word+POS".
std::string typed_value(std::string_view typed, const AnalysisSettings& cfg);

// The count of tokens of `docs` that counting by tag leaves out (those without a tag).
size_t untagged_tokens(const Docs& docs);
// The note's sentences on what a table counted: none by word, so that such a table reads as it
// always has; otherwise what the terms are and, by tag, how many tokens without one were left out.
std::string count_by_note(size_t untagged, const AnalysisSettings& cfg);

}  // namespace tess
