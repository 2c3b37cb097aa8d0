// The whole search's work bound: expressions that stay within it return exactly what the library
// returns with only its per-attempt limit; one that needs near-limit work everywhere fails with
// a sentence instead of running for minutes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/analyze.h"
#include "engine/records/errors.h"
#include "engine/text/expression.h"
#include "engine/text/search_bound.h"
#include "error_message.h"

using namespace tess;
using testing::HasSubstr;
using testing_support::error_message;

namespace {

using Matches = std::vector<std::pair<size_t, size_t>>;

// The walk as the library alone gives it: each attempt limited, the whole search not. The same
// rules for empty matches as the engine's walk.
Matches library_walk(const std::string& pattern, const std::string& subject, bool case_sensitive) {
    const std::string full = "(*UTF)(*UCP)(*LIMIT_MATCH=1000000)(*LIMIT_DEPTH=1000)" + pattern;
    int error = 0;
    PCRE2_SIZE at = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(full.data()), full.size(),
                                     case_sensitive ? 0 : PCRE2_CASELESS, &error, &at, nullptr);
    EXPECT_NE(code, nullptr) << pattern;
    if (!code) return {};
    pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    Matches out;
    size_t offset = 0;
    bool after_empty = false;
    while (offset <= subject.size()) {
        const uint32_t options = after_empty ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
        const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), offset, options,
                                   data, nullptr);
        if (rc == PCRE2_ERROR_NOMATCH) {
            if (!after_empty || offset >= subject.size()) break;
            after_empty = false;
            do ++offset;
            while (offset < subject.size() && (subject[offset] & 0xC0) == 0x80);
            continue;
        }
        EXPECT_GE(rc, 0) << pattern;
        if (rc < 0) break;
        out.emplace_back(ovector[0], ovector[1]);
        after_empty = ovector[0] == ovector[1];
        offset = ovector[1];
    }
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    return out;
}

Matches engine_walk(const std::string& pattern, const std::string& subject, bool case_sensitive) {
    Matches out;
    rx(pattern, case_sensitive)->for_each_match(subject, [&](size_t a, size_t b) {
        out.emplace_back(a, b);
        return true;
    });
    return out;
}

std::string repeat(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

// Fifteen a's before a b: (a+)+ spends tens of thousands of steps at each of them before failing,
// far beyond the free share of an attempt, yet far within the bound in all.
const std::string SLOW = "aaaaaaaaaaaaaaab";

}  // namespace

TEST(SearchBound, ExpressionsWithinTheBoundKeepEveryResult) {
    struct Case {
        const char* pattern;
        std::string text;
        bool case_sensitive = true;
    };
    const Case cases[] = {
        {"(?m)(a+)+$", repeat(SLOW + "\naaa\n", 6)},
        // An alternation of the whole pattern; a match right after the slow attempts.
        {"x|(a+)+$", repeat(SLOW + " x ", 5)},
        // \G holds only where the search started: the d after the slow attempts is no match.
        {"c|\\Gd|(a+)+$", SLOW + "d c d" + SLOW + "c"},
        {"\\G(a+)+$|a", SLOW + "a"},
        // Callouts of the expression's own, settings that must lead, a comment to the end, \Q to the end.
        {"(?C7)(a+)+$|z", repeat(SLOW + " z", 4)},
        {"(*CRLF)(?m)(a+)+$", repeat(SLOW + "\r\naa\r\n", 4)},
        {"(*LIMIT_DEPTH=900)(?m)(a+)+$|b", repeat(SLOW + "\n", 3)},
        {"(?x) (a+)+ $ | b # spaces and a comment", repeat(SLOW + " ", 3)},
        {"(a+)+$|\\Qa+b", SLOW + " a+b " + SLOW},
        // Backtracking verbs decide where the search goes on.
        {"(a+)+$|aa(*SKIP)x|ax", SLOW + " aax aaax " + SLOW},
        {"(a+)+$|a(*COMMIT)x", SLOW + " ax"},
        // Empty matches between the slow attempts, and caseless matching.
        {"(a+)+$|(?=b)", SLOW + SLOW},
        {"(A+)+$|B", repeat(SLOW + " ", 3), false},
        // Slow attempts between multi-byte characters.
        {"(a+)+\\x{E9}$|\\x{E9}", repeat(SLOW + "\xC3\xA9 ", 3)},
    };
    for (const auto& c : cases) {
        const Matches expected = library_walk(c.pattern, c.text, c.case_sensitive);
        EXPECT_EQ(engine_walk(c.pattern, c.text, c.case_sensitive), expected) << c.pattern;
        EXPECT_EQ(rx(c.pattern, c.case_sensitive)->search(c.text), !expected.empty()) << c.pattern;
    }
}

TEST(SearchBound, NearLimitWorkAtEveryPositionStopsWithASentence) {
    // Eighteen a's before each b: every position needs hundreds of thousands of steps, each within
    // the limit of one attempt; 200 KB of it would take minutes.
    const std::string text = repeat("aaaaaaaaaaaaaaaaaab ", 10'000);
    const std::string sentence = search_limit_message();
    EXPECT_EQ(sentence,
              "The regular expression could not be matched: the whole search exceeded its limit of 100,000,000 steps.");
    EXPECT_EQ(error_message([&] { iter_spans(*rx("(a+)+$"), text); }), sentence);

    // The same through a concordance, whose first search of each text asks only whether it
    // matches at all: the search's bound, not the attempt's, ends it.
    AnalysisSettings cfg;
    cfg.query = "(a+)+$";
    cfg.regex = true;
    const Docs docs = {make_document("a.txt", "g", text)};
    EXPECT_EQ(error_message([&] { analyze("Search", docs, {}, cfg); }), sentence);

    // A single attempt beyond its own limit still fails as before.
    EXPECT_THAT(error_message([&] { iter_spans(*rx("(a+)+$"), std::string(40, 'a') + "b"); }),
                HasSubstr("match limit exceeded"));
}
