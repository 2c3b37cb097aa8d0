/*
 * Adds up a table's counts; an empty table gives 0.
 */
#include "count_table.h"

#include <numeric>

namespace tess {

int64_t CountTable::total() const { return std::accumulate(counts_.begin(), counts_.end(), int64_t{0}); }

}  // namespace tess
