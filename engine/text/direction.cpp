/*
 * Tallies strong left-to-right and right-to-left characters over the opening stretch of a text and
 * lets the majority decide.
 */
#include "engine/text/direction.h"

#include <unicode/uchar.h>

#include <cstdint>

#include "engine/text/utf8.h"

namespace tess {

bool reads_right_to_left(std::string_view text) {
    constexpr int64_t LOOKED_AT = 16'384;
    int64_t left = 0, right = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    for (int64_t seen = 0; p < end && seen < LOOKED_AT; ++seen) {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x80) {
            ++p;
            left += (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
            continue;
        }
        // Digits, punctuation and combining marks count for neither side, but they still use up
        // the limit.
        switch (u_charDirection(static_cast<UChar32>(utf8::next(p, end)))) {
        case U_LEFT_TO_RIGHT: ++left; break;
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC: ++right; break;
        default: break;
        }
    }
    // A tie, including 0 to 0, gives false.
    return right > left;
}

}  // namespace tess
