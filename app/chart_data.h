#pragma once
#include <string>
#include <vector>

#include "engine/records/result.h"

namespace app {

// The columns a chart can show, in column order: every column but "Rank" in which one of the
// first 100 rows holds an integer or a real.
std::vector<size_t> numeric_columns(const std::vector<std::string>& headers, const std::vector<tess::RowRef>& rows);

// The rows whose cell in `column` is a number, highest first (rows with equal numbers keep their
// order), at most `limit` of them. Texts such as "N/A" are left out, and so is a real that is no
// number, which no bar can show.
std::vector<tess::RowRef> top_rows(const std::vector<tess::RowRef>& rows, size_t column, size_t limit);

// The column whose cells label the bars: "File" for a concordance, otherwise the first of "Term",
// "Collocate", "Family" and "File" present; the first column when none is.
size_t label_column(const std::vector<std::string>& headers, const std::string& action);

}  // namespace app
