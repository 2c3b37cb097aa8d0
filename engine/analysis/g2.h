#pragma once
#include <array>
#include <cstdint>

namespace tess {

// The G² log-likelihood of a 2×2 contingency table whose cells a, b, c, d are read row by row.
// Cells with an observed or expected value of 0 contribute nothing; an empty table gives 0.0.
double g2(const std::array<int64_t, 4>& cells);

// The probability that χ² with one degree of freedom reaches `x` (≥ 0): erfc(√(x / 2)), taken
// straight from the complementary error function so that tiny probabilities keep their digits
// down to the smallest normal double (about 2.2e-308, |G²| ≈ 1,410); below it they lose digits,
// and from x ≈ 1,490 they are 0.0. A negative x is taken as its magnitude.
double chi_square_upper_tail(double x);

}  // namespace tess
