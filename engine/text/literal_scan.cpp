#include "engine/text/literal_scan.h"

#include <emmintrin.h>

#include <algorithm>
#include <cassert>
#include <cstring>

#include "engine/records/errors.h"
#include "engine/text/han.h"
#include "engine/text/utf8.h"

namespace tess {

namespace {

// The only characters beyond ASCII that the library's caseless matching equates with ASCII letters.
constexpr std::string_view KELVIN = "\xE2\x84\xAA";  // U+212A, equals k and K
constexpr std::string_view LONG_S = "\xC5\xBF";      // U+017F, equals s and S

bool is_ascii_alnum(unsigned char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }
bool is_ascii_letter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool is_ascii_word(unsigned char c) { return is_ascii_alnum(c) || c == '_'; }

// Offsets of the bytes in a 16-byte block equal to any of the given values (a value above 0xFF
// never occurs, so it disables its comparison).
struct ByteSet {
    __m128i a, b, c;
    bool use_c;
    ByteSet(unsigned char x, unsigned char y, int z)
        : a(_mm_set1_epi8(static_cast<char>(x))),
          b(_mm_set1_epi8(static_cast<char>(y))),
          c(_mm_set1_epi8(static_cast<char>(z & 0xFF))),
          use_c(z >= 0) {}
    __m128i test(__m128i block) const {
        __m128i m = _mm_or_si128(_mm_cmpeq_epi8(block, a), _mm_cmpeq_epi8(block, b));
        return use_c ? _mm_or_si128(m, _mm_cmpeq_epi8(block, c)) : m;
    }
};

// The bytes that can begin a match of literal character `c`: its two cases, and the lead byte of
// its caseless equivalent beyond ASCII (or -1).
ByteSet first_bytes(unsigned char c, bool caseless) {
    if (!caseless || !is_ascii_letter(c)) return ByteSet(c, c, -1);
    int lead = c == 'k' ? static_cast<unsigned char>(KELVIN[0]) : c == 's' ? static_cast<unsigned char>(LONG_S[0]) : -1;
    return ByteSet(c, static_cast<unsigned char>(c & ~0x20), lead);
}

bool starts_with_at(std::string_view s, size_t p, std::string_view what) {
    return s.size() - p >= what.size() && std::memcmp(s.data() + p, what.data(), what.size()) == 0;
}

}  // namespace

std::optional<LiteralScan> LiteralScan::of(std::string_view literal, bool case_sensitive) {
    if (literal.empty()) return std::nullopt;
    LiteralScan scan;
    scan.caseless_ = !case_sensitive;
    scan.literal_ = literal;
    scan.ascii_ = std::all_of(literal.begin(), literal.end(), [](char c) { return (c & 0x80) == 0; });
    if (scan.caseless_) {
        std::string& text = scan.literal_;
        for (size_t i = 0; i < text.size();) {
            auto u = static_cast<unsigned char>(text[i]);
            if (u < 0x80) {
                if (is_ascii_letter(u)) text[i] = static_cast<char>(u | 0x20);
                ++i;
                continue;
            }
            const char* p = text.data() + i;
            if (!is_caseless_cjk(utf8::next(p, text.data() + text.size())))
                return std::nullopt;  // its case variants are not all known here
            i = static_cast<size_t>(p - text.data());
        }
    }
    return scan;
}

size_t LiteralScan::literal_end(std::string_view s, size_t p) const {
    for (char lc : literal_) {
        if (p >= s.size()) return std::string_view::npos;
        auto c = static_cast<unsigned char>(lc);
        auto t = static_cast<unsigned char>(s[p]);
        if (t == c || (caseless_ && is_ascii_letter(c) && (t | 0x20) == c)) {
            ++p;
        } else if (caseless_ && c == 'k' && starts_with_at(s, p, KELVIN)) {
            p += KELVIN.size();
        } else if (caseless_ && c == 's' && starts_with_at(s, p, LONG_S)) {
            p += LONG_S.size();
        } else {
            return std::string_view::npos;
        }
    }
    return p;
}

bool LiteralScan::confirm(const pcre2_code* code, pcre2_match_data* data, std::string_view s, size_t p,
                          size_t& end) const {
    size_t lit_end = literal_end(s, p);
    if (lit_end == std::string_view::npos) return false;
    // Between two ASCII word characters no word boundary holds, whatever the expression library's
    // Unicode rules say about other characters: the common case ("other" for "the") ends here.
    auto first = static_cast<unsigned char>(s[p]);
    if (p > 0 && is_ascii_word(static_cast<unsigned char>(s[p - 1])) && is_ascii_word(first)) return false;
    if (lit_end < s.size() && is_ascii_word(static_cast<unsigned char>(s[lit_end])) &&
        is_ascii_word(static_cast<unsigned char>(s[lit_end - 1])))
        return false;
    // An ASCII literal found as ASCII between ASCII neighbours: a word edge there is a word boundary
    // (no Chinese character beside it), which under the library's Unicode rules holds exactly where
    // a word character ([A-Za-z0-9_] in ASCII) meets a non-word one. The library is not asked.
    const bool before_ascii = p == 0 || static_cast<unsigned char>(s[p - 1]) < 0x80;
    const bool after_ascii = lit_end == s.size() || static_cast<unsigned char>(s[lit_end]) < 0x80;
    if (ascii_ && lit_end - p == literal_.size() && before_ascii && after_ascii) {
        const bool word_before = p > 0 && is_ascii_word(static_cast<unsigned char>(s[p - 1]));
        const bool word_after = lit_end < s.size() && is_ascii_word(static_cast<unsigned char>(s[lit_end]));
        if (word_before == is_ascii_word(first) ||
            word_after == is_ascii_word(static_cast<unsigned char>(s[lit_end - 1])))
            return false;
        end = lit_end;
        return true;
    }
    int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), p, PCRE2_ANCHORED | PCRE2_NO_UTF_CHECK,
                         data, nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) {
        PCRE2_UCHAR buffer[256];
        int n = pcre2_get_error_message(rc, buffer, sizeof buffer);
        throw Error("The regular expression could not be matched: " +
                    std::string(reinterpret_cast<const char*>(buffer), n > 0 ? static_cast<size_t>(n) : 0) + ".");
    }
    end = pcre2_get_ovector_pointer(data)[1];
    return true;
}

