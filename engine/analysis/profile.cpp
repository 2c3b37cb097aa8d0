/*
 * Builds the vocabulary profile in the view the settings choose. The word view is made here, one
 * row per distinct word of each document, from count_folded's counts and a LevelLookup; the
 * coverage view is handed on to coverage.
 */
#include "engine/analysis/profile.h"

#include <algorithm>

#include "engine/analysis/coverage.h"
#include "engine/analysis/level_lookup.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"

namespace tess {
namespace {

ResultTable profile_words(const Prepared& prepared, const std::vector<VocabularyLevel>& levels) {
    const LevelLookup lookup(levels);
    std::vector<Row> rows;
    for (const auto& [doc, tokens] : prepared) {
        // Documents without tokens give no rows, and the share below never divides by zero.
        if (!tokens || tokens->empty()) continue;
        auto words = count_folded(*doc, *tokens);
        // The stable sort keeps words of equal count in the order of their first occurrence.
        std::stable_sort(words.begin(), words.end(),
                         [](const WordCount& a, const WordCount& b) { return a.count > b.count; });
        const double total = static_cast<double>(tokens->size());
        for (auto& w : words) {
            const LevelLookup::Listing* found = lookup.find(w.word);
            std::string level = found ? lookup.level_name(found->level) : std::string(NOT_LISTED);
            // A word on no list is its own family. This copy must be made before w.word is moved
            // into the row.
            std::string family = found ? *found->head : w.word;
            // The share is of all the document's tokens, listed or not: 3 of 8 gives 37.5.
            const double share = round_half_even(static_cast<double>(w.count) * 100.0 / total, 4);
            rows.push_back(Row{doc->group, doc->name, std::move(w.word), std::move(level), std::move(family),
                               Cell{w.count}, Cell{share}});
        }
    }
    return result({"Subcorpus", "File", "Term", "Level", "Family", "Frequency", "Within-file %"}, std::move(rows),
                  "Duplicate words belong to the first imported level; matching ignores case. Families follow "
                  "imported definitions.");
}

}  // namespace

ResultTable profile(const Prepared& prepared, const AnalysisSettings& cfg) {
    // Comes before the view is looked at, so missing lists are reported first, even when the view
    // is unknown too.
    const auto& levels = required_levels(cfg);
    const std::string view = cfg.get_profile_view();
    if (view == PROFILE_WORDS) return profile_words(prepared, levels);
    if (view == PROFILE_COVERAGE) return coverage(prepared, levels);
    throw Error("\"" + view + "\" is no view of a vocabulary profile; the views are Words and Coverage.");
}

}  // namespace tess
