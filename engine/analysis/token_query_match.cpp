#include "engine/analysis/token_query_match.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <functional>
#include <mutex>
#include <utility>

#include "engine/records/errors.h"
#include "engine/text/utf8.h"

namespace tess {

namespace {

// The counts an item may have reached, one bit a count: MAX_REPEAT + 1 bits at most.
using Counts = unsigned __int128;
static_assert(MAX_REPEAT < 127, "an item's counts fit one 128-bit set");

constexpr Counts counts_up_to(uint32_t max) { return (Counts{1} << (max + 1)) - 1; }

bool is_ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

// `a` and `b` ASCII: whether they are equal but for the case of their letters.
bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower_ascii(x) == lower_ascii(y); });
}

// Whether the gap between two tokens of a plain text holds one of the seven line breaks, which end
// a sentence of such a text.
bool gap_breaks_line(std::string_view gap) {
    const char* p = gap.data();
    const char* end = p + gap.size();
    while (p < end)
        if (utf8::is_line_break(utf8::next(p, end))) return true;
    return false;
}

// The expression of test `t` matched against whole values: compiled on its own first, so that a
// fault is reported where the user typed it.
RegexPtr whole_value_expression(const AttributeTest& t, bool case_sensitive, std::string_view subject) {
    try {
        rx(t.expression, case_sensitive);
    } catch (const PatternError& e) {
        throw Error(std::string(subject) + " has an expression that is not valid at character " +
                    std::to_string(t.at + e.position) + ": " + e.reason + ".");
    }
    try {
        // \E ends a \Q quotation the expression may leave open, which would swallow the end.
        return rx("(?:" + t.expression + "\\E)\\z", case_sensitive);
    } catch (const PatternError& e) {
        throw Error(std::string(subject) + " has an expression at character " + std::to_string(t.at) +
                    " that cannot be matched against whole values: " + e.reason + ".");
    }
}

// One test, compiled.
struct Test {
    TokenAttribute attribute;
    bool negated;
    bool case_sensitive;
    RegexPtr whole;       // the expression, against the whole value
    std::string literal;  // the plain text the expression stands for; empty when none
    bool ascii_literal;
    // The literal anywhere in a text, as the library's caseless matching finds it (the Kelvin sign
    // for k too): a text without it holds no token that passes. Null for a tag, a negated test or
    // an expression that is no plain text.
    RegexPtr anywhere;

    bool matches(std::string_view value) const {
        if (!literal.empty()) {
            if (case_sensitive) return value == literal;
            // Caseless, the library equates ASCII letters with their other case but also a few
            // letters beyond ASCII with ASCII ones (the Kelvin sign with k): only an ASCII value
            // is decided here.
            if (ascii_literal && is_ascii(value)) return ascii_equal_ignoring_case(value, literal);
        }
        return whole->match_at(value, 0);
    }
    bool passes(std::string_view value) const { return matches(value) != negated; }
};

// The answers of every test for the strings of one vocabulary: 0 not yet known, 1 no, 2 yes. Any
// thread may decide a string and store its answer; all store the same, so relaxed order serves.
struct VocabularyMemo {
    VocabularyPtr strings;  // held, so that its address names no other vocabulary meanwhile
    size_t size = 0;
    std::unique_ptr<std::atomic<uint8_t>[]> answers;  // test * size + id
};

}  // namespace

struct TokenQueryMatcher::Compiled {
    std::vector<Test> tests;
    std::vector<char> on_empty;      // each test's answer for an empty value (a plain text's tag)
    std::vector<uint32_t> required;  // the tests every match passes at some token
    std::mutex mutex;
    std::vector<std::unique_ptr<VocabularyMemo>> memos;

    VocabularyMemo& memo_for(const VocabularyPtr& strings) {
        std::lock_guard lock(mutex);
        for (const auto& m : memos)
            if (m->strings == strings) return *m;
        auto memo = std::make_unique<VocabularyMemo>();
        memo->strings = strings;
        memo->size = strings->size();
        memo->answers = std::make_unique<std::atomic<uint8_t>[]>(memo->size * std::max<size_t>(1, tests.size()));
        memos.push_back(std::move(memo));
        return *memos.back();
    }
};

