#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/result.h"
#include "options.h"

namespace cli {

// Header row first, then the rows; cells in their text form. CSV: fields quoted only when they
// hold a comma, a double quote, CR or LF, CRLF record ends, no byte-order mark. TSV: a tab or any
// of the seven line breaks (LF, VT, FF, CR, NEL, U+2028, U+2029) inside a field becomes a space, so
// that every row is one line. JSON: {"headers": [...],
// "rows": [[...]], "note": "..."}; integers and reals as numbers.
void write_table(std::ostream& out, const tess::ResultTable& table, Format format);

// Appends one row in its text form, as TableWriter::rows_text takes it. Safe on any thread.
void append_row(std::string& out, const tess::Row& row, Format format);

// Writes a table in one of the formats a piece at a time, rows as they come: headers first, then
// every row, then finish with the note (which only JSON holds).
class TableWriter {
public:
    TableWriter(std::ostream& out, Format format);
    void headers(const std::vector<std::string>& headers);
    void row(const tess::Row& row);
    // Rows already in their text form (append_row), `count` of them, as one piece.
    void rows_text(std::string_view text, size_t count);
    void finish(const std::string& note);

private:
    std::ostream& out_;
    Format format_;
    size_t rows_ = 0;
};

// A JSON string literal of UTF-8 text.
std::string json_string(std::string_view text);

}  // namespace cli
