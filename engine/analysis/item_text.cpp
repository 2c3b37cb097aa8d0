/*
 * Counts the words of an item and builds the text it is compared under.
 */
#include "engine/analysis/item_text.h"

#include "engine/text/token_values.h"
#include "engine/text/utf8.h"
#include "engine/text/words.h"

namespace tess {

size_t word_count(std::string_view text) {
    size_t words = 0;
    bool in_word = false;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        bool space = utf8::is_whitespace(utf8::next(p, end));
        // A word counts at its first character, so " of  the " gives 2 and whitespace alone gives
        // 0.
        words += !space && !in_word;
        in_word = !space;
    }
    return words;
}

std::string item_text(std::string_view item, const AnalysisSettings& cfg) {
    return typed_value(squeeze_whitespace(item), cfg);
}

}  // namespace tess
