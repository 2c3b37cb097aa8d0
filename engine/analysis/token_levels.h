#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/records/settings.h"
#include "engine/text/document.h"
#include "engine/text/tokenize.h"

namespace tess {

// Where each token of one text stands among the levels, as the vocabulary profile counts it: for
// showing the text with every token marked by its level.
struct TokenLevels {
    std::vector<uint32_t> word_of_token;  // per token, its distinct word (an index into `words`)
    std::vector<std::string> words;       // the distinct case-folded words, by first occurrence
    // Per distinct word: the index of its level in load order, or the number of levels for a word
    // no list holds ("Not in the lists").
    std::vector<uint32_t> level;
    std::vector<std::string> family;  // per distinct word: the head its row named, or the word itself

    uint32_t level_of_token(size_t token) const { return level[word_of_token[token]]; }
    const std::string& family_of_token(size_t token) const { return family[word_of_token[token]]; }
};

// The levels of the tokens of `d` (first loaded level wins, case ignored, as the profile counts).
// Folds each distinct spelling once; costs a few bytes per token and the distinct words.
TokenLevels token_levels(const Document& d, const TokenVector& tokens, const std::vector<VocabularyLevel>& levels);

}  // namespace tess
