#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/records/line_categories.h"
#include "engine/records/result.h"
#include "engine/text/document.h"

namespace tess {

// The header of the column, at the right end of a concordance once any line has a category.
extern const std::string CATEGORY_HEADER;

// The "Category" column of one concordance: which line each of its rows shows (its text's
// identity and its hit, found through the row's number, so that any order, filter or sample of the
// rows finds the same lines) and that line's category. Built once per table and set of categories,
// in time proportional to the table's texts; a row then costs the place of its hit and one binary
// search among the categorised lines of its text, nothing for a text without any. Immutable, so the
// filter's threads share it.
class CategoryColumn {
public:
    // Shows nothing.
    CategoryColumn() = default;
    // The column of `table`, a concordance of `docs`; shown when `categories` holds a line.
    CategoryColumn(std::shared_ptr<const ResultTable> table, std::shared_ptr<const Docs> docs,
                   std::shared_ptr<const LineCategories> categories);

    bool shown() const { return shown_; }
    const std::shared_ptr<const LineCategories>& categories() const { return categories_; }

    // The line row `row` of the table shows, or none for a row that is no line of it.
    std::optional<LineKey> line(const RowRef& row) const;
    // Its category, 1 to 9, or 0 for none.
    int category(const RowRef& row) const;
    // The column's cell: the category's name, or an empty text.
    const std::string& cell(const RowRef& row) const { return names_[static_cast<size_t>(category(row))]; }
    // The row's cells, followed by the column's cell when the column is shown: the held row itself,
    // or the row cut into `scratch`, valid until it is used again.
    const Row& cells(const RowRef& row, Row& scratch) const;
    // The same as a RowCut for operations that take one, or none when nothing is shown. The column
    // must outlive it.
    RowCut cut() const;

    // The order of `rows` by their cells in this column, as the table sorts a column of texts:
    // by the case folding of the names (lines without a category first), stable in both directions.
    // Entry i is the old place of the row that comes i-th.
    std::vector<uint32_t> sorted_order(const std::vector<RowRef>& rows, bool descending) const;

    // How many of `rows` are in each category; entry 0 counts those without one.
    std::array<size_t, LineCategories::COUNT + 1> counts(const std::vector<RowRef>& rows) const;

private:
    std::shared_ptr<const ResultTable> table_;
    std::shared_ptr<const Docs> docs_;
    std::shared_ptr<const LineCategories> categories_;
    std::vector<const LineCategories::TextLines*> lines_;  // by the document's place in `docs`
    std::vector<uint64_t> ids_;                            // likewise
    std::array<std::string, LineCategories::COUNT + 1> names_;
    bool shown_ = false;
};

// "12 lines in 3 categories; 388 without a category", of the counts `CategoryColumn::counts` gives.
std::string category_counts_text(const std::array<size_t, LineCategories::COUNT + 1>& counts);

}  // namespace tess
