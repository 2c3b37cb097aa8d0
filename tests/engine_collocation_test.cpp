#include <gtest/gtest.h>

#include <cmath>

#include "analysis_fixtures.h"
#include "engine/analysis/analyze.h"
#include "engine/analysis/collocation.h"
#include "engine/analysis/g2.h"
#include "error_message.h"

using namespace tess;
using testing_support::error_message;
using testing_support::prepared_of;
using testing_support::with_query;

namespace {

const std::string NOTE_TAIL =
    ". MI/MI3/T/Z and position counts include repeated overlapping windows; E = window positions "
    "\u00D7 corpus frequency / corpus tokens. Delta P and Log Likelihood use unique tokens inside vs "
    "outside the union of windows. Delta P = P(collocate | inside) \u2212 P(collocate | outside); N/A "
    "when no outside tokens exist. Click a collocate for concordance lines.";

ResultTable collocations_of(const std::vector<std::pair<std::string, std::string>>& texts,
                            const AnalysisSettings& cfg) {
    Docs docs;
    for (const auto& [group, text] : texts) docs.push_back(make_document("f.txt", group, text));
    return collocations(prepared_of(docs, cfg), cfg);
}

// Collocate names in row order.
std::vector<std::string> collocates(const ResultTable& t) {
    std::vector<std::string> out;
    for (const auto& row : t.rows) out.push_back(std::get<std::string>(row[1]));
    return out;
}

}  // namespace

