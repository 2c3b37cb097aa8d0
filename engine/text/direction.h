#pragma once
// The direction a text is read in, for showing it: right to left for Arabic, Hebrew, Persian,
// Urdu, Syriac, Thaana and the other scripts of right-to-left writing.
#include <string_view>

namespace tess {

// Whether most of the strong characters among the first 16,384 code points of `text` (valid
// UTF-8) are right-to-left ones: a title or a number in Latin letters does not turn an Arabic text,
// and an Arabic word does not turn an English one. False for a text without strong characters.
bool reads_right_to_left(std::string_view text);

}  // namespace tess
