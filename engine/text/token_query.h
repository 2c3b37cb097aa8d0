#pragma once
// Token queries: a search written as a sequence of conditions on whole tokens (their word, lemma and
// tag) instead of as characters of the text.
//
//   query     := item+ ( "within" "<s/>" )?
//   item      := token repeat?
//   token     := "[" condition? "]"  |  '"' expression '"'     (the latter is [word="expression"])
//   condition := clause ( ("&" | "|") clause )*                ("&" binds tighter than "|")
//   clause    := "!" clause | "(" condition ")" | attribute ("=" | "!=") '"' expression '"'
//   attribute := "word" | "lemma" | "pos"
//   repeat    := "?" | "*" | "+" | "{" m "}" | "{" m "," n? "}"
//
// Whitespace may stand between any two of these pieces. Inside the quotes a backslash takes the
// character after it into the expression with it, so \" is a quotation mark of the expression.
// Every count of a repeat is at most MAX_REPEAT, and so is what "*", "+" and "{m,}" take: a
// repeat without an upper count takes up to MAX_REPEAT tokens, which bounds every match.
//
// This file only reads the query's text; nothing is compiled and no text is read. Positions count
// characters (code points) of the user's query from 1.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/errors.h"

namespace tess {

inline constexpr uint32_t MAX_REPEAT = 100;

enum class TokenAttribute : uint8_t { word, lemma, pos };

// attribute = "expression" (or !=): the expression matched against the token's whole value.
struct AttributeTest {
    TokenAttribute attribute = TokenAttribute::word;
    bool negated = false;    // "!="
    std::string expression;  // as typed between the quotes, escapes kept
    int64_t at = 0;          // the character of the query where the expression begins
    bool operator==(const AttributeTest&) const = default;
};

// A condition on one token, as nodes of a tree: a test, or "&", "|" or "!" of other nodes.
struct ConditionNode {
    enum class Kind : uint8_t { test, all, any, negation };
    Kind kind = Kind::test;
    uint32_t test = 0;               // the test's index, for Kind::test
    std::vector<uint32_t> operands;  // node indexes, for the others
    bool operator==(const ConditionNode&) const = default;
};

// One token condition with its repeat: from `min` to `max` consecutive tokens that satisfy it.
struct TokenItem {
    static constexpr int32_t ANY = -1;
    int32_t condition = ANY;  // the root node, or ANY for "[]"
    uint32_t min = 1;
    uint32_t max = 1;
    bool operator==(const TokenItem&) const = default;
};

struct TokenQuery {
    std::vector<TokenItem> items;  // at least one
    std::vector<ConditionNode> nodes;
    std::vector<AttributeTest> tests;
    bool within_sentence = false;  // "within <s/>"
    bool operator==(const TokenQuery&) const = default;
};

// A query that does not read as the grammar says: where (a character of the query, from 1; one
// past its last character when the query ended too soon) and what was expected there.
struct TokenQuerySyntaxError : Error {
    TokenQuerySyntaxError(int64_t position, std::string expected, std::string found, std::string_view subject);
    int64_t position;
    std::string expected;  // "\"]\"", "an attribute (word, lemma or pos)", ...
    std::string found;     // what stands there, empty at the end of the query
};

// Reads a token query. Fails with a TokenQuerySyntaxError whose sentence names `subject` ("The
// token query", or a batch item) with the position and what was expected there; a query that is
// not UTF-8 fails with a sentence too.
TokenQuery parse_token_query(std::string_view query, std::string_view subject = "The token query");

// The expression that matches exactly `text` (each special character and whitespace escaped, and
// each quotation mark), to stand between the quotes of a token query.
std::string token_query_literal(std::string_view text);

// The token query that finds what a table's row counted under the count-by `mode`: a bracket for
// each of its values (the row's term, values joined by single spaces), "[lemma=...]" by "Lemma",
// "[pos=...]" by "POS", "[word=... & pos=...]" by "Word+POS" (a value split at its last "_", or
// with an empty tag when it has none), and "within <s/>" after several, since a row's N-grams
// never run over a sentence's end. None by "Word" (or another mode): a plain query finds those rows.
std::optional<std::string> token_query_for_term(std::string_view term, std::string_view mode);

}  // namespace tess