TEST(G2, LogLikelihoodOfTwoByTwoTables) {
    struct Case {
        std::array<int64_t, 4> cells;
        double expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0.0},
        // Every expected value is 1: 2 (2 ln 2 + 2 ln 2) = 8 ln 2.
        {{2, 0, 0, 2}, 8 * std::log(2.0)},
        // Expected 9/7, 12/7, 12/7, 16/7:
        // 2 (2 ln(14/9) + ln(7/12) + ln(7/12) + 3 ln(21/16)).
        {{2, 1, 1, 3}, 2 * (2 * std::log(14.0 / 9) + 2 * std::log(7.0 / 12) + 3 * std::log(21.0 / 16))},
        // Observed equals expected everywhere.
        {{10, 20, 30, 60}, 0.0},
        // Zero rows contribute nothing: E(b) = E(d) = 0.
        {{2, 0, 1, 0}, 0.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(g2(c.cells), c.expected, 1e-12) << c.cells[0] << c.cells[1] << c.cells[2];
}

TEST(Collocations, NodeRecurringWithinItsOwnSpan) {
    // a b a b, node a, L = R = 1: the first hit has only R1 (b), the second L1 and R1 (b, b).
    // f(b) = 2, T = 4, S = 3, o(b) = 3, E = 3 × 2 / 4 = 1.5.
    // MI = log2(3 / 1.5) = 1; MI3 = log2(27 / 1.5) = log2 18 = 4.169925...; T = 1.5 / √3 = 0.866025...;
    // Z = 1.5 / √1.5 = 1.224744...; union {1, 3}: a = 2, b = 0, c = 0, d = 2, so Delta P = 1 and
    // G² = 8 ln 2 = 5.545177...
    ResultTable t = collocations_of({{"g", "a b a b"}}, with_query("a", 1, 1));
    EXPECT_EQ(t.headers,
              (std::vector<std::string>{"Rank", "Collocate", "Log Likelihood", "Delta P", "MI", "MI3", "T-score",
                                        "Z-score", "Corpus Frequency", "Co-occurrence Frequency", "L1", "R1", "g"}));
    const std::vector<Row> expected{{int64_t{1}, std::string("b"), 5.54518, 1.0, 1.0, 4.16993, 0.86603, 1.22474,
                                     int64_t{2}, int64_t{3}, int64_t{1}, int64_t{2}, int64_t{3}}};
    EXPECT_EQ(t.rows, expected);
    EXPECT_EQ(t.note, "Node hits: 2; valid window positions: 3" + NOTE_TAIL);

    // a a b, node a, L = R = 1: each a lies in the other's window; S = 3 and the windows cover
    // every token, so c + d = 0 (Delta P "N/A") and G² = 0. For a: E = 3 × 2 / 3 = 2, MI = 0,
    // MI3 = log2(8 / 2) = 2; for b: E = 1, all zero. The higher co-occurrence of a puts it first.
    t = collocations_of({{"g", "a a b"}}, with_query("a", 1, 1));
    const std::vector<Row> self{
        {int64_t{1}, std::string("a"), 0.0, std::string("N/A"), 0.0, 2.0, 0.0, 0.0, int64_t{2}, int64_t{2}, int64_t{1},
         int64_t{1}, int64_t{2}},
        {int64_t{2}, std::string("b"), 0.0, std::string("N/A"), 0.0, 0.0, 0.0, 0.0, int64_t{1}, int64_t{1}, int64_t{0},
         int64_t{1}, int64_t{1}},
    };
    EXPECT_EQ(t.rows, self);
    EXPECT_EQ(t.note, "Node hits: 2; valid window positions: 3" + NOTE_TAIL);
}

TEST(Collocations, WindowsAroundHitsThatCoverOrMissTokens) {
    struct Case {
        const char* text;
        const char* node;
        bool regex;
        std::vector<std::string> collocates;  // in row order
        int64_t hits, slots;
    };
    const Case cases[] = {
        // The first hit lies inside well-known: that whole token is the node, never its own window.
        {"well-known well", "well", false, {"well", "well-known"}, 2, 2},
        // The apostrophe lies between the tokens don and t: its window is one token on each side.
        {"don't stop", "'", false, {"don", "t"}, 1, 2},
        // Empty matches are no hits; only the x counts.
        {"x y", "x*", true, {"y"}, 1, 1},
        // Equal scores and co-occurrence fall back to code-point order.
        {"c a b", "a", false, {"b", "c"}, 1, 2},
        // A hit at the very start has no left slot.
        {"a b", "a", false, {"b"}, 1, 1},
    };
    for (const auto& c : cases) {
        AnalysisSettings cfg = with_query(c.node, 1, 1);
        cfg.regex = c.regex;
        cfg.token_pattern = "";
        ResultTable t = collocations_of({{"", c.text}}, cfg);
        EXPECT_EQ(collocates(t), c.collocates) << c.text;
        EXPECT_EQ(t.note, "Node hits: " + std::to_string(c.hits) +
                              "; valid window positions: " + std::to_string(c.slots) + NOTE_TAIL)
            << c.text;
    }
}

TEST(Collocations, PositionAndSubcorpusColumns) {
    // Z holds a hit with one slot (b), X one hit with one slot (b at L1); Y has no hit and no column.
    AnalysisSettings cfg = with_query("a", 2, 1);
    ResultTable t = collocations_of({{"Z", "a b"}, {"Y", "c d"}, {"X", "b a"}}, cfg);
    EXPECT_EQ(std::vector<std::string>(t.headers.begin() + 10, t.headers.end()),
              (std::vector<std::string>{"L2", "L1", "R1", "X", "Z"}));
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(Row(t.rows[0].begin() + 10, t.rows[0].end()),
              (Row{int64_t{0}, int64_t{1}, int64_t{1}, int64_t{1}, int64_t{1}}));

    // No window at all: no position columns, no rows, and the hits are still reported.
    t = collocations_of({{"Z", "a b a"}}, with_query("a", 0, 0));
    EXPECT_EQ(t.headers.size(), 10u);
    EXPECT_TRUE(t.rows.empty());
    EXPECT_EQ(t.note, "Node hits: 2; valid window positions: 0" + NOTE_TAIL);
}

TEST(Collocations, BadRequestsFailWithTheirSentences) {
    Docs docs{make_document("f.txt", "", "a b")};
    AnalysisSettings empty = with_query("");
    EXPECT_EQ(error_message([&] { analyze("Collocation", docs, {}, empty); }), "Enter a search query.");
    AnalysisSettings other = with_query("a");
    other.mode = "Stem";
    EXPECT_EQ(error_message([&] { analyze("Collocation", docs, {}, other); }),
              "Count by takes Word, Lemma, POS or Word+POS, not \"Stem\".");
    AnalysisSettings wide = with_query("a", 5, 1'000'000);
    EXPECT_EQ(error_message([&] { analyze("Collocation", docs, {}, wide); }),
              "The collocation window must reach 0 to 1,000 tokens on each side.");
    AnalysisSettings empty_tokens = with_query("a");
    empty_tokens.token_pattern = "x*";
    Docs other_docs{make_document("f.txt", "", "\xD0\xB0 b")};  // Cyrillic: classed Other, custom pattern
    EXPECT_EQ(error_message([&] { analyze("Collocation", other_docs, {}, empty_tokens); }),
              "The tokenization regex must not match an empty string.");
}

TEST(Collocations, ThroughAnalyzeWithATokenCache) {
    Docs docs{make_document("f.txt", "g", "the cat sat on the mat with the cat")};
    AnalysisSettings cfg = with_query("cat", 2, 2);
    TokenCache cache;
    ResultTable via_analyze = analyze("Collocation", docs, {}, cfg, &cache);
    EXPECT_EQ(via_analyze.rows, collocations(prepared_of(docs, cfg), cfg).rows);
    EXPECT_TRUE(cache.contains(*docs[0], Tokenizer::english()));
}
