/*
 * Numbers a text's distinct folded words through two maps, exact spelling first and folded word
 * second, so a repeated spelling skips both the folding and the level lookup.
 */
#include "engine/analysis/token_levels.h"

#include <string_view>
#include <unordered_map>

#include "engine/analysis/level_lookup.h"
#include "engine/text/casefold.h"

namespace tess {

TokenLevels token_levels(const Document& d, const TokenVector& tokens, const std::vector<VocabularyLevel>& levels) {
    const LevelLookup lookup(levels);
    TokenLevels out;
    out.word_of_token.reserve(tokens.size());
    std::unordered_map<std::string_view, uint32_t> by_spelling;
    std::unordered_map<std::string, uint32_t> by_word;
    for (const auto& t : tokens) {
        const auto [spelling, new_spelling] = by_spelling.try_emplace(t.word(d.text), 0);
        if (new_spelling) {
            std::string folded = fold_case(spelling->first);
            // A new word's index is the size of words before it is added, so level, family and
            // words must grow together: "The the cat" gives word_of_token 0, 0, 1.
            const auto [word, new_word] = by_word.try_emplace(folded, static_cast<uint32_t>(out.words.size()));
            if (new_word) {
                const LevelLookup::Listing* found = lookup.find(folded);
                out.level.push_back(static_cast<uint32_t>(found ? found->level : lookup.level_count()));
                out.family.push_back(found ? *found->head : folded);
                // Moved last because the lookup and family read it above; by_word keeps its own
                // copy as key.
                out.words.push_back(std::move(folded));
            }
            spelling->second = word->second;
        }
        out.word_of_token.push_back(spelling->second);
    }
    return out;
}

}  // namespace tess
