#include "engine/analysis/concordance_lines.h"

#include <emmintrin.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

#include "engine/analysis/concordance.h"
#include "engine/records/errors.h"
#include "engine/text/casefold.h"
#include "engine/text/tagged_text.h"
#include "engine/text/token_values.h"
#include "engine/text/utf8.h"

namespace tess {

static_assert(sizeof(LinePlace) == 28, "a line place is seven 32-bit fields, as the worker's records carry it");

namespace {

// Code points of left context when no token lies before a hit.
constexpr int64_t LEFT_FALLBACK = 100;
// Code points of right context at most when no token follows a hit. A text without any token
// (a Cyrillic text under the English pattern) would otherwise copy the whole rest of the text
// into every line; 100 mirrors the left side.
constexpr int64_t RIGHT_FALLBACK = 100;
// Cells of a line: number, left context, hit, right context, subcorpus, file.
constexpr size_t COLUMNS = 6;

// Whether the full case folding of `word` is `folded`, without building it for ASCII words
// (nearly all of them), whose folding is their lower case.
bool folds_to(std::string_view word, std::string_view folded) {
    bool ascii = std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) return fold_case(word) == folded;
    if (word.size() != folded.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != folded[i]) return false;
    }
    return true;
}

// Whether a token with this word has the token value `value`, without building the value.
bool has_value(std::string_view word, std::string_view value, bool case_sensitive) {
    return case_sensitive ? word == value : folds_to(word, value);
}

// Whether a token near the hit (up to `left` before it, up to `right` after it) has the value
// `collocate` and stands as a word of its own.
bool has_collocate(const Document& d, const TokenVector& tokens, size_t li, size_t ri, const AnalysisSettings& cfg) {
    const std::string& collocate = *cfg.collocate;
    const size_t left = static_cast<size_t>(std::max<int64_t>(0, cfg.get_left()));
    const size_t right = static_cast<size_t>(std::max<int64_t>(0, cfg.get_right()));
    const CountBy by = count_by(cfg);
    const bool case_sensitive = cfg.get_case();
    const TokenValues values(d, cfg);
    std::string buf;
    const auto matches = [&](size_t k) {
        const Token& t = tokens[k];
        // Annotated tokens are whole words: their values are compared, whatever the mode.
        if (d.annotation) return values.of(k, t, buf) == collocate;
        // A plain text's values are its words, checked by the word rather than through each token's
        // value: the window around each hit would otherwise build a folded copy of each of its tokens.
        return by != CountBy::pos && has_value(t.word(d.text), collocate, case_sensitive) &&
               word_boundary_at(d.text, t.byte_start) && word_boundary_at(d.text, t.byte_end);
    };
    for (size_t k = li - std::min(li, left); k < li; ++k)
        if (matches(k)) return true;
    for (size_t k = ri; k < std::min(tokens.size(), ri + std::min(right, tokens.size())); ++k)
        if (matches(k)) return true;
    return false;
}

// The line of hit `h` once its contexts' token ends are known: `left_byte` the start of the first
// token of the left context, or nothing when no token lies wholly before the hit; `right_byte` the
// end of the last token of the right context, or nothing when no token starts after it.
LinePlace place_of(const Document& d, int64_t doc_index, const Hit& h, int64_t span, std::optional<size_t> left,
                   std::optional<size_t> right) {
    // A span below 1 asks for no tokens of context, and so gets none.
    size_t left_byte = h.byte_start;
    size_t right_byte = h.byte_end;
    if (span >= 1) {
        left_byte = left ? *left : static_cast<size_t>(d.byte_offset(std::max<int64_t>(0, h.start - LEFT_FALLBACK)));
        right_byte =
            right ? *right : static_cast<size_t>(d.byte_offset(h.end + std::min(RIGHT_FALLBACK, d.length() - h.end)));
    }
    left_byte = std::min(left_byte, h.byte_start);
    right_byte = std::max(right_byte, h.byte_end);
    return LinePlace{static_cast<uint32_t>(doc_index),    static_cast<uint32_t>(left_byte),
                     static_cast<uint32_t>(h.byte_start), static_cast<uint32_t>(h.byte_end),
                     static_cast<uint32_t>(right_byte),   static_cast<uint32_t>(h.start),
                     static_cast<uint32_t>(h.end)};
}

