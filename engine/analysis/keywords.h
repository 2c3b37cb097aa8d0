#pragma once
#include "engine/counting/count_table.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"
#include "engine/text/token_cache.h"

namespace tess {

// The Keyword table: every N-gram of the working corpus (`prepared`) or of the reference corpus
// (`refs`, tokenized here with each document's own pattern), with its two frequencies, signed G²,
// χ² and the smoothed log ratio, rounded to 6 places; with `extra_stats` also "p", "Bonferroni p"
// (over the rows kept), "%DIFF" and "BIC" (keyword_scores). Terms whose working-corpus frequency is
// below `min_freq` are left out (the note's sentence on that is analyze's to add). Rows run by
// signed G² descending and, where that is equal, by term in code-point order, so every run gives
// the same table; its basis holds T1, T2 and m. Fails with "Both working and reference corpora
// must contain tokens." when either side has no N-gram.
ResultTable keywords(const Prepared& prepared, const Docs& refs, const AnalysisSettings& cfg);

// The working corpus's N-gram counts, taken a block of prepared documents at a time
// (prepare_by_block) so that the corpus is never held tokenized whole, and the Keyword table of
// them against `refs`.
class KeywordCounts {
public:
    // Fails with a sentence for an unknown mode before any text.
    explicit KeywordCounts(const AnalysisSettings& cfg);
    void add(const Prepared& block);
    ResultTable table(const Docs& refs) const;

private:
    AnalysisSettings cfg_;
    CountTable working_;
    size_t untagged_ = 0;  // tokens of the working texts counted that have no tag
};

}  // namespace tess
