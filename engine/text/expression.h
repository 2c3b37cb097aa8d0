#pragma once
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/errors.h"
#include "engine/text/literal_scan.h"

namespace tess {

class AttemptProbe;

// Characters that carry a meaning in an expression when they stand unescaped. A literal query
// puts a backslash in front of each (and of every whitespace character); an expression made of
// nothing else but plain characters and such escapes stands for a plain text.
inline constexpr std::string_view EXPRESSION_SPECIAL = "\\.^$*+?{}[]|()#";

// The expression that matches exactly `text`: a backslash before each special character and each
// whitespace character, every byte of the text kept.
std::string escape_literal(std::string_view text);
// The plain text that `expression` stands for, or empty when it is anything but characters and
// escaped non-alphanumeric characters (so also for the empty expression).
std::string plain_text_of(std::string_view expression);

// A search query as a value: the expression to find between two word edges, the plain text it
// stands for when it is nothing but characters, and its case. `rx` compiles it once, with its twin
// between plain word boundaries and, for a plain text, the byte scan, so that no search takes the
// compiled text apart again.
struct BoundedQuery {
    std::string inner;    // an expression that compiles on its own (a literal query escaped)
    std::string literal;  // the plain text `inner` stands for; empty when it is an expression
    bool case_sensitive = true;

    // The query of the user's text: escaped unless `is_regex`. Does not compile anything.
    static BoundedQuery of(std::string_view query, bool is_regex, bool case_sensitive);
    // The expression text the query compiles to: `inner` between two word edges (`bounded`).
    std::string pattern() const;
};

// One compiled user expression (behind the fixed Unicode and limit prefix). Immutable, so it is
// shared across threads; every match call uses match data of its own.
class Regex {
public:
    // Takes ownership of the codes. `outside_han`, when given, matches exactly as `code` does in any
    // text without a Chinese character (han.h), and is used for such texts: a query's word edges cost
    // the expression library two look-arounds at every position where a plain word boundary fails.
    // `scan`, when given, finds exactly the matches of `code` (a bounded plain text, see LiteralScan).
    Regex(pcre2_code* code, std::string pattern, bool case_sensitive, pcre2_code* outside_han = nullptr,
          std::optional<LiteralScan> scan = std::nullopt);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    const std::string& pattern() const { return pattern_; }
    bool case_sensitive() const { return case_; }
    // Whether the expression matches anywhere in `subject` (valid UTF-8). Like for_each_match,
    // bounded by the whole search's work (search_bound.h).
    bool search(std::string_view subject) const;
    // Whether the expression matches anchored at `byte_offset` of `subject`.
    bool match_at(std::string_view subject, size_t byte_offset) const;
    // Whether the expression matches the empty text.
    bool matches_empty() const;
    // Calls fn(byte_start, byte_end) for each successive match, left to right, without overlap;
    // an empty match is never reported twice and the walk always makes progress. fn returns
    // false to stop. Throws tess::Error with the library's message when an attempt exceeds its
    // limit, and with search_limit_message() when the whole walk does.
    // `ascii`: the subject is known to be ASCII (Document::is_ascii), so valid UTF-8 without a Chinese
    // character, and neither is looked for again.
    void for_each_match(std::string_view subject, const std::function<bool(size_t, size_t)>& fn,
                        bool ascii = false) const;
    pcre2_code* code() const { return code_; }
    // Whether the expression was compiled for the JIT (search_bound.h says when it is used).
    bool jit_compiled() const { return jit_code_; }
    // The byte scan that finds this expression's matches, or null when the library walks alone.
    const LiteralScan* literal_scan() const { return scan_ ? &*scan_ : nullptr; }

private:
    // The first match of `code` (this expression's or its plain twin) at or after `offset`, as the
    // library finds it, adding to `work` the steps of attempts beyond their free share
    // (search_bound.cpp). Throws when a limit is exceeded. Attempts past the free share are probed
    // with the whole pattern, which in a subject without Chinese characters matches as the twin does.
    bool find(const pcre2_code* code, std::string_view subject, size_t offset, uint32_t options, pcre2_match_data* data,
              uint64_t& work) const;
    const AttemptProbe& probe() const;
    // Whether `code` (this expression's or its twin) was compiled for the JIT.
    bool jit_ready(const pcre2_code* code) const { return code == code_ ? jit_code_ : jit_twin_; }

    // The code for `subject`: the plain twin when there is one and the subject has no Chinese character.
    const pcre2_code* code_for(std::string_view subject, bool ascii = false) const;
    pcre2_code* code_;
    pcre2_code* outside_han_;
    bool jit_code_ = false;
    bool jit_twin_ = false;
    std::optional<LiteralScan> scan_;
    std::string pattern_;
    bool case_;
    mutable std::once_flag probe_once_;
    mutable std::unique_ptr<AttemptProbe> probe_;
};

using RegexPtr = std::shared_ptr<const Regex>;

// A pattern that does not compile: the library's reason and where in the pattern it stopped, as
// the number of code points of the pattern as given before that place (the fixed prefix not
// counted). what() counts characters as people do, from 1: "The regular expression is not valid
// at position {position + 1}: {reason}." names the character where the problem was found, and
// "The regular expression is not valid at its end: {reason}." a pattern that stops too soon.
struct PatternError : Error {
    PatternError(int64_t position, std::string reason, bool at_end = false);
    int64_t position;
    std::string reason;
};

// Compiles `pattern` behind "(*UTF)(*UCP)(*LIMIT_MATCH=1000000)(*LIMIT_DEPTH=1000)", caseless
// when case_sensitive is false, for the interpreter and the JIT (search_bound.h); cached process-wide (128 entries, least recently
// used evicted). Throws PatternError with the library's compile message.
RegexPtr rx(std::string_view pattern, bool case_sensitive = true);
// Compiles a search query: its pattern() as above (cached under that text and case), with the
// plain-boundary twin and the literal scan made here once. Throws PatternError as above.
RegexPtr rx(const BoundedQuery& query);

// Where a search hit may start or end: at a word boundary (\b), or next to a Chinese character
// (han.h), so that a query matches at any character boundary inside a run of Chinese characters,
// which has no word boundaries of its own. In texts without Chinese characters it is \b alone.
const std::string& word_edge();
// `inner` (an expression that compiles on its own) between two word edges. The \E ends a \Q
// quotation the expression may leave open, which would otherwise swallow the closing edge.
std::string bounded(std::string_view inner);

// One match in code points, with its text (a view into the subject).
struct Span {
    int64_t start;
    int64_t end;
    std::string_view text;
};

// Calls fn for the successive matches in code-point positions, converting byte offsets in one
// linear pass. fn returns false to stop.
// `ascii` as for Regex::for_each_match.
void for_each_span(const Regex& compiled, std::string_view text, const std::function<bool(const Span&)>& fn,
                   bool ascii = false);
std::vector<Span> iter_spans(const Regex& compiled, std::string_view text);

// Whether a word edge (word_edge() under the prefix) holds at byte offset `pos` of `text`.
bool word_boundary_at(std::string_view text, size_t pos);

}  // namespace tess