// Whether the character that starts at `p` is a token character of `pattern`.
bool token_char_at(const char* p, const char* end, BuiltinPattern pattern) {
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x80) return is_token_char(b, pattern);
    return is_token_char(utf8::next(p, end), pattern);
}

// Whether the character that ends at `p` is a token character of `pattern`.
bool token_char_before(const char* p, const char* begin, BuiltinPattern pattern) {
    const auto b = static_cast<unsigned char>(p[-1]);
    if (b < 0x80) return is_token_char(b, pattern);
    return is_token_char(utf8::prev(p, begin), pattern);
}

// The first token from `from` on for which `before` fails, `before` holding for a first stretch of
// the tokens: found by steps that double from `from`, so the next of a document's hits, in text
// order, costs little when it is near the last one.
template <class Before>
size_t first_after(const TokenVector& tokens, size_t from, Before before) {
    size_t low = from;
    size_t high = from;
    for (size_t step = 1; high < tokens.size() && before(tokens[high]); step *= 2) {
        low = high + 1;
        high = low + step;
    }
    high = std::min(high, tokens.size());
    return static_cast<size_t>(std::partition_point(tokens.begin() + static_cast<std::ptrdiff_t>(low),
                                                    tokens.begin() + static_cast<std::ptrdiff_t>(high), before) -
                               tokens.begin());
}

}  // namespace

std::optional<LinePlace> line_place(const Document& d, int64_t doc_index, const TokenVector& tokens, const Hit& h,
                                    const AnalysisSettings& cfg, size_t* from) {
    const int64_t span = cfg.get_span();
    const auto count = static_cast<int64_t>(tokens.size());
    // li: tokens wholly before the hit; ri: tokens that start before its end.
    const size_t start = from ? *from : 0;
    // Hits come in text order: every token before `start` ends at or before this hit.
    assert(start <= tokens.size() && (start == 0 || static_cast<int64_t>(tokens[start - 1].end) <= h.start));
    const auto li = static_cast<int64_t>(
        first_after(tokens, start, [&](const Token& t) { return static_cast<int64_t>(t.end) <= h.start; }));
    const auto ri = static_cast<int64_t>(first_after(
        tokens, static_cast<size_t>(li), [&](const Token& t) { return static_cast<int64_t>(t.start) < h.end; }));
    if (from) *from = static_cast<size_t>(li);
    if (cfg.collocate && !has_collocate(d, tokens, static_cast<size_t>(li), static_cast<size_t>(ri), cfg))
        return std::nullopt;
    std::optional<size_t> left, right;
    if (span >= 1 && li > 0) left = tokens[static_cast<size_t>(std::max<int64_t>(0, li - span))].byte_start;
    if (span >= 1 && ri < count) right = tokens[static_cast<size_t>(ri + std::min(span - 1, count - 1 - ri))].byte_end;
    return place_of(d, doc_index, h, span, left, right);
}

// Kept whole: both contexts read outwards in one pass; apart, the two sides would repeat their bookkeeping.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
LinePlace line_place_scanned(const Document& d, int64_t doc_index, BuiltinPattern pattern, const Hit& h, int64_t span) {
    std::optional<size_t> left, right;
    const char* const begin = d.text.data();
    const char* const end = begin + d.text.size();
    // Tokens are maximal runs of token characters, so the runs next to a hit are its tokens: the
    // text is read outwards from the hit, span tokens each way, and never tokenized as a whole.
    if (span >= 1) {
        const char* at = begin + h.byte_start;
        // A run through the hit's start ends after it, so it is no token before the hit.
        if (at > begin && at < end && token_char_at(at, end, pattern) && token_char_before(at, begin, pattern))
            while (at > begin && token_char_before(at, begin, pattern)) utf8::prev(at, begin);
        for (int64_t found = 0; found < span;) {
            while (at > begin && !token_char_before(at, begin, pattern)) utf8::prev(at, begin);
            if (at == begin) break;
            while (at > begin && token_char_before(at, begin, pattern)) utf8::prev(at, begin);
            left = static_cast<size_t>(at - begin);
            ++found;
        }
        at = begin + h.byte_end;
        // Nor is a run through the hit's end a token after it: it starts before the hit ends.
        if (at > begin && at < end && token_char_at(at, end, pattern) && token_char_before(at, begin, pattern))
            while (at < end && token_char_at(at, end, pattern)) utf8::next(at, end);
        for (int64_t found = 0; found < span;) {
            while (at < end && !token_char_at(at, end, pattern)) utf8::next(at, end);
            if (at == end) break;
            while (at < end && token_char_at(at, end, pattern)) utf8::next(at, end);
            right = static_cast<size_t>(at - begin);
            ++found;
        }
    }
    return place_of(d, doc_index, h, span, left, right);
}

