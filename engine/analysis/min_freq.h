#pragma once
#include <cstdint>
#include <string>

#include "engine/records/settings.h"

namespace tess {

// Whether a List, Keyword or Collocation row counted `count` times stays under the settings'
// minimum frequency (every row does while it is 0).
inline bool reaches_min_freq(int64_t count, const AnalysisSettings& cfg) { return count >= cfg.get_min_freq(); }

// The sentence that ends the note of a table whose rows below the minimum frequency were left
// out, with its leading space; empty while the minimum is 0.
inline std::string min_freq_note(const AnalysisSettings& cfg) {
    const int64_t min_freq = cfg.get_min_freq();
    if (min_freq <= 0) return {};
    return " Rows below frequency " + std::to_string(min_freq) + " are left out.";
}

}  // namespace tess
