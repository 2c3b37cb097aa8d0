#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace tess {

// One value of a result table: a text, an integer or a real number.
using Cell = std::variant<std::string, int64_t, double>;
using Row = std::vector<Cell>;

// The place of one concordance hit: index of the document in the request, code-point span.
struct ContextRef {
    int64_t doc = 0;
    int64_t start = 0;
    int64_t end = 0;
    bool operator==(const ContextRef&) const = default;
};

struct ResultTable {
    std::vector<std::string> headers;  // the first is always "Rank"
    std::vector<Row> rows;
    std::string note;
    std::map<int64_t, ContextRef> contexts;  // concordance tables only
};

// Builds a table and gives it its "Rank" column: a leading "No." header is renamed and the rows
// keep their own numbers; otherwise rows are numbered 1, 2, 3 in the given order.
ResultTable result(std::vector<std::string> headers, std::vector<Row> rows, std::string note = {},
                   std::map<int64_t, ContextRef> contexts = {});

}  // namespace tess
