#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "count_table.h"
#include "document.h"
#include "import.h"
#include "list_cache.h"
#include "result.h"
#include "settings.h"
#include "term_index.h"

namespace tess {

// One document with its combined count table, in request order.
using DocumentCounts = std::vector<std::pair<DocPtr, CountTablePtr>>;

// The totals of a List, fed one document's combined counts at a time in request order, so that a
// document's table can be dropped as soon as it is added: memory then follows the distinct terms
// of the whole list, not the sum of every document's types.
class ListTotals {
public:
    // Adds one document's counts; its subcorpus label is recorded even when the table is empty.
    void add(const Document& d, const CountTable& table);
    // The List table of everything added so far.
    ResultTable table(const AnalysisSettings& cfg) const;

private:
    TermIndex terms_;  // first-counted order
    std::vector<int64_t> totals_;
    std::vector<int64_t> files_;
    std::map<std::string, std::vector<int64_t>> by_label_;  // std::string orders by code point
};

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
