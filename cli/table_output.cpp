#include "table_output.h"

#include <cmath>
#include <cstdio>

#include "engine/files/export.h"
#include "engine/files/json_text.h"
#include "engine/records/format.h"

namespace cli {

namespace {

template <typename Field>
void write_records(std::ostream& out, const tess::ResultTable& table, char separator, std::string_view record_end,
                   Field field) {
    for (size_t i = 0; i < table.headers.size(); ++i) {
        if (i) out << separator;
        out << field(table.headers[i]);
    }
    out << record_end;
    for (const auto& row : table.rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i) out << separator;
            out << field(tess::cell_text(row[i]));
        }
        out << record_end;
    }
}

std::string tsv_field(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return text;
}

std::string json_cell(const tess::Cell& cell) {
    if (const auto* text = std::get_if<std::string>(&cell)) return json_string(*text);
    if (const auto* real = std::get_if<double>(&cell)) {
        // JSON has no infinity or NaN; null says "no number" without breaking the document.
        if (!std::isfinite(*real)) return "null";
        return tess::format_real(*real);
    }
    return std::to_string(std::get<int64_t>(cell));
}

}  // namespace

std::string json_string(std::string_view text) {
    std::string out;
    tess::append_json_string(out, text);
    return out;
}

void write_csv(std::ostream& out, const tess::ResultTable& table) {
    out << tess::csv_text(table.headers, table.rows);
}

void write_tsv(std::ostream& out, const tess::ResultTable& table) {
    write_records(out, table, '\t', "\n", tsv_field);
}

void write_json(std::ostream& out, const tess::ResultTable& table) {
    out << "{\"headers\": [";
    for (size_t i = 0; i < table.headers.size(); ++i) out << (i ? ", " : "") << json_string(table.headers[i]);
    out << "], \"rows\": [";
    for (size_t r = 0; r < table.rows.size(); ++r) {
        out << (r ? ", [" : "[");
        const auto& row = table.rows[r];
        for (size_t i = 0; i < row.size(); ++i) out << (i ? ", " : "") << json_cell(row[i]);
        out << "]";
    }
    out << "], \"note\": " << json_string(table.note) << "}\n";
}

void write_table(std::ostream& out, const tess::ResultTable& table, Format format) {
    switch (format) {
        case Format::csv: write_csv(out, table); break;
        case Format::tsv: write_tsv(out, table); break;
        case Format::json: write_json(out, table); break;
    }
}

}  // namespace cli
