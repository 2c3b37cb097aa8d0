/*
 * Finds the first byte at which a text breaks the rules of UTF-8, and repairs texts that do. The
 * search alternates between jumping over ASCII and checking one multi-byte sequence. The repair
 * runs that search again on what is left after each fault, so an offset counts from the start of
 * the remaining bytes.
 */
#include "engine/text/utf8_check.h"

#include <cstdint>
#include <cstring>

namespace tess {

namespace {
constexpr uint64_t HIGH_BITS = 0x8080808080808080ULL;
}

size_t ascii_prefix(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        // Tells only that one of the eight bytes is not ASCII; the byte loop below finds which,
        // and also covers a tail shorter than eight.
        if (word & HIGH_BITS) break;
    }
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

std::optional<Utf8Fault> find_utf8_fault(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        i += ascii_prefix(bytes.substr(i));
        if (i >= n) break;
        const unsigned char b = p[i];
        size_t need;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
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
            if (i + k >= n) return Utf8Fault{i, b, "begins a character that the end of the text cuts short"};
            const unsigned char c = p[i + k];
            const bool ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
            if (!ok) return Utf8Fault{i, b, "is not followed by a valid continuation byte"};
        }
        i += need + 1;
    }
    return std::nullopt;
}

std::string valid_utf8(std::string_view bytes) {
    std::string out;
    while (auto fault = find_utf8_fault(bytes)) {
        out.append(bytes.substr(0, fault->offset));
        out += "\xEF\xBF\xBD";
        // Drops only the byte that began the broken sequence, so the bytes after it are judged
        // afresh: E2 82 41 gives U+FFFD twice and then "A".
        bytes.remove_prefix(fault->offset + 1);
    }
    out.append(bytes);
    return out;
}

}  // namespace tess
