#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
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
// request order; measures() then gives each row's Dispersion in one pass over them. A (row, text)
// pair with a count is held as two variable-length integers, about 3 bytes where the row is among
// the first 16,384 and the count below 128, in blocks that are never copied as they grow; nothing
// is held per token.
class DispersionTally {
public:
    DispersionTally() = default;
    DispersionTally(const DispersionTally&) = delete;
    DispersionTally& operator=(const DispersionTally&) = delete;

    // Starts the next text, which holds `ngrams` N-grams of the list's length.
    void begin_text(int64_t ngrams) {
        const size_t block = blocks_.empty() ? 0 : blocks_.size() - 1;
        const auto offset = blocks_.empty() ? 0 : static_cast<uint32_t>(cursor_ - blocks_.back().bytes.get());
        texts_.push_back({ngrams, 0, static_cast<uint32_t>(block), offset});
    }
    // The row's count (> 0) in the current text; each row at most once per text. Texts are below
    // 4 GiB, so a count fits 32 bits.
    void add(uint32_t row, int64_t count) {
        if (end_ - cursor_ < static_cast<std::ptrdiff_t>(2 * MAX_VARINT)) new_block();
        put(row);
        put(static_cast<uint32_t>(count));
        ++texts_.back().cells;
    }
    // The measures of rows 0 to totals.size() - 1, row r's total count being totals[r].
    std::vector<Dispersion> measures(const std::vector<int64_t>& totals) const;

private:
    static constexpr size_t BLOCK = size_t{1} << 20;
    static constexpr size_t MAX_VARINT = 5;  // bytes of a 32-bit value, 7 bits each
    static constexpr size_t TEXTS_PER_PART = 1024;
    static constexpr size_t PART_BYTES = size_t{16} << 20;
    struct Text {
        int64_t ngrams;
        uint32_t cells;          // the text's cells, which follow those of the texts before it
        uint32_t block, offset;  // where its cells begin (perhaps at the end of a block)
    };
    // A row's sums over some texts: the positive x_i (see measures), the rates f_i / size_i and
    // their squares.
    struct Sums {
        double positive = 0, rates = 0, squares = 0;
        void add(const Sums& other) {
            positive += other.positive;
            rates += other.rates;
            squares += other.squares;
        }
    };
    // Adds the cells of texts [first, last) to `sums` (one per row), with T = `total`.
    void accumulate(size_t first, size_t last, int64_t total, const std::vector<int64_t>& totals,
                    std::vector<Sums>& sums) const;
    struct Block {
        std::unique_ptr<uint8_t[]> bytes;
        size_t used = 0;
    };
    void put(uint32_t v) {
        while (v >= 0x80) {
            *cursor_++ = static_cast<uint8_t>(v | 0x80);
            v >>= 7;
        }
        *cursor_++ = static_cast<uint8_t>(v);
    }
    void new_block();

    std::vector<Block> blocks_;  // `used` of the last one is only known from cursor_
    uint8_t* cursor_ = nullptr;
    uint8_t* end_ = nullptr;
    std::vector<Text> texts_;
};

// The measures of one term from its count in each text and each text's N-gram count (both in the
// same order and of the same length).
Dispersion dispersion(const std::vector<int64_t>& counts, const std::vector<int64_t>& sizes);

}  // namespace tess
