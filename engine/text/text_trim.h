/*
 * Narrows a view from both ends, one code point at a time, without copying the text.
 */
#pragma once
#include <string_view>

#include "engine/text/utf8.h"

namespace tess {

// The text without Unicode whitespace at either end.
inline std::string_view trim_whitespace(std::string_view s) {
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    while (begin < end) {
        const char* p = begin;
        if (!utf8::is_whitespace(utf8::next(p, end))) break;
        begin = p;
    }
    // For an all-whitespace text `begin` has already reached `end`, so this loop is skipped and
    // the result is empty.
    while (end > begin) {
        const char* p = end;
        if (!utf8::is_whitespace(utf8::prev(p, begin))) break;
        end = p;
    }
    return {begin, static_cast<size_t>(end - begin)};
}

}  // namespace tess