std::vector<LinePlace> line_places(const Document& d, int64_t doc_index, const TokenVector& tokens,
                                   const std::vector<Hit>& hits, const AnalysisSettings& cfg) {
    std::vector<LinePlace> places;
    places.reserve(hits.size());
    size_t from = 0;
    for (const Hit& h : hits)
        if (auto place = line_place(d, doc_index, tokens, h, cfg, &from)) places.push_back(*place);
    return places;
}

// The English pattern's runs of an ASCII text into `tokens`, sixteen bytes at a time: what the
// tokenizer gives, less break_before, which no line place reads. Byte and code-point offsets of an
// ASCII text are the same.
void ascii_english_runs(std::string_view text, TokenVector& tokens) {
    tokens.clear();
    const char* const base = text.data();
    const size_t n = text.size();
    const __m128i a_shifted = _mm_set1_epi8(static_cast<char>('a' + 128));
    const __m128i zero_shifted = _mm_set1_epi8(static_cast<char>('0' + 128));
    const __m128i letters = _mm_set1_epi8(static_cast<char>(-128 + 26));
    const __m128i digits = _mm_set1_epi8(static_cast<char>(-128 + 10));
    const __m128i lower = _mm_set1_epi8(0x20);
    const __m128i dash = _mm_set1_epi8('-');
    // Bit i: byte i is a token character (A-Z, a-z, 0-9, -).
    const auto token_bits = [&](size_t at) -> uint32_t {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at));
        const __m128i letter = _mm_cmplt_epi8(_mm_sub_epi8(_mm_or_si128(b, lower), a_shifted), letters);
        const __m128i digit = _mm_cmplt_epi8(_mm_sub_epi8(b, zero_shifted), digits);
        return static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), _mm_cmpeq_epi8(b, dash))));
    };
    const auto is_token = [](unsigned char c) {
        return static_cast<unsigned>((c | 0x20) - 'a') < 26u || static_cast<unsigned>(c - '0') < 10u || c == '-';
    };
    bool inside = false;  // a run is open
    uint32_t run_start = 0;
    const auto edges = [&](uint32_t bits, size_t at, size_t width) {
        // Where a run starts (a token byte after a gap) and ends (a gap byte after a token).
        const uint32_t before = (bits << 1) | (inside ? 1u : 0u);
        uint32_t changes = (bits ^ before) & ((width == 32 ? 0u : (1u << width)) - 1u);
        while (changes) {
            const auto i = static_cast<uint32_t>(at) + static_cast<uint32_t>(__builtin_ctz(changes));
            changes &= changes - 1;
            if (!inside) {
                run_start = i;
            } else {
                tokens.push_back(Token{run_start, i, run_start, i, false});
            }
            inside = !inside;
        }
    };
    size_t at = 0;
    for (; at + 16 <= n; at += 16) edges(token_bits(at), at, 16);
    uint32_t tail = 0;
    for (size_t i = at; i < n; ++i)
        if (is_token(static_cast<unsigned char>(base[i]))) tail |= 1u << (i - at);
    edges(tail, at, n - at);
    if (inside)
        tokens.push_back(Token{run_start, static_cast<uint32_t>(n), run_start, static_cast<uint32_t>(n), false});
}

