#include "engine/files/export.h"

#include "engine/files/file_io.h"
#include "engine/records/format.h"

namespace tess {

void append_csv_record(std::string& out, const std::vector<std::string>& fields) {
    bool first = true;
    for (const auto& field : fields) {
        if (!first) out += ',';
        first = false;
        if (field.find_first_of(",\"\r\n") == std::string::npos) {
            out += field;
            continue;
        }
        out += '"';
        for (const char c : field) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    out += "\r\n";
}

bool reads_as_formula(std::string_view text) {
    if (text.empty()) return false;
    switch (text.front()) {
        case '=': case '+': case '-': case '@': case '\t': case '\r': return true;
        default: return false;
    }
}

namespace {

template <class Rows, class Deref>
std::string csv_of(const std::vector<std::string>& headers, const Rows& rows, Deref row_of, CsvCells cells) {
    std::string out;
    append_csv_record(out, headers);
    std::vector<std::string> fields;
    for (const auto& entry : rows) {
        fields.clear();
        for (const auto& cell : row_of(entry)) {
            std::string text = cell_text(cell);
            // Texts come from the corpus and its file names; a spreadsheet would run them as formulas.
            // The apostrophe makes it show them as text. Numbers are ours and stay numbers.
            if (cells == CsvCells::SpreadsheetSafe && std::holds_alternative<std::string>(cell) && reads_as_formula(text))
                text.insert(0, 1, '\'');
            fields.push_back(std::move(text));
        }
        append_csv_record(out, fields);
    }
    return out;
}

}  // namespace

std::string csv_text(const std::vector<std::string>& headers, const std::vector<Row>& rows, CsvCells cells) {
    return csv_of(headers, rows, [](const Row& row) -> const Row& { return row; }, cells);
}

std::string csv_text_of(const std::vector<std::string>& headers, const std::vector<RowRef>& rows, CsvCells cells) {
    Row scratch;  // a row cut from its text is cut into this one, row after row
    return csv_of(headers, rows, [&scratch](const RowRef& row) -> const Row& { return row.cells(scratch); }, cells);
}

void export_csv(const std::string& path, const std::vector<std::string>& headers, const std::vector<Row>& rows) {
    replace_file(path, "\xEF\xBB\xBF" + csv_text(headers, rows, CsvCells::SpreadsheetSafe));
}

void export_csv_of(const std::string& path, const std::vector<std::string>& headers, const std::vector<RowRef>& rows) {
    replace_file(path, "\xEF\xBB\xBF" + csv_text_of(headers, rows, CsvCells::SpreadsheetSafe));
}

}  // namespace tess
