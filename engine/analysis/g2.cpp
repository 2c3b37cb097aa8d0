/*
 * Computes the log-likelihood statistic of a 2×2 table and the tail probability of a χ² value.
 * Both are pure functions; keyword_scores passes the result of the first to the second.
 */
#include "engine/analysis/g2.h"

#include <cmath>

namespace tess {

double g2(const std::array<int64_t, 4>& cells) {
    const double a = static_cast<double>(cells[0]), b = static_cast<double>(cells[1]);
    const double c = static_cast<double>(cells[2]), d = static_cast<double>(cells[3]);
    const double n = a + b + c + d;
    if (n == 0) return 0.0;
    const double observed[4] = {a, b, c, d};
    const double expected[4] = {(a + b) * (a + c) / n, (a + b) * (b + d) / n, (c + d) * (a + c) / n,
                                (c + d) * (b + d) / n};
    // Neumaier's compensated sum: the terms have mixed signs and can nearly cancel.
    double sum = 0.0, compensation = 0.0;
    for (int i = 0; i < 4; ++i) {
        // Skipping an empty cell takes x·ln x as 0, its limit, where 0 × log(0) would give NaN.
        if (observed[i] <= 0 || expected[i] <= 0) continue;
        const double term = observed[i] * std::log(observed[i] / expected[i]);
        const double t = sum + term;
        // The lost digits are recovered from the larger operand: with sum 1e16 and term 1, t stays
        // 1e16 and (sum - t) + term saves the 1.
        if (std::fabs(sum) >= std::fabs(term))
            compensation += (sum - t) + term;
        else
            compensation += (term - t) + sum;
        sum = t;
    }
    return 2.0 * (sum + compensation);
}

double chi_square_upper_tail(double x) { return std::erfc(std::sqrt(std::fabs(x) / 2.0)); }

}  // namespace tess
