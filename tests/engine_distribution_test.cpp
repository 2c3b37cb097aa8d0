/*
 * Builds small in-memory documents, runs the distribution analysis on them and checks where hits
 * land, how rates are computed and how bad queries fail. Some tests call distribution directly on
 * prepared documents, while the others go through analyze by action name. Result cells are
 * variants, so an expected row must match in cell type as well as in value.
 */
#include <gtest/gtest.h>

#include "analysis_fixtures.h"
#include "engine/analysis/analyze.h"
#include "engine/analysis/distribution.h"
#include "error_message.h"

using namespace tess;
using testing_support::error_message;
using testing_support::prepared_of;
using testing_support::with_query;

namespace {

// A text of `length` spaces with the letter x at each position.
std::string xs_at(int length, const std::vector<int>& positions) {
    // One byte per code point, so an index is also a code point offset. Positions must be below
    // the length, as nothing checks them.
    std::string t(static_cast<size_t>(length), ' ');
    for (int p : positions) t[static_cast<size_t>(p)] = 'x';
    return t;
}

// The ten range counts are the last columns, so counting from the end skips whatever precedes
// them. The row needs at least ten cells.
Row tenths(const Row& row) { return Row(row.end() - 10, row.end()); }

}  // namespace

TEST(Distribution, HitsFallIntoTenthsByTheirStart) {
    Docs docs{
        make_document("hundred.txt", "g", xs_at(100, {0, 8, 10, 19, 90, 99})),
        // Seven code points: starts 0, 2, 4, 6 and 1, 3, 5 fall into tenths 0, 2, 5, 8 and 1, 4, 7.
        make_document("seven.txt", "g", "x x x x"),
        make_document("seven-b.txt", "g", " x x x "),
    };
    ResultTable t = distribution(prepared_of(docs), with_query("x"));
    EXPECT_EQ(t.headers,
              (std::vector<std::string>{"Rank", "Subcorpus", "File", "Tokens", "Hits", "Per Million Tokens",
                                        "0\u201310%", "10\u201320%", "20\u201330%", "30\u201340%", "40\u201350%",
                                        "50\u201360%", "60\u201370%", "70\u201380%", "80\u201390%", "90\u2013100%"}));
    const int64_t o = 0, i = 1, two = 2;
    EXPECT_EQ(tenths(t.rows[0]), (Row{two, two, o, o, o, o, o, o, o, two}));
    // A hit's tenth is its start times 10 divided by the length, rounded down: start 4 of 7 gives
    // 40 / 7, tenth 5.
    EXPECT_EQ(tenths(t.rows[1]), (Row{i, o, i, o, o, i, o, o, i, o}));
    EXPECT_EQ(tenths(t.rows[2]), (Row{o, i, o, o, i, o, o, i, o, o}));
    EXPECT_EQ(t.note, "Files are split into 10 equal character ranges; frequency is normalized by token count.");
}

TEST(Distribution, CountsAndRatesPerDocument) {
    Docs docs{
        // 3 hits in 7 tokens: 3 × 1,000,000 / 7 = 428571.4285...
        make_document("a.txt", "A", "cat a cat b cat c d"),
        make_document("b.txt", "B", "no match here"),
        // Cyrillic words are tokens of the letters pattern, which follows the corpus.
        make_document("c.txt", "C", "\xD0\xBA\xD0\xBE\xD1\x82 \xD0\xBA\xD0\xBE\xD1\x82"),
        make_document("d.txt", "D", ""),
    };
    AnalysisSettings cfg = with_query("cat|\xD0\xBA\xD0\xBE\xD1\x82");
    cfg.auto_pattern = true;
    ResultTable t = analyze("Distribution", docs, {}, cfg);
    auto head = [](const Row& r) { return Row(r.begin(), r.begin() + 6); };
    // Rows keep the order of the documents, not of their hits: b.txt with none stays ahead of
    // c.txt with two. The rate is rounded to three decimals.
    EXPECT_EQ(head(t.rows[0]),
              (Row{int64_t{1}, std::string("A"), std::string("a.txt"), int64_t{7}, int64_t{3}, 428571.429}));
    EXPECT_EQ(head(t.rows[1]), (Row{int64_t{2}, std::string("B"), std::string("b.txt"), int64_t{3}, int64_t{0}, 0.0}));
    EXPECT_EQ(head(t.rows[2]),
              (Row{int64_t{3}, std::string("C"), std::string("c.txt"), int64_t{2}, int64_t{2}, 1000000.0}));
    // With no tokens there is nothing to divide by, and the rate cell is an integer zero, unlike
    // the 0.0 of b.txt.
    EXPECT_EQ(head(t.rows[3]),
              (Row{int64_t{4}, std::string("D"), std::string("d.txt"), int64_t{0}, int64_t{0}, int64_t{0}}));
}

TEST(Distribution, OverlappingTermTokenHitsEachCount) {
    // The two hits share the middle token, so a search resuming after the first hit's end would
    // count only one.
    AnalysisSettings cfg = with_query("a a");
    cfg.term_tokens = std::vector<std::string>{"a", "a"};
    ResultTable t = distribution(prepared_of({make_document("t.txt", "", "a a a")}), cfg);
    // Hits start at 0 and 2 of 5 code points: tenths 0 and 4.
    EXPECT_EQ(std::get<int64_t>(t.rows[0][4]), 2);
    EXPECT_EQ(tenths(t.rows[0]), (Row{int64_t{1}, int64_t{0}, int64_t{0}, int64_t{0}, int64_t{1}, int64_t{0},
                                      int64_t{0}, int64_t{0}, int64_t{0}, int64_t{0}}));
}

TEST(Distribution, EmptyQueryFails) {
    EXPECT_EQ(error_message([] { analyze("Distribution", {make_document("t.txt", "", "a")}, {}, with_query("")); }),
              "Enter a search query.");
}

TEST(Distribution, RunawayExpressionFailsWithASentence) {
    // Nested repetition before an impossible end: the match limit ends it with the library's message.
    AnalysisSettings cfg = with_query("(a+)+$");
    cfg.regex = true;
    // The final b keeps $ from matching after the run, so a backtracking matcher tries the
    // exponentially many ways to split 40 letters between the two repetitions.
    Docs docs{make_document("t.txt", "", std::string(40, 'a') + "b")};
    for (const char* action : {"Distribution", "Collocation"}) {
        std::string message = error_message([&] { analyze(action, docs, {}, cfg); });
        EXPECT_FALSE(message.empty()) << action;
        EXPECT_EQ(message.back(), '.') << message;
    }
}
