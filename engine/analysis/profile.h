#pragma once
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/token_cache.h"

namespace tess {

// The "Vocabulary Levels" table, by the settings' `profile_view`: "Words" (the default) lists per
// document each distinct case-folded word with its level (the first loaded level that lists it),
// family head, count and share of the document's tokens; "Coverage" gives per document how much
// of it each level covers (engine/analysis/coverage.h). Fails without levels, and for another view.
ResultTable profile(const Prepared& prepared, const AnalysisSettings& cfg);

}  // namespace tess
