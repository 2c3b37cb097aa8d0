#include <gtest/gtest.h>

#include <tuple>

#include "analysis_fixtures.h"
#include "engine/analysis/analyze.h"
#include "engine/analysis/keywords.h"
#include "error_message.h"

using namespace tess;
using testing_support::error_message;
using testing_support::prepared_of;

namespace {

ResultTable keywords_of(const std::string& working, const std::string& reference, int64_t n = 1) {
    AnalysisSettings cfg;
    cfg.n = n;
    Docs docs{make_document("w.txt", "", working)};
    Docs refs{make_document("r.txt", "", reference)};
    return keywords(prepared_of(docs, cfg), refs, cfg);
}

}  // namespace

TEST(Keywords, ScoresAgainstTheReferenceToSixPlaces) {
    // a: a = 2, b = 1, c = 1, d = 3 with T1 = 3, T2 = 4.
    // G² = 2 (2 ln(14/9) + 2 ln(7/12) + 3 ln(21/16)) = 1.2429473; a / T1 > c / T2, so positive.
    // χ² = 7 (2·3 − 1·1)² / (3·4·3·4) = 175 / 144 = 1.2152778.
    // Log ratio = log2((2.5 / 4) / (1.5 / 5)) = log2(2.0833) = 1.0588937.
    // b: a = 1, c = 3: the same G² and χ², negative; log2((1.5 / 4) / (3.5 / 5)) = −0.9004637.
    ResultTable t = keywords_of("a b a", "a b b b");
    EXPECT_EQ(t.headers, (std::vector<std::string>{"Rank", "Term", "Frequency", "Reference Frequency", "Signed G\u00B2",
                                                   "\u03C7\u00B2", "Log ratio"}));
    const std::vector<Row> expected{
        {int64_t{1}, std::string("a"), int64_t{2}, int64_t{1}, 1.242947, 1.215278, 1.058894},
        {int64_t{2}, std::string("b"), int64_t{1}, int64_t{3}, -1.242947, 1.215278, -0.900464},
    };
    EXPECT_EQ(t.rows, expected);
    EXPECT_EQ(t.note,
              "Target N-grams=3; reference N-grams=4. G\u00B2 uses the full 2\u00D72 table; negative values "
              "indicate underuse. Log ratio adds 0.5 to each cell.");
}

TEST(Keywords, ReferenceOnlyTermsEqualRatesAndSingleTermCorpora) {
    // b occurs only in the reference: a = 0, b = 2, c = 1, d = 1; G² = 1.7260924,
    // χ² = 4 (0·1 − 2·1)² / (2·2·1·3) = 1.3333333, log2((0.5 / 3) / (1.5 / 3)) = −1.5849625.
    ResultTable t = keywords_of("a a", "a b");
    const std::vector<Row> only_reference{
        {int64_t{1}, std::string("a"), int64_t{2}, int64_t{1}, 1.726092, 1.333333, 0.736966},
        {int64_t{2}, std::string("b"), int64_t{0}, int64_t{1}, -1.726092, 1.333333, -1.584963},
    };
    EXPECT_EQ(t.rows, only_reference);

    // Equal relative frequencies: G² and χ² are 0.0 while the smoothed log ratio is not:
    // log2((1.5 / 4) / (2.5 / 7)) = log2 1.05 = 0.0703893 and log2((2.5 / 4) / (4.5 / 7)) = −0.0406420.
    // Both signed G² are equal, so the term's code-point order decides (b was counted first).
    t = keywords_of("b b a", "a b b a b b");
    const std::vector<Row> equal{
        {int64_t{1}, std::string("a"), int64_t{1}, int64_t{2}, 0.0, 0.0, 0.070389},
        {int64_t{2}, std::string("b"), int64_t{2}, int64_t{4}, 0.0, 0.0, -0.040642},
    };
    EXPECT_EQ(t.rows, equal);

    // Both corpora are the one term: the χ² denominator is 0 and the cell is the integer 0.
    // log2((1.5 / 2) / (2.5 / 3)) = log2 0.9 = −0.1520031.
    t = keywords_of("a", "a a");
    const std::vector<Row> single{{int64_t{1}, std::string("a"), int64_t{1}, int64_t{2}, 0.0, int64_t{0}, -0.152003}};
    EXPECT_EQ(t.rows, single);
}

TEST(Keywords, BigramsRespectBreaksInBothCorpora) {
    ResultTable t = keywords_of("a b. a b", "b a\na b c", 2);
    // Working: "a b" twice ("b a" is broken by the full stop); reference: "b a", "a b", "b c" ("a a"
    // is broken by the line feed). Equal scores fall back to code-point order.
    std::vector<std::tuple<std::string, int64_t, int64_t>> counts;
    for (const auto& row : t.rows)
        counts.emplace_back(std::get<std::string>(row[1]), std::get<int64_t>(row[2]), std::get<int64_t>(row[3]));
    EXPECT_EQ(counts,
              (std::vector<std::tuple<std::string, int64_t, int64_t>>{{"a b", 2, 1}, {"b a", 0, 1}, {"b c", 0, 1}}));
    EXPECT_EQ(t.note.substr(0, 38), "Target N-grams=2; reference N-grams=3.");
}

TEST(Keywords, MissingOrEmptyCorporaAndBadRequestsFail) {
    Docs docs{make_document("w.txt", "", "a b")};
    AnalysisSettings cfg;
    const std::string both = "Both working and reference corpora must contain tokens.";
    EXPECT_EQ(error_message([&] { analyze("Keyword", docs, {}, cfg); }), both);
    EXPECT_EQ(error_message([&] { analyze("Keyword", docs, {make_document("r.txt", "", "...")}, cfg); }), both);
    EXPECT_EQ(error_message([&] { analyze("Keyword", {make_document("w.txt", "", "!")}, docs, cfg); }), both);
    AnalysisSettings lemma;
    lemma.mode = "Stem";
    EXPECT_EQ(error_message([&] { keywords(prepared_of(docs), docs, lemma); }),
              "Count by takes Word, Lemma, POS or Word+POS, not \"Stem\".");
    // A reference text classed Other takes the custom pattern, which must not match the empty string.
    AnalysisSettings custom;
    custom.token_pattern = "\\w*";
    EXPECT_EQ(error_message([&] { analyze("Keyword", docs, {make_document("r.txt", "", "\xD0\xB0")}, custom); }),
              "The tokenization regex must not match an empty string.");
}
