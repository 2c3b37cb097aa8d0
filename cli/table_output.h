#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/result.h"
#include "options.h"

namespace cli {

// Header row first, then the rows; cells in their text form. CSV: fields quoted only when they
// hold a comma, a double quote, CR or LF, CRLF record ends, no byte-order mark. TSV: tabs, CRs and
// LFs inside a field become spaces so that every row is one line. JSON: {"headers": [...],
// "rows": [[...]], "note": "..."}; integers and reals as numbers.
void write_table(std::ostream& out, const tess::ResultTable& table, Format format);

// Writes a table in one of the formats a piece at a time, rows as they come: headers first, then
// every row, then finish with the note (which only JSON holds).
class TableWriter {
public:
    TableWriter(std::ostream& out, Format format);
    void headers(const std::vector<std::string>& headers);
    void row(const tess::Row& row);
    void finish(const std::string& note);

private:
    template <typename Field>
    void record(const std::vector<std::string>* headers, const tess::Row* row, Field field);
    std::ostream& out_;
    Format format_;
    size_t rows_ = 0;
};

// A JSON string literal of UTF-8 text.
std::string json_string(std::string_view text);

}  // namespace cli
