#pragma once
#include <array>
#include <cstdint>

namespace tess {

// The G² log-likelihood of a 2×2 contingency table whose cells a, b, c, d are read row by row.
// Cells with an observed or expected value of 0 contribute nothing; an empty table gives 0.0.
double g2(const std::array<int64_t, 4>& cells);

}  // namespace tess
