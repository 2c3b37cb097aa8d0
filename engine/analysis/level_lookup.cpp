/*
 * Finds the vocabulary level of a word and counts the distinct words of a text. Callers fetch the
 * levels with required_levels, build a LevelLookup on them and probe it with the folded words that
 * count_folded returns.
 */
#include "engine/analysis/level_lookup.h"

#include "engine/records/errors.h"
#include "engine/text/casefold.h"

namespace tess {

LevelLookup::LevelLookup(const std::vector<VocabularyLevel>& levels) : levels_(levels) {
    size_t words = 0;
    for (const auto& level : levels) words += level.mapping.size();
    // An upper bound, as a word listed in several levels is stored once; it avoids rehashing while
    // the map fills.
    words_.reserve(words);
    // try_emplace leaves an existing entry alone, which is what makes the first loaded level win.
    for (size_t i = 0; i < levels.size(); ++i)
        for (const auto& [word, head] : levels[i].mapping) words_.try_emplace(word, Listing{i, &head});
}

std::vector<WordCount> count_folded(const Document& d, const TokenVector& tokens) {
    std::unordered_map<std::string_view, size_t> raw_index;
    std::vector<std::pair<std::string_view, int64_t>> raw;
    for (const auto& t : tokens) {
        auto [it, inserted] = raw_index.try_emplace(t.word(d.text), raw.size());
        if (inserted) raw.emplace_back(it->first, 0);
        ++raw[it->second].second;
    }
    std::unordered_map<std::string, size_t> folded_index;
    std::vector<WordCount> words;
    // Spellings that fold alike are merged here: "The the THE the" arrives as The 1, the 2, THE 1
    // and leaves as the 4.
    for (const auto& [spelling, count] : raw) {
        std::string folded = fold_case(spelling);
        // The key is copied into the index, so folded is still intact for the move below.
        auto [it, inserted] = folded_index.try_emplace(folded, words.size());
        if (inserted) words.push_back({std::move(folded), 0});
        words[it->second].count += count;
    }
    return words;
}

std::string level_names(const std::vector<VocabularyLevel>& levels) {
    std::string out;
    for (const auto& level : levels) {
        if (!out.empty()) out += " \u2192 ";
        out += level.name;
    }
    return out;
}

const std::vector<VocabularyLevel>& required_levels(const AnalysisSettings& cfg) {
    // The result is a reference to the loaded levels, not a copy, so they must stay alive while it
    // is used.
    if (!cfg.levels || cfg.levels->empty())
        throw Error(
            "Load vocabulary lists (TXT, CSV or XLSX) first. The first column names the family; "
            "remaining columns contain its members.");
    return *cfg.levels;
}

}  // namespace tess
