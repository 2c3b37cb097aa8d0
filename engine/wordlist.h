#pragma once
#include <utility>
#include <vector>

#include "count_table.h"
#include "document.h"
#include "import.h"
#include "list_cache.h"
#include "result.h"
#include "settings.h"

namespace tess {

// One document with its combined count table, in request order.
using DocumentCounts = std::vector<std::pair<DocPtr, CountTablePtr>>;

// The List table from per-document counts: terms by total frequency (first-counted order among
// equals), per-million rate, number of files and one column per subcorpus label in code-point
// order; user items select (each listed, by frequency and then by code point) or exclude rows.
ResultTable wordlist_counts(const DocumentCounts& counts, const AnalysisSettings& cfg);

// The List table of `docs` in the given order, counting through `cache` and answering an
// identical request from its remembered list. `cancelled` is asked between steps; a stop fails
// with tess::Cancelled and leaves the remembered list as it was.
ResultTable fast_list(const Docs& docs, const AnalysisSettings& cfg, ListCache& cache,
                      const CancelTest& cancelled = {});

}  // namespace tess
