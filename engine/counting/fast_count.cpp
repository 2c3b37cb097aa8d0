#include "engine/counting/fast_count.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/records/errors.h"
#include "engine/text/builtin_scanner.h"
#include "engine/text/casefold.h"
#include "engine/text/utf8.h"

namespace tess {

namespace {

using Bytes = const unsigned char*;

// The token characters are the tokenizer's own (builtin_scanner.h); the tables only make the
// ASCII test one load.
constexpr std::array<bool, 256> ascii_class(BuiltinPattern pattern) {
    std::array<bool, 256> t{};
    for (char32_t c = 0; c < 128; ++c) t[c] = is_ascii_token_char(c, pattern);
    return t;
}

constexpr auto ENGLISH_CLASS = ascii_class(BuiltinPattern::English);
constexpr auto CHINESE_ASCII_CLASS = ascii_class(BuiltinPattern::Chinese);
constexpr auto LETTERS_ASCII_CLASS = ascii_class(BuiltinPattern::Letters);

constexpr std::array<bool, 256> ascii_capitals() {
    std::array<bool, 256> t{};
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
    return t;
}

constexpr auto CAPITAL = ascii_capitals();

// Byte length of the token character at p under the English pattern, 0 when it is none. Bytes of
// multi-byte characters are all >= 0x80 and never token characters, so bytes can be stepped.
// capital() tells whether a token character changes under case folding.
struct EnglishClass {
    static size_t at(Bytes p, Bytes /*end*/) { return ENGLISH_CLASS[*p]; }
    static bool capital(Bytes p, size_t /*length*/) { return CAPITAL[*p]; }
    static std::string_view fold(std::string& buf, std::string_view word);
};

// Under the Chinese pattern the non-ASCII token characters are all three bytes long: the unified
// ideographs U+4E00 to U+9FA5 and the fullwidth percent sign, digits and letters.
struct ChineseClass {
    static size_t at(Bytes p, Bytes end) {
        unsigned b0 = *p;
        if (b0 < 0x80) return CHINESE_ASCII_CLASS[b0];
        if ((b0 & 0xF0) != 0xE0 || end - p < 3) return 0;
        char32_t c = ((b0 & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        return is_token_char(c, BuiltinPattern::Chinese) ? 3 : 0;
    }
    static bool capital(Bytes p, size_t len) {
        return len == 1 ? CAPITAL[*p] : p[0] == 0xEF && p[1] == 0xBC && p[2] >= 0xA1 && p[2] <= 0xBA;
    }
    static std::string_view fold(std::string& buf, std::string_view word);
};

// Under the letters pattern a token character may take two to four bytes; a continuation byte,
// where a step of one byte past another character lands, starts none. Folding may change any of
// them (capitals, ß, ligatures), and such a token is folded by the Unicode library.
struct LettersClass {
    static size_t at(Bytes p, Bytes end) {
        const unsigned b0 = *p;
        if (b0 < 0x80) return LETTERS_ASCII_CLASS[b0];
        if ((b0 & 0xC0) == 0x80) return 0;
        const char* q = reinterpret_cast<const char*>(p);
        const char32_t c = utf8::next(q, reinterpret_cast<const char*>(end));
        return is_token_char(c, BuiltinPattern::Letters) ? static_cast<size_t>(reinterpret_cast<Bytes>(q) - p) : 0;
    }
    static bool capital(Bytes p, size_t len) {
        if (len == 1) return CAPITAL[*p];
        const char* q = reinterpret_cast<const char*>(p);
        return changes_when_case_folded(utf8::next(q, q + len));
    }
    static std::string_view fold(std::string& buf, std::string_view word) {
        fold_case_into(buf, word);
        return buf;
    }
};

// Full case folding of a built-in pattern's token: only ASCII capitals and fullwidth capitals
// (U+FF21 to U+FF3A, folding to U+FF41 to U+FF5A) change; the ideographs have no case.
std::string_view fold_builtin(std::string& buf, std::string_view word) {
    buf.assign(word);
    for (size_t i = 0; i < buf.size(); ++i) {
        auto b = static_cast<unsigned char>(buf[i]);
        if (b >= 'A' && b <= 'Z') {
            buf[i] = static_cast<char>(b + 32);
        } else if (b >= 0x80) {
            if (b == 0xEF && i + 2 < buf.size() && static_cast<unsigned char>(buf[i + 1]) == 0xBC) {
                auto b2 = static_cast<unsigned char>(buf[i + 2]);
                if (b2 >= 0xA1 && b2 <= 0xBA) {
                    buf[i + 1] = static_cast<char>(0xBD);
                    buf[i + 2] = static_cast<char>(b2 - 0x20);
                }
            }
            i += 2;  // token characters beyond ASCII are three bytes long
        }
    }
    return buf;
}

std::string_view EnglishClass::fold(std::string& buf, std::string_view word) { return fold_builtin(buf, word); }
std::string_view ChineseClass::fold(std::string& buf, std::string_view word) { return fold_builtin(buf, word); }

// Byte offset LIST_CHUNK code points after `start`, or the end of the text. Code points are
// counted eight bytes at a time: a byte starts one unless it is a continuation byte (10xxxxxx).
size_t chunk_end(std::string_view text, size_t start, bool ascii) {
    if (ascii) return std::min(text.size(), start + static_cast<size_t>(LIST_CHUNK));
    const char* data = text.data();
    int64_t left = LIST_CHUNK;
    size_t p = start;
    constexpr uint64_t HIGH = 0x8080808080808080ull;
    while (left >= 8 && p + 8 <= text.size()) {
        uint64_t w;
        std::memcpy(&w, data + p, 8);
        const uint64_t continuation = (w & ~(w << 1) & HIGH) >> 7;  // 1 in each such byte
        left -= 8 - static_cast<int64_t>((continuation * 0x0101010101010101ull) >> 56);
        p += 8;
    }
    for (; p < text.size(); ++p) {
        if (utf8::is_continuation(data[p])) continue;
        if (left == 0) break;
        --left;
    }
    return p;
}

// How token values are folded: not at all (case respected), a chunk at a time (ASCII texts) or
// token by token (other texts).
enum class Folding { none, chunk, token };

// Counts the maximal runs of token characters in [p, end).
template <class Class, bool fold_tokens, class Sink>
void count_range(Bytes p, Bytes end, std::string& buf, Sink& out) {
    while (p < end) {
        size_t len = Class::at(p, end);
        if (!len) {
            ++p;
            continue;
        }
        Bytes q = p;
        bool capital = false;
        do {
            if constexpr (fold_tokens) capital |= Class::capital(q, len);
            q += len;
        } while (q < end && (len = Class::at(q, end)) != 0);
        std::string_view word(reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
        if constexpr (fold_tokens)
            if (capital) word = Class::fold(buf, word);
        out.add(word);
        p = q;
    }
}

template <class Class, class Sink>
// Kept whole: the fast count's chunk loop, whose foldings are chosen at compile time.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void count_text(std::string_view text, bool ascii, Folding folding, const CancelTest& cancelled, Sink& out) {
    const auto* base = reinterpret_cast<Bytes>(text.data());
    const Bytes text_end = base + text.size();
    std::string buf, chunk;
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
        // A token longer than a chunk stretches its chunk to any length; such a chunk is folded token
        // by token, so that the giant token is never copied whole (and not at all without capitals).
        const bool stretched = static_cast<size_t>(e - p) > 2 * static_cast<size_t>(LIST_CHUNK);
        if (folding == Folding::chunk && !stretched) {
            // Folding ASCII maps letters to letters, so the chunk's bounds stay where they are.
            // Folding the text a chunk at a time, into one reused buffer, keeps the text held once
            // and spares the page faults of a second whole copy.
            chunk.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(e - p));
            for (char& c : chunk)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
            const auto* folded = reinterpret_cast<Bytes>(chunk.data());
            count_range<Class, false>(folded, folded + chunk.size(), buf, out);
        } else if (folding != Folding::none) {
            count_range<Class, true>(p, e, buf, out);
        } else {
            count_range<Class, false>(p, e, buf, out);
        }
        start = static_cast<size_t>(e - base);
    }
}

template <class Sink>
void count_document_text(const Document& d, BuiltinPattern pattern, bool case_sensitive, const CancelTest& cancelled,
                         Sink& out) {
    const Folding folding = case_sensitive ? Folding::none : d.is_ascii() ? Folding::chunk : Folding::token;
    switch (pattern) {
    case BuiltinPattern::English: count_text<EnglishClass>(d.text, d.is_ascii(), folding, cancelled, out); return;
    case BuiltinPattern::Chinese: count_text<ChineseClass>(d.text, d.is_ascii(), folding, cancelled, out); return;
    case BuiltinPattern::Letters: count_text<LettersClass>(d.text, d.is_ascii(), folding, cancelled, out); return;
    }
}

}  // namespace

CountTable count_builtin_unigrams(const Document& d, BuiltinPattern pattern, bool case_sensitive,
                                  const CancelTest& cancelled) {
    CountTable out;
    out.reserve(expected_types(d.text.size()));
    count_document_text(d, pattern, case_sensitive, cancelled, out);
    return out;
}

void count_builtin_unigrams(const Document& d, BuiltinPattern pattern, bool case_sensitive, const CancelTest& cancelled,
                            DenseCounter& out) {
    count_document_text(d, pattern, case_sensitive, cancelled, out);
}

}  // namespace tess
