/*
 * Turns the counts of one collocate into its rounded scores: those built on o weigh repeated
 * window slots, while Log Likelihood, Delta P and Log Ratio compare distinct tokens inside and
 * outside the windows.
 */
#include "engine/analysis/collocation_scores.h"

#include <cmath>
#include <string>

#include "engine/analysis/g2.h"
#include "engine/records/format.h"

namespace tess {

namespace {

constexpr int PLACES = 5;

}  // namespace

CollocationScores collocation_scores(const CollocationCounts& k) {
    const double o = static_cast<double>(k.o);
    const double e = k.expected();
    const int64_t a = k.a(), b = k.b(), c = k.c(), d = k.d();
    const double da = static_cast<double>(a), db = static_cast<double>(b);
    const double dc = static_cast<double>(c), dd = static_cast<double>(d);
    CollocationScores s;
    s.mi = round_half_even(std::log2(o / e), PLACES);
    s.mi3 = round_half_even(std::log2(o * o * o / e), PLACES);
    s.t_score = round_half_even((o - e) / std::sqrt(o), PLACES);
    s.z_score = round_half_even((o - e) / std::sqrt(e), PLACES);
    s.log_likelihood = round_half_even(g2({a, b, c, d}), PLACES);
    s.log_dice =
        round_half_even(14.0 + std::log2(2.0 * o / (static_cast<double>(k.hits) + static_cast<double>(k.f))), PLACES);
    // c + d equals T − U, so it is 0 when the windows cover every counted token.
    if (c + d == 0) {
        s.delta_p = std::string("N/A");
        s.log_ratio = std::string("N/A");
    } else {
        s.delta_p = round_half_even(da / (da + db) - dc / (dc + dd), PLACES);
        // The added 0.5 keeps the logarithm finite when c = 0: a = 3, b = 7, d = 90 gives about
        // 5.86.
        s.log_ratio = round_half_even(std::log2(((da + 0.5) / (da + db + 1)) / ((dc + 0.5) / (dc + dd + 1))), PLACES);
    }
    return s;
}

}  // namespace tess
