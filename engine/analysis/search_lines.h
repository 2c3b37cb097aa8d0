#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/analysis/concordance_lines.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"
#include "engine/text/expression.h"
#include "engine/text/token_cache.h"

namespace tess {

// Finds the places of the lines of a search, block of documents by block: within a block the
// documents are searched and tokenized on every core, then their places go to `take` in document
// order, so the lines come in the order of a plain loop whatever the timing. A document without a
// match of `compiled` is not tokenized. Through `cache` when one is given; it is filled in document
// order too. Only the places of one block are held at a time. `progress` counts the documents
// searched.
void for_each_line_place(const Docs& docs, const AnalysisSettings& cfg, const Regex& compiled, TokenCache* cache,
                         const std::function<void(const Document&, const LinePlace&)>& take,
                         const ProgressReport& progress = {});

// Whether `search_streamed` gives the table of this request.
bool streams_rows(std::string_view action, const AnalysisSettings& cfg);
// How a streamed search hands its rows on. `format` appends the text of one row to a buffer; it
// is called on any thread, several at once, so it may touch nothing shared. `write` takes the
// buffers in table order, each with its number of rows, on the calling thread.
using RowFormat = std::function<void(const Row&, std::string&)>;
using RowsWrite = std::function<void(std::string_view, size_t)>;

// The table of a search whose rows are formatted and written piece by piece instead of gathered:
// the returned table holds the headers and the note only. The rows, their order and their cells
// are those `analyze` gives, filter included. They are cut from the texts and formatted on every
// core, block of documents by block, so a large search holds no more than a block's rows besides
// its texts. The same failures as `analyze`, before any row.
ResultTable search_streamed(const Docs& docs, const AnalysisSettings& cfg, const RowFormat& format,
                            const RowsWrite& write);

}  // namespace tess
