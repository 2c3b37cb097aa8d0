#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/records/result.h"

namespace tess {

// Shortest decimal form that reads back to the same double; integral values keep ".0"; magnitudes
// below 0.0001 or from 1e16 up use exponent form with a signed exponent of at least two digits.
std::string format_real(double value);
// The same text appended to `out`, so that a loop over many cells reuses one buffer.
void append_real(std::string& out, double value);
// Rounds half to even at `places` decimal places, as the decimal value of the double reads.
double round_half_even(double value, int places);
// Rounds half to even at `digits` significant digits (at least 1), as the decimal value of the
// double reads; 0, infinities and NaN stay as they are.
double round_significant(double value, int digits);
// 1234567 -> "1,234,567".
std::string with_thousands(int64_t value);
// The text form of a cell: texts unchanged, integers in plain digits, reals by format_real.
std::string cell_text(const Cell& cell);
void append_cell_text(std::string& out, const Cell& cell);
// The text a row filter matches against: the text form of every cell, joined by one tab.
void append_row_text(std::string& out, const Row& row);

}  // namespace tess
