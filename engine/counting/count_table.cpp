/*
 * Sums a count table and guesses its size beforehand.
 */
#include "engine/counting/count_table.h"

#include <cmath>
#include <numeric>

namespace tess {

// For 10,000 bytes the guess is 400.
size_t expected_types(size_t bytes) { return static_cast<size_t>(4.0 * std::sqrt(static_cast<double>(bytes))); }

int64_t CountTable::total() const { return std::accumulate(counts_.begin(), counts_.end(), int64_t{0}); }

}  // namespace tess
