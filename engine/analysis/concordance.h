#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/analysis/term_match.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/expression.h"
#include "engine/text/token_cache.h"

namespace tess {

// Compiles the search query: "Enter a search query." when empty; escaped unless `regex`, else
// compiled on its own first so that a faulty expression is refused as the user typed it; then
// placed between word edges (`bounded`, expression.h).
RegexPtr query(const AnalysisSettings& cfg);

// The hits of document `d` with tokens `tokens`, in text order: term-token sequences when the
// settings give term tokens, otherwise the matches of `compiled`.
std::vector<Hit> hit_spans(const Document& d, const TokenVector& tokens, const AnalysisSettings& cfg,
                           const Regex& compiled);

// The hits of every prepared document, found on every core; one list per document, in order.
std::vector<std::vector<Hit>> hits_by_document(const Prepared& prepared, const AnalysisSettings& cfg,
                                               const Regex& compiled);

ResultTable concordance(const Prepared& prepared, const AnalysisSettings& cfg);

}  // namespace tess
