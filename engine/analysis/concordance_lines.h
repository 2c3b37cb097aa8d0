#pragma once
#include <cstdint>
#include <map>
#include <vector>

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

    const Regex& compiled() const { return *compiled_; }
    // Cuts the lines of document `d`, the `doc_index`-th of the request, with its tokens.
    void add(const Document& d, int64_t doc_index, const TokenVector& tokens);
    // The table with its headers, note and contexts; the lines are numbered in finding order.
    ResultTable table();

private:
    const AnalysisSettings& cfg_;
    RegexPtr compiled_;
    std::vector<Row> rows_;
    std::map<int64_t, ContextRef> contexts_;
};

}  // namespace tess
