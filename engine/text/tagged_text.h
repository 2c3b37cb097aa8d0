#pragma once
// The words of an annotated text shown with their annotation: contexts in the tagged form
// ("word_TAG", as "Show tags" asks), and the word, tag and lemma of each token of a stretch (the
// details of a concordance line). Both find the first token of a stretch from the annotation's
// marks, so they cost the stretch and at most a mark's tokens before it, whatever the text's size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/document.h"

namespace tess {

// Appends the text of [begin, end) (byte offsets at character starts) to `out`, each token that
// ends inside it followed by "_" and its tag when it has one. A plain text is appended as it is.
void append_tagged(std::string& out, const Document& d, size_t begin, size_t end);

// One token of an annotated text with its annotation; views into the document.
struct AnnotatedWord {
    std::string_view word;
    std::string_view tag;    // empty when it has none
    std::string_view lemma;  // empty when it has none
    int64_t start;           // code points
    int64_t end;
    bool in_hit = false;  // annotated_words_around: the token overlaps the hit
};

// The tokens that overlap [begin, end) (byte offsets), in order; none for a plain text.
std::vector<AnnotatedWord> annotated_words(const Document& d, size_t begin, size_t end);
// The tokens of a concordance line: those that overlap the hit at [start, end) code points, with
// up to `span` tokens before and after them, in order; none for a plain text.
std::vector<AnnotatedWord> annotated_words_around(const Document& d, int64_t start, int64_t end, int64_t span);

}  // namespace tess
