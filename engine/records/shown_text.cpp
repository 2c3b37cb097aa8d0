/*
 * Rewrites bytes as valid UTF-8 in which control characters can be seen. One pass looks at the
 * byte it stands on: ASCII controls and DEL become pictures, a byte that starts no well-formed
 * sequence becomes U+FFFD, U+0080 to U+009F are spelled out as hex, and the rest is copied as it
 * is. Every turn moves on by one byte or one whole sequence, so the pass ends.
 */
#include "engine/records/shown_text.h"

namespace tess {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s` (no overlong forms, surrogates or
// code points above U+10FFFF), or 0.
size_t sequence_length(std::string_view s) {
    const auto at = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto follows = [&](size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return i < s.size() && at(i) >= low && at(i) <= high;
    };
    const unsigned char b = at(0);
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return follows(1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        // E0 followed by 80 to 9F would be an overlong form of a code point below U+0800, and ED
        // followed by A0 to BF a surrogate, so these two leads narrow the second byte's range.
        const unsigned char low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
        return follows(1, low, high) && follows(2) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        const unsigned char low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
        return follows(1, low, high) && follows(2) && follows(3) ? 4 : 0;
    }
    return 0;
}

void append_picture(std::string& out, unsigned code) {
    // U+2400 + code in UTF-8: E2 90 80 and up; DEL's picture is U+2421.
    const unsigned picture = code == 0x7F ? 0x2421 : 0x2400 + code;
    out += static_cast<char>(0xE0 | (picture >> 12));
    out += static_cast<char>(0x80 | ((picture >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (picture & 0x3F));
}

}  // namespace

std::string shown_text(std::string_view text) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b == 0x7F) {
            append_picture(out, b);
            ++i;
            continue;
        }
        const size_t length = sequence_length(text.substr(i));
        if (length == 0) {
            // One byte is given up, not the whole broken sequence, since the next may start a good
            // one: E2 82 41 gives two U+FFFD and then "A".
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        // After C2 the second byte equals the code point, so C2 85 is spelled with the digits 8
        // and 5.
        if (length == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            const auto code = static_cast<unsigned char>(text[i + 1]);
            out += "<U+00";
            out += HEX[code >> 4];
            out += HEX[code & 0xF];
            out += '>';
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
    return out;
}

}  // namespace tess
