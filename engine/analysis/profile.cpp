#include "engine/analysis/profile.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/text/casefold.h"

namespace tess {
namespace {

const std::string NOT_LISTED = "Not in the lists";

struct Listing {
    const std::string* level;
    const std::string* head;
};

std::unordered_map<std::string_view, Listing> build_lookup(const std::vector<VocabularyLevel>& levels) {
    std::unordered_map<std::string_view, Listing> lookup;
    for (const auto& level : levels)
        for (const auto& [word, head] : level.mapping) lookup.try_emplace(word, Listing{&level.name, &head});
    return lookup;
}

struct WordCount {
    std::string word;
    int64_t count;
};

// Distinct case-folded words of one text in the order of first occurrence. Tokens are counted by
// their raw text first, so case folding runs once per distinct spelling rather than once per token.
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
    for (const auto& [spelling, count] : raw) {
        std::string folded = fold_case(spelling);
        auto [it, inserted] = folded_index.try_emplace(folded, words.size());
        if (inserted) words.push_back({std::move(folded), 0});
        words[it->second].count += count;
    }
    return words;
}

}  // namespace

ResultTable profile(const Prepared& prepared, const AnalysisSettings& cfg) {
    static const std::vector<VocabularyLevel> none;
    const auto& levels = cfg.levels ? *cfg.levels : none;
    if (levels.empty())
        throw Error(
            "Load vocabulary lists (TXT, CSV or XLSX) first. The first column names the family; "
            "remaining columns contain its members.");
    const auto lookup = build_lookup(levels);
    std::vector<Row> rows;
    for (const auto& [doc, tokens] : prepared) {
        if (!tokens || tokens->empty()) continue;
        auto words = count_folded(*doc, *tokens);
        std::stable_sort(words.begin(), words.end(),
                         [](const WordCount& a, const WordCount& b) { return a.count > b.count; });
        const double total = static_cast<double>(tokens->size());
        for (auto& w : words) {
            const auto found = lookup.find(w.word);
            std::string level = found != lookup.end() ? *found->second.level : NOT_LISTED;
            std::string family = found != lookup.end() ? *found->second.head : w.word;
            const double share = round_half_even(static_cast<double>(w.count) * 100.0 / total, 4);
            rows.push_back(Row{doc->group, doc->name, std::move(w.word), std::move(level), std::move(family),
                               Cell{w.count}, Cell{share}});
        }
    }
    return result({"Subcorpus", "File", "Term", "Level", "Family", "Frequency", "Within-file %"}, std::move(rows),
                  "Duplicate words belong to the first imported level; matching ignores case. Families follow "
                  "imported definitions.");
}

}  // namespace tess
