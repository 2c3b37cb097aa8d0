#include "engine/analysis/dispersion.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/records/format.h"

namespace tess {

namespace {

constexpr int PLACES = 4;

Cell not_available() { return std::string("N/A"); }

// Every measure lies in [0, 1]; rounding errors at the ends (a term all in one text gives V = √(n − 1)
// up to an ulp) must show neither as −0.0 nor past 1.
Cell rounded(double value) { return round_half_even(std::clamp(value, 0.0, 1.0), PLACES) + 0.0; }

}  // namespace

void DispersionTally::begin_text(int64_t ngrams) {
    text_begin_.push_back(cells_.size());
    sizes_.push_back(ngrams);
}

std::vector<Dispersion> DispersionTally::measures(const std::vector<int64_t>& totals) const {
    const size_t rows = totals.size();
    int64_t total = 0, smallest = 0, texts_with_ngrams = 0;
    for (int64_t size : sizes_) {
        if (size <= 0) continue;
        total += size;
        smallest = texts_with_ngrams++ == 0 ? size : std::min(smallest, size);
    }
    // Σ |f_i / f − s_i| is worked out as Σ |f_i·T − size_i·f| / (f·T) in integers, exactly: the
    // products reach 10^19 for a corpus of billions of N-grams, so the sum is kept in 128 bits.
    // The texts without the term add size_i·f each, which `covered` (the sizes of the texts with
    // it) gives at the end.
    std::vector<__int128> deviation(rows, 0);
    std::vector<int64_t> covered(rows, 0);
    std::vector<double> rate_sum(rows, 0.0);
    std::vector<uint32_t> rated(rows, 0);
    auto for_each_cell = [&](auto&& visit) {
        for (size_t text = 0; text < sizes_.size(); ++text) {
            const size_t end = text + 1 < text_begin_.size() ? text_begin_[text + 1] : cells_.size();
            for (size_t i = text_begin_[text]; i < end; ++i) visit(sizes_[text], cells_[i]);
        }
    };
    for_each_cell([&](int64_t size, const Cell32& c) {
        const __int128 f = totals[c.row];
        const __int128 difference = __int128{c.count} * total - __int128{size} * f;
        deviation[c.row] += difference < 0 ? -difference : difference;
        covered[c.row] += size;
        if (size > 0) {
            rate_sum[c.row] += static_cast<double>(c.count) / static_cast<double>(size);
            ++rated[c.row];
        }
    });
    const double n = static_cast<double>(texts_with_ngrams);
    // The squared distances from the mean rate, a second pass so that no large sums cancel.
    std::vector<double> squares(rows, 0.0);
    for_each_cell([&](int64_t size, const Cell32& c) {
        if (size <= 0) return;
        const double mean = rate_sum[c.row] / n;
        const double distance = static_cast<double>(c.count) / static_cast<double>(size) - mean;
        squares[c.row] += distance * distance;
    });

    std::vector<Dispersion> out(rows, Dispersion{not_available(), not_available(), not_available()});
    for (size_t r = 0; r < rows; ++r) {
        const int64_t f = totals[r];
        if (f <= 0) continue;
        if (total > 0) {
            const __int128 sum = deviation[r] + __int128{f} * (total - covered[r]);
            const double numerator = static_cast<double>(sum);
            out[r].dp = rounded(numerator / (2.0 * static_cast<double>(f) * static_cast<double>(total)));
            if (texts_with_ngrams >= 2)
                out[r].dp_norm =
                    rounded(numerator / (2.0 * static_cast<double>(f) * static_cast<double>(total - smallest)));
        }
        if (texts_with_ngrams >= 2 && rate_sum[r] > 0) {
            const double mean = rate_sum[r] / n;
            // Texts with N-grams but without the term sit at rate 0, a distance of the mean each.
            const double variance = (squares[r] + (n - rated[r]) * mean * mean) / n;
            const double variation = std::sqrt(variance) / mean;
            out[r].juilland_d = rounded(1.0 - variation / std::sqrt(n - 1.0));
        }
    }
    return out;
}

Dispersion dispersion(const std::vector<int64_t>& counts, const std::vector<int64_t>& sizes) {
    DispersionTally tally;
    int64_t total = 0;
    for (size_t i = 0; i < counts.size() && i < sizes.size(); ++i) {
        tally.begin_text(sizes[i]);
        if (counts[i] > 0) tally.add(0, counts[i]);
        total += counts[i];
    }
    return tally.measures({total}).front();
}

}  // namespace tess
