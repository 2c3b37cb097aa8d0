#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/analysis/term_match.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"
#include "engine/text/expression.h"
#include "engine/text/tokenize.h"

namespace tess {

// The lines of one concordance, gathered document by document. A caller that makes token lists
// on the fly (the "Search" prefilter) feeds one document at a time and can drop each list as
// soon as its lines are cut, so that only one fresh list is alive at once.
class ConcordanceLines {
public:
    // Compiles the query first: an empty or broken query fails before anything is tokenized.
    explicit ConcordanceLines(const AnalysisSettings& cfg);
    // Lines of hits that the caller finds itself (add_hit only): no query is compiled.
    static ConcordanceLines of_found_hits(const AnalysisSettings& cfg);

    const Regex& compiled() const { return *compiled_; }  // not for of_found_hits
    // Cuts the lines of document `d`, the `doc_index`-th of the request, with its tokens.
    void add(const Document& d, int64_t doc_index, const TokenVector& tokens);
    // Cuts the line of one hit found by the caller; false when the collocate filter drops it.
    bool add_hit(const Document& d, int64_t doc_index, const TokenVector& tokens, const Hit& h);
    // The table with its headers, note and contexts; the lines are numbered in finding order.
    ResultTable table();

private:
    ConcordanceLines(const AnalysisSettings& cfg, RegexPtr compiled) : cfg_(cfg), compiled_(std::move(compiled)) {}
    const AnalysisSettings& cfg_;
    RegexPtr compiled_;
    std::vector<Row> rows_;
    std::map<int64_t, ContextRef> contexts_;
};

}  // namespace tess
