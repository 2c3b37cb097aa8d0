/*
 * Chooses what a chart shows from a result table: which columns can be charted, which rows have
 * the highest numbers, and which column names the bars. The functions keep no state and leave the
 * rows they are given unchanged. Columns are found by header text, so a renamed header changes
 * what is offered.
 */
#include "app/chart_data.h"

#include <algorithm>
#include <cmath>

#include "app/results_sort.h"

namespace app {

namespace {

constexpr size_t LOOKED_AT = 100;

// Infinity counts as a number here; only NaN is turned away, which would also break the ordering
// top_rows sorts by.
bool is_number(const tess::Cell& cell) {
    if (std::holds_alternative<int64_t>(cell)) return true;
    const auto* r = std::get_if<double>(&cell);
    return r && !std::isnan(*r);
}

}  // namespace

std::vector<size_t> numeric_columns(const std::vector<std::string>& headers, const std::vector<tess::RowRef>& rows) {
    std::vector<size_t> out;
    const size_t looked = std::min(rows.size(), LOOKED_AT);
    std::vector<tess::Row> first;  // each row cut once, however many columns look at it
    first.reserve(looked);
    for (size_t r = 0; r < looked; ++r) first.push_back(rows[r].cells());
    for (size_t c = 0; c < headers.size(); ++c) {
        if (headers[c] == "Rank") continue;
        for (size_t r = 0; r < looked; ++r) {
            const tess::Row& row = first[r];
            // A row may have fewer cells than there are headers. One cell that is not text is
            // enough, so a column that mixes N/A with numbers is still offered.
            if (c < row.size() && !std::holds_alternative<std::string>(row[c])) {
                out.push_back(c);
                break;
            }
        }
    }
    return out;
}

std::vector<tess::RowRef> top_rows(const std::vector<tess::RowRef>& rows, size_t column, size_t limit) {
    struct Candidate {
        tess::RowRef row;
        tess::Cell value;  // a number, held here: a row cut from its text is cut only once
        size_t at;
    };
    std::vector<Candidate> numbers;
    // Reused from row to row, so a cell reference may not outlive its turn of the loop; each
    // candidate therefore copies its value.
    tess::Row scratch;
    for (size_t i = 0; i < rows.size(); ++i) {
        const tess::Row& row = rows[i].cells(scratch);
        if (column < row.size() && is_number(row[column])) numbers.push_back({rows[i], row[column], i});
    }
    // Highest first; equal numbers in their shown order. Only the first `limit` are put in order.
    const auto higher = [](const Candidate& a, const Candidate& b) {
        const int c = compare_number_cells(a.value, b.value);
        // partial_sort does not keep equal elements in order by itself, so the original position
        // settles ties.
        return c != 0 ? c > 0 : a.at < b.at;
    };
    const size_t kept = std::min(limit, numbers.size());
    std::partial_sort(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(kept), numbers.end(), higher);
    std::vector<tess::RowRef> out;
    out.reserve(kept);
    for (size_t i = 0; i < kept; ++i) out.push_back(numbers[i].row);
    return out;
}

size_t label_column(const std::vector<std::string>& headers, const std::string& action) {
    const std::vector<std::string> candidates = action == "Search"
                                                    ? std::vector<std::string>{"File"}
                                                    : std::vector<std::string>{"Term", "Collocate", "Family", "File"};
    // The order of the candidates decides, not that of the headers: with File in column 0 and Term
    // in column 1, a frequency table is labelled from column 1.
    for (const auto& name : candidates) {
        const auto it = std::find(headers.begin(), headers.end(), name);
        if (it != headers.end()) return static_cast<size_t>(it - headers.begin());
    }
    return 0;
}

}  // namespace app
