/*
 * Runs a search without its row filter, then looks at every line with its category and applies the
 * filter here. A first pass keeps the matching rows and counts them by category; only then is it
 * known whether the category column is shown, so headers and formatted rows go out in a second
 * pass. The returned table carries headers and note but no rows, as those have already gone to the
 * writer.
 */
#include "categorised_search.h"

#include <memory>

#include "engine/analysis/analyze.h"
#include "engine/analysis/category_column.h"
#include "engine/text/expression.h"

namespace cli {
namespace {

// About this much formatted text is handed on at a time.
constexpr size_t PIECE = size_t{4} << 20;

}  // namespace

bool categorised_search_wanted(const std::string& action, const tess::AnalysisSettings& cfg, const Corpora& corpora) {
    // The pointer may be null, and an action that has no search route is refused.
    return corpora.categories && !corpora.categories->empty() && tess::search_route(action, cfg).has_value();
}

tess::ResultTable categorised_search(const std::string& action, const Corpora& corpora, tess::AnalysisSettings cfg,
                                     const tess::RowFormat& format, const HeadersWrite& headers,
                                     const tess::RowsWrite& write) {
    const bool batch = tess::search_route(action, cfg) == tess::SearchRoute::batch;
    // A batch search gets an empty filter, which leaves the expression null and keeps every row.
    const std::string filter = batch ? std::string() : cfg.get_filter();
    // A faulty filter fails before the search, as it would in the search itself.
    const tess::RegexPtr expression = filter.empty() ? nullptr : tess::rx(filter, cfg.get_case());
    const bool exclude = cfg.get_exclude();
    // Left in place, the filter would run inside the search, before categories are joined on, and
    // drop lines that match only by their category.
    cfg.filter.reset();
    auto table =
        std::make_shared<const tess::ResultTable>(tess::analyze_with_places(action, corpora.docs, corpora.refs, cfg));
    const tess::CategoryColumn column(table, std::make_shared<const tess::Docs>(corpora.docs), corpora.categories);

    std::vector<tess::RowRef> kept;
    // Slot 0 counts the kept lines that have no category.
    std::array<size_t, tess::LineCategories::COUNT + 1> counts{};
    tess::Row scratch;
    std::string joined;
    const size_t rows = tess::row_count(*table);
    for (size_t i = 0; i < rows; ++i) {
        const tess::RowRef row = tess::row_at(*table, i);
        if (expression && !tess::row_kept(*expression, column.cells(row, scratch), exclude, joined)) continue;
        kept.push_back(row);
        ++counts[static_cast<size_t>(column.category(row))];
    }
    // With 10 rows kept and 7 in slot 0, three have a category and the column appears; with all 10
    // in slot 0 it does not. Rows the filter dropped have no say.
    const bool shown = kept.size() > counts[0];
    std::vector<std::string> shown_headers = table->headers;
    if (shown) shown_headers.push_back(tess::CATEGORY_HEADER);
    headers(shown_headers);
    std::string piece;
    size_t in_piece = 0;
    for (const tess::RowRef& row : kept) {
        format(shown ? column.cells(row, scratch) : row.cells(scratch), piece);
        ++in_piece;
        // Checked after a whole row is added, so a piece may pass 4,194,304 bytes but never splits
        // a row.
        if (piece.size() >= PIECE) {
            write(piece, in_piece);
            piece.clear();
            in_piece = 0;
        }
    }
    // Hands on the last, smaller piece; with no rows kept, only the headers are sent.
    if (in_piece) write(piece, in_piece);
    tess::ResultTable out;
    out.headers = std::move(shown_headers);
    out.note = table->note;
    if (shown) {
        // Appended piece by piece: GCC 12 misreads a chain of + with a literal at -O3 (-Wrestrict).
        if (!out.note.empty()) out.note += ' ';
        out.note += tess::category_counts_text(counts);
        out.note += '.';
    }
    return out;
}

}  // namespace cli
