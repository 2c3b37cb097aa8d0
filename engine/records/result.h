#pragma once
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// Rows that are cut whenever they are read instead of being held: a big concordance would
// otherwise hold its texts several times over in its cells. Row i is numbered i + 1.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual size_t size() const = 0;
    // Row i into `row`, whose strings are reused.
    virtual void row_into(size_t i, Row& row) const = 0;
    // The place of row i's hit, which `contexts` would give under its number.
    virtual ContextRef context(size_t i) const = 0;
    // Cell `column` of row i as row_into gives it, cut into `scratch` (whose other cells are left
    // as they may be) or none past the row's end: a sort by one column need not cut whole rows.
    // By default the whole row is cut.
    virtual const Cell* cell_into(size_t i, size_t column, Row& scratch) const {
        row_into(i, scratch);
        return column < scratch.size() ? &scratch[column] : nullptr;
    }
};

// The counts behind a table's scores that its cells leave out, so that every row's figures can be
// explained and worked out again by hand: totals of the whole table by name (Keyword: "T1", "T2"
// and "m", the rows tested; Collocation: "T", "U", "S" and "hits"), and one count per row by its
// rank (Collocation: a, the collocate's tokens inside the windows; row ranked r at r - 1). Empty for
// every other table.
struct TableBasis {
    std::vector<std::pair<std::string, int64_t>> totals;
    std::vector<int64_t> per_row;
    bool empty() const { return totals.empty() && per_row.empty(); }
    // The total named `name`, or none.
    std::optional<int64_t> total(std::string_view name) const {
        for (const auto& [key, value] : totals)
            if (key == name) return value;
        return std::nullopt;
    }
    bool operator==(const TableBasis&) const = default;
};

struct ResultTable {
    std::vector<std::string> headers;  // the first is always "Rank"
    std::vector<Row> rows;             // empty when `source` gives the rows
    std::string note;
    std::map<int64_t, ContextRef> contexts;  // concordance tables only; empty when `source` is set
    std::shared_ptr<const RowSource> source;
    TableBasis basis;
};

// One row of a table, held or cut on demand, in 16 bytes: what the window lists in display
// order. The table (or its source) must outlive the reference.
class RowRef {
public:
    RowRef() = default;
    RowRef(const Row* row) : where_(reinterpret_cast<uintptr_t>(row)) {}  // NOLINT: a held row is a row
    RowRef(const RowSource* source, size_t index)
        : where_(reinterpret_cast<uintptr_t>(source)), index_(static_cast<uint64_t>(index)) {}

    // The cells: the held row itself, or the row cut into `scratch` (and valid until it is reused).
    const Row& cells(Row& scratch) const {
        if (index_ == HELD) return *reinterpret_cast<const Row*>(where_);
        reinterpret_cast<const RowSource*>(where_)->row_into(static_cast<size_t>(index_), scratch);
        return scratch;
    }
    // A copy of the cells, for a single row.
    Row cells() const {
        Row scratch;
        return cells(scratch);
    }
    // Cell `column`, or none past the row's end: the held row's own, or cut alone into `scratch`.
    const Cell* cell(size_t column, Row& scratch) const {
        if (index_ != HELD) {
            return reinterpret_cast<const RowSource*>(where_)->cell_into(static_cast<size_t>(index_), column, scratch);
        }
        const Row& row = *reinterpret_cast<const Row*>(where_);
        return column < row.size() ? &row[column] : nullptr;
    }
    // The row's "Rank" when it is an integer (a concordance line's number), without cutting the row.
    std::optional<int64_t> rank() const {
        if (index_ != HELD) return static_cast<int64_t>(index_) + 1;
        const Row& row = *reinterpret_cast<const Row*>(where_);
        if (row.empty() || !std::holds_alternative<int64_t>(row[0])) return std::nullopt;
        return std::get<int64_t>(row[0]);
    }
    bool held() const { return index_ == HELD; }
    // The held row, or nothing for a row cut on demand.
    const Row* held_row() const { return held() ? reinterpret_cast<const Row*>(where_) : nullptr; }
    auto operator<=>(const RowRef&) const = default;

private:
    static constexpr uint64_t HELD = ~uint64_t{0};
    uintptr_t where_ = 0;
    uint64_t index_ = HELD;
};

// The cells of a row as a caller wants them read (a held row's own cells, or more after them, cut
// into `scratch`); operations over rows that take one use it in place of `RowRef::cells`. It may be
// called on several threads at once, each with a scratch row of its own.
using RowCut = std::function<const Row&(const RowRef& row, Row& scratch)>;

// The window lists a million rows in 16 MB.
static_assert(sizeof(RowRef) == 16, "a row reference is a pointer and an index");

// The number of rows, whichever form the table holds them in.
size_t row_count(const ResultTable& table);
// Row i of the table.
RowRef row_at(const ResultTable& table, size_t i);
// The place of the hit of the line numbered `line`, or none.
std::optional<ContextRef> context_of(const ResultTable& table, int64_t line);

// Builds a table and gives it its "Rank" column: a leading "No." header is renamed and the rows
// keep their own numbers; otherwise rows are numbered 1, 2, 3 in the given order.
ResultTable result(std::vector<std::string> headers, std::vector<Row> rows, std::string note = {},
                   std::map<int64_t, ContextRef> contexts = {});

}  // namespace tess
