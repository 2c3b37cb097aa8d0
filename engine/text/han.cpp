#include "engine/text/han.h"

#include "engine/text/utf8.h"

namespace tess {

bool holds_unspaced(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    for (utf8::skip_ascii(p, end); p < end; utf8::skip_ascii(p, end)) {
        // These characters take three or four bytes, and every such character starts with a byte
        // from 0xE0 up; continuation bytes are below that, so no character is entered in the middle.
        if (static_cast<unsigned char>(*p) < 0xE0)
            ++p;
        else if (is_unspaced(utf8::next(p, end)))
            return true;
    }
    return false;
}

}  // namespace tess
