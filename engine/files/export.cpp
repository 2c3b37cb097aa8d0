#include "engine/files/export.h"

#include <algorithm>

#include "engine/files/file_io.h"
#include "engine/files/table_text.h"
#include "engine/records/format.h"

namespace tess {

void append_csv_record(std::string& out, const std::vector<std::string>& fields) {
    bool first = true;
    for (const auto& field : fields) {
        if (!first) out += ',';
        first = false;
        append_csv_field(out, field);
    }
    out += "\r\n";
}

bool reads_as_formula(std::string_view text) {
    if (text.empty()) return false;
    switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r': return true;
    default: return false;
    }
}

namespace {

// Headers name subcorpora and levels, which come from the user's folders and mapping tables, so in
// the spreadsheet form they take the apostrophe as text cells do.
void append_headers(std::string& out, const std::vector<std::string>& headers, CsvCells cells) {
    if (cells == CsvCells::AsIs || std::none_of(headers.begin(), headers.end(), reads_as_formula)) {
        append_csv_record(out, headers);
        return;
    }
    std::vector<std::string> safe = headers;
    for (std::string& header : safe)
        if (reads_as_formula(header)) header.insert(0, 1, '\'');
    append_csv_record(out, safe);
}

}  // namespace

std::string export_head(const std::vector<std::string>& headers) {
    std::string head = "\xEF\xBB\xBF";
    append_headers(head, headers, CsvCells::SpreadsheetSafe);
    return head;
}

void append_csv_row(std::string& out, const Row& row, CsvCells cells) {
    // One list of fields per thread, reused: rows are written by the million.
    static thread_local std::vector<std::string> fields;
    fields.resize(row.size());
    for (size_t i = 0; i < row.size(); ++i) {
        const Cell& cell = row[i];
        std::string& text = fields[i];
        text.clear();
        append_cell_text(text, cell);
        // Texts come from the corpus and its file names; a spreadsheet would run them as formulas.
        // The apostrophe makes it show them as text. Numbers are ours and stay numbers.
        if (cells == CsvCells::SpreadsheetSafe && std::holds_alternative<std::string>(cell) && reads_as_formula(text))
            text.insert(0, 1, '\'');
    }
    append_csv_record(out, fields);
}

namespace {

template <class Rows, class Deref>
std::string csv_of(const std::vector<std::string>& headers, const Rows& rows, Deref row_of, CsvCells cells) {
    std::string out;
    append_headers(out, headers, cells);
    for (const auto& entry : rows) append_csv_row(out, row_of(entry), cells);
    return out;
}

// Writes a table a piece at a time, `head` first and each row by `append`, so that a table of
// millions of rows (cut from their texts as they are written) never stands whole in memory as text.
template <class Rows, class Deref, class Append>
void write_pieces(const std::string& path, std::string head, const Rows& rows, Deref row_of, Append append) {
    constexpr size_t PIECE_BYTES = 1 << 20;
    FileReplacement file(path);
    std::string out = std::move(head);
    for (const auto& entry : rows) {
        append(out, row_of(entry));
        if (out.size() >= PIECE_BYTES) {
            file.write(out);
            out.clear();
        }
    }
    file.write(out);
    file.commit();
}

// The spreadsheet form.
template <class Rows, class Deref>
void write_csv(const std::string& path, const std::vector<std::string>& headers, const Rows& rows, Deref row_of) {
    write_pieces(path, export_head(headers), rows, row_of,
                 [](std::string& out, const Row& row) { append_csv_row(out, row, CsvCells::SpreadsheetSafe); });
}

}  // namespace

std::string csv_text(const std::vector<std::string>& headers, const std::vector<Row>& rows, CsvCells cells) {
    return csv_of(
        headers, rows, [](const Row& row) -> const Row& { return row; }, cells);
}

std::string csv_text_of(const std::vector<std::string>& headers, const std::vector<RowRef>& rows, CsvCells cells) {
    Row scratch;  // a row cut from its text is cut into this one, row after row
    return csv_of(
        headers, rows, [&scratch](const RowRef& row) -> const Row& { return row.cells(scratch); }, cells);
}

void export_csv(const std::string& path, const std::vector<std::string>& headers, const std::vector<Row>& rows) {
    write_csv(path, headers, rows, [](const Row& row) -> const Row& { return row; });
}

void export_csv_of(const std::string& path, const std::vector<std::string>& headers, const std::vector<RowRef>& rows,
                   const RowCut& cut) {
    export_table_of(path, headers, rows, ExportForm::spreadsheet_csv, cut);
}

void export_table_of(const std::string& path, const std::vector<std::string>& headers, const std::vector<RowRef>& rows,
                     ExportForm form, const RowCut& cut) {
    Row scratch;
    const auto row_of = [&scratch, &cut](const RowRef& row) -> const Row& {
        return cut ? cut(row, scratch) : row.cells(scratch);
    };
    if (form == ExportForm::spreadsheet_csv) {
        write_csv(path, headers, rows, row_of);
        return;
    }
    const TableForm as = form == ExportForm::csv ? TableForm::csv : TableForm::tsv;
    std::string head;
    append_table_headers(head, headers, as);
    write_pieces(path, std::move(head), rows, row_of,
                 [as](std::string& out, const Row& row) { append_table_row(out, row, as); });
}

}  // namespace tess
