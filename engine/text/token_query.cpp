/*
 * Parses a query over tokens into a TokenQuery, and builds such queries from plain terms. The
 * parser is a recursive descent with one cursor that only moves forward: query() reads items, an
 * item reads its condition and repeat, and condition() and clause() call each other for brackets.
 * Conditions are kept as flat lists of nodes and tests that refer to each other by index. A
 * mistake throws at once, with its position counted in characters from 1.
 */
#include "engine/text/token_query.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/text/expression.h"
#include "engine/text/token_values.h"
#include "engine/text/utf8.h"
#include "engine/text/utf8_check.h"

namespace tess {

namespace {

// An empty `found` means that the query ended there. A quotation mark is named in words, as it
// would be hard to read between quotation marks.
std::string syntax_sentence(int64_t position, const std::string& expected, const std::string& found,
                            std::string_view subject) {
    std::string s(subject);
    s += " expects " + expected + " at character " + std::to_string(position);
    if (found.empty()) return s + ", where it ends.";
    if (found == "\"") return s + ", where it has a quotation mark.";
    return s + ", where it has \"" + found + "\".";
}

// The query as characters, each with the byte where it begins, so that positions are counted in
// characters and expressions are cut from the bytes as typed.
struct Characters {
    // For "é=" the points are two characters and the bytes are 0, 2 and 3.
    std::u32string points;
    std::vector<size_t> bytes;  // one more than points: the end

