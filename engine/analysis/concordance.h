#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/analysis/term_match.h"
#include "engine/analysis/token_query_match.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/expression.h"
#include "engine/text/token_cache.h"

namespace tess {

// Compiles the search query: "Enter a search query." when empty; escaped unless `regex`, else
// compiled on its own first so that a faulty expression is refused as the user typed it; then
// placed between word edges (`bounded`, expression.h).
RegexPtr query(const AnalysisSettings& cfg);

// What a search finds its hits by, as a view: the query's compiled expression, or a token query.
class HitFinder {
public:
    // Implicit, so that a compiled expression is passed wherever a finder is asked for.
    HitFinder(const Regex& expression) : expression_(&expression) {}  // NOLINT(google-explicit-constructor)
    HitFinder(const TokenQueryMatcher& tokens) : tokens_(&tokens) {}  // NOLINT(google-explicit-constructor)
    // The expression, or null for a token query.
    const Regex* expression() const { return expression_; }
    // The token query, or null for an expression.
    const TokenQueryMatcher* tokens() const { return tokens_; }

private:
    const Regex* expression_ = nullptr;
    const TokenQueryMatcher* tokens_ = nullptr;
};

// The search node of a request, compiled and held: a token query when the settings say so
// (`token_query`), else the query's expression. Fails as query() or token_query_of do, before any
// text is read.
struct SearchNode {
    RegexPtr expression;
    TokenQueryPtr tokens;
    HitFinder finder() const { return tokens ? HitFinder(*tokens) : HitFinder(*expression); }
};
SearchNode search_node(const AnalysisSettings& cfg);

// The hits of document `d` with tokens `tokens`, in text order: term-token sequences when the
// settings give term tokens, otherwise the matches of `finder` (a token query's among `tokens`).
std::vector<Hit> hit_spans(const Document& d, const TokenVector& tokens, const AnalysisSettings& cfg,
                           const HitFinder& finder);

// The hits of every prepared document, found on every core; one list per document, in order.
std::vector<std::vector<Hit>> hits_by_document(const Prepared& prepared, const AnalysisSettings& cfg,
                                               const HitFinder& finder);

ResultTable concordance(const Prepared& prepared, const AnalysisSettings& cfg);

}  // namespace tess
