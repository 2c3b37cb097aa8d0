#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

// The longest field, in code points, that the delimited reader accepts. A runaway quoted field
// (a quote that never closes) stops here instead of swallowing the rest of a large file.
constexpr int64_t FIELD_SIZE_LIMIT = 131072;

using Record = std::vector<std::string>;

// Splits decoded text into records in the common spreadsheet dialect: `delimiter` separates fields; a
// field that begins with a double quote runs to the closing quote, may hold delimiters and line
// breaks, and reads a doubled quote as one; characters after the closing quote up to the next
// delimiter join the field; a quote inside an unquoted field is ordinary; spaces are kept. Records end
// at LF or CR LF; an empty line is a record without fields. `name` appears in the error messages: a
// field above FIELD_SIZE_LIMIT, a CR outside quotes that is not followed by LF, a quote never closed.
std::vector<Record> read_delimited(std::string_view text, char delimiter, std::string_view name);
// The same records handed to `take` one at a time as they are read (it may move from them), so a
// large list is never held twice.
void for_each_record(std::string_view text, char delimiter, std::string_view name,
                     const std::function<void(Record&)>& take);

}  // namespace tess
