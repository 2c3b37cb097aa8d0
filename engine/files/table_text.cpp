#include "engine/files/table_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/files/json_text.h"
#include "engine/records/format.h"

namespace tess {

namespace {

// Every cell is written from where it lives, piece by piece: a table that holds a giant token (a
// text without spaces of gigabytes) is never copied whole for its output.
constexpr size_t PIECE = size_t{64} * 1024;

// Text appended to a string, with the stream's operators, so that one formatting serves both.
struct Appender {
    std::string& text;
    Appender& operator<<(std::string_view s) {
        text.append(s);
        return *this;
    }
    Appender& operator<<(char c) {
        text.push_back(c);
        return *this;
    }
    Appender& operator<<(int64_t n) {
        char digits[24];  // every line's number: no string of its own
        text.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
        return *this;
    }
};

// The bytes that end a plain run of a field, one set per form (at most eight). A row's cells are
// mostly long plain runs, so eight bytes are tested at a time against every byte of the set (the
// library's find_first_of asks memchr of the set for every byte of the text, which showed in
// profiles of searches that write millions of cells).
struct ByteSet {
    uint64_t words[8] = {};  // each special byte in all eight lanes
    size_t count = 0;
    bool has[256] = {};
    constexpr explicit ByteSet(std::string_view bytes) {
        for (char c : bytes) {
            has[static_cast<unsigned char>(c)] = true;
            words[count++] = 0x0101010101010101ULL * static_cast<unsigned char>(c);
        }
    }
    size_t first_in(std::string_view text, size_t from) const {
        constexpr uint64_t ONES = 0x0101010101010101ULL;
        constexpr uint64_t HIGHS = 0x8080808080808080ULL;
        size_t i = from;
        for (; i + 8 <= text.size(); i += 8) {
            uint64_t w;
            std::memcpy(&w, text.data() + i, 8);
            uint64_t found = 0;
            for (size_t k = 0; k < count; ++k) {
                const uint64_t x = w ^ words[k];  // a zero byte where the special byte stands
                found |= (x - ONES) & ~x & HIGHS;
            }
            if (found) break;
        }
        for (; i < text.size(); ++i)
            if (has[static_cast<unsigned char>(text[i])]) return i;
        return std::string_view::npos;
    }
};
constexpr ByteSet CSV_SPECIAL(",\"\r\n");
constexpr ByteSet TSV_SPECIAL("\t\n\v\f\r\xC2\xE2");

template <typename Out, typename Field>
void write_cell(Out& out, const Cell& cell, Field field) {
    if (const auto* text = std::get_if<std::string>(&cell))
        field(out, std::string_view(*text));
    else
        field(out, std::string_view(cell_text(cell)));
}

// Quoted only when it holds a comma, a double quote, CR or LF; quotes doubled.
struct CsvField {
    template <typename Out>
    void operator()(Out& out, std::string_view text) const {
        if (CSV_SPECIAL.first_in(text, 0) == std::string_view::npos) {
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
};

// The length of a line break or tab at `at`: the tab and the seven line breaks (LF, VT, FF, CR, and
// in UTF-8 NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR), 0 for anything else. `at` holds a byte of
// TSV_SPECIAL, which the lead bytes of the three long ones are among.
size_t tsv_break_at(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
    switch (byte(at)) {
    case 0xC2: return byte(at + 1) == 0x85 ? 2 : 0;
    case 0xE2: return byte(at + 1) == 0x80 && (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9) ? 3 : 0;
    default: return 1;
    }
}

// Each tab and line break becomes one space, so that every row stays on one line for any reader
// of lines, Unicode-aware ones included.
struct TsvField {
    template <typename Out>
    void operator()(Out& out, std::string_view text) const {
        size_t from = 0;
        for (size_t at = from;;) {
            const size_t cut = TSV_SPECIAL.first_in(text, at);
            if (cut == std::string_view::npos) break;
            const size_t length = tsv_break_at(text, cut);
            if (length == 0) {
                at = cut + 1;
                continue;
            }
            out << text.substr(from, cut - from);
            out << ' ';
            from = at = cut + length;
        }
        out << text.substr(from);
    }
};

// A JSON string, escaped a piece at a time (escapes are per byte, so any cut is safe).
struct JsonText {
    template <typename Out>
    void operator()(Out& out, std::string_view text) const {
        out << '"';
        std::string piece;
        for (size_t from = 0; from < text.size(); from += PIECE) {
            piece.clear();
            append_json_string(piece, text.substr(from, PIECE));
            out << std::string_view(piece).substr(1, piece.size() - 2);
        }
        out << '"';
    }
};

template <typename Out>
void json_cell(Out& out, const Cell& cell) {
    if (const auto* text = std::get_if<std::string>(&cell)) {
        JsonText()(out, *text);
    } else if (const auto* real = std::get_if<double>(&cell)) {
        // JSON has no infinity or NaN; null says "no number" without breaking the document.
        out << std::string_view(std::isfinite(*real) ? format_real(*real) : "null");
    } else {
        out << std::get<int64_t>(cell);
    }
}

template <typename Out, typename Field>
void delimited_record(Out& out, const Row& row, TableForm form, Field field) {
    for (size_t i = 0; i < row.size(); ++i) {
        if (i) out << (form == TableForm::csv ? ',' : '\t');
        write_cell(out, row[i], field);
    }
    out << std::string_view(form == TableForm::csv ? "\r\n" : "\n");
}

// One row in its form; a JSON row begins with its separator unless it is the `first`.
template <typename Out>
void row_record(Out& out, const Row& row, TableForm form, bool first) {
    if (form == TableForm::json) {
        out << std::string_view(first ? "[" : ", [");
        for (size_t i = 0; i < row.size(); ++i) {
            if (i) out << std::string_view(", ");
            json_cell(out, row[i]);
        }
        out << ']';
    } else if (form == TableForm::csv) {
        delimited_record(out, row, form, CsvField());
    } else {
        delimited_record(out, row, form, TsvField());
    }
}

}  // namespace

std::string json_string(std::string_view text) {
    std::string out;
    append_json_string(out, text);
    return out;
}

TableWriter::TableWriter(std::ostream& out, TableForm form) : out_(out), form_(form) {}

void TableWriter::headers(const std::vector<std::string>& headers) {
    Row row;
    for (const auto& h : headers) row.emplace_back(h);
    if (form_ == TableForm::json) {
        out_ << "{\"headers\": [";
        for (size_t i = 0; i < row.size(); ++i) {
            out_ << (i ? ", " : "");
            json_cell(out_, row[i]);
        }
        out_ << "], \"rows\": [";
    } else {
        row_record(out_, row, form_, true);
    }
}

void TableWriter::row(const Row& row) {
    row_record(out_, row, form_, rows_ == 0);
    ++rows_;
}

void TableWriter::rows_text(std::string_view text, size_t count) {
    if (count == 0) return;
    // A JSON record begins with its separator, which the first row of the table goes without.
    if (form_ == TableForm::json && rows_ == 0) text.remove_prefix(2);
    out_ << text;
    rows_ += count;
}

void TableWriter::finish(const std::string& note) {
    if (form_ != TableForm::json) return;
    out_ << "], \"note\": ";
    JsonText()(out_, note);
    out_ << "}\n";
}

void append_csv_field(std::string& out, std::string_view text) {
    Appender to{out};
    CsvField()(to, text);
}

void append_table_headers(std::string& out, const std::vector<std::string>& headers, TableForm form) {
    Row row;
    row.reserve(headers.size());
    for (const auto& h : headers) row.emplace_back(h);
    Appender to{out};
    row_record(to, row, form, true);
}

void append_table_row(std::string& out, const Row& row, TableForm form) {
    Appender to{out};
    row_record(to, row, form, false);
}

void write_table(std::ostream& out, const ResultTable& table, TableForm form) {
    TableWriter writer(out, form);
    writer.headers(table.headers);
    for (const auto& row : table.rows) writer.row(row);
    writer.finish(table.note);
}

}  // namespace tess