bool LiteralScan::find(const pcre2_code* code, pcre2_match_data* data, std::string_view s, size_t from, size_t& start,
                       size_t& end) const {
    assert(from <= s.size() && (from == s.size() || !utf8::is_continuation(s[from])));
    const auto c0 = static_cast<unsigned char>(literal_[0]);
    const ByteSet first = first_bytes(c0, caseless_);
    // A second filter on the next byte holds only when the first character always takes one byte.
    const bool pair = literal_.size() > 1 && !(caseless_ && (c0 == 'k' || c0 == 's'));
    const ByteSet second = first_bytes(pair ? static_cast<unsigned char>(literal_[1]) : 0, caseless_);
    size_t p = from;
    const char* base = s.data();
    while (p + 17 <= s.size()) {
        __m128i m = first.test(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + p)));
        if (pair) m = _mm_and_si128(m, second.test(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + p + 1))));
        auto bits = static_cast<unsigned>(_mm_movemask_epi8(m));
        while (bits) {
            size_t at = p + static_cast<size_t>(__builtin_ctz(bits));
            bits &= bits - 1;
            if (confirm(code, data, s, at, end)) {
                start = at;
                return true;
            }
        }
        p += 16;
    }
    for (; p < s.size(); ++p) {
        if (confirm(code, data, s, p, end)) {
            start = p;
            return true;
        }
    }
    return false;
}

}  // namespace tess
