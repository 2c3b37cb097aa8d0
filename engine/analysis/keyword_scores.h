#pragma once
#include <cstdint>

#include "engine/records/result.h"

namespace tess {

// The 2×2 table of one keyword: a and c the term's counts in the working and the reference
// corpus, T1 and T2 the two corpora's N-gram totals; b = T1 − a, d = T2 − c.
struct KeywordCells {
    int64_t a = 0, c = 0, t1 = 0, t2 = 0;
    int64_t b() const { return t1 - a; }
    int64_t d() const { return t2 - c; }
};

// Every score of one keyword, as its table shows it. T1 and T2 must be positive.
struct KeywordScores {
    double g2 = 0;         // unrounded, never negative
    double direction = 1;  // +1 when a / T1 ≥ c / T2, else −1
    double signed_g2 = 0;  // direction × G², 6 places
    Cell chi2;             // Pearson's χ² without correction, 6 places; the integer 0 for a 0 denominator
    double log_ratio = 0;  // log2(((a + 0.5) / (T1 + 1)) / ((c + 0.5) / (T2 + 1))), 6 places
    double p_exact = 1;    // the χ² (1 degree of freedom) upper tail of |G²|, unrounded
    double p = 1;          // the same to 6 significant digits
    Cell percent_diff;     // (a/T1 − c/T2) × 100 / (c/T2), 4 places; "N/A" when c = 0
    double bic = 0;        // |G²| − ln(T1 + T2), 6 places
};

KeywordScores keyword_scores(const KeywordCells& k);

// min(1, p × m) for m tests, to 6 significant digits.
double bonferroni(double p_exact, int64_t m);

}  // namespace tess
