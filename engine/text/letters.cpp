#include "engine/text/letters.h"

#include <unicode/uchar.h>

#include "engine/text/utf8.h"

namespace tess {

bool is_letter_mark_or_digit(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK)) != 0;
}

bool has_letters_beyond_ascii(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    for (utf8::skip_ascii(p, end); p < end; utf8::skip_ascii(p, end)) {
        if (is_letter_mark_or_digit(utf8::next(p, end))) return true;
    }
    return false;
}

}  // namespace tess