    explicit Characters(std::string_view text) {
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            bytes.push_back(static_cast<size_t>(p - text.data()));
            points.push_back(utf8::next(p, end));
        }
        // Lets a slice that runs to the end of the query look up its closing byte like any other.
        bytes.push_back(text.size());
    }
};

// Digits are no part of a name, so "word1" is read as "word" and then refused at the "1".
bool is_name_character(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

const char* const TOKEN_START = "\"[\" or a quoted expression";
const char* const CLAUSE_START = "an attribute (word, lemma or pos), \"!\" or \"(\"";
const char* const BRACKET_START = "an attribute (word, lemma or pos), \"!\", \"(\" or \"]\"";

// Each reading method starts at the cursor and leaves it behind what it has consumed. The text and
// subject are held as views and must outlive the parser, which serves one query, since query()
// moves the result out.
class Parser {
public:
    Parser(std::string_view text, std::string_view subject) : text_(text), chars_(text), subject_(subject) {}

    TokenQuery query() {
        skip_space();
        // Read before the loop so that at least one item is required: an empty query, or one that
        // starts with "within", fails here.
        item();
        while (true) {
            skip_space();
            if (at_end()) break;
            if (peek() == '[' || peek() == '"') {
                item();
                continue;
            }
            if (word_here() == U"within") {
                within();
                break;
            }
            // A repeat is offered only when the last item had none, because a second one cannot
            // follow it.
            fail(last_had_repeat_ ? "\"[\", a quoted expression or \"within\""
                                  : "\"[\", a quoted expression, a repeat or \"within\"");
        }
        return std::move(q_);
    }

private:
    bool at_end() const { return i_ >= chars_.points.size(); }
    // Gives 0 at the end, which equals none of the characters the grammar looks for, so callers
    // can compare without checking the end first.
    char32_t peek() const { return at_end() ? 0 : chars_.points[i_]; }
    int64_t position() const { return static_cast<int64_t>(i_) + 1; }

    void skip_space() {
        while (!at_end() && utf8::is_whitespace(peek())) ++i_;
    }

    // The run of name characters at the cursor (empty when none), not consumed.
    std::u32string_view word_here() const {
        size_t j = i_;
        while (j < chars_.points.size() && is_name_character(chars_.points[j])) ++j;
        return std::u32string_view(chars_.points).substr(i_, j - i_);
    }

    // What stands at the cursor, as the sentence quotes it: a name or a number whole, else one character.
    std::string found() const {
        if (at_end()) return {};
        size_t j = i_ + 1;
        const auto same_run = [&](char32_t c) {
            return (is_name_character(peek()) && is_name_character(c)) || (is_digit(peek()) && is_digit(c));
        };
        while (j < chars_.points.size() && same_run(chars_.points[j])) ++j;
        return std::string(text_.substr(chars_.bytes[i_], chars_.bytes[j] - chars_.bytes[i_]));
    }

    // Reports the cursor's place, so a caller must leave the cursor on the offending character.
    [[noreturn]] void fail(const std::string& expected) const {
        throw TokenQuerySyntaxError(position(), expected, found(), subject_);
    }

    void expect(char32_t c, const char* expected) {
        skip_space();
        if (peek() != c) fail(expected);
        ++i_;
    }

    void item() {
        skip_space();
        TokenItem it;
        if (peek() == '[') {
            ++i_;
            skip_space();
            // Empty brackets are allowed and leave the condition at its default.
            if (peek() != ']') {
                // Checked here as well as in clause(), because only here may "]" stand in place of
                // a clause, and the message should say so.
                if (!starts_clause()) fail(BRACKET_START);
                it.condition = static_cast<int32_t>(condition(']'));
            }
            expect(']', "\"&\", \"|\" or \"]\"");
        } else if (peek() == '"') {
            AttributeTest t;
            t.expression = quoted();
            // Must follow quoted(), which sets expression_start_.
            t.at = expression_start_;
            it.condition = static_cast<int32_t>(test_node(std::move(t)));
        } else {
            fail(TOKEN_START);
        }
        last_had_repeat_ = repeat(it);
        q_.items.push_back(it);
    }

    // A condition up to (not including) `closing`: clauses joined by "&" and "|", "&" first.
    uint32_t condition(char32_t closing) {
        // Two nested loops give "&" its precedence: a & b | c becomes any(all(a, b), c).
        ConditionNode any{ConditionNode::Kind::any, 0, {}};
        while (true) {
            ConditionNode all{ConditionNode::Kind::all, 0, {}};
            all.operands.push_back(clause());
            while (true) {
                skip_space();
                if (peek() != '&') break;
                ++i_;
                all.operands.push_back(clause());
            }
            // A lone operand is passed up without a wrapper, so [word="a"] makes a single test
            // node. Operands are added before the node that joins them, so a node's index is
            // higher than those of its operands.
            any.operands.push_back(all.operands.size() == 1 ? all.operands.front() : add_node(std::move(all)));
            skip_space();
            if (peek() != '|') break;
            ++i_;
        }
        skip_space();
        // The closing character stays at the cursor and the caller steps over it: item() for "]",
        // clause() for ")".
        if (peek() != closing) fail(closing == ']' ? "\"&\", \"|\" or \"]\"" : "\"&\", \"|\" or \")\"");
        return any.operands.size() == 1 ? any.operands.front() : add_node(std::move(any));
    }

    bool starts_clause() const {
        const std::u32string_view name = word_here();
        return peek() == '!' || peek() == '(' || name == U"word" || name == U"lemma" || name == U"pos";
    }

    uint32_t clause() {
        skip_space();
        if (peek() == '!') {
            ++i_;
            // Takes just the next clause, so !a & b means (not a) and b; negating both needs !(a &
            // b).
            const uint32_t operand = clause();
            return add_node(ConditionNode{ConditionNode::Kind::negation, 0, {operand}});
        }
        if (peek() == '(') {
            ++i_;
            skip_space();
            const uint32_t inner = condition(')');
            ++i_;
            return inner;
        }
        const std::u32string_view name = word_here();
        AttributeTest t;
        if (name == U"word") {
            t.attribute = TokenAttribute::word;
        } else if (name == U"lemma") {
            t.attribute = TokenAttribute::lemma;
        } else if (name == U"pos") {
            t.attribute = TokenAttribute::pos;
        } else {
            fail(CLAUSE_START);
        }
        i_ += name.size();
        skip_space();
        // Both characters are checked before either is consumed, so a lone "!" after a name is
        // reported at its own place. This form marks the test itself as negated and makes no
        // negation node.
        if (peek() == '!' && i_ + 1 < chars_.points.size() && chars_.points[i_ + 1] == '=') {
            t.negated = true;
            i_ += 2;
        } else if (peek() == '=') {
            ++i_;
        } else {
            fail("\"=\" or \"!=\"");
        }
        skip_space();
        if (peek() != '"') fail("a quoted expression");
        t.expression = quoted();
        t.at = expression_start_;
        return test_node(std::move(t));
    }

    // The expression between the quotation mark at the cursor and the next one that no backslash
    // takes, the backslashes kept.
    std::string quoted() {
        // Kept for the message about a missing closing mark, since by then the cursor is at the
        // end of the query.
        const int64_t opening = position();
        ++i_;
        expression_start_ = position();
        const size_t first = chars_.bytes[i_];
        while (!at_end() && peek() != '"') {
            // Steps over the character behind a backslash, so \" does not close the expression. A
            // backslash that ends the query is stepped over alone, which keeps the cursor within
            // the text.
            if (peek() == '\\' && i_ + 1 < chars_.points.size()) ++i_;
            ++i_;
        }
        if (at_end()) fail("a quotation mark to close the one at character " + std::to_string(opening));
        std::string expression(text_.substr(first, chars_.bytes[i_] - first));
        ++i_;
        return expression;
    }

    // Reads a repeat into `it`, when one follows; true when one did.
    bool repeat(TokenItem& it) {
        skip_space();
        const char32_t c = peek();
        if (c == '?' || c == '*' || c == '+') {
            ++i_;
            // "?" takes 0 to 1 tokens, "*" 0 to MAX_REPEAT and "+" 1 to MAX_REPEAT.
            it.min = c == '+' ? 1 : 0;
            it.max = c == '?' ? 1 : MAX_REPEAT;
            return true;
        }
        if (c != '{') return false;
        const int64_t opening = position();
        ++i_;
        // {2} gives 2 to 2, {2,} gives 2 to MAX_REPEAT and {2,4} gives 2 to 4. The lower number is
        // required, so {,4} is refused.
        it.min = count("a whole number");
        skip_space();
        if (peek() == '}') {
            it.max = it.min;
        } else if (peek() == ',') {
            ++i_;
            skip_space();
            it.max = peek() == '}' ? MAX_REPEAT : count("a whole number or \"}\"");
        } else {
            fail("\",\" or \"}\"");
        }
        expect('}', "\"}\"");
        // Checked once the closing brace is read, so a syntax mistake is reported before a
        // reversed range such as {3,2}.
        if (it.min > it.max)
            throw Error(std::string(subject_) + " repeats a token at least " + std::to_string(it.min) +
                        " but at most " + std::to_string(it.max) + " times at character " + std::to_string(opening) +
                        ", which no number of tokens can be.");
        return true;
    }

    uint32_t count(const char* expected) {
        skip_space();
        if (!is_digit(peek())) fail(expected);
        const int64_t at = position();
        uint64_t n = 0;
        while (is_digit(peek())) {
            // Held at one above the limit, so a long row of digits cannot overflow and is still
            // known to be too large. The loop reads on to consume the whole number.
            n = std::min<uint64_t>(n * 10 + (peek() - '0'), uint64_t{MAX_REPEAT} + 1);
            ++i_;
        }
        if (n > MAX_REPEAT)
            throw Error(std::string(subject_) + " repeats a token more than " + std::to_string(MAX_REPEAT) +
                        " times at character " + std::to_string(at) + "; a repeat may take at most " +
                        std::to_string(MAX_REPEAT) + " tokens.");
        return static_cast<uint32_t>(n);
    }

    void within() {
        // The length of "within", which query() has already matched as a whole name.
        i_ += 6;
        skip_space();
        // A remainder shorter than four characters compares unequal, so it needs no length check
        // of its own. The tag must be written without spaces inside.
        const std::u32string_view rest = std::u32string_view(chars_.points).substr(i_);
        if (rest.substr(0, 4) != U"<s/>") fail("\"<s/>\"");
        i_ += 4;
        q_.within_sentence = true;
        skip_space();
        if (!at_end()) fail("the end of the query");
    }

    // Hands out an index, not a pointer, because the vector may move its nodes as it grows.
    uint32_t add_node(ConditionNode node) {
        q_.nodes.push_back(std::move(node));
        return static_cast<uint32_t>(q_.nodes.size() - 1);
    }

    uint32_t test_node(AttributeTest t) {
        q_.tests.push_back(std::move(t));
        return add_node(ConditionNode{ConditionNode::Kind::test, static_cast<uint32_t>(q_.tests.size() - 1), {}});
    }

    std::string_view text_;
    Characters chars_;
    std::string_view subject_;
    size_t i_ = 0;
    // The position of the first character after the latest opening quotation mark, counted from 1.
    int64_t expression_start_ = 0;
    bool last_had_repeat_ = false;
    TokenQuery q_;
};

}  // namespace

// The base class is initialised before the members, so the sentence is made while expected_ and
// found_ still hold their text; the moves come after.
TokenQuerySyntaxError::TokenQuerySyntaxError(int64_t position_, std::string expected_, std::string found_,
                                             std::string_view subject)
    : Error(syntax_sentence(position_, expected_, found_, subject)),
      position(position_),
      expected(std::move(expected_)),
      found(std::move(found_)) {}

TokenQuery parse_token_query(std::string_view query, std::string_view subject) {
    // Checked before the parser is built, because its constructor decodes the characters straight
    // away.
    if (!is_valid_utf8(query)) throw Error(std::string(subject) + " is not valid UTF-8 text.");
    return Parser(query, subject).query();
}

std::string token_query_literal(std::string_view text) {
    // Escaped first, so that the backslashes added below for quotation marks are not escaped in
    // their turn.
    std::string out = escape_literal(text);
    // Quotation marks close the expression in the query's text; behind a backslash they stand for
    // themselves in the expression too.
    std::string quoted;
    quoted.reserve(out.size());
    for (const char c : out) {
        if (c == '"') quoted += '\\';
        quoted += c;
    }
    return quoted;
}

std::optional<std::string> token_query_for_term(std::string_view term, std::string_view mode) {
    // Other modes give no query, which the caller must tell apart from an empty string.
    if (mode != "Lemma" && mode != "POS" && mode != "Word+POS") return std::nullopt;
    std::string out;
    size_t values = 0;
    // With "<=" an empty term still gives one item, and a trailing space gives a last item with an
    // empty value. Stepping past the space, or past the end, stops the loop.
    for (size_t from = 0; from <= term.size();) {
        const size_t space = std::min(term.find(' ', from), term.size());
        const std::string_view value = term.substr(from, space - from);
        from = space + 1;
        if (values++) out += ' ';
        if (mode == "Lemma") {
            out += "[lemma=\"" + token_query_literal(value) + "\"]";
        } else if (mode == "POS") {
            out += "[pos=\"" + token_query_literal(value) + "\"]";
        } else {
            // Splits at the last join, so "a_b_NN" gives the word "a_b" and the tag "NN". A value
            // without a join keeps its whole text as the word and asks for an empty tag.
            const size_t join = value.rfind(TAG_JOIN);
            const std::string_view word = join == std::string_view::npos ? value : value.substr(0, join);
            const std::string_view tag = join == std::string_view::npos ? std::string_view() : value.substr(join + 1);
            out += "[word=\"" + token_query_literal(word) + "\" & pos=\"" + token_query_literal(tag) + "\"]";
        }
    }
    // Added only for a term of several values, whose tokens are then to be found within one
    // sentence.
    if (values > 1) out += " within <s/>";
    return out;
}

}  // namespace tess
