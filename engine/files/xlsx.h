#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/delimited.h"

namespace tess {

// The most bytes read from one member of a workbook; a member that expands beyond it is refused, so
// a small damaged or hostile file cannot exhaust memory.
constexpr int64_t XLSX_MEMBER_LIMIT = 134217728;

// The cell texts of the rows of the workbook's first worksheet in tab order (found through the
// workbook and its relationships; "xl/worksheets/sheet1.xml" in a workbook without them), shared
// strings resolved, in Transitional or Strict Open XML. Cells stand in file order (their references
// are ignored); phonetic readings are left out; booleans read TRUE and FALSE; a row without cells
// gives no record. `name` appears in the error messages (not a ZIP archive, no worksheet, XML that
// does not parse, a shared-string index out of range, a member above `member_limit` bytes).
std::vector<Record> read_xlsx_rows(const std::string& path, const std::string& name,
                                   int64_t member_limit = XLSX_MEMBER_LIMIT);

}  // namespace tess
