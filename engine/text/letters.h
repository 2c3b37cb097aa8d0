#pragma once
#include <string_view>

namespace tess {

// Whether `text` (valid UTF-8) holds a letter, a combining mark or a decimal digit beyond ASCII:
// a character of a word that the English pattern cannot take. Typographic quotes, dashes and
// other punctuation do not count. Stops at the first such character; ASCII is skipped in blocks.
bool has_letters_beyond_ascii(std::string_view text);

// Whether `c` is a letter, a combining mark or a decimal digit, of any script.
bool is_letter_mark_or_digit(char32_t c);

}  // namespace tess
