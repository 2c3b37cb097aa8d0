/*
 * Reads stretches of an annotated document by walking its tokens from the one found at a starting
 * byte until a callback returns false. One function copies the text with tags put in after the
 * tokens; the other two collect each token's word, tag and lemma. The collected words are views,
 * so the document must outlive them.
 */
#include "engine/text/tagged_text.h"

#include <algorithm>

#include "engine/text/annotated_tokens.h"
#include "engine/text/token_values.h"

namespace tess {

void append_tagged(std::string& out, const Document& d, size_t begin, size_t end) {
    const std::string_view text = d.text;
    end = std::min(end, text.size());
    if (begin >= end) return;
    if (!d.annotation) {
        out.append(text.substr(begin, end - begin));
        return;
    }
    const Annotation& a = *d.annotation;
    // The first byte not yet copied. Each step copies from here to the token's end, which carries
    // along the spaces between tokens.
    size_t at = begin;
    for_each_annotated_token(text, a, annotated_token_at(text, a, begin), [&](size_t i, const ScannedToken& t) {
        if (t.byte_start >= end) return false;
        const size_t stop = std::min(t.byte_end, end);
        out.append(text.substr(at, stop - at));
        at = stop;
        // A token cut off by `end` is copied in part and gets no tag.
        if (t.byte_end <= end && !a.pos(i).empty()) {
            out += TAG_JOIN;
            out += a.pos(i);
        }
        return true;
    });
    // Copies what follows the last token taken, or the whole stretch when it has none.
    out.append(text.substr(at, end - at));
}

std::vector<AnnotatedWord> annotated_words(const Document& d, size_t begin, size_t end) {
    std::vector<AnnotatedWord> out;
    if (!d.annotation) return out;
    const Annotation& a = *d.annotation;
    for_each_annotated_token(d.text, a, annotated_token_at(d.text, a, begin), [&](size_t i, const ScannedToken& t) {
        if (t.byte_start >= end) return false;
        out.push_back(AnnotatedWord{a.word(i), a.pos(i), a.lemma(i), t.start, t.end});
        return true;
    });
    return out;
}

std::vector<AnnotatedWord> annotated_words_around(const Document& d, int64_t start, int64_t end, int64_t span) {
    std::vector<AnnotatedWord> out;
    if (!d.annotation || d.annotation->tokens.empty()) return out;
    const Annotation& a = *d.annotation;
    const auto begin_byte = static_cast<size_t>(d.byte_offset(start));
    const auto end_byte = static_cast<size_t>(d.byte_offset(std::max(start, end)));
    const size_t first_hit = annotated_token_at(d.text, a, begin_byte);
    const size_t reach = static_cast<size_t>(std::max<int64_t>(0, span));
    // Stops at the first token instead of wrapping below zero: hit 2 with reach 5 starts at 0.
    const size_t first = first_hit - std::min(first_hit, reach);
    size_t after = 0;  // tokens taken after the hit
    for_each_annotated_token(d.text, a, first, [&](size_t i, const ScannedToken& t) {
        // An empty hit at a token's start overlaps nothing, so the token found there counts as the
        // hit.
        const bool in_hit =
            t.byte_end > begin_byte && (t.byte_start < end_byte || (i == first_hit && begin_byte == end_byte));
        const bool past = !in_hit && i >= first_hit;
        if (past && after++ >= reach) return false;
        out.push_back(AnnotatedWord{a.word(i), a.pos(i), a.lemma(i), t.start, t.end, in_hit});
        return true;
    });
    return out;
}

}  // namespace tess
