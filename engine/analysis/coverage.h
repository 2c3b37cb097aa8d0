#pragma once
#include <vector>

#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/token_cache.h"

namespace tess {

// The "Coverage" view of a vocabulary profile: for each document with tokens, in request order,
// and then for "All texts" (every document counted as one, subcorpus "All"), one row per level in
// load order and then "Not in the lists": "Subcorpus", "File", "Level", "Tokens" (the tokens
// whose word the level holds, by the first loaded level that lists it), "Tokens %" (their share of
// the document's tokens), "Cumulative %" (the share of this row's and the rows' before it, so a
// document's last row reads 100.0), "Types" (distinct words) and "Families" (distinct family heads
// of those words, whether or not a head occurs itself; for "Not in the lists" its distinct words);
// shares rounded half to even to 4 places. `levels` must not be empty. Costs one count of each
// document's distinct words and one lookup per distinct word; the distinct words of the whole
// selection are held once more for "All texts".
ResultTable coverage(const Prepared& prepared, const std::vector<VocabularyLevel>& levels);

}  // namespace tess
