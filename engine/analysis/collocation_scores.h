#pragma once
#include <cstdint>

#include "engine/records/result.h"

namespace tess {

// What one collocate's scores are made of. Over all hits of the node: o the window slots that held
// the collocate, f its corpus frequency, S every window slot that fell on a token, T the corpus's
// tokens. Over the union of the windows (each token position once): U its positions, and a those
// that hold the collocate; then b = U − a, c = f − a and d = T − U − c.
struct CollocationCounts {
    int64_t o = 0, f = 0, hits = 0, slots = 0, tokens = 0, union_size = 0, inside = 0;
    int64_t a() const { return inside; }
    int64_t b() const { return union_size - inside; }
    int64_t c() const { return f - inside; }
    int64_t d() const { return tokens - union_size - c(); }
    // E = S × f / T, the co-occurrence expected by chance.
    double expected() const {
        return static_cast<double>(slots) * static_cast<double>(f) / static_cast<double>(tokens);
    }
};

// Every score of one collocate as its table shows it, rounded to 5 places. o, f, S and T must be
// at least 1, as they are for every collocate.
struct CollocationScores {
    double log_likelihood = 0;  // G²(a, b, c, d)
    Cell delta_p;               // a / (a + b) − c / (c + d); "N/A" when c + d = 0
    double mi = 0, mi3 = 0, t_score = 0, z_score = 0;
    double log_dice = 0;  // 14 + log2(2·o / (node hits + f))
    Cell log_ratio;       // log2(((a + 0.5) / (a + b + 1)) / ((c + 0.5) / (c + d + 1))); "N/A" when c + d = 0
};

CollocationScores collocation_scores(const CollocationCounts& k);

}  // namespace tess
