#include "engine/analysis/concordance.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "engine/analysis/concordance_lines.h"
#include "engine/records/errors.h"
#include "engine/records/parallel.h"
#include "engine/text/builtin_scanner.h"
#include "engine/text/casefold.h"
#include "engine/text/tagged_text.h"
#include "engine/text/token_values.h"
#include "engine/text/utf8.h"

namespace tess {

namespace {

// Characters that mean something in an expression; a literal query puts a backslash in front.
constexpr std::string_view SPECIAL = "\\.^$*+?{}[]|()#";

// Code points of left context when no token lies before a hit.
constexpr int64_t LEFT_FALLBACK = 100;
// Code points of right context at most when no token follows a hit. A text without any token
// (a Cyrillic text under the English pattern) would otherwise copy the whole rest of the text
// into every line; 100 mirrors the left side.
constexpr int64_t RIGHT_FALLBACK = 100;
// Cells of a line: number, left context, hit, right context, subcorpus, file.
constexpr size_t COLUMNS = 6;

std::string escape_literal(std::string_view q) {
    std::string out;
    out.reserve(q.size() * 2);
    const char* p = q.data();
    const char* end = p + q.size();
    while (p < end) {
        const char* at = p;
        char32_t c = utf8::next(p, end);
        if ((c < 0x80 && SPECIAL.find(static_cast<char>(c)) != std::string_view::npos) || utf8::is_whitespace(c))
            out += '\\';
        out.append(at, p);  // the original bytes, so that nothing of the query is altered
    }
    return out;
}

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

// The term tokens as the values they must equal: folded as the case rule says when counting by
// word or lemma (a term typed on the command line may carry capitals); as they are under the
// tag modes, whose terms come from a table's rows, which already hold values.
std::vector<std::string> term_values(const AnalysisSettings& cfg) {
    std::vector<std::string> terms;
    const CountBy by = count_by(cfg);
    for (const auto& t : *cfg.term_tokens)
        terms.push_back(by == CountBy::word || by == CountBy::lemma ? normalized(t, cfg.get_case()) : t);
    return terms;
}

// Hits of the terms among tokens valued under the settings' mode: consecutive tokens whose values
// equal the terms, with no N-gram break between them. An annotated text's tokens are whole words
// given with the text, so no word edge is asked for.
std::vector<Hit> valued_term_hits(const Document& d, const TokenVector& tokens, const AnalysisSettings& cfg,
                                  const std::vector<std::string>& terms) {
    std::vector<Hit> hits;
    if (terms.empty()) return hits;
    const TokenValues values(d, cfg);
    std::string buf;
    for (size_t i = 0; i + terms.size() <= tokens.size(); ++i) {
        size_t m = 0;
        while (m < terms.size() && (m == 0 || !tokens[i + m].break_before) &&
               values.of(i + m, tokens[i + m], buf) == terms[m])
            ++m;
        if (m < terms.size()) continue;
        const Token& first = tokens[i];
        const Token& last = tokens[i + terms.size() - 1];
        hits.push_back(Hit{first.start, last.end, first.byte_start, last.byte_end});
    }
    return hits;
}

std::vector<Hit> term_hits(const Document& d, const TokenVector& tokens, const AnalysisSettings& cfg) {
    std::vector<std::string> terms = term_values(cfg);
    const CountBy by = count_by(cfg);
    if (d.annotation) return valued_term_hits(d, tokens, cfg, terms);
    // A plain text has no tags: its tokens are worth their words, or nothing by tag.
    if (by == CountBy::pos) return {};
    const bool case_sensitive = cfg.get_case();
    const TermMatcher matcher({std::move(terms)}, case_sensitive);
    std::vector<Hit> hits;
    // A drilled-down term is a row of a list, keyword table or profile, which counted whole
    // tokens: matching inside a run of Chinese characters as a typed query does would give a
    // clause's term more lines than the list said it occurs.
    matcher.find(d.text, tokens, true, [&](size_t, const Hit& h) { hits.push_back(h); });
    return hits;
}

// Whether a token near the hit (up to `left` before it, up to `right` after it) has the value
// `collocate` and stands as a word of its own.
bool has_collocate(const Document& d, const TokenVector& tokens, size_t li, size_t ri, const AnalysisSettings& cfg) {
    const std::string& collocate = *cfg.collocate;
    const size_t left = static_cast<size_t>(std::max<int64_t>(0, cfg.get_left()));
    const size_t right = static_cast<size_t>(std::max<int64_t>(0, cfg.get_right()));
    const CountBy by = count_by(cfg);
    const bool case_sensitive = cfg.get_case();
    std::function<bool(size_t)> matches;
    std::string buf;
    const TokenValues values(d, cfg);
    if (d.annotation) {
        // Annotated tokens are whole words: their values are compared, whatever the mode.
        matches = [&](size_t k) { return values.of(k, tokens[k], buf) == collocate; };
    } else if (by == CountBy::pos) {
        return false;  // a plain text has no tags
    } else {
        // Checked by the word rather than through each token's value: the window around each hit
        // would otherwise build a folded copy of each of its tokens.
        matches = [&](size_t k) {
            const Token& t = tokens[k];
            return has_value(t.word(d.text), collocate, case_sensitive) && word_boundary_at(d.text, t.byte_start) &&
                   word_boundary_at(d.text, t.byte_end);
        };
    }
    for (size_t k = li - std::min(li, left); k < li; ++k)
        if (matches(k)) return true;
    for (size_t k = ri; k < std::min(tokens.size(), ri + std::min(right, tokens.size())); ++k)
        if (matches(k)) return true;
    return false;
}

}  // namespace

RegexPtr query(const AnalysisSettings& cfg) {
    std::string q = cfg.get_query();
    if (q.empty()) throw Error("Enter a search query.");
    const bool case_sensitive = cfg.get_case();
    // The user's expression is compiled on its own first, so that it is refused as typed, with
    // positions in the user's text: inside the word edges, an unbalanced "a)(" would close the
    // edges' group and run as some other expression.
    if (cfg.get_regex())
        rx(q, case_sensitive);
    else
        q = escape_literal(q);
    try {
        return rx(bounded(q), case_sensitive);
    } catch (const PatternError& e) {
        // An expression whose options reach past its end (a comment in extended mode, a verb that
        // only the start of a pattern may hold) compiles alone but not between the edges.
        throw Error("The regular expression cannot be searched between word boundaries: " + e.reason + ".");
    }
}

std::vector<Hit> hit_spans(const Document& d, const TokenVector& tokens, const AnalysisSettings& cfg,
                           const Regex& compiled) {
    if (cfg.has_term_tokens()) return term_hits(d, tokens, cfg);
    std::vector<Hit> hits;
    const std::string_view text = d.text;
    for_each_span(compiled, text, [&](const Span& s) {
        auto byte_start = static_cast<size_t>(s.text.data() - text.data());
        hits.push_back({s.start, s.end, byte_start, byte_start + s.text.size()});
        return true;
    });
    return hits;
}

std::vector<std::vector<Hit>> hits_by_document(const Prepared& prepared, const AnalysisSettings& cfg,
                                               const Regex& compiled) {
    std::vector<std::vector<Hit>> hits(prepared.size());
    parallel_for(prepared.size(), [&](size_t i) {
        static const TokenVector none;
        const auto& [doc, tokens] = prepared[i];
        hits[i] = hit_spans(*doc, tokens ? *tokens : none, cfg, compiled);
    });
    return hits;
}

ConcordanceLines::ConcordanceLines(const AnalysisSettings& cfg) : cfg_(cfg), compiled_(query(cfg)) {}

ConcordanceLines ConcordanceLines::of_found_hits(const AnalysisSettings& cfg) { return ConcordanceLines(cfg, nullptr); }

namespace {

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

LinePlace scanned_line_place(const Document& d, int64_t doc_index, BuiltinPattern pattern, const Hit& h, int64_t span) {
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

std::vector<LinePlace> hit_line_places(const Document& d, int64_t doc_index, const TokenVector& tokens,
                                       const std::vector<Hit>& hits, const AnalysisSettings& cfg) {
    std::vector<LinePlace> places;
    places.reserve(hits.size());
    size_t from = 0;
    for (const Hit& h : hits)
        if (auto place = line_place(d, doc_index, tokens, h, cfg, &from)) places.push_back(*place);
    return places;
}

std::vector<LinePlace> document_line_places(const Document& d, int64_t doc_index, const TokenVector& tokens,
                                            const AnalysisSettings& cfg, const Regex& compiled) {
    return hit_line_places(d, doc_index, tokens, hit_spans(d, tokens, cfg, compiled), cfg);
}

std::vector<LinePlace> quick_line_places(const Document& d, int64_t doc_index, BuiltinPattern pattern,
                                         const AnalysisSettings& cfg, const Regex& compiled, TokenVector& scratch) {
    require_token_offsets_fit(d.text);
    static const TokenVector none;  // a query's hits need no tokens, only a term's do
    const std::vector<Hit> hits = hit_spans(d, none, cfg, compiled);
    const int64_t span = cfg.get_span();
    // Reading outwards costs about the bytes of both contexts per hit; tokenizing, the whole text
    // once. Where the contexts would cover the text several times over, tokenizing is cheaper.
    constexpr double BYTES_PER_TOKEN = 6;
    if (static_cast<double>(hits.size()) * 2 * static_cast<double>(span) * BYTES_PER_TOKEN <
        static_cast<double>(d.text.size())) {
        std::vector<LinePlace> places;
        places.reserve(hits.size());
        for (const Hit& h : hits) places.push_back(scanned_line_place(d, doc_index, pattern, h, span));
        return places;
    }
    tokenize_into(d.text, document_pattern(d, cfg), scratch);
    return hit_line_places(d, doc_index, scratch, hits, cfg);
}

Row line_cells(const Document& d, const LinePlace& p, int64_t number, bool tagged) {
    Row row;
    line_cells_into(row, d, p, number, tagged);
    return row;
}

void line_cells_into(Row& row, const Document& d, const LinePlace& p, int64_t number, bool tagged) {
    const std::string_view text = d.text;
    if (row.size() != COLUMNS) row.assign(COLUMNS, std::string());
    row[0] = number;
    // Line feeds of the contexts become spaces so that a context reads as one line; no other
    // character changes.
    tagged = tagged && d.annotation;
    const auto put = [&](Cell& cell, size_t begin, size_t stop, bool one_line) {
        auto* str = std::get_if<std::string>(&cell);
        if (!str) str = &cell.emplace<std::string>();
        if (tagged) {
            str->clear();
            append_tagged(*str, d, begin, stop);
        } else {
            str->assign(text.substr(begin, stop - begin));
        }
        if (!one_line) return;
        // Line feeds are rare in a context: memchr passes over the rest many bytes at a time.
        char* at = str->data();
        char* const end = at + str->size();
        while ((at = static_cast<char*>(std::memchr(at, '\n', static_cast<size_t>(end - at))))) *at++ = ' ';
    };
    put(row[1], p.left, p.hit_start, true);
    put(row[2], p.hit_start, p.hit_end, false);
    put(row[3], p.hit_end, p.right, true);
    for (size_t column : {size_t{4}, size_t{5}}) {
        auto* str = std::get_if<std::string>(&row[column]);
        if (!str) str = &row[column].emplace<std::string>();
        str->assign(column == 4 ? d.group : d.name);
    }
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

void for_each_prepared_place(const Prepared& prepared, const AnalysisSettings& cfg, const Regex& compiled,
                             const std::function<void(const Document&, const LinePlace&)>& take) {
    const auto hits = hits_by_document(prepared, cfg, compiled);
    for (size_t i = 0; i < prepared.size(); ++i) {
        static const TokenVector none;
        const auto& [doc, tokens] = prepared[i];
        for (const LinePlace& place :
             hit_line_places(*doc, static_cast<int64_t>(i), tokens ? *tokens : none, hits[i], cfg))
            take(*doc, place);
    }
}

ResultTable concordance(const Prepared& prepared, const AnalysisSettings& cfg) {
    ConcordanceLines lines(cfg);
    for_each_prepared_place(prepared, cfg, lines.compiled(),
                            [&](const Document& d, const LinePlace& place) { lines.add_place(d, place); });
    return lines.table();
}

}  // namespace tess
