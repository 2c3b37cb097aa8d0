#pragma once
// The token records of an annotated text (annotation.h), made from its words' lengths: exactly its
// annotated tokens, in order, no token pattern involved. An N-gram break comes before the first
// token of each sentence and on both sides of a token whose word holds no letter, mark or digit
// (punctuation), where the gap rule would place one in a plain text. Making them costs a step per
// token and reads no character of the text but the separators.
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "engine/text/annotation.h"
#include "engine/text/builtin_scanner.h"

namespace tess {

// Calls fn(index, const ScannedToken&) for the tokens from index `first` on, in order; fn may
// return bool, false to stop.
template <class Fn>
void for_each_annotated_token(std::string_view text, const Annotation& a, size_t first, Fn&& fn) {
    if (first >= a.tokens.size()) return;
    const size_t mark = first / Annotation::MARK_EVERY;
    size_t i = mark * Annotation::MARK_EVERY;
    size_t byte = a.marks[mark].byte;
    int64_t point = a.marks[mark].point;
    const Vocabulary& strings = *a.strings;
    bool previous_wordlike = i == 0 || strings.wordlike(a.tokens[i - 1].word);
    for (; i < a.tokens.size(); ++i) {
        const uint32_t w = a.tokens[i].word;
        const bool wordlike = strings.wordlike(w);
        const bool sentence_start = i > 0 && text[byte - 1] == '\n';
        const size_t bytes = strings.at(w).size();
        const int64_t points = strings.points(w);
        if (i >= first) {
            const ScannedToken t{byte, byte + bytes, point, point + points,
                                 sentence_start || !wordlike || !previous_wordlike};
            if constexpr (std::is_same_v<std::invoke_result_t<Fn&, size_t, const ScannedToken&>, bool>) {
                if (!fn(i, t)) return;
            } else {
                fn(i, t);
            }
        }
        // The separator after a word is one byte and one code point, a space or a line feed.
        byte += bytes + 1;
        point += points + 1;
        previous_wordlike = wordlike;
    }
}

// The index of the first token that ends after byte offset `byte` (the token count when none does).
size_t annotated_token_at(std::string_view text, const Annotation& a, size_t byte);

}  // namespace tess
