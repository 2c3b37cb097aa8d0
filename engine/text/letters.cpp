/*
 * Sorts characters by ICU general category, with a precomputed bitmap for the BMP and a direct
 * lookup above it, and scans text for the first non-ASCII hit.
 */
#include "engine/text/letters.h"

#include <unicode/uchar.h>

#include "engine/text/utf8.h"

namespace tess {

namespace letters_detail {

namespace {

constexpr uint32_t LETTER_MARK_OR_DIGIT = U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK;

std::array<uint64_t, 1024> bmp_letters() {
    std::array<uint64_t, 1024> bits{};
    // 1024 words of 64 bits cover exactly these 0x10000 values; U+4E00, for instance, is bit 0 of
    // word 312.
    for (UChar32 c = 0; c < 0x10000; ++c)
        if (U_GET_GC_MASK(c) & LETTER_MARK_OR_DIGIT) bits[static_cast<size_t>(c) >> 6] |= uint64_t{1} << (c & 63);
    return bits;
}

}  // namespace

// Initialized at run time, so another file's static initializer may still read zeros here.
const std::array<uint64_t, 1024> BMP_LETTERS = bmp_letters();

bool supplementary_letter_mark_or_digit(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & LETTER_MARK_OR_DIGIT) != 0;
}

}  // namespace letters_detail

bool has_letters_beyond_ascii(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    for (utf8::skip_ascii(p, end); p < end; utf8::skip_ascii(p, end))
        if (is_letter_mark_or_digit(utf8::next(p, end))) return true;
    return false;
}

}  // namespace tess
