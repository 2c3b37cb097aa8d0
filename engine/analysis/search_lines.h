#pragma once
#include <functional>

#include "engine/analysis/concordance_lines.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"
#include "engine/text/expression.h"
#include "engine/text/tokenize.h"

namespace tess {

// Finds the places of the lines of a search, block of documents by block: within a block the
// documents are searched and tokenized on every core, then their places go to `take` in document
// order, so the lines come in the order of a plain loop whatever the timing. A document without a
// match of `compiled` is not tokenized. Through `cache` when one is given; it is filled in document
// order too. Only the places of one block are held at a time.
void for_each_line_place(const Docs& docs, const AnalysisSettings& cfg, const Regex& compiled, TokenCache* cache,
                         const std::function<void(const Document&, const LinePlace&)>& take);

// Whether `search_streamed` gives the table of this request.
bool streams_rows(std::string_view action, const AnalysisSettings& cfg);
// The table of a search whose rows go to `emit` one by one, in the table's order and with the
// cells `analyze` would give them, instead of into the table: the returned table holds the
// headers and the note only. Rows are cut when they are emitted, so a large search never holds
// more than a block's places besides its texts. The same failures as `analyze`, before any row.
ResultTable search_streamed(const Docs& docs, const AnalysisSettings& cfg, const std::function<void(const Row&)>& emit);

}  // namespace tess
