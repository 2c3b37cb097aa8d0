#pragma once
// Finds the matches of a token query (text/token_query.h) among a document's tokens.
//
// A token's word is its text; its lemma the annotated lemma, or its word when it has none (a plain
// text, a tagged text without lemmas); its tag the annotated tag, or empty. Each test's expression
// is matched against the whole value, behind the prefix every expression runs under, caselessly for
// word and lemma when Case is off and always respecting case for tags.
//
// Matches are leftmost and, at each start, the longest; they never overlap and always hold a token
// at least. Every repeat is bounded (MAX_REPEAT), so a match spans at most the sum of its items'
// largest counts and the walk costs the tokens times that bound at worst, a step per item and
// token. An annotated text's values are its vocabulary's ids, so each test is decided once per
// distinct string of a request: the answers are kept per vocabulary, shared by every thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/term_match.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"
#include "engine/text/expression.h"
#include "engine/text/token_query.h"
#include "engine/text/tokenize.h"

namespace tess {

// A match as token indexes: tokens [first, end).
struct TokenRange {
    size_t first;
    size_t end;
    bool operator==(const TokenRange&) const = default;
};

class TokenQueryMatcher {
public:
    // Compiles the tests' expressions. Fails with a sentence that names the character of the query
    // where an expression is not valid, as `subject` (parse_token_query) says the query.
    TokenQueryMatcher(TokenQuery query, bool case_sensitive, std::string_view subject = "The token query");
    ~TokenQueryMatcher();
    TokenQueryMatcher(const TokenQueryMatcher&) = delete;
    TokenQueryMatcher& operator=(const TokenQueryMatcher&) = delete;

    const TokenQuery& query() const { return query_; }

    // False only when no match can lie in `d`: an annotated text none of whose tokens may begin one,
    // or, where every token may (a first item that may be left out or takes any token), where a test
    // every match needs passes at no token (both read from the annotation's ids alone); or a plain
    // text that lacks a word every match needs, or whose empty tags fail a tag test every match needs
    // (one scan of the text at most per such word). So a text without a match is not tokenized.
    bool may_match(const Document& d) const;
    // Calls fn for each match among the tokens of `d` (its token list under document_pattern), in
    // text order.
    void find(const Document& d, const TokenVector& tokens, const std::function<void(const Hit&)>& fn) const;
    std::vector<Hit> hits(const Document& d, const TokenVector& tokens) const;

    // Whether the matches in `d` can be found from its tokens' ids alone, without its token list:
    // an annotated text, and a query that does not ask where sentences end.
    bool finds_by_ids(const Document& d) const { return d.annotation && !query_.within_sentence; }
    // The matches in `d` (for which finds_by_ids holds) as the tokens find gives them, in order; so
    // a text without one need not be tokenized.
    std::vector<TokenRange> ranges_by_ids(const Document& d) const;

private:
    bool plain_text_may_match(const Document& d) const;

    struct Compiled;  // the tests compiled, and the answers kept per vocabulary
    TokenQuery query_;
    std::unique_ptr<Compiled> c_;
};

// The hits of matches found as token ranges, over the text's token list.
std::vector<Hit> hits_of_ranges(const TokenVector& tokens, const std::vector<TokenRange>& ranges);

using TokenQueryPtr = std::shared_ptr<const TokenQueryMatcher>;

// The token query of the settings, read and compiled: "Enter a search query." when empty, or the
// sentence of its first fault.
TokenQueryPtr token_query_of(const AnalysisSettings& cfg);

}  // namespace tess
