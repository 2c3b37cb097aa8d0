#pragma once
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/token_cache.h"

namespace tess {

// The Collocation table: every token value found in the windows of `left` tokens before and
// `right` tokens after each non-empty hit of the node query, scored by Log Likelihood, Delta P,
// MI, MI3, T-score and Z-score (rounded to 5 places), with counts per window position and per
// subcorpus. Fails with "Enter a search query." on an empty query.
ResultTable collocations(const Prepared& prepared, const AnalysisSettings& cfg);

}  // namespace tess
