/*
 * Splits an item into words, counts them and joins them into the text used for comparison. The
 * words are views into the caller's text and must not outlive it.
 */
#include "user_items.h"

#include "casefold.h"
#include "utf8.h"

namespace tess {

std::vector<std::string_view> item_words(std::string_view item) {
    std::vector<std::string_view> words;
    const char* begin = item.data();
    const char* end = begin + item.size();
    // Start of the word being read, or null between words.
    const char* word = nullptr;
    for (const char* p = begin; p < end;) {
        const char* here = p;
        bool space = utf8::is_whitespace(utf8::next(p, end));
        if (space && word) {
            words.emplace_back(word, static_cast<size_t>(here - word));
            word = nullptr;
        } else if (!space && !word) {
            word = here;
        }
    }
    // A word that reaches the end of the text meets no whitespace to close it.
    if (word) words.emplace_back(word, static_cast<size_t>(end - word));
    return words;
}

size_t word_count(std::string_view text) { return item_words(text).size(); }

std::string item_text(std::string_view item, bool case_sensitive) {
    std::string joined;
    for (auto w : item_words(item)) {
        if (!joined.empty()) joined += ' ';
        joined += w;
    }
    return normalized(joined, case_sensitive);
}

}  // namespace tess
