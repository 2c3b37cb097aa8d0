#include "table_output.h"

#include <cmath>
#include <cstdio>

#include "engine/files/json_text.h"
#include "engine/records/format.h"

namespace cli {

namespace {

// Every cell is written from where it lives, piece by piece: a table that holds a giant token (a
// text without spaces of gigabytes) is never copied whole for its output.
constexpr size_t PIECE = 64 * 1024;

template <typename Field>
void write_cell(std::ostream& out, const tess::Cell& cell, Field field) {
    if (const auto* text = std::get_if<std::string>(&cell))
        field(out, std::string_view(*text));
    else
        field(out, std::string_view(tess::cell_text(cell)));
}

template <typename Field>
void write_records(std::ostream& out, const tess::ResultTable& table, char separator, std::string_view record_end,
                   Field field) {
    for (size_t i = 0; i < table.headers.size(); ++i) {
        if (i) out << separator;
        field(out, std::string_view(table.headers[i]));
    }
    out << record_end;
    for (const auto& row : table.rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i) out << separator;
            write_cell(out, row[i], field);
        }
        out << record_end;
    }
}

// Quoted only when it holds a comma, a double quote, CR or LF; quotes doubled.
void csv_field(std::ostream& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out << text;
        return;
    }
    out << '"';
    for (size_t from = 0;;) {
        const size_t quote = text.find('"', from);
        out << text.substr(from, quote == std::string_view::npos ? quote : quote + 1 - from);
        if (quote == std::string_view::npos) break;
        out << '"';
        from = quote + 1;
    }
    out << '"';
}

void tsv_field(std::ostream& out, std::string_view text) {
    for (size_t from = 0;;) {
        const size_t cut = text.find_first_of("\t\r\n", from);
        out << text.substr(from, cut == std::string_view::npos ? cut : cut - from);
        if (cut == std::string_view::npos) break;
        out << ' ';
        from = cut + 1;
    }
}

// A JSON string, escaped a piece at a time (escapes are per byte, so any cut is safe).
void json_text(std::ostream& out, std::string_view text) {
    out << '"';
    std::string piece;
    for (size_t from = 0; from < text.size(); from += PIECE) {
        piece.clear();
        tess::append_json_string(piece, text.substr(from, PIECE));
        out << std::string_view(piece).substr(1, piece.size() - 2);
    }
    out << '"';
}

void json_cell(std::ostream& out, const tess::Cell& cell) {
    if (const auto* text = std::get_if<std::string>(&cell)) {
        json_text(out, *text);
    } else if (const auto* real = std::get_if<double>(&cell)) {
        // JSON has no infinity or NaN; null says "no number" without breaking the document.
        out << (std::isfinite(*real) ? tess::format_real(*real) : "null");
    } else {
        out << std::get<int64_t>(cell);
    }
}

}  // namespace

std::string json_string(std::string_view text) {
    std::string out;
    tess::append_json_string(out, text);
    return out;
}

void write_csv(std::ostream& out, const tess::ResultTable& table) { write_records(out, table, ',', "\r\n", csv_field); }

void write_tsv(std::ostream& out, const tess::ResultTable& table) { write_records(out, table, '\t', "\n", tsv_field); }

void write_json(std::ostream& out, const tess::ResultTable& table) {
    out << "{\"headers\": [";
    for (size_t i = 0; i < table.headers.size(); ++i) {
        out << (i ? ", " : "");
        json_text(out, table.headers[i]);
    }
    out << "], \"rows\": [";
    for (size_t r = 0; r < table.rows.size(); ++r) {
        out << (r ? ", [" : "[");
        const auto& row = table.rows[r];
        for (size_t i = 0; i < row.size(); ++i) {
            out << (i ? ", " : "");
            json_cell(out, row[i]);
        }
        out << "]";
    }
    out << "], \"note\": ";
    json_text(out, table.note);
    out << "}\n";
}

void write_table(std::ostream& out, const tess::ResultTable& table, Format format) {
    switch (format) {
        case Format::csv: write_csv(out, table); break;
        case Format::tsv: write_tsv(out, table); break;
        case Format::json: write_json(out, table); break;
    }
}

}  // namespace cli