namespace {

// The values of an annotated text's tokens: ids into its vocabulary, each test decided once per id.
class AnnotatedValues {
public:
    AnnotatedValues(const std::vector<Test>& tests, const Document& d, const TokenVector* tokens, VocabularyMemo& memo)
        : tests_(tests), text_(d.text), a_(*d.annotation), tokens_(tokens), memo_(memo) {}

    bool passes(uint32_t test, size_t t) const {
        const TokenTags& tags = a_.tokens[t];
        uint32_t id = tags.word;
        if (tests_[test].attribute == TokenAttribute::lemma && tags.lemma != Vocabulary::EMPTY) id = tags.lemma;
        if (tests_[test].attribute == TokenAttribute::pos) id = tags.pos;
        std::atomic<uint8_t>& slot = memo_.answers[test * memo_.size + id];
        const uint8_t known = slot.load(std::memory_order_relaxed);
        if (known) return known == 2;
        const bool yes = tests_[test].passes(a_.strings->at(id));
        slot.store(yes ? 2 : 1, std::memory_order_relaxed);
        return yes;
    }
    // A sentence of an annotated text is a line of its text.
    bool sentence_starts(size_t t) const {
        const Token& token = (*tokens_)[t];
        return token.byte_start > 0 && text_[token.byte_start - 1] == '\n';
    }

private:
    const std::vector<Test>& tests_;
    std::string_view text_;
    const Annotation& a_;
    const TokenVector* tokens_;
    VocabularyMemo& memo_;
};

// The values of a plain text's tokens: the word, as lemma too; no tag.
class PlainValues {
public:
    PlainValues(const std::vector<Test>& tests, const std::vector<char>& on_empty, std::string_view text,
                const TokenVector& tokens)
        : tests_(tests), on_empty_(on_empty), text_(text), tokens_(tokens) {}

    bool passes(uint32_t test, size_t t) const {
        if (tests_[test].attribute == TokenAttribute::pos) return on_empty_[test];
        return tests_[test].passes(tokens_[t].word(text_));
    }
    // A sentence of a plain text ends at a line break.
    bool sentence_starts(size_t t) const {
        const size_t from = tokens_[t - 1].byte_end;
        return gap_breaks_line(text_.substr(from, tokens_[t].byte_start - from));
    }

private:
    const std::vector<Test>& tests_;
    const std::vector<char>& on_empty_;
    std::string_view text_;
    const TokenVector& tokens_;
};

// The walk of one document's tokens: each item's reached counts kept as bits, stepped token by token.
template <class Values>
class QueryWalk {
public:
    QueryWalk(const TokenQuery& q, const Values& values)
        : q_(q), values_(values), counts_(q.items.size()), next_(q.items.size()) {
        const TokenItem& first = q.items.front();
        optional_first_ = first.min == 0;
        if (first.condition != TokenItem::ANY) {
            const ConditionNode& n = q.nodes[static_cast<size_t>(first.condition)];
            if (n.kind == ConditionNode::Kind::test) first_test_ = static_cast<int64_t>(n.test);
        }
    }

    // Whether every token may begin a match, so that a walk starts at each: a first item that may be
    // left out or takes any token.
    bool starts_anywhere() const { return optional_first_ || q_.items.front().condition == TokenItem::ANY; }

    // Whether token `t` may begin a match: it satisfies the first item, unless that item may be left
    // out. Asked of every token, so a first item of one test asks it directly.
    bool may_start(size_t t) const {
        if (optional_first_) return true;
        if (first_test_ >= 0) return values_.passes(static_cast<uint32_t>(first_test_), t);
        return satisfies(q_.items.front().condition, t);
    }

