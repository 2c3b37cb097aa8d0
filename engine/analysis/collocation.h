#pragma once
#include "engine/records/result.h"
#include "engine/records/settings.h"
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

}  // namespace tess
