#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/records/result.h"

namespace app {

// How a text cell is compared. A concordance reads outwards from its hit, so its contexts compare
// word by word from the hit: the left context by its last word, then the one before it, and so on;
// the right context by its first word, then the next. Words are the runs between white space.
enum class TextKey { whole, words_from_end, words_from_start };

// The key a column's cells are compared by, from its header.
TextKey text_key_of(const std::string& header);

// Sorts rows in place by their cells in `column`: numbers first by value (integers and reals
// compared exactly with each other), then texts by their full case folding (as `key` says). Stable
// in both directions; descending reverses the key order (texts high to low, then numbers high to
// low). Rows too short to hold the column sort as the empty text. Each key is computed once per call.
void sort_rows(std::vector<tess::RowRef>& rows, int column, bool descending, TextKey key = TextKey::whole);
// The same order as a permutation: entry i is the old position of the row that comes i-th. With
// `stop`, a sort on another thread ends soon after it is set, with tess::Cancelled: it is asked
// every few thousand rows and comparisons.
std::vector<uint32_t> sorted_order(const std::vector<tess::RowRef>& rows, int column, bool descending,
                                   TextKey key = TextKey::whole, const std::atomic<bool>* stop = nullptr);
// -1, 0 or 1 for two number cells (integers or reals other than NaN), compared exactly, as the
// table sorts them.
int compare_number_cells(const tess::Cell& a, const tess::Cell& b);

}  // namespace app