std::vector<LinePlace> line_places_scanned(const Document& d, int64_t doc_index, BuiltinPattern pattern,
                                           const std::vector<Hit>& hits, const AnalysisSettings& cfg,
                                           TokenVector& scratch) {
    require_token_offsets_fit(d.text);
    const int64_t span = cfg.get_span();
    // Reading outwards costs about the bytes of both contexts per hit; tokenizing, the whole text
    // once. Where the contexts would cover the text several times over, tokenizing is cheaper.
    constexpr double BYTES_PER_TOKEN = 6;
    if (static_cast<double>(hits.size()) * 2 * static_cast<double>(span) * BYTES_PER_TOKEN <
        static_cast<double>(d.text.size())) {
        std::vector<LinePlace> places;
        places.reserve(hits.size());
        for (const Hit& h : hits) places.push_back(line_place_scanned(d, doc_index, pattern, h, span));
        return places;
    }
    if (pattern == BuiltinPattern::English && d.is_ascii())
        ascii_english_runs(d.text, scratch);
    else
        tokenize_into(d.text, document_pattern(d, cfg), scratch);
    return line_places(d, doc_index, scratch, hits, cfg);
}

Row line_cells(const Document& d, const LinePlace& p, int64_t number, bool tagged) {
    Row row;
    line_cells_into(row, d, p, number, tagged);
    return row;
}

void line_cells_into(Row& row, const Document& d, const LinePlace& p, int64_t number, bool tagged) {
    if (row.size() != COLUMNS) row.assign(COLUMNS, std::string());
    for (size_t column = 0; column < COLUMNS; ++column) line_cell_into(row[column], d, p, column, number, tagged);
}

bool line_cell_into(Cell& cell, const Document& d, const LinePlace& p, size_t column, int64_t number, bool tagged) {
    const std::string_view text = d.text;
    assert(p.left <= p.hit_start && p.hit_start <= p.hit_end && p.hit_end <= p.right && p.right <= text.size());
    // Line feeds of the contexts become spaces so that a context reads as one line; no other
    // character changes.
    const auto put = [&](std::string_view s, bool one_line) {
        auto* str = std::get_if<std::string>(&cell);
        if (!str) str = &cell.emplace<std::string>();
        str->assign(s);
        if (!one_line) return;
        // Line feeds are rare in a context: memchr passes over the rest many bytes at a time.
        char* at = str->data();
        char* const end = at + str->size();
        while ((at = static_cast<char*>(std::memchr(at, '\n', static_cast<size_t>(end - at))))) *at++ = ' ';
    };
    // The tagged form is made afresh for each part; a plain text's parts are views of its text.
    tagged = tagged && d.annotation;
    std::string shown;
    const auto part = [&](size_t begin, size_t end) -> std::string_view {
        if (!tagged) return text.substr(begin, end - begin);
        append_tagged(shown, d, begin, end);
        return shown;
    };
    switch (column) {
    case 0: cell = number; break;
    case 1: put(part(p.left, p.hit_start), true); break;
    case 2: put(part(p.hit_start, p.hit_end), false); break;
    case 3: put(part(p.hit_end, p.right), true); break;
    case 4: put(d.group, false); break;
    case 5: put(d.name, false); break;
    default: return false;
    }
    return true;
}

ResultTable concordance_frame() {
    return result({"No.", "Left Context", "Search Term", "Right Context", "Subcorpus", "File"}, {},
                  "Span is measured in tokens. Double-click a row for the original context.");
}

bool ConcordanceLines::add_hit(const Document& d, int64_t doc_index, const TokenVector& tokens, const Hit& h) {
    const auto place = line_place(d, doc_index, tokens, h, cfg_);
    if (place) add_place(d, *place);
    return place.has_value();
}

void ConcordanceLines::add_place(const Document& d, const LinePlace& place) {
    const auto line = static_cast<int64_t>(rows_.size()) + 1;
    rows_.push_back(line_cells(d, place, line, cfg_.get_show_tags()));
    contexts_.emplace_hint(contexts_.end(), line, ContextRef{place.doc, place.start, place.end});
}

ResultTable ConcordanceLines::table() {
    ResultTable table = concordance_frame();
    table.rows = std::move(rows_);
    table.contexts = std::move(contexts_);
    return table;
}

}  // namespace tess
