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

TableWriter::TableWriter(std::ostream& out, Format format) : out_(out), format_(format) {}

template <typename Field>
void TableWriter::record(const std::vector<std::string>* headers, const tess::Row* row, Field field) {
    const char separator = format_ == Format::csv ? ',' : '\t';
    const std::string_view record_end = format_ == Format::csv ? "\r\n" : "\n";
    const size_t size = headers ? headers->size() : row->size();
    for (size_t i = 0; i < size; ++i) {
        if (i) out_ << separator;
        if (headers)
            field(out_, std::string_view((*headers)[i]));
        else
            write_cell(out_, (*row)[i], field);
    }
    out_ << record_end;
}

void TableWriter::headers(const std::vector<std::string>& headers) {
    if (format_ == Format::json) {
        out_ << "{\"headers\": [";
        for (size_t i = 0; i < headers.size(); ++i) {
            out_ << (i ? ", " : "");
            json_text(out_, headers[i]);
        }
        out_ << "], \"rows\": [";
    } else if (format_ == Format::csv) {
        record(&headers, nullptr, csv_field);
    } else {
        record(&headers, nullptr, tsv_field);
    }
}

void TableWriter::row(const tess::Row& row) {
    if (format_ == Format::json) {
        out_ << (rows_ ? ", [" : "[");
        for (size_t i = 0; i < row.size(); ++i) {
            out_ << (i ? ", " : "");
            json_cell(out_, row[i]);
        }
        out_ << "]";
    } else if (format_ == Format::csv) {
        record(nullptr, &row, csv_field);
    } else {
        record(nullptr, &row, tsv_field);
    }
    ++rows_;
}

void TableWriter::finish(const std::string& note) {
    if (format_ != Format::json) return;
    out_ << "], \"note\": ";
    json_text(out_, note);
    out_ << "}\n";
}

void write_table(std::ostream& out, const tess::ResultTable& table, Format format) {
    TableWriter writer(out, format);
    writer.headers(table.headers);
    for (const auto& row : table.rows) writer.row(row);
    writer.finish(table.note);
}

}  // namespace cli
