#pragma once
#include <cstdint>
#include <vector>

#include "engine/records/result.h"

namespace app {

// Sorts rows in place by their cells in `column`: numbers first by value (integers and reals
// compared exactly with each other), then texts by their full case folding. Stable in both
// directions; descending reverses the key order (texts high to low, then numbers high to low).
// Rows too short to hold the column sort as the empty text. Each key is computed once per call.
void sort_rows(std::vector<const tess::Row*>& rows, int column, bool descending);
// The same order as a permutation: entry i is the old position of the row that comes i-th.
std::vector<uint32_t> sorted_order(const std::vector<const tess::Row*>& rows, int column, bool descending);
// -1, 0 or 1 for two number cells (integers or reals other than NaN), compared exactly, as the
// table sorts them.
int compare_number_cells(const tess::Cell& a, const tess::Cell& b);

}  // namespace app
