#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Small UTF-8 helpers for texts that are valid UTF-8 by construction (decode guarantees it).
namespace tess::utf8 {

// Decodes the code point at p (which must be before end) and advances p past it.
inline char32_t next(const char*& p, const char* end) {
    assert(p < end);
    auto b0 = static_cast<unsigned char>(*p);
    if (b0 < 0x80) {
        ++p;
        return b0;
    }
    if (b0 < 0xE0 && p + 1 < end) {
        char32_t c = ((b0 & 0x1F) << 6) | (static_cast<unsigned char>(p[1]) & 0x3F);
        p += 2;
        return c;
    }
    if (b0 < 0xF0 && p + 2 < end) {
        char32_t c = ((b0 & 0x0F) << 12) | ((static_cast<unsigned char>(p[1]) & 0x3F) << 6) |
                     (static_cast<unsigned char>(p[2]) & 0x3F);
        p += 3;
        return c;
    }
    if (p + 3 < end) {
        char32_t c = ((b0 & 0x07) << 18) | ((static_cast<unsigned char>(p[1]) & 0x3F) << 12) |
                     ((static_cast<unsigned char>(p[2]) & 0x3F) << 6) | (static_cast<unsigned char>(p[3]) & 0x3F);
        p += 4;
        return c;
    }
    ++p;  // truncated sequence: cannot happen for valid text; never loop forever
    return 0xFFFD;
}

// Decodes the code point that ends just before p (p must be after begin) and moves p back to its start.
inline char32_t prev(const char*& p, const char* begin) {
    assert(p > begin);
    const char* q = p - 1;
    while (q > begin && (static_cast<unsigned char>(*q) & 0xC0) == 0x80) --q;
    const char* r = q;
    char32_t c = next(r, p);
    p = q;
    return c;
}

inline bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Moves p past ASCII bytes, 32 and then eight at a time while it can, to the first byte above 0x7F
// or to end.
inline void skip_ascii(const char*& p, const char* end) {
    // Four words a round: the loads do not wait for one another's test, so a long ASCII run is
    // read at several times the speed of one word at a time (every text is scanned so on import).
    while (end - p >= 32) {
        uint64_t w[4];
        std::memcpy(w, p, 32);
        if ((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ULL) break;
        p += 32;
    }
    while (end - p >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        if (w & 0x8080808080808080ULL) break;
        p += 8;
    }
    while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
}

// Number of code points in a valid UTF-8 byte range: its bytes less its continuation bytes
// (10xxxxxx), counted eight bytes at a time.
inline int64_t count(std::string_view s) {
    const char* p = s.data();
    size_t left = s.size();
    int64_t continuations = 0;
    for (; left >= 8; left -= 8, p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        // The top bit of each byte set where bit 7 is set and bit 6 is clear.
        continuations += __builtin_popcountll(w & ~(w << 1) & 0x8080808080808080ULL);
    }
    for (; left > 0; --left, ++p) continuations += is_continuation(*p);
    return static_cast<int64_t>(s.size()) - continuations;
}

inline void append(std::string& out, char32_t c) {
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The 29 whitespace code points: general category Zs, or bidirectional class WS, B or S.
constexpr bool is_whitespace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The seven whitespace code points that end a line.
constexpr bool is_line_break(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

}  // namespace tess::utf8
