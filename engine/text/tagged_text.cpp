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
    size_t at = begin;
    for_each_annotated_token(text, a, annotated_token_at(text, a, begin), [&](size_t i, const ScannedToken& t) {
        if (t.byte_start >= end) return false;
        const size_t stop = std::min(t.byte_end, end);
        out.append(text.substr(at, stop - at));
        at = stop;
        if (t.byte_end <= end && !a.pos(i).empty()) {
            out += TAG_JOIN;
            out += a.pos(i);
        }
        return true;
    });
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

}  // namespace tess
