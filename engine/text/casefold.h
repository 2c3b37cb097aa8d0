#pragma once
#include <string>
#include <string_view>

namespace tess {

// Unicode full case folding of a UTF-8 text (so "Straße" folds to "strasse").
std::string fold_case(std::string_view text);
// The text unchanged when matching respects case; otherwise its full case folding.
std::string normalized(std::string_view text, bool case_sensitive);

}  // namespace tess
