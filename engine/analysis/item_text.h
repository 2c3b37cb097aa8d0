#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/records/settings.h"

namespace tess {

// The number of words of a user item or term: its runs of non-whitespace characters.
size_t word_count(std::string_view text);
// The text under which a user item is compared with N-gram texts: its words joined by single
// spaces, made the value it must equal under the settings' mode and case (token_values.h).
std::string item_text(std::string_view item, const AnalysisSettings& cfg);

}  // namespace tess
