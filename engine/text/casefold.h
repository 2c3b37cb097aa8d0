#pragma once
#include <string>
#include <string_view>

namespace tess {

// Unicode full case folding of a UTF-8 text (so "Straße" folds to "strasse").
std::string fold_case(std::string_view text);
// The same into `out` (replaced), whose memory is kept: for loops that fold token after token.
void fold_case_into(std::string& out, std::string_view text);
// Whether full case folding changes the character `c` (a capital, ß, a ligature).
bool changes_when_case_folded(char32_t c);
// The text unchanged when matching respects case; otherwise its full case folding.
std::string normalized(std::string_view text, bool case_sensitive);

}  // namespace tess
