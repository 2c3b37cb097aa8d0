/*
 * Builds ranked tables and looks up rows and hit places in either form of table. The lookups test
 * `source` first, so held rows and contexts count only without one. Row indexes start at 0, line
 * numbers at 1.
 */
#include "engine/records/result.h"

namespace tess {

ResultTable result(std::vector<std::string> headers, std::vector<Row> rows, std::string note,
                   std::map<int64_t, ContextRef> contexts) {
    ResultTable t;
    if (!headers.empty() && headers.front() == "No.") {
        headers.front() = "Rank";
    } else {
        headers.insert(headers.begin(), "Rank");
        int64_t rank = 1;
        for (auto& row : rows) {
            // Rebuilt rather than inserted at the front: one allocation per row, no shifting.
            Row ranked;
            ranked.reserve(row.size() + 1);
            ranked.emplace_back(std::in_place_type<int64_t>, rank++);
            for (auto& cell : row) ranked.push_back(std::move(cell));
            row = std::move(ranked);
        }
    }
    t.headers = std::move(headers);
    t.rows = std::move(rows);
    t.note = std::move(note);
    t.contexts = std::move(contexts);
    return t;
}

size_t row_count(const ResultTable& table) { return table.source ? table.source->size() : table.rows.size(); }

RowRef row_at(const ResultTable& table, size_t i) {
    // A held row is referred to by its address in `rows`, so resizing that vector can leave the
    // reference dangling; `i` is not checked here.
    return table.source ? RowRef(table.source.get(), i) : RowRef(&table.rows[i]);
}

std::optional<ContextRef> context_of(const ResultTable& table, int64_t line) {
    if (table.source) {
        if (line < 1 || static_cast<uint64_t>(line) > table.source->size()) return std::nullopt;
        return table.source->context(static_cast<size_t>(line - 1));
    }
    const auto found = table.contexts.find(line);
    if (found == table.contexts.end()) return std::nullopt;
    return found->second;
}

}  // namespace tess
