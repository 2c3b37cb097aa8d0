/*
 * Turns one keyword's cell counts into its scores and corrects a p-value for the number of tests.
 * G² and p are also kept unrounded, because p, BIC and bonferroni start from the full values and
 * round only once.
 */
#include "engine/analysis/keyword_scores.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/analysis/g2.h"
#include "engine/records/format.h"

namespace tess {

namespace {

constexpr int PLACES = 6;
constexpr int DIGITS = 6;
constexpr int PERCENT_PLACES = 4;

}  // namespace

KeywordScores keyword_scores(const KeywordCells& k) {
    const int64_t a = k.a, b = k.b(), c = k.c, d = k.d();
    // Real arithmetic throughout: the integer products overflow 64 bits for realistic corpora.
    const double da = static_cast<double>(a), db = static_cast<double>(b);
    const double dc = static_cast<double>(c), dd = static_cast<double>(d);
    const double dt1 = static_cast<double>(k.t1), dt2 = static_cast<double>(k.t2);
    KeywordScores s;
    s.g2 = g2({a, b, c, d});
    // Both totals must be positive here; equal rates count as +1.
    s.direction = da / dt1 >= dc / dt2 ? 1.0 : -1.0;
    s.signed_g2 = round_half_even(s.direction * s.g2, PLACES);
    s.chi2 = int64_t{0};
    // A zero row or column makes this 0, for instance b = d = 0 when both corpora hold one term
    // only.
    const double denominator = (da + db) * (dc + dd) * (da + dc) * (db + dd);
    if (denominator != 0) {
        const double cross = da * dd - db * dc;
        s.chi2 = round_half_even((da + db + dc + dd) * cross * cross / denominator, PLACES);
    }
    // The 0.5 keeps the ratio finite: a = 7, c = 0, T1 = T2 = 99 gives log2(0.075 / 0.005) =
    // log2(15) ≈ 3.906891.
    s.log_ratio = round_half_even(std::log2(((da + 0.5) / (dt1 + 1)) / ((dc + 0.5) / (dt2 + 1))), PLACES);
    s.p_exact = chi_square_upper_tail(s.g2);
    s.p = round_significant(s.p_exact, DIGITS);
    if (c == 0)
        s.percent_diff = std::string("N/A");
    else
        s.percent_diff = round_half_even((da / dt1 - dc / dt2) * 100.0 / (dc / dt2), PERCENT_PLACES);
    s.bic = round_half_even(std::fabs(s.g2) - std::log(dt1 + dt2), PLACES);
    return s;
}

double bonferroni(double p_exact, int64_t m) {
    // The cap keeps the product a probability: p = 0.3 with 5 tests gives 1, not 1.5.
    return round_significant(std::min(1.0, p_exact * static_cast<double>(m)), DIGITS);
}

}  // namespace tess
