#pragma once
// How well Chinese word segmentation agrees with hand-segmented sentences: each sentence's words
// are joined into unsegmented text, the text is tokenized as a segmented Chinese text would be,
// and the words holding Chinese characters are compared as a bag (a multiset) per sentence.
// Used by the benchmark that reports the figures and by the test that guards them.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/han.h"
#include "engine/text/tokenize.h"
#include "engine/text/utf8.h"

namespace segment_score {

using Sentence = std::vector<std::string>;

struct Score {
    int64_t sentences = 0;
    int64_t gold = 0;     // hand-segmented words holding a Chinese character
    int64_t found = 0;    // segmented words holding a Chinese character
    int64_t matched = 0;  // words in both bags, sentence by sentence
    double precision() const { return found ? static_cast<double>(matched) / static_cast<double>(found) : 0.0; }
    double recall() const { return gold ? static_cast<double>(matched) / static_cast<double>(gold) : 0.0; }
    double f1() const {
        const double p = precision(), r = recall();
        return p + r > 0 ? 2 * p * r / (p + r) : 0.0;
    }
};

inline bool holds_han(std::string_view word) {
    const char* p = word.data();
    const char* end = p + word.size();
    while (p < end)
        if (tess::is_han(tess::utf8::next(p, end))) return true;
    return false;
}

// Calls fn for each part of `text` between separators `sep` (the last part may be empty).
template <class Fn>
void for_each_part(std::string_view text, char sep, Fn&& fn) {
    for (size_t p = 0; p < text.size();) {
        size_t q = text.find(sep, p);
        if (q == std::string_view::npos) q = text.size();
        fn(text.substr(p, q - p));
        p = q + 1;
    }
}

// The sentences of the treebank sample's raw member: one per line, "#N:N.[id] " and then the words
// separated by spaces. Its annotations are taken off: "_11:" and "[+]:" before a word, and the
// labels of phrase nodes (words with U+2027 "‧", which the sentence does not hold).
inline std::vector<Sentence> treebank_sentences(std::string_view raw) {
    std::vector<Sentence> sentences;
    for_each_part(raw, '\n', [&](std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t header_end = line.find("] ");
        if (line.empty() || line.front() != '#' || header_end == std::string_view::npos) return;
        Sentence words;
        for_each_part(line.substr(header_end + 2), ' ', [&](std::string_view w) {
            if (w.find("\xE2\x80\xA7") != std::string_view::npos) return;  // "‧": a node label
            if (const size_t colon = w.find(':');
                colon != std::string_view::npos && !w.empty() && (w.front() == '_' || w.front() == '['))
                w.remove_prefix(colon + 1);
            if (!w.empty() && w.front() != '_') words.emplace_back(w);
        });
        if (!words.empty()) sentences.push_back(std::move(words));
    });
    return sentences;
}

// Segments each sentence's joined words under `rule` and compares the bags of words holding
// Chinese characters.
inline Score score(const std::vector<Sentence>& sentences, const tess::Tokenizer& rule) {
    Score s;
    tess::TokenVector tokens;
    std::string text;
    for (const auto& words : sentences) {
        text.clear();
        std::map<std::string, int64_t> bag;
        for (const auto& w : words) {
            text += w;
            if (holds_han(w)) {
                ++bag[w];
                ++s.gold;
            }
        }
        tess::tokenize_into(text, rule, tokens);
        for (const auto& t : tokens) {
            const std::string_view w = t.word(text);
            if (!holds_han(w)) continue;
            ++s.found;
            auto it = bag.find(std::string(w));
            if (it != bag.end() && it->second > 0) {
                --it->second;
                ++s.matched;
            }
        }
        ++s.sentences;
    }
    return s;
}

}  // namespace segment_score
