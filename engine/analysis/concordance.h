#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/expression.h"
#include "engine/text/tokenize.h"

namespace tess {

// Compiles the search query: "Enter a search query." when empty; escaped unless `regex`;
// wrapped as \b(?:query)\b.
RegexPtr query(const AnalysisSettings& cfg);

// One hit in code points, with its byte span in the document's text.
struct Hit {
    int64_t start;
    int64_t end;
    size_t byte_start;
    size_t byte_end;
};

// The hits of document `d` with tokens `tokens`, in text order: term-token sequences when the
// settings give term tokens, otherwise the matches of `compiled`.
std::vector<Hit> hit_spans(const Document& d, const TokenVector& tokens, const AnalysisSettings& cfg,
                           const Regex& compiled);

ResultTable concordance(const Prepared& prepared, const AnalysisSettings& cfg);

}  // namespace tess
