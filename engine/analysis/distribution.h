#pragma once
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/token_cache.h"

namespace tess {

// The Distribution table: one row per document with its tokens, its hits of the search query,
// hits per million tokens, and how many hits start in each tenth of the text's code points.
// Fails with "Enter a search query." on an empty query.
ResultTable distribution(const Prepared& prepared, const AnalysisSettings& cfg);

}  // namespace tess