    // One past the last token of the longest match that begins at token `start`; `start` when none does.
    size_t longest_from(size_t start, size_t size) {
        std::fill(counts_.begin(), counts_.end(), Counts{0});
        counts_[0] = 1;
        close(counts_);
        size_t best = start;
        for (size_t t = start; t < size; ++t) {
            if (q_.within_sentence && t > start && values_.sentence_starts(t)) break;
            bool alive = false;
            for (size_t k = 0; k < q_.items.size(); ++k) {
                next_[k] = 0;
                const TokenItem& item = q_.items[k];
                if (counts_[k] != 0 && satisfies(item.condition, t))
                    next_[k] = (counts_[k] << 1) & counts_up_to(item.max);
                alive = alive || next_[k] != 0;
            }
            if (!alive) break;
            std::swap(counts_, next_);
            if (close(counts_)) best = t + 1;
        }
        return best;
    }

private:
    bool satisfies(int32_t node, size_t t) const {
        if (node == TokenItem::ANY) return true;
        const ConditionNode& n = q_.nodes[static_cast<size_t>(node)];
        const auto operand = [&](uint32_t o) { return satisfies(static_cast<int32_t>(o), t); };
        switch (n.kind) {
        case ConditionNode::Kind::test: return values_.passes(n.test, t);
        case ConditionNode::Kind::negation: return !operand(n.operands.front());
        case ConditionNode::Kind::all: return std::all_of(n.operands.begin(), n.operands.end(), operand);
        case ConditionNode::Kind::any: return std::any_of(n.operands.begin(), n.operands.end(), operand);
        }
        return false;
    }

    // Carries each item whose count has reached its least on to the next item at count 0; true when
    // the last item's has, so that the tokens walked make a match.
    bool close(std::vector<Counts>& counts) const {
        for (size_t k = 0; k < q_.items.size(); ++k) {
            if ((counts[k] >> q_.items[k].min) == 0) continue;
            if (k + 1 == q_.items.size()) return true;
            counts[k + 1] |= 1;
        }
        return false;
    }

    const TokenQuery& q_;
    const Values& values_;
    std::vector<Counts> counts_;
    std::vector<Counts> next_;
    bool optional_first_ = false;
    int64_t first_test_ = -1;  // the first item's one test, when it is one
};

// Calls fn(first, end) for each match among `size` tokens: leftmost, longest, apart.
template <class Values, class Fn>
void walk(const TokenQuery& q, const Values& values, size_t size, Fn&& fn) {
    QueryWalk<Values> w(q, values);
    for (size_t i = 0; i < size;) {
        const size_t end = w.may_start(i) ? w.longest_from(i, size) : i;
        if (end == i) {
            ++i;
            continue;
        }
        fn(i, end);
        i = end;
    }
}

Hit hit_of(const TokenVector& tokens, size_t first, size_t end) {
    const Token& a = tokens[first];
    const Token& b = tokens[end - 1];
    return Hit{a.start, b.end, a.byte_start, b.byte_end};
}

// Adds to `out` the tests that every token satisfying `node` passes: its own test, or those of the
// operands of an "&"; none of an "|" or a "!".
void required_tests(const TokenQuery& q, int32_t node, std::vector<uint32_t>& out) {
    if (node == TokenItem::ANY) return;
    const ConditionNode& n = q.nodes[static_cast<size_t>(node)];
    if (n.kind == ConditionNode::Kind::test) out.push_back(n.test);
    if (n.kind == ConditionNode::Kind::all)
        for (const uint32_t o : n.operands) required_tests(q, static_cast<int32_t>(o), out);
}

// The tests every match passes at some token: those required by the items that match at least once.
std::vector<uint32_t> required_tests(const TokenQuery& q) {
    std::vector<uint32_t> tests;
    for (const TokenItem& item : q.items)
        if (item.min > 0) required_tests(q, item.condition, tests);
    return tests;
}

// Whether each of `tests` passes at some token of an annotated text of `size` tokens; a text where
// one never does holds no match. One pass over the ids at most, ending once all have passed.
bool each_passes_somewhere(std::vector<uint32_t> tests, const AnnotatedValues& values, size_t size) {
    for (size_t t = 0; t < size && !tests.empty(); ++t)
        std::erase_if(tests, [&](uint32_t k) { return values.passes(k, t); });
    return tests.empty();
}

}  // namespace

