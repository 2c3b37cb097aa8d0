#include "engine/text/shown_text.h"

#include "engine/text/utf8_check.h"

namespace tess {

namespace {

void append_picture(std::string& out, unsigned code) {
    // U+2400 + code in UTF-8 (E2 90 80 and on); DEL's picture is U+2421.
    const unsigned picture = code == 0x7F ? 0x2421 : 0x2400 + code;
    out += static_cast<char>(0xE0 | (picture >> 12));
    out += static_cast<char>(0x80 | ((picture >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (picture & 0x3F));
}

}  // namespace

std::string shown_text(std::string_view text) {
    static const char HEX[] = "0123456789ABCDEF";
    const std::string valid = valid_utf8(text);
    std::string out;
    out.reserve(valid.size());
    for (size_t i = 0; i < valid.size(); ++i) {
        const auto b = static_cast<unsigned char>(valid[i]);
        if (b < 0x20 || b == 0x7F) {
            append_picture(out, b);
        } else if (b == 0xC2 && i + 1 < valid.size() && static_cast<unsigned char>(valid[i + 1]) < 0xA0) {
            // In well-formed UTF-8, C2 80 to C2 9F are exactly the C1 controls.
            const auto code = static_cast<unsigned char>(valid[++i]);
            out += "<U+00";
            out += HEX[code >> 4];
            out += HEX[code & 0xF];
            out += '>';
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

}  // namespace tess
