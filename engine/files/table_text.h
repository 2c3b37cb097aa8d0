#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/result.h"

// A table as text for scripts, in the forms tessarow-cli prints and the window saves for scripts:
// every cell exactly in its text form, nothing added for spreadsheet programs (export.h has that
// form). One formatter serves both front ends, so a table saved from the window and the same table
// printed by the command line are the same bytes.
namespace tess {

// CSV: fields quoted only when they hold a comma, a double quote, CR or LF (quotes doubled), CRLF
// record ends, no byte-order mark. TSV: a tab or any of the seven line breaks (LF, VT, FF, CR, NEL,
// U+2028, U+2029) inside a field becomes a space, so that every row is one line; LF record ends.
// JSON: {"headers": [...], "rows": [[...]], "note": "..."}; integers and reals as numbers.
enum class TableForm { csv, tsv, json };

// Appends one field in the CSV form above.
void append_csv_field(std::string& out, std::string_view text);

// Appends one row in its text form, as TableWriter::rows_text takes it (a JSON row begins with its
// separator). Safe on any thread.
void append_table_row(std::string& out, const Row& row, TableForm form);

// Appends the header record of the CSV or TSV form.
void append_table_headers(std::string& out, const std::vector<std::string>& headers, TableForm form);

// Header row first, then the rows, then (JSON only) the note.
void write_table(std::ostream& out, const ResultTable& table, TableForm form);

// Writes a table in one of the forms a piece at a time, rows as they come: headers first, then
// every row, then finish with the note (which only JSON holds). Costs nothing per row beyond its
// own text: a cell is written from where it lives, never copied whole.
class TableWriter {
public:
    TableWriter(std::ostream& out, TableForm form);
    void headers(const std::vector<std::string>& headers);
    void row(const Row& row);
    // Rows already in their text form (append_table_row), `count` of them, as one piece.
    void rows_text(std::string_view text, size_t count);
    void finish(const std::string& note);

private:
    std::ostream& out_;
    TableForm form_;
    size_t rows_ = 0;
};

// A JSON string literal of UTF-8 text.
std::string json_string(std::string_view text);

}  // namespace tess
