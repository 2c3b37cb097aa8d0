#pragma once
// The scanner behind the three built-in token patterns. Nearly every text is tokenized by one of
// them, so they never reach the expression library: a direct scan over their character classes
// gives the same runs at a fraction of the cost. Public so that other hot loops (the frequency
// list's fast path) can scan ranges of a text with exactly the classes the tokenizer uses.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "engine/text/letters.h"
#include "engine/text/utf8.h"

namespace tess {

enum class BuiltinPattern { English, Chinese, Letters };

// Whether the ASCII character `c` is a token character of `p`: letters and digits, and the
// hyphen-minus (English, Letters) or the full stop and the percent sign (Chinese).
constexpr bool is_ascii_token_char(char32_t c, BuiltinPattern p) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if (p == BuiltinPattern::Chinese) return c == '.' || c == '%';
    return c == '-';
}

// Whether `c` is a token character of `p`.
// English: A-Z, a-z, 0-9 and the hyphen-minus.
// Chinese: U+4E00..U+9FA5, A-Z, a-z, 0-9, ".", "%", and the fullwidth Ａ-Ｚ, ａ-ｚ, ０-９ and "％".
// Letters: the letters, combining marks and decimal digits of every script, the hyphen-minus,
// and the zero-width non-joiner and joiner, which stand inside Persian and Indic words.
inline bool is_token_char(char32_t c, BuiltinPattern p) {
    if (c < 0x80) return is_ascii_token_char(c, p);
    switch (p) {
    case BuiltinPattern::English: return false;
    case BuiltinPattern::Chinese:
        return (c >= 0x4E00 && c <= 0x9FA5) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A) ||
               (c >= 0xFF10 && c <= 0xFF19) || c == 0xFF05;
    case BuiltinPattern::Letters: return is_letter_mark_or_digit(c) || c == 0x200C || c == 0x200D;
    }
    return false;
}

// Whether one character of the gap between two tokens breaks an N-gram: anything but whitespace,
// and the seven whitespace characters that end a line.
constexpr bool breaks_ngram(char32_t c) { return !utf8::is_whitespace(c) || utf8::is_line_break(c); }

// One maximal run of token characters. Offsets are relative to the start of the scanned range.
struct ScannedToken {
    size_t byte_start;
    size_t byte_end;
    int64_t start;  // code points
    int64_t end;
    bool break_before;  // the gap since the previous run (or the range start) breaks an N-gram
};

namespace builtin_detail {
inline constexpr uint8_t QUIET_GAP = 0, BREAKING_GAP = 1, TOKEN = 2;

constexpr uint8_t gap_class(char32_t c) { return breaks_ngram(c) ? BREAKING_GAP : QUIET_GAP; }

constexpr std::array<uint8_t, 128> ascii_classes(BuiltinPattern p) {
    std::array<uint8_t, 128> t{};
    for (char32_t c = 0; c < 128; ++c) t[c] = is_ascii_token_char(c, p) ? TOKEN : gap_class(c);
    return t;
}

// A class of token characters for scan_runs: the table of its ASCII characters, the test of the
// others, and whether there are any others.
template <BuiltinPattern P>
struct PatternChars {
    static constexpr std::array<uint8_t, 128> ascii = ascii_classes(P);
    static constexpr bool ascii_only = P == BuiltinPattern::English;
    static bool beyond_ascii(char32_t c) { return is_token_char(c, P); }
};

// Calls fn(const ScannedToken&) for each maximal run of `Chars`' token characters in `range`, as
// scan_builtin does.
template <class Chars, class Fn>
// Kept whole: the tokenizer's hot loop, kept whole so that it inlines.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void scan_runs(std::string_view range, Fn&& fn) {
    const auto& ascii = Chars::ascii;
    const char* const begin = range.data();
    const char* const end = begin + range.size();
    const char* q = begin;
    int64_t cp = 0;
    bool breaking = false;
    while (q < end) {
        const char* next = q;
        uint8_t cls;
        auto b = static_cast<unsigned char>(*q);
        if (b < 0x80) {
            cls = ascii[b];
            ++next;
        } else {
            const char32_t c = utf8::next(next, end);
            cls = !Chars::ascii_only && Chars::beyond_ascii(c) ? TOKEN : gap_class(c);
        }
        if (cls != TOKEN) {
            breaking |= cls == BREAKING_GAP;
            q = next;
            ++cp;
            continue;
        }
        const char* run = q;
        const int64_t run_cp = cp;
        q = next;
        ++cp;
        while (q < end) {
            b = static_cast<unsigned char>(*q);
            if (b < 0x80) {
                if (ascii[b] != TOKEN) break;
                ++q;
            } else {
                if constexpr (Chars::ascii_only) break;
                next = q;
                if (!Chars::beyond_ascii(utf8::next(next, end))) break;
                q = next;
            }
            ++cp;
        }
        ScannedToken t{static_cast<size_t>(run - begin), static_cast<size_t>(q - begin), run_cp, cp, breaking};
        breaking = false;
        if constexpr (std::is_same_v<std::invoke_result_t<Fn&, const ScannedToken&>, bool>) {
            if (!fn(t)) return;
        } else {
            fn(t);
        }
    }
}
}  // namespace builtin_detail

// Calls fn(const ScannedToken&) for each maximal run of `p`'s token characters in `range` (valid
// UTF-8), left to right. fn may return bool: false stops the scan. A run is cut at the ends of the
// range, so a caller scanning part of a text should start and end it where a run cannot continue.
// Allocates nothing; ASCII bytes are classified by table.
template <class Fn>
void scan_builtin(std::string_view range, BuiltinPattern p, Fn&& fn) {
    using namespace builtin_detail;
    switch (p) {
    case BuiltinPattern::English: scan_runs<PatternChars<BuiltinPattern::English>>(range, fn); return;
    case BuiltinPattern::Chinese: scan_runs<PatternChars<BuiltinPattern::Chinese>>(range, fn); return;
    case BuiltinPattern::Letters: scan_runs<PatternChars<BuiltinPattern::Letters>>(range, fn); return;
    }
}

}  // namespace tess
