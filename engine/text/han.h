#pragma once
// The characters of scripts written without spaces between words, beside which a word edge holds
// in every search, so that queries, batch items, collocation nodes and distributions find words
// inside their runs: Chinese characters, Japanese kana, and the letters and marks of Thai, Lao,
// Khmer and Myanmar.
#include <string_view>

namespace tess {

// Chinese characters: the CJK ideographs (the unified block, its extensions and the
// compatibility ideographs) and the two marks that stand in their place, the iteration mark U+3005
// and the ideographic zero U+3007. CJK punctuation is left out: a word boundary holds beside it
// anyway.
constexpr bool is_han(char32_t c) {
    return c == 0x3005 || c == 0x3007 || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Japanese kana and the marks written with them: the hiragana and katakana letters and their
// voicing and iteration marks, the prolonged sound mark, the small katakana extensions, halfwidth
// katakana, and the ideographic iteration and closing marks (々, 〆, 〻).
constexpr bool is_kana(char32_t c) {
    return (c >= 0x3041 && c <= 0x3096) || (c >= 0x3099 && c <= 0x309F) || (c >= 0x30A1 && c <= 0x30FA) ||
           (c >= 0x30FC && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F) ||
           c == 0x3005 || c == 0x3006 || c == 0x303B;
}

// The blocks of Thai, Lao, Myanmar (with its two extension blocks) and Khmer (with its symbols).
constexpr bool is_southeast_asian_unspaced(char32_t c) {
    return (c >= 0x0E00 && c <= 0x0EFF) || (c >= 0x1000 && c <= 0x109F) || (c >= 0x1780 && c <= 0x17FF) ||
           (c >= 0x19E0 && c <= 0x19FF) || (c >= 0xA9E0 && c <= 0xA9FF) || (c >= 0xAA60 && c <= 0xAA7F);
}

// A character of a script without spaces, as far as word edges are concerned. is_unspaced and
// UNSPACED_CLASS name the same set, one for code and one for expressions; a test keeps them in step.
constexpr bool is_unspaced(char32_t c) { return is_han(c) || is_kana(c) || is_southeast_asian_unspaced(c); }

// Characters of the CJK blocks, which have no case: symbols and punctuation, kana, ideographs and
// their extensions. Case folding leaves them as they are, so a caseless comparison of texts made
// of them and ASCII needs no Unicode library.
constexpr bool is_caseless_cjk(char32_t c) {
    return (c >= 0x3000 && c < 0xA000) || (c >= 0xF900 && c < 0xFB00) || (c >= 0x20000 && c < 0x40000);
}

// Whether `text` (UTF-8) holds a character of a script without spaces. ASCII is skipped in blocks.
bool holds_unspaced(std::string_view text);

inline constexpr std::string_view UNSPACED_CLASS =
    "[\\x{0E00}-\\x{0EFF}\\x{1000}-\\x{109F}\\x{1780}-\\x{17FF}\\x{19E0}-\\x{19FF}\\x{3005}-\\x{3007}"
    "\\x{303B}\\x{3041}-\\x{3096}\\x{3099}-\\x{309F}\\x{30A1}-\\x{30FA}\\x{30FC}-\\x{30FF}\\x{31F0}-\\x{31FF}"
    "\\x{3400}-\\x{4DBF}\\x{4E00}-\\x{9FFF}\\x{A9E0}-\\x{A9FF}\\x{AA60}-\\x{AA7F}\\x{F900}-\\x{FAFF}"
    "\\x{FF66}-\\x{FF9F}\\x{20000}-\\x{3FFFF}]";

}  // namespace tess
