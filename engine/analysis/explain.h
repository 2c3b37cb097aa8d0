#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/counting/list_cache.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"

namespace tess {

// One part of the explanation of a row's figures: a heading, a grid of texts (its first row the
// column headers, its first column the row headers; may be empty) and lines of text below it.
struct ExplanationPart {
    std::string heading;
    std::vector<std::vector<std::string>> grid;
    std::vector<std::string> lines;
};
using Explanation = std::vector<ExplanationPart>;

// What a reviewer needs to work out a Keyword or Collocation row's scores again by hand: its 2×2
// table with row and column totals, the expected values, and each score the table shows, its
// formula with the row's own numbers put in, ending in the value of the row's cell. Counts are
// written in plain digits and intermediate reals to 10 significant digits. `action` names the
// analysis that made `table`; `row` is one of its rows (its cells as the table holds them). Empty
// for any other table, for a table without its basis (from an older worker) and for a row the
// basis does not cover.
Explanation explain_row(std::string_view action, const ResultTable& table, const Row& row);

// For a row of a List made with `extra_stats` over `docs` with `cfg`: the term's count in each text,
// the 20 largest first (ties in request order) and the other texts summed, with each text's N-grams
// and share s_i, and the dispersion measures with their numbers put in. The counts come from
// `cache` (counted afresh where it lacks them); `cancelled` is asked between texts.
Explanation explain_list_row(const Docs& docs, const AnalysisSettings& cfg, ListCache& cache, std::string_view term,
                             const CancelTest& cancelled = {});

// The explanation as plain text: a heading a line, grids as columns padded with spaces.
std::string explanation_text(const Explanation& explanation);

}  // namespace tess
