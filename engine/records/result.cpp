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

}  // namespace tess
