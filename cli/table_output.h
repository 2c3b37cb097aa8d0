#pragma once
#include <ostream>
#include <string>
#include <string_view>

#include "engine/records/result.h"
#include "options.h"

namespace cli {

// Header row first, then the rows; cells in their text form. CSV: fields quoted only when they
// hold a comma, a double quote, CR or LF, CRLF record ends, no byte-order mark.
void write_csv(std::ostream& out, const tess::ResultTable& table);
// Tab-separated; tabs, CRs and LFs inside a field become spaces so that every row is one line.
void write_tsv(std::ostream& out, const tess::ResultTable& table);
// {"headers": [...], "rows": [[...]], "note": "..."}; integers and reals as numbers.
void write_json(std::ostream& out, const tess::ResultTable& table);
void write_table(std::ostream& out, const tess::ResultTable& table, Format format);

// A JSON string literal of UTF-8 text.
std::string json_string(std::string_view text);

}  // namespace cli
