#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/analysis/concordance.h"
#include "engine/analysis/concordance_lines.h"
#include "engine/records/progress.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"
#include "engine/text/expression.h"
#include "engine/text/token_cache.h"

namespace tess {

// How a search finds its lines. Every entry point (`analyze`, `analyze_with_places`,
// `search_streamed`) asks `search_route` and nothing else.
enum class SearchRoute {
    batch,        // user items: every text prepared once, all items found in one pass (batch_search.h)
    term_tokens,  // a drilled-down term: every text prepared, the term matched as whole tokens
    prefilter,    // a query: one search per text; only a text with a hit is tokenized
    token_query,  // a token query: a text is tokenized unless its tags show it holds no match
};

// The route of `action` under `cfg`, or none when the action is no search: "Search", and
// "Collocation" with user items, which is a batch search.
std::optional<SearchRoute> search_route(std::string_view action, const AnalysisSettings& cfg);

// How a search hands its lines over.
enum class SearchOutput {
    rows,    // cells held in the table (filtered by the request's row filter)
    places,  // a ConcordanceSource in the table: one LinePlace a line, cut into cells when read
    stream,  // cut, filtered and formatted on every core and written piece by piece, never gathered
};

// What a caller that asks for `wanted` gets on `route`. Places carry no row filter and the batch
// search numbers and sorts held rows, so both give rows there; only the prefilter route streams.
SearchOutput search_output(SearchRoute route, const AnalysisSettings& cfg, SearchOutput wanted);

// Finds the places of the lines of a search on the term-token, prefilter or token-query route, in
// the order `concordance` numbers them, and hands each to `take` with its document, on the calling
// thread. Prefilter: block of documents by block; within a block the documents are searched and
// tokenized on every core, and a document without a match of the expression is not tokenized; only
// one block's places are held at a time. Token query: block by block likewise, the matches found
// among each document's tokens. Term tokens: every document is prepared first. Through `cache`
// when one is given, asked and filled in document order. `progress` counts the documents read.
void for_each_line_place(const Docs& docs, const AnalysisSettings& cfg, SearchRoute route, const HitFinder& compiled,
                         TokenCache* cache, const std::function<void(const Document&, const LinePlace&)>& take,
                         const ProgressReport& progress = {});
// Every line of prepared documents in order, their hits found on every core first.
void for_each_line_place(const Prepared& prepared, const AnalysisSettings& cfg, const HitFinder& compiled,
                         const std::function<void(const Document&, const LinePlace&)>& take);

// How a streamed search hands its rows on. `format` appends the text of one row to a buffer; it
// is called on any thread, several at once, so it may touch nothing shared. `write` takes the
// buffers in table order, each with its number of rows, on the calling thread.
using RowFormat = std::function<void(const Row&, std::string&)>;
using RowsWrite = std::function<void(std::string_view, size_t)>;
struct RowStream {
    RowFormat format;
    RowsWrite write;
};

// The lines of a search on the prefilter or token-query route, filtered by the request's row filter,
// formatted and written through `stream` in table order. Their cells are cut and formatted on every
// core, block of documents by block, so the search holds no more than a block's rows besides its
// texts. The row filter is compiled before any row.
void stream_lines(const Docs& docs, const AnalysisSettings& cfg, const HitFinder& compiled, const RowStream& stream);

// The same, fed a run of documents at a time: the lines of each run follow those of the runs before,
// numbered on, exactly as stream_lines over all of them in order would give them. Every line of a
// run is written before `add` returns, so the caller may drop the run's documents then. `cfg`,
// `compiled` and `stream` must outlive this.
class LineStream {
public:
    LineStream(const AnalysisSettings& cfg, const HitFinder& compiled, const RowStream& stream);
    ~LineStream();
    LineStream(const LineStream&) = delete;
    LineStream& operator=(const LineStream&) = delete;
    void add(const Docs& docs);
    // Finds the places of `d`'s lines before add is given it, on any thread, several at once, so
    // that searching texts as they are read runs beside the reading: add takes them instead of
    // searching the document again. A text longer than a block is left for add, and so is one
    // whose search fails (add meets the failure where a plain search does).
    void ahead(const Document& d);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tess
