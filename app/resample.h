#pragma once
#include <QString>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/records/result.h"

namespace app {

// What the user asked to draw: a number of rows, or the sentence that refuses the request.
struct SampleSize {
    int64_t count = 0;
    QString refusal;  // empty when `count` holds
};

// Reads the resample text against `total` shown rows: a decimal number (surrounding white space,
// a sign, an exponent, infinity and not-a-number are read as numbers); a value below 1 is a
// fraction of the rows (rounded half up, at least one row), a value of 1 or more a row count.
SampleSize sample_size(const QString& text, int64_t total);

// `count` of the rows drawn uniformly at random without replacement, in the order drawn.
std::vector<tess::RowRef> draw_rows(std::vector<tess::RowRef> rows, int64_t count, std::mt19937_64& random);

}  // namespace app
