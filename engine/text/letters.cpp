/*
 * Looks up the Unicode general category of successive non-ASCII characters until one settles the
 * answer.
 */
#include "engine/text/letters.h"

#include <unicode/uchar.h>

#include "engine/text/utf8.h"

namespace tess {

bool has_letters_beyond_ascii(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    for (utf8::skip_ascii(p, end); p < end; utf8::skip_ascii(p, end)) {
        const auto c = static_cast<UChar32>(utf8::next(p, end));
        // The mask holds one category bit, so é (Ll) returns true while an opening curly quote
        // (Pi) continues the loop.
        if (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK)) return true;
    }
    return false;
}

}  // namespace tess
