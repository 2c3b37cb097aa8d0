#pragma once
#include <cstdint>
#include <memory>

#include "engine/analysis/concordance.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/expression.h"
#include "engine/text/token_cache.h"

namespace tess {

// The Collocation table: every token value found in the windows of `left` tokens before and
// `right` tokens after each non-empty hit of the node query, scored by Log Likelihood, Delta P,
// MI, MI3, T-score and Z-score (rounded to 5 places), with `extra_stats` also by logDice and a log
// ratio (after "Z-score"), and with counts per window position and per subcorpus. Collocates whose
// co-occurrence is below `min_freq` are left out (the note's sentence on that is analyze's to add).
// The table's basis holds T, U, S, the node hits and each row's a. Fails with "Enter a search
// query." on an empty query.
ResultTable collocations(const Prepared& prepared, const AnalysisSettings& cfg);

// The same table built a block of prepared documents at a time (prepare_by_block), so that the
// corpus is never held tokenized whole: the counts grow with the types, not the tokens.
class Collocations {
public:
    // Compiles the node and checks the settings: fails as `collocations` does, before any text.
    explicit Collocations(const AnalysisSettings& cfg);
    ~Collocations();
    Collocations(const Collocations&) = delete;
    Collocations& operator=(const Collocations&) = delete;
    // Counts the next documents, in request order.
    void add(const Prepared& block);
    ResultTable table() const;
    // The counts so far; defined where they are counted.
    struct Tally;

private:
    AnalysisSettings cfg_;
    SearchNode node_;
    int64_t left_, right_;
    std::unique_ptr<Tally> tally_;
};

}  // namespace tess
