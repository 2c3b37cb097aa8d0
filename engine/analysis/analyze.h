#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/progress.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/analysis/pattern_note.h"
#include "engine/analysis/search_lines.h"
#include "engine/text/document.h"
#include "engine/text/expression.h"
#include "engine/text/token_cache.h"

namespace tess {

// "Search", "List", "Collocation", "Keyword", "Vocabulary Levels", "Distribution".
extern const std::vector<std::string> ACTIONS;

// The engine's one entry point for analyses. Throws tess::Error with the user's message.
// `progress` hears how many of `docs` have been read (searched or tokenized).
ResultTable analyze(std::string_view action, const Docs& docs, const Docs& refs, const AnalysisSettings& cfg,
                    TokenCache* cache = nullptr, const ProgressReport& progress = {});

// The same tables, but a plain search (no user list, no filter) gives its lines as places in the
// texts (a `ConcordanceSource` over `docs`), cut into cells only when read.
ResultTable analyze_with_places(std::string_view action, const Docs& docs, const Docs& refs,
                                const AnalysisSettings& cfg, TokenCache* cache = nullptr,
                                const ProgressReport& progress = {});

// The table of a search whose rows are formatted and written through `stream` piece by piece
// (`format` on any thread, `write` in table order on the calling thread; see RowStream) instead of
// gathered, when `streams_rows` holds: the returned table holds the headers and the note
// only. The rows, their order and their cells are those `analyze` gives, filter included. The same
// failures as `analyze`, before any row.
ResultTable search_streamed(const Docs& docs, const AnalysisSettings& cfg, const RowFormat& format,
                            const RowsWrite& write);
// Whether `search_streamed` gives the table of this request.
bool streams_rows(std::string_view action, const AnalysisSettings& cfg);

// A streamed search fed its documents a run at a time as they are read (the command line's import
// by blocks), so that only one run of texts is held at once: the rows, their numbers and the note
// are those search_streamed gives over all the runs' documents in order. The request is checked as
// analyze checks it when the first documents come; a search given none fails in `finish` as analyze
// would. Every row of a run is written before `add` returns. `cfg` must outlive this.
class StreamedSearch {
public:
    StreamedSearch(const AnalysisSettings& cfg, const RowFormat& format, const RowsWrite& write);
    ~StreamedSearch();
    void add(const Docs& docs);
    // Searches a document before add is given it, on any thread, several at once (the thread that
    // read it, while others read on): add then takes its lines instead of searching it again.
    // Nothing when the request cannot run: add fails then, as it would have.
    void ahead(const Document& d);
    // The table's headers and note.
    ResultTable finish();

private:
    const AnalysisSettings& cfg_;
    RowStream stream_;
    SearchNode node_;
    std::unique_ptr<LineStream> lines_;
    int64_t documents_ = 0;
    bool checked_ = false;       // the request was checked against the first documents
    TokenizationCounts counts_;  // the texts the table's note speaks of
};

// Fails as `analyze` does for a request no analysis can run: no texts, a representation other
// than words, or a faulty token pattern.
void check_request(const Docs& docs, const AnalysisSettings& cfg);

// When `token_query` is on: reads and compiles the token queries that `action` would (its query, or
// each user item of a batch search), failing with the sentence the analysis would fail with, so
// that a caller may refuse a faulty query before it reads any text. Nothing otherwise.
void check_token_queries(std::string_view action, const AnalysisSettings& cfg);

// Keeps the rows whose tab-joined text forms match `filter` (or do not, with `exclude`).
void filter_rows(ResultTable& table, const std::string& filter, bool case_sensitive, bool exclude);
// Whether the filter keeps `row`: whether `filter` finds its joined text, or not when `exclude`.
// `scratch` holds the joined text, kept by the caller from row to row.
bool row_kept(const Regex& filter, const Row& row, bool exclude, std::string& scratch);

}  // namespace tess
