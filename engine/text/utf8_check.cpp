/*
 * Tells well-formed UTF-8 from broken and repairs the broken kind. The checker skips ASCII runs,
 * tests each longer sequence by its lead byte and stops at the first fault. The repair loop calls
 * it again on what follows each fault until none is left, so the returned offset steers both the
 * copying and the restart.
 */
#include "engine/text/utf8_check.h"

#include "engine/text/utf8.h"

namespace tess {

size_t ascii_prefix(std::string_view bytes) {
    const char* p = bytes.data();
    utf8::skip_ascii(p, p + bytes.size());
    return static_cast<size_t>(p - bytes.data());
}

// Kept whole: one pass over the bytes, every rule of a well-formed sequence at hand.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
std::optional<Utf8Fault> find_utf8_fault(std::string_view bytes) {
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* q = begin;
    while (q < end) {
        utf8::skip_ascii(q, end);
        if (q == end) break;
        const size_t i = static_cast<size_t>(q - begin);
        const auto b = static_cast<unsigned char>(*q);
        size_t need;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        // C0 and C1 are left out because they could only start overlong forms of ASCII.
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            if (b == 0xE0) lo = 0xA0;  // overlong
            if (b == 0xED) hi = 0x9F;  // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            if (b == 0xF0) lo = 0x90;  // overlong
            if (b == 0xF4) hi = 0x8F;  // above U+10FFFF
        } else {
            return Utf8Fault{i, b, "cannot start a character"};
        }
        for (size_t k = 1; k <= need; ++k) {
            // Tested before q[k] is read, so no byte past the end is touched: E2 82 at the end has
            // two bytes left and fails at k = 2.
            if (static_cast<size_t>(end - q) <= k)
                return Utf8Fault{i, b, "begins a character that the end of the text cuts short"};
            const auto c = static_cast<unsigned char>(q[k]);
            const bool ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
            if (!ok) return Utf8Fault{i, b, "is not followed by a valid continuation byte"};
        }
        q += need + 1;
    }
    return std::nullopt;
}

std::string valid_utf8(std::string_view bytes) {
    std::string out;
    while (auto fault = find_utf8_fault(bytes)) {
        out.append(bytes.substr(0, fault->offset));
        out += "\xEF\xBF\xBD";
        // Only the lead byte is dropped, so the bytes after it are judged afresh: E2 82 41 gives
        // U+FFFD for E2, another for 82, then "A". Each round removes at least one byte, which
        // ends the loop.
        bytes.remove_prefix(fault->offset + 1);
    }
    out.append(bytes);
    return out;
}

}  // namespace tess
