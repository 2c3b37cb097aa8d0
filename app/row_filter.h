#pragma once
#include <vector>

#include "engine/records/result.h"
#include "engine/text/expression.h"

namespace app {

// The rows whose text (every cell's text form, the rank first, joined by tabs) the expression
// finds a match in, in their order; with `exclude`, the rows where it finds none. The cells are
// those `cut` gives (a column the table shows beyond the row's own), or the row's own without it.
// Throws tess::Error when a match exceeds the expression's limits.
std::vector<tess::RowRef> filtered_rows(const std::vector<tess::RowRef>& rows, const tess::Regex& expression,
                                        bool exclude, const tess::RowCut& cut = {});

}  // namespace app
