/*
 * Looks up the category of each concordance line and presents it as one more column. The
 * constructor resolves each document's categorised lines up front; a lookup then follows a row's
 * number to its context in the table, the context to a document index and hit, and the hit to a
 * category number. Cell text, extended rows, sorting and counting all go through that lookup,
 * where 0 means no category.
 */
#include "engine/analysis/category_column.h"

#include <algorithm>
#include <numeric>

#include "engine/records/format.h"
#include "engine/text/casefold.h"

namespace tess {

const std::string CATEGORY_HEADER = "Category";

CategoryColumn::CategoryColumn(std::shared_ptr<const ResultTable> table, std::shared_ptr<const Docs> docs,
                               std::shared_ptr<const LineCategories> categories)
    : table_(std::move(table)), docs_(std::move(docs)), categories_(std::move(categories)) {
    shown_ = table_ && docs_ && categories_ && !categories_->empty();
    if (!shown_) return;
    lines_.reserve(docs_->size());
    ids_.reserve(docs_->size());
    for (const auto& d : *docs_) {
        // A null document still takes an entry, because a context's document index is used
        // directly on these lists; skipping it would shift the later texts to the wrong lines.
        ids_.push_back(d ? d->id() : 0);
        lines_.push_back(d ? categories_->lines_of(d->id()) : nullptr);
    }
    for (int c = 1; c <= LineCategories::COUNT; ++c) names_[static_cast<size_t>(c)] = categories_->name(c);
}

std::optional<LineKey> CategoryColumn::line(const RowRef& row) const {
    // The test leaves out `shown_`, so a row's line can be identified even while no line has a
    // category.
    if (!table_ || !docs_) return std::nullopt;
    const std::optional<int64_t> rank = row.rank();
    if (!rank) return std::nullopt;
    const std::optional<ContextRef> place = context_of(*table_, *rank);
    if (!place || place->doc < 0 || place->doc >= static_cast<int64_t>(docs_->size())) return std::nullopt;
    const DocPtr& d = (*docs_)[static_cast<size_t>(place->doc)];
    if (!d) return std::nullopt;
    return LineKey{d->id(), static_cast<uint32_t>(place->start), static_cast<uint32_t>(place->end)};
}

int CategoryColumn::category(const RowRef& row) const {
    if (!shown_) return 0;
    const std::optional<int64_t> rank = row.rank();
    if (!rank) return 0;
    const std::optional<ContextRef> place = context_of(*table_, *rank);
    if (!place || place->doc < 0 || place->doc >= static_cast<int64_t>(lines_.size())) return 0;
    return LineCategories::category_in(lines_[static_cast<size_t>(place->doc)], static_cast<uint32_t>(place->start),
                                       static_cast<uint32_t>(place->end));
}

const Row& CategoryColumn::cells(const RowRef& row, Row& scratch) const {
    const Row& own = row.cells(scratch);
    if (!shown_) return own;
    // Cells held elsewhere are copied so that the append below does not reach the held row; cells
    // already cut into `scratch` need no copy.
    if (&own != &scratch) scratch = own;
    scratch.emplace_back(std::in_place_type<std::string>, cell(row));
    return scratch;
}

RowCut CategoryColumn::cut() const {
    if (!shown_) return {};
    return [this](const RowRef& row, Row& scratch) -> const Row& { return cells(row, scratch); };
}

std::vector<uint32_t> CategoryColumn::sorted_order(const std::vector<RowRef>& rows, bool descending) const {
    // Nine names and the empty text, ranked once by their case folding; the rows then go into their
    // name's bucket in order, which is the stable sort of a column of texts in either direction.
    std::array<std::string, LineCategories::COUNT + 1> folded;
    for (size_t c = 0; c < folded.size(); ++c) folded[c] = fold_case(names_[c]);
    std::array<size_t, LineCategories::COUNT + 1> by_name{};
    std::iota(by_name.begin(), by_name.end(), size_t{0});
    std::stable_sort(by_name.begin(), by_name.end(),
                     [&](size_t a, size_t b) { return descending ? folded[b] < folded[a] : folded[a] < folded[b]; });
    // Names that fold alike share the rank of the first, so their rows keep their old order in one
    // bucket: if places 3 and 4 are equal, both get rank 3 and bucket 4 stays empty.
    std::array<size_t, LineCategories::COUNT + 1> rank{};
    for (size_t r = 0; r < by_name.size(); ++r)
        rank[by_name[r]] = r > 0 && folded[by_name[r]] == folded[by_name[r - 1]] ? rank[by_name[r - 1]] : r;
    std::vector<uint8_t> bucket(rows.size());
    // Each bucket is counted one entry higher, so the running sum makes entry b the number of rows
    // in lower buckets. Rows in buckets 1, 0, 1 give starts 0, 1, 3 and the order 1, 0, 2.
    std::array<size_t, LineCategories::COUNT + 2> starts{};
    for (size_t i = 0; i < rows.size(); ++i) {
        bucket[i] = static_cast<uint8_t>(rank[static_cast<size_t>(category(rows[i]))]);
        ++starts[bucket[i] + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<uint32_t> order(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) order[starts[bucket[i]]++] = static_cast<uint32_t>(i);
    return order;
}

std::array<size_t, LineCategories::COUNT + 1> CategoryColumn::counts(const std::vector<RowRef>& rows) const {
    std::array<size_t, LineCategories::COUNT + 1> out{};
    for (const auto& row : rows) ++out[static_cast<size_t>(category(row))];
    return out;
}

std::string category_counts_text(const std::array<size_t, LineCategories::COUNT + 1>& counts) {
    size_t lines = 0, categories = 0;
    // Starts at 1: entry 0 counts the rows without a category, reported apart.
    for (size_t c = 1; c < counts.size(); ++c) {
        lines += counts[c];
        categories += counts[c] > 0 ? 1 : 0;
    }
    const auto number = [](size_t n) { return with_thousands(static_cast<int64_t>(n)); };
    return number(lines) + (lines == 1 ? " line in " : " lines in ") + number(categories) +
           (categories == 1 ? " category; " : " categories; ") + number(counts[0]) + " without a category";
}

}  // namespace tess
