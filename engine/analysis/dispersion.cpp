#include "engine/analysis/dispersion.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/records/format.h"
#include "engine/records/parallel.h"

namespace tess {

namespace {

constexpr int PLACES = 4;

Cell not_available() { return std::string("N/A"); }

// Every measure lies in [0, 1]; rounding errors at the ends (a term all in one text gives V = √(n − 1)
// up to an ulp) must show neither as −0.0 nor past 1.
Cell rounded(double value) { return round_half_even(std::clamp(value, 0.0, 1.0), PLACES) + 0.0; }

}  // namespace

void DispersionTally::new_block() {
    if (!blocks_.empty()) blocks_.back().used = static_cast<size_t>(cursor_ - blocks_.back().bytes.get());
    Block& b = blocks_.emplace_back();
    // Not value-initialized: only the bytes written are ever read.
    b.bytes.reset(new uint8_t[BLOCK]);
    cursor_ = b.bytes.get();
    end_ = cursor_ + BLOCK;
}

void DispersionTally::accumulate(size_t first, size_t last, int64_t total, const std::vector<int64_t>& totals,
                                 std::vector<Sums>& sums) const {
    if (first >= last || blocks_.empty()) return;
    size_t block = texts_[first].block;
    const uint8_t* at = blocks_[block].bytes.get() + texts_[first].offset;
    auto end_of = [&](size_t b) {
        return b + 1 == blocks_.size() ? cursor_ : blocks_[b].bytes.get() + blocks_[b].used;
    };
    const uint8_t* block_end = end_of(block);
    auto next = [&at]() {
        uint32_t v = 0;
        for (int shift = 0;; shift += 7) {
            const uint8_t byte = *at++;
            v |= static_cast<uint32_t>(byte & 0x7F) << shift;
            if (byte < 0x80) return v;
        }
    };
    const size_t rows = totals.size();
    for (size_t t = first; t < last; ++t) {
        const Text& text = texts_[t];
        const __int128 size = text.ngrams;
        const double inverse = text.ngrams > 0 ? 1.0 / static_cast<double>(text.ngrams) : 0.0;
        for (uint32_t k = 0; k < text.cells; ++k) {
            if (at == block_end) {
                ++block;
                at = blocks_[block].bytes.get();
                block_end = end_of(block);
            }
            const uint32_t row = next(), count = next();
            if (row >= rows) continue;
            Sums& s = sums[row];
            const __int128 x = __int128{count} * total - size * totals[row];
            if (x > 0) s.positive += static_cast<double>(x);
            const double rate = static_cast<double>(count) * inverse;
            s.rates += rate;
            s.squares += rate * rate;
        }
    }
}

std::vector<Dispersion> DispersionTally::measures(const std::vector<int64_t>& totals) const {
    const size_t rows = totals.size();
    int64_t total = 0, smallest = 0, texts_with_ngrams = 0;
    for (const Text& text : texts_) {
        if (text.ngrams <= 0) continue;
        total += text.ngrams;
        smallest = texts_with_ngrams++ == 0 ? text.ngrams : std::min(smallest, text.ngrams);
    }
    // With x_i = f_i·T − size_i·f, DP = 0.5 Σ |x_i| / (f·T) over every text. The x_i sum to 0
    // (f·T − T·f), so Σ |x_i| is twice the sum of the positive ones, and those lie in texts that
    // hold the term: one pass over the counts gives DP, texts without the term needing nothing.
    // x_i is exact in 128 bits (the products reach 10^19 for billions of N-grams). The same pass
    // sums each row's rates f_i / size_i and their squares for Juilland's D.
    //
    // The texts are summed in parts on every core, each part into sums of its own, added up in
    // part order. The parts follow from the numbers of texts and rows alone, never from the
    // threads, so the sums (and their rounding) are the same on any machine; the part sums stay
    // within PART_BYTES in all.
    const size_t by_texts = std::max<size_t>(1, texts_.size() / TEXTS_PER_PART);
    const size_t by_memory = std::max<size_t>(1, PART_BYTES / std::max<size_t>(1, rows * sizeof(Sums)));
    const size_t parts = std::min(by_texts, by_memory);
    std::vector<std::vector<Sums>> part_sums(parts);
    parallel_for(parts, [&](size_t p) {
        part_sums[p].resize(rows);
        accumulate(p * texts_.size() / parts, (p + 1) * texts_.size() / parts, total, totals, part_sums[p]);
    });
    std::vector<Sums>& sums = part_sums.front();
    for (size_t p = 1; p < parts; ++p) {
        for (size_t r = 0; r < rows; ++r) sums[r].add(part_sums[p][r]);
        std::vector<Sums>().swap(part_sums[p]);
    }

    const double n = static_cast<double>(texts_with_ngrams);
    std::vector<Dispersion> out(rows, Dispersion{not_available(), not_available(), not_available()});
    for (size_t r = 0; r < rows; ++r) {
        const Sums& s = sums[r];
        if (totals[r] <= 0) continue;
        const double f = static_cast<double>(totals[r]);
        if (total > 0) {
            out[r].dp = rounded(s.positive / (f * static_cast<double>(total)));
            if (texts_with_ngrams >= 2)
                out[r].dp_norm = rounded(s.positive / (f * static_cast<double>(total - smallest)));
        }
        if (texts_with_ngrams >= 2 && s.rates > 0) {
            // Over all n texts with N-grams, those without the term at rate 0: Σ (r_i − μ)² / n is
            // Σ r_i² / n − μ². The difference can lose about 1e-16 of μ², which puts V off by at
            // most about 1e-8 (where V is near 0), far below the fourth place of D.
            const double mean = s.rates / n;
            const double variance = std::max(0.0, s.squares / n - mean * mean);
            out[r].juilland_d = rounded(1.0 - std::sqrt(variance) / mean / std::sqrt(n - 1.0));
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
