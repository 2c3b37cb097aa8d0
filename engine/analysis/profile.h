#pragma once
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/token_cache.h"

namespace tess {

// The "Vocabulary Levels" table: per document, each distinct case-folded word with its level (the
// first loaded level that lists it), family head, count and share of the document's tokens.
ResultTable profile(const Prepared& prepared, const AnalysisSettings& cfg);

}  // namespace tess
