#pragma once
// How the explanations of rows write their numbers.
#include <cstdint>
#include <string>

#include "engine/records/format.h"

namespace tess {

// A count in plain digits, as a reviewer types it into a calculator.
inline std::string plain(int64_t value) { return std::to_string(value); }
// A count with one half added: 7184 gives "7184.5".
inline std::string plain_half(int64_t value) { return format_real(static_cast<double>(value) + 0.5); }
// An intermediate real to 6 significant digits, for a figure that is read.
inline std::string significant(double value) { return format_real(round_significant(value, 6)); }
// An intermediate real to 10 significant digits, for a figure that goes into a score worked out
// again by hand: G² sums terms of large cells that nearly cancel.
inline std::string precise(double value) { return format_real(round_significant(value, 10)); }

}  // namespace tess
