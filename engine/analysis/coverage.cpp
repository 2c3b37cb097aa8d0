#include "engine/analysis/coverage.h"

#include <string_view>
#include <unordered_set>

#include "engine/analysis/level_lookup.h"
#include "engine/records/format.h"

namespace tess {
namespace {

// What one row counts: a level's tokens, words and families in one text or in all of them.
struct Tally {
    int64_t tokens = 0;
    int64_t types = 0;
    std::unordered_set<std::string_view> families;  // views into the levels; unused for the unlisted
};

// The tallies of one text (or of all texts), one per level and the last for "Not in the lists".
class Coverage {
public:
    explicit Coverage(const LevelLookup& lookup) : lookup_(lookup), tallies_(lookup.level_count() + 1) {}

    // One distinct word of the text, counted `count` times in it; `first_time` when this tally
    // meets the word for the first time.
    void add(std::string_view word, int64_t count, bool first_time) {
        const LevelLookup::Listing* found = lookup_.find(word);
        Tally& t = tallies_[found ? found->level : lookup_.level_count()];
        t.tokens += count;
        total_ += count;
        if (!first_time) return;
        ++t.types;
        if (found) t.families.insert(*found->head);
    }

    void append_rows(const std::string& group, const std::string& name, std::vector<Row>& rows) const {
        if (total_ == 0) return;  // no tokens, no shares: such a text gives no rows
        int64_t so_far = 0;
        for (size_t i = 0; i < tallies_.size(); ++i) {
            const Tally& t = tallies_[i];
            so_far += t.tokens;
            const bool listed = i < lookup_.level_count();
            rows.push_back(Row{group, name, listed ? lookup_.level_name(i) : std::string(NOT_LISTED), Cell{t.tokens},
                               Cell{share(t.tokens)}, Cell{share(so_far)}, Cell{t.types},
                               Cell{listed ? static_cast<int64_t>(t.families.size()) : t.types}});
        }
    }

private:
    double share(int64_t tokens) const {
        return round_half_even(static_cast<double>(tokens) * 100.0 / static_cast<double>(total_), 4);
    }

    const LevelLookup& lookup_;
    std::vector<Tally> tallies_;
    int64_t total_ = 0;
};

}  // namespace

ResultTable coverage(const Prepared& prepared, const std::vector<VocabularyLevel>& levels) {
    const LevelLookup lookup(levels);
    std::vector<Row> rows;
    Coverage all(lookup);
    std::unordered_set<std::string> seen;  // the distinct words of every text so far
    for (const auto& [doc, tokens] : prepared) {
        if (!tokens || tokens->empty()) continue;
        Coverage one(lookup);
        for (auto& w : count_folded(*doc, *tokens)) {
            one.add(w.word, w.count, true);
            const bool first_time = !seen.contains(w.word);
            all.add(w.word, w.count, first_time);
            if (first_time) seen.insert(std::move(w.word));
        }
        one.append_rows(doc->group, doc->name, rows);
    }
    all.append_rows("All", "All texts", rows);
    return result({"Subcorpus", "File", "Level", "Tokens", "Tokens %", "Cumulative %", "Types", "Families"},
                  std::move(rows),
                  "Levels in load order: " + level_names(levels) +
                      ". Duplicate words belong to the first imported level; matching ignores case. Families follow "
                      "imported definitions: a level's Families are the distinct heads of its words in the text, "
                      "whether or not a head occurs itself, and those of \"Not in the lists\" are its distinct "
                      "words. Cumulative % adds up the rows of a text from its first level on; \"All texts\" counts "
                      "every text as one.");
}

}  // namespace tess
