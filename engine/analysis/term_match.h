#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/counting/term_index.h"
#include "engine/text/tokenize.h"

namespace tess {

// One hit in code points, with its byte span in the document's text.
struct Hit {
    int64_t start;
    int64_t end;
    size_t byte_start;
    size_t byte_end;
};

// Where the terms of a sequence may begin and end.
enum class TermEdges {
    // At word edges (expression.h), which beside a Chinese character lie inside a token as well
    // (under the Chinese pattern a whole clause is one token): so there the first term of a batch
    // item may begin, and the last end, inside a token; elsewhere terms match whole tokens only.
    Words,
    // At word edges that are token edges too: the tokens already are words (Chinese text segmented
    // into words), and a term matches them whole.
    WholeWords,
    // At token edges alone: the terms come from a table that counted these very tokens (a drill-down
    // from a list, keyword table or profile), so every token it counted is a place, whether or not a
    // word edge lies around it ("." or "11" between other letters of segmented Chinese, "caf" in
    // "café" under the English pattern). Matching inside a run of Chinese characters, as a typed
    // query does, would give a clause's term more lines than the table said it occurs.
    Tokens,
};

// Finds sequences of token values (a drilled-down term, the items of a batch search) among a
// document's tokens, all sequences in one pass. A sequence matches consecutive tokens whose values
// equal its terms, with no N-gram break between them, beginning and ending at the edges chosen.
class TermMatcher {
public:
    // `sequences` hold token values: case-folded already when `case_sensitive` is false.
    TermMatcher(std::vector<std::vector<std::string>> sequences, bool case_sensitive);

    size_t size() const { return sequences_.size(); }
    const std::vector<std::string>& sequence(size_t i) const { return sequences_[i]; }

    // Calls fn(sequence index, hit) for every hit in `text` (tokenized as `tokens`), in the order
    // of the tokens the hits start in and, within a token, of their starts. Hits may overlap.
    void find(std::string_view text, const TokenVector& tokens, TermEdges edges,
              const std::function<void(size_t, const Hit&)>& fn) const;

private:
    // A place inside a token where a term may start or end: byte offset and code-point offset.
    struct Cut {
        size_t byte;
        int64_t point;
    };
    // The cuts of token `t`, in order, its start and end among them. True when every stretch of
    // the token is its own value, so that a stretch and its value have one length and one first
    // character (case respected, or only ASCII and caseless Chinese characters in the token).
    bool cuts_of(std::string_view text, const Token& t, bool whole_tokens, std::vector<Cut>& out) const;
    std::string_view value_of(std::string& buf, std::string_view s) const;
    bool rest_matches(std::string_view text, const TokenVector& tokens, size_t first,
                      const std::vector<std::string>& terms, bool whole_tokens, std::vector<Cut>& scratch,
                      Cut& end) const;

    std::vector<std::vector<std::string>> sequences_;
    bool case_sensitive_;
    TermIndex firsts_;                             // the distinct first terms
    std::vector<std::vector<uint32_t>> by_first_;  // first term id -> the sequences that begin with it
    int64_t longest_first_ = 0;                    // code points of the longest first term
    std::vector<int64_t> first_lengths_;           // the first terms' lengths in code points, ascending
    std::unordered_set<char32_t> first_letters_;   // the first terms' first characters
};

}  // namespace tess
