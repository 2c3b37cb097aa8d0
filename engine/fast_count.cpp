#include "fast_count.h"

#include <array>
#include <string>
#include <string_view>

#include "errors.h"
#include "utf8.h"

namespace tess {

namespace {

using Bytes = const unsigned char*;

constexpr std::array<bool, 256> ascii_class(bool chinese) {
    std::array<bool, 256> t{};
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = t[c + 32] = true;
    for (int c = '0'; c <= '9'; ++c) t[c] = true;
    if (chinese) {
        t['.'] = t['%'] = true;
    } else {
        t['-'] = true;
    }
    return t;
}

constexpr auto ENGLISH_CLASS = ascii_class(false);
constexpr auto CHINESE_ASCII_CLASS = ascii_class(true);

// Byte length of the token character at p under the English pattern, 0 when it is none. Bytes of
// multi-byte characters are all >= 0x80 and never token characters, so bytes can be stepped.
struct EnglishClass {
    static size_t at(Bytes p, Bytes) { return ENGLISH_CLASS[*p]; }
};

// Under the Chinese pattern the non-ASCII token characters are all three bytes long: the unified
// ideographs U+4E00 to U+9FA5 and the fullwidth percent sign, digits and letters.
struct ChineseClass {
    static size_t at(Bytes p, Bytes end) {
        unsigned b0 = *p;
        if (b0 < 0x80) return CHINESE_ASCII_CLASS[b0];
        if (b0 < 0xE4 || b0 > 0xEF || (b0 > 0xE9 && b0 < 0xEF) || end - p < 3) return 0;
        char32_t c = ((b0 & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        bool token = (c >= 0x4E00 && c <= 0x9FA5) || c == 0xFF05 || (c >= 0xFF10 && c <= 0xFF19) ||
                     (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A);
        return token ? 3 : 0;
    }
};

// Full case folding of a built-in pattern's token: only ASCII capitals and fullwidth capitals
// (U+FF21 to U+FF3A, folding to U+FF41 to U+FF5A) change; the ideographs have no case.
std::string_view fold_builtin(std::string& buf, std::string_view word) {
    size_t i = 0;
    for (; i < word.size(); ++i) {
        auto b = static_cast<unsigned char>(word[i]);
        if ((b >= 'A' && b <= 'Z') || (b == 0xEF && i + 2 < word.size() && static_cast<unsigned char>(word[i + 1]) == 0xBC &&
                                       static_cast<unsigned char>(word[i + 2]) >= 0xA1 &&
                                       static_cast<unsigned char>(word[i + 2]) <= 0xBA))
            break;
    }
    if (i == word.size()) return word;
    buf.assign(word);
    for (; i < buf.size(); ++i) {
        auto b = static_cast<unsigned char>(buf[i]);
        if (b >= 'A' && b <= 'Z') {
            buf[i] = static_cast<char>(b + 32);
        } else if (b == 0xEF && i + 2 < buf.size() && static_cast<unsigned char>(buf[i + 1]) == 0xBC) {
            auto b2 = static_cast<unsigned char>(buf[i + 2]);
            if (b2 >= 0xA1 && b2 <= 0xBA) {
                buf[i + 1] = static_cast<char>(0xBD);
                buf[i + 2] = static_cast<char>(b2 - 0x20);
            }
            i += 2;
        }
    }
    return buf;
}

// Byte offset LIST_CHUNK code points after `start`, or the end of the text.
size_t chunk_end(std::string_view text, size_t start, bool ascii) {
    if (ascii) return std::min(text.size(), start + static_cast<size_t>(LIST_CHUNK));
    int64_t n = 0;
    size_t p = start;
    for (; p < text.size(); ++p) {
        if (utf8::is_continuation(text[p])) continue;
        if (n == LIST_CHUNK) break;
        ++n;
    }
    return p;
}

template <class Class>
void count_text(std::string_view text, bool ascii, bool fold_tokens, const CancelTest& cancelled, CountTable& out) {
    const auto* base = reinterpret_cast<Bytes>(text.data());
    const Bytes text_end = base + text.size();
    std::string buf;
    size_t start = 0;
    while (start < text.size()) {
        if (cancelled && cancelled()) throw Cancelled();
        Bytes e = base + chunk_end(text, start, ascii);
        if (e < text_end) {
            // A token that runs over the chunk's end belongs wholly to this chunk.
            const char* last = reinterpret_cast<const char*>(e);
            utf8::prev(last, text.data());
            if (Class::at(reinterpret_cast<Bytes>(last), text_end))
                while (e < text_end) {
                    size_t len = Class::at(e, text_end);
                    if (!len) break;
                    e += len;
                }
        }
        Bytes p = base + start;
        while (p < e) {
            size_t len = Class::at(p, e);
            if (!len) {
                ++p;
                continue;
            }
            Bytes q = p + len;
            while (q < e && (len = Class::at(q, e)) != 0) q += len;
            std::string_view word(reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
            out.add(fold_tokens ? fold_builtin(buf, word) : word);
            p = q;
        }
        start = static_cast<size_t>(e - base);
    }
}

}  // namespace

CountTable count_builtin_unigrams(const Document& d, bool chinese, bool case_sensitive, const CancelTest& cancelled) {
    CountTable out;
    std::string_view text = d.text;
    std::string folded;
    const bool fold_whole = !case_sensitive && d.is_ascii();
    if (fold_whole) {
        folded.assign(text);
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        text = folded;
    }
    const bool fold_tokens = !case_sensitive && !fold_whole;
    if (chinese)
        count_text<ChineseClass>(text, d.is_ascii(), fold_tokens, cancelled, out);
    else
        count_text<EnglishClass>(text, d.is_ascii(), fold_tokens, cancelled, out);
    return out;
}

}  // namespace tess
