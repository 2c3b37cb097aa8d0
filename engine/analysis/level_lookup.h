#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/records/settings.h"
#include "engine/text/document.h"
#include "engine/text/tokenize.h"

namespace tess {

// The level name every analysis gives a word that no loaded list holds.
inline constexpr std::string_view NOT_LISTED = "Not in the lists";

// Where a word of a text stands among the loaded levels: the first loaded level that lists it
// wins, so a word in two levels belongs to the easier one when the user loads them easiest first.
// Keys and heads are views into the levels, which must outlive the lookup. Built in one pass over
// every mapping; a lookup is one hash probe and allocates nothing.
class LevelLookup {
public:
    explicit LevelLookup(const std::vector<VocabularyLevel>& levels);

    struct Listing {
        size_t level;             // index into the levels, in load order
        const std::string* head;  // the family head the word's row named
    };
    // The listing of a case-folded word; none for a word no level holds.
    const Listing* find(std::string_view folded) const {
        const auto it = words_.find(folded);
        return it == words_.end() ? nullptr : &it->second;
    }
    size_t level_count() const { return levels_.size(); }
    const std::string& level_name(size_t level) const { return levels_[level].name; }

private:
    const std::vector<VocabularyLevel>& levels_;
    std::unordered_map<std::string_view, Listing> words_;
};

// One distinct word of a text, case-folded, with its count.
struct WordCount {
    std::string word;
    int64_t count;
};

// The distinct case-folded words of one text in the order of their first occurrence. Tokens are
// counted by their raw text first, so case folding runs once per distinct spelling rather than
// once per token.
std::vector<WordCount> count_folded(const Document& d, const TokenVector& tokens);

// The names of the levels in load order joined by " → ", as the resources line shows them.
std::string level_names(const std::vector<VocabularyLevel>& levels);

// The levels of the settings; fails with the sentence that asks for vocabulary lists when none is
// loaded.
const std::vector<VocabularyLevel>& required_levels(const AnalysisSettings& cfg);

}  // namespace tess
