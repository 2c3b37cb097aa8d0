/*
 * Finds given sequences of terms among a text's tokens and calls back with the sequence's number
 * and its hit, in code points and bytes. The constructor indexes the sequences by first term. For
 * each token, `find` lists the places where a term may begin or end, looks up each stretch between
 * two of them in that index, and has `rest_matches` compare the following tokens. Terms are
 * compared as given while the text is folded, so unless case counts they must arrive already
 * folded. The matching methods are const and keep their working buffers local.
 */
#include "engine/analysis/term_match.h"

#include <algorithm>

#include "engine/text/expression.h"
#include "engine/text/han.h"
#include "engine/text/term_fold.h"
#include "engine/text/utf8.h"

namespace tess {

TermMatcher::TermMatcher(std::vector<std::vector<std::string>> sequences, bool case_sensitive)
    : sequences_(std::move(sequences)), case_sensitive_(case_sensitive) {
    // An empty sequence, or one with an empty first term, is skipped but keeps its number, so the
    // `k` reported is still its position in the input. Sequences sharing a first term share an id:
    // {a, b} and {a} are both listed under the id of "a".
    for (size_t k = 0; k < sequences_.size(); ++k) {
        const auto& terms = sequences_[k];
        if (terms.empty() || terms.front().empty()) continue;  // nothing to look for
        const uint32_t id = firsts_.intern(terms.front());
        if (id >= by_first_.size()) by_first_.resize(id + 1);
        by_first_[id].push_back(static_cast<uint32_t>(k));
        const std::string& first = terms.front();
        first_lengths_.push_back(utf8::count(first));
        const char* p = first.data();
        first_letters_.insert(utf8::next(p, first.data() + first.size()));
    }
    std::sort(first_lengths_.begin(), first_lengths_.end());
    first_lengths_.erase(std::unique(first_lengths_.begin(), first_lengths_.end()), first_lengths_.end());
    if (!first_lengths_.empty()) longest_first_ = first_lengths_.back();
}

// Fills `out` with the ascending places where a term may start or end: the token's two ends and,
// unless whole tokens are asked for, both sides of every unspaced character. Two Latin letters
// followed by two unspaced characters give cuts at points 0, 2, 3 and 4. The result tells whether
// folding can change nothing but ASCII capitals, or nothing at all when case counts.
bool TermMatcher::cuts_of(std::string_view text, const Token& t, bool whole_tokens, std::vector<Cut>& out) const {
    out.clear();
    bool exact = true;
    out.push_back({t.byte_start, t.start});
    const char* const base = text.data();
    const char* p = base + t.byte_start;
    const char* const end = base + t.byte_end;
    int64_t point = t.start;
    bool previous_han = false;
    while (p < end) {
        const char* at = p;
        const auto b = static_cast<unsigned char>(*p);
        char32_t c = b;
        if (b < 0x80)
            ++p;
        else
            c = utf8::next(p, end);
        const bool han = is_unspaced(c);
        if (!whole_tokens && at != base + t.byte_start && (han || previous_han))
            out.push_back({static_cast<size_t>(at - base), point});
        previous_han = han;
        exact = exact && (b < 0x80 || is_caseless_cjk(c));
        ++point;
    }
    out.push_back({t.byte_end, t.end});
    return exact || case_sensitive_;
}

// The view returned points into `s` or into `buf`, so it holds only until either changes.
std::string_view TermMatcher::value_of(std::string& buf, std::string_view s) const {
    if (case_sensitive_) return s;
    // Chinese text is caseless: the common case needs neither a copy nor the Unicode library.
    bool capitals = false;
    const char* p = s.data();
    const char* const end = p + s.size();
    while (p < end) {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x80) {
            capitals = capitals || (b >= 'A' && b <= 'Z');
            ++p;
        } else if (!is_caseless_cjk(utf8::next(p, end))) {
            return fold_into(buf, s, false);
        }
    }
    if (!capitals) return s;
    buf.assign(s);
    // Only ASCII capitals are left to change here, so bytes can be lowered in place without
    // touching multibyte characters.
    for (char& c : buf)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return buf;
}

// Expects at least two terms, the first already matched up to the end of token `first`. Middle
// terms must equal whole tokens; `end` is set only on success.
bool TermMatcher::rest_matches(std::string_view text, const TokenVector& tokens, size_t first,
                               const std::vector<std::string>& terms, bool whole_tokens, std::vector<Cut>& scratch,
                               Cut& end) const {
    const size_t n = terms.size();
    if (first + n - 1 >= tokens.size()) return false;
    std::string buf;
    for (size_t m = 1; m < n; ++m) {
        const Token& t = tokens[first + m];
        if (t.break_before) return false;
        if (m + 1 < n && value_of(buf, t.word(text)) != terms[m]) return false;
    }
    // The last term runs from the start of its token to a place where a term may end.
    const std::string& last = terms.back();
    const int64_t longest = utf8::count(last);  // folding never shortens a text
    cuts_of(text, tokens[first + n - 1], whole_tokens, scratch);
    for (size_t e = 1; e < scratch.size(); ++e) {
        if (scratch[e].point - scratch.front().point > longest) break;
        if (value_of(buf, text.substr(scratch.front().byte, scratch[e].byte - scratch.front().byte)) == last) {
            end = scratch[e];
            return true;
        }
    }
    return false;
}

// Kept whole: the batch search's inner loop over tokens, cuts and items.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void TermMatcher::find(std::string_view text, const TokenVector& tokens, TermEdges edges,
                       const std::function<void(size_t, const Hit&)>& fn) const {
    if (firsts_.empty()) return;
    const bool whole_tokens = edges != TermEdges::Words;
    std::string buf;
    // `rest_matches` overwrites `scratch` while the loops below still read `cuts`, so the two must
    // stay separate.
    std::vector<Cut> cuts, scratch;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const bool exact = cuts_of(text, tokens[i], whole_tokens, cuts);
        const size_t last_cut = cuts.size() - 1;
        for (size_t s = 0; s < last_cut; ++s) {
            // Where a stretch is its own value, most places are passed over at the first character
            // and the others looked up only at the first terms' lengths.
            if (exact) {
                const char* p = text.data() + cuts[s].byte;
                char32_t c = utf8::next(p, text.data() + text.size());
                if (!case_sensitive_ && c >= 'A' && c <= 'Z') c += 'a' - 'A';
                if (!first_letters_.contains(c)) continue;
            }
            auto length = first_lengths_.begin();
            for (size_t e = s + 1; e <= last_cut; ++e) {
                // Folding never shortens a text, so a longer stretch cannot be any first term.
                const int64_t points = cuts[e].point - cuts[s].point;
                if (points > longest_first_) break;
                if (exact) {
                    while (*length < points) ++length;  // the last length is longest_first_
                    if (*length != points) continue;
                }
                const uint32_t id = firsts_.find(value_of(buf, text.substr(cuts[s].byte, cuts[e].byte - cuts[s].byte)));
                if (id == TermIndex::NONE) continue;
                for (uint32_t k : by_first_[id]) {
                    const auto& terms = sequences_[k];
                    Cut end = cuts[e];
                    // Only the last term may end inside a token.
                    if (terms.size() > 1 &&
                        (e != last_cut || !rest_matches(text, tokens, i, terms, whole_tokens, scratch, end)))
                        continue;
                    if (edges != TermEdges::Tokens &&
                        (!word_boundary_at(text, cuts[s].byte) || !word_boundary_at(text, end.byte)))
                        continue;
                    fn(k, Hit{cuts[s].point, end.point, cuts[s].byte, end.byte});
                }
            }
        }
    }
}

}  // namespace tess
