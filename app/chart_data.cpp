#include "app/chart_data.h"

#include <algorithm>
#include <cmath>

#include "app/results_sort.h"

namespace app {

namespace {

constexpr size_t LOOKED_AT = 100;

bool is_number(const tess::Cell& cell) {
    if (std::holds_alternative<int64_t>(cell)) return true;
    const auto* r = std::get_if<double>(&cell);
    return r && !std::isnan(*r);
}

}  // namespace

std::vector<size_t> numeric_columns(const std::vector<std::string>& headers, const std::vector<const tess::Row*>& rows) {
    std::vector<size_t> out;
    const size_t looked = std::min(rows.size(), LOOKED_AT);
    for (size_t c = 0; c < headers.size(); ++c) {
        if (headers[c] == "Rank") continue;
        for (size_t r = 0; r < looked; ++r) {
            const tess::Row& row = *rows[r];
            if (c < row.size() && !std::holds_alternative<std::string>(row[c])) {
                out.push_back(c);
                break;
            }
        }
    }
    return out;
}

std::vector<const tess::Row*> top_rows(const std::vector<const tess::Row*>& rows, size_t column, size_t limit) {
    struct Candidate {
        const tess::Row* row;
        size_t at;
    };
    std::vector<Candidate> numbers;
    for (size_t i = 0; i < rows.size(); ++i)
        if (column < rows[i]->size() && is_number((*rows[i])[column])) numbers.push_back({rows[i], i});
    // Highest first; equal numbers in their shown order. Only the first `limit` are put in order.
    const auto higher = [column](const Candidate& a, const Candidate& b) {
        const int c = compare_number_cells((*a.row)[column], (*b.row)[column]);
        return c != 0 ? c > 0 : a.at < b.at;
    };
    const size_t kept = std::min(limit, numbers.size());
    std::partial_sort(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(kept), numbers.end(), higher);
    std::vector<const tess::Row*> out;
    out.reserve(kept);
    for (size_t i = 0; i < kept; ++i) out.push_back(numbers[i].row);
    return out;
}

size_t label_column(const std::vector<std::string>& headers, const std::string& action) {
    const std::vector<std::string> candidates =
        action == "Search" ? std::vector<std::string>{"File"} : std::vector<std::string>{"Term", "Collocate", "Family", "File"};
    for (const auto& name : candidates) {
        const auto it = std::find(headers.begin(), headers.end(), name);
        if (it != headers.end()) return static_cast<size_t>(it - headers.begin());
    }
    return 0;
}

}  // namespace app
