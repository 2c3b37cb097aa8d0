/*
 * Builds a result table whose first column is a rank: a leading "No." header is merely renamed,
 * otherwise ranks counted from 1 are put before each row in the given order.
 */
#include "result.h"

namespace tess {

ResultTable result(std::vector<std::string> headers, std::vector<Row> rows, std::string note,
                   std::map<int64_t, ContextRef> contexts) {
    ResultTable t;
    if (!headers.empty() && headers.front() == "No.") {
        headers.front() = "Rank";
    } else {
        headers.insert(headers.begin(), "Rank");
        int64_t rank = 1;
        for (auto& row : rows) row.insert(row.begin(), Cell{rank++});
    }
    t.headers = std::move(headers);
    t.rows = std::move(rows);
    t.note = std::move(note);
    t.contexts = std::move(contexts);
    return t;
}

}  // namespace tess