TokenQueryMatcher::TokenQueryMatcher(TokenQuery query, bool case_sensitive, std::string_view subject)
    : query_(std::move(query)), c_(std::make_unique<Compiled>()) {
    for (const AttributeTest& t : query_.tests) {
        // Tags are names of classes, never folded.
        const bool sensitive = case_sensitive || t.attribute == TokenAttribute::pos;
        std::string literal = plain_text_of(t.expression);
        const bool ascii = is_ascii(literal);
        RegexPtr anywhere = literal.empty() || t.negated || t.attribute == TokenAttribute::pos
                                ? nullptr
                                : rx(escape_literal(literal), sensitive);
        c_->tests.push_back({t.attribute, t.negated, sensitive, whole_value_expression(t, sensitive, subject),
                             std::move(literal), ascii, std::move(anywhere)});
    }
    for (const Test& t : c_->tests) c_->on_empty.push_back(static_cast<char>(t.passes({})));
    c_->required = required_tests(query_);
    std::sort(c_->required.begin(), c_->required.end());
    c_->required.erase(std::unique(c_->required.begin(), c_->required.end()), c_->required.end());
}

TokenQueryMatcher::~TokenQueryMatcher() = default;

bool TokenQueryMatcher::plain_text_may_match(const Document& d) const {
    // A token of a plain text is a piece of its text and has an empty tag: a word that every match
    // needs and that the text does not hold, or a tag test that an empty tag fails, rules it out.
    return std::ranges::all_of(c_->required, [&](uint32_t k) {
        const Test& t = c_->tests[k];
        if (t.attribute == TokenAttribute::pos) return c_->on_empty[k] != 0;
        return !t.anywhere || t.anywhere->search(d.text);
    });
}

bool TokenQueryMatcher::may_match(const Document& d) const {
    if (!d.annotation) return plain_text_may_match(d);
    const AnnotatedValues values(c_->tests, d, nullptr, c_->memo_for(d.annotation->strings));
    const QueryWalk<AnnotatedValues> w(query_, values);
    if (w.starts_anywhere()) return each_passes_somewhere(c_->required, values, d.annotation->tokens.size());
    for (size_t i = 0; i < d.annotation->tokens.size(); ++i)
        if (w.may_start(i)) return true;
    return false;
}

void TokenQueryMatcher::find(const Document& d, const TokenVector& tokens,
                             const std::function<void(const Hit&)>& fn) const {
    const auto each = [&](size_t first, size_t end) { fn(hit_of(tokens, first, end)); };
    if (d.annotation && d.annotation->tokens.size() == tokens.size()) {
        walk(query_, AnnotatedValues(c_->tests, d, &tokens, c_->memo_for(d.annotation->strings)), tokens.size(), each);
        return;
    }
    walk(query_, PlainValues(c_->tests, c_->on_empty, d.text, tokens), tokens.size(), each);
}

std::vector<TokenRange> TokenQueryMatcher::ranges_by_ids(const Document& d) const {
    assert(finds_by_ids(d));
    std::vector<TokenRange> out;
    const AnnotatedValues values(c_->tests, d, nullptr, c_->memo_for(d.annotation->strings));
    const size_t size = d.annotation->tokens.size();
    // A walk that starts at every token costs far more than a pass that finds a needed test failing
    // throughout.
    if (QueryWalk<AnnotatedValues>(query_, values).starts_anywhere() &&
        !each_passes_somewhere(c_->required, values, size))
        return out;
    walk(query_, values, size, [&](size_t first, size_t end) { out.push_back({first, end}); });
    return out;
}

std::vector<Hit> hits_of_ranges(const TokenVector& tokens, const std::vector<TokenRange>& ranges) {
    std::vector<Hit> out;
    out.reserve(ranges.size());
    for (const TokenRange& r : ranges) out.push_back(hit_of(tokens, r.first, r.end));
    return out;
}

std::vector<Hit> TokenQueryMatcher::hits(const Document& d, const TokenVector& tokens) const {
    std::vector<Hit> out;
    find(d, tokens, [&](const Hit& h) { out.push_back(h); });
    return out;
}

TokenQueryPtr token_query_of(const AnalysisSettings& cfg) {
    const std::string q = cfg.get_query();
    if (q.empty()) throw Error("Enter a search query.");
    return std::make_shared<const TokenQueryMatcher>(parse_token_query(q), cfg.get_case());
}

}  // namespace tess
