#pragma once
// Letters of any script: the character class of the built-in pattern for texts that are neither
// English nor Chinese, and what the English pattern loses of them.
#include <array>
#include <cstdint>
#include <string_view>

namespace tess {

namespace letters_detail {
// Bit c & 63 of word c >> 6: whether the BMP character c is a letter, a combining mark or a
// decimal digit, by the Unicode library's categories; filled once when the program starts.
extern const std::array<uint64_t, 1024> BMP_LETTERS;
bool supplementary_letter_mark_or_digit(char32_t c);
}  // namespace letters_detail

// Whether `c` is a letter, a combining mark or a decimal digit, of any script: one bit test for
// the characters of the Basic Multilingual Plane, the library's lookup beyond it.
inline bool is_letter_mark_or_digit(char32_t c) {
    if (c < 0x10000) return (letters_detail::BMP_LETTERS[c >> 6] >> (c & 63)) & 1;
    return letters_detail::supplementary_letter_mark_or_digit(c);
}

// Whether `text` (valid UTF-8) holds a letter, a combining mark or a decimal digit beyond ASCII:
// a character of a word that the English pattern cannot take. Typographic quotes, dashes and
// other punctuation do not count. Stops at the first such character; ASCII is skipped in blocks.
bool has_letters_beyond_ascii(std::string_view text);

}  // namespace tess
