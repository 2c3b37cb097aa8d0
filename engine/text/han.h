#pragma once
#include <string_view>

namespace tess {

// Chinese characters, as far as word edges are concerned: the CJK ideographs (the unified block,
// its extensions and the compatibility ideographs) and the two marks that stand in their place,
// the iteration mark U+3005 and the ideographic zero U+3007. CJK punctuation is left out: a word
// boundary holds beside it anyway. is_han and HAN_CLASS name the same set, one for code and one
// for expressions; a test keeps them in step.
constexpr bool is_han(char32_t c) {
    return c == 0x3005 || c == 0x3007 || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Characters of the CJK blocks, which have no case: symbols and punctuation, kana, ideographs and
// their extensions. Case folding leaves them as they are, so a caseless comparison of texts made
// of them and ASCII needs no Unicode library.
constexpr bool is_caseless_cjk(char32_t c) {
    return (c >= 0x3000 && c < 0xA000) || (c >= 0xF900 && c < 0xFB00) || (c >= 0x20000 && c < 0x40000);
}

// Whether `text` (UTF-8) holds a Chinese character. ASCII is skipped in blocks.
bool holds_han(std::string_view text);

inline constexpr std::string_view HAN_CLASS =
    "[\\x{3005}\\x{3007}\\x{3400}-\\x{4DBF}\\x{4E00}-\\x{9FFF}\\x{F900}-\\x{FAFF}\\x{20000}-\\x{3FFFF}]";

}  // namespace tess
