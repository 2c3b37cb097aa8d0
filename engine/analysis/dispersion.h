#pragma once
#include <cstdint>
#include <vector>

#include "engine/records/result.h"

namespace tess {

// How evenly a term spreads over the texts of a request, each measure rounded to 4 places or the
// text "N/A". With f_i the term's count in text i, f its total and s_i text i's share of the
// N-gram total of all texts:
// - DP (deviation of proportions) = 0.5 × Σ |f_i / f − s_i| over every text: 0 when the term is
//   spread exactly as the texts' sizes are, towards 1 when it sits in one small text;
// - DPnorm = DP / (1 − min s_i), the minimum over the texts that hold N-grams, so that 1 is
//   reached; "N/A" when fewer than two texts hold N-grams;
// - Juilland D = 1 − V / √(n − 1), V the population coefficient of variation of the rates
//   f_i / size_i over the n texts that hold N-grams; "N/A" when n < 2 or every rate is 0.
// A term counted nowhere (a user item of count 0) has "N/A" in all three, and so has DP when no
// text holds an N-gram.
struct Dispersion {
    Cell dp, dp_norm, juilland_d;
    bool operator==(const Dispersion&) const = default;
};

// The counts per text of every row of a list, gathered as the list's totals are, text by text in
// request order; measures() then gives each row's Dispersion. Holds 8 bytes per (row, text) pair
// with a count, and nothing per token.
class DispersionTally {
public:
    // Starts the next text, which holds `ngrams` N-grams of the list's length.
    void begin_text(int64_t ngrams);
    // The row's count (> 0) in the current text; each row at most once per text. Texts are below
    // 4 GiB, so a count fits 32 bits.
    void add(uint32_t row, int64_t count) { cells_.push_back({row, static_cast<uint32_t>(count)}); }
    // The measures of rows 0 to totals.size() - 1, row r's total count being totals[r].
    std::vector<Dispersion> measures(const std::vector<int64_t>& totals) const;

private:
    struct Cell32 {
        uint32_t row;
        uint32_t count;
    };
    std::vector<Cell32> cells_;
    std::vector<size_t> text_begin_;  // by text: its first cell
    std::vector<int64_t> sizes_;      // by text: its N-grams
};

// The measures of one term from its count in each text and each text's N-gram count (both in the
// same order and of the same length).
Dispersion dispersion(const std::vector<int64_t>& counts, const std::vector<int64_t>& sizes);

}  // namespace tess
