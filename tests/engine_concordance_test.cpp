#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/concordance.h"
#include "engine/analysis/concordance_lines.h"
#include "engine/files/import.h"
#include "engine/records/errors.h"
#include "engine/text/token_cache.h"
#include "analysis_fixtures.h"
#include "test_support.h"

using namespace tess;

namespace {

AnalysisSettings literal(const std::string& q, bool case_sensitive = false) {
    AnalysisSettings cfg;
    cfg.query = q;
    cfg.regex = false;
    cfg.case_sensitive = case_sensitive;
    return cfg;
}

ResultTable lines_of(const std::vector<std::string>& texts, const AnalysisSettings& cfg) {
    Docs docs;
    for (size_t i = 0; i < texts.size(); ++i)
        docs.push_back(make_document("doc" + std::to_string(i) + ".txt", "g" + std::to_string(i), texts[i]));
    return concordance(prepare(docs, cfg), cfg);
}

std::string cell(const ResultTable& t, size_t row, size_t column) {
    return std::get<std::string>(t.rows.at(row).at(column));
}

std::vector<std::string> hits_of(const std::string& text, const AnalysisSettings& cfg) {
    auto t = lines_of({text}, cfg);
    std::vector<std::string> hits;
    for (size_t r = 0; r < t.rows.size(); ++r) hits.push_back(cell(t, r, 2));
    return hits;
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(Query, LiteralQueriesAreEscapedAndWrappedInWordBoundaries) {
    struct Case {
        const char* text;
        const char* query;
        bool regex;
        bool case_sensitive;
        Strings hits;
    };
    const Case cases[] = {
        {"a.b axb", "a.b", false, false, {"a.b"}},
        {"a.b axb", "a.b", true, false, {"a.b", "axb"}},
        {"a b a|b", "a|b", false, false, {"a|b"}},
        {"x (y) z", "x (y", false, false, {"x (y"}},  // would not compile unescaped
        {"1+1=2 and 11", "1+1", false, false, {"1+1"}},
        {"c#d c# d", "c#d", false, false, {"c#d"}},
        // The boundary after a final non-word character needs a word character to follow.
        {"e.g. this", "e.g.", false, false, {}},
        {"e.g.x", "e.g.", false, false, {"e.g."}},
        // Whitespace is literal: one space matches one space, not a tab nor two spaces.
        {"new york, new  york, new\tyork", "new york", false, false, {"new york"}},
        {"Corpus CORPUS corpus", "corpus", false, false, {"Corpus", "CORPUS", "corpus"}},
        {"Corpus CORPUS corpus", "corpus", false, true, {"corpus"}},
        {"corpora corpus", "corpus", false, false, {"corpus"}},
        // The expression library folds simply, so "strasse" never finds the sharp s.
        {"Stra\xC3\x9F"
         "e strasse",
         "strasse",
         false,
         false,
         {"strasse"}},
        {"\xD0\x9C\xD0\xB8\xD1\x80 \xD0\xBC\xD0\xB8\xD1\x80",
         "\xD0\xBC\xD0\xB8\xD1\x80",
         false,
         false,
         {"\xD0\x9C\xD0\xB8\xD1\x80", "\xD0\xBC\xD0\xB8\xD1\x80"}},
    };
    for (const auto& c : cases) {
        AnalysisSettings cfg = literal(c.query, c.case_sensitive);
        cfg.regex = c.regex;
        EXPECT_EQ(hits_of(c.text, cfg), c.hits) << c.text << " / " << c.query;
    }
}

TEST(Query, EmptyQueryFailsAlsoWithTermTokens) {
    AnalysisSettings cfg;
    EXPECT_THROW(query(cfg), Error);
    cfg.term_tokens = Strings{"a"};
    try {
        lines_of({"a"}, cfg);
        FAIL() << "an empty query made a concordance";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Enter a search query.");
    }
}

TEST(HitSpans, TermTokensMatchTokenSequencesWithoutBreaks) {
    struct Case {
        const char* text;
        Strings terms;
        bool case_sensitive;
        Strings hits;
    };
    const Case cases[] = {
        {"corpus research", {"corpus", "research"}, false, {"corpus research"}},
        {"Corpus  Research", {"corpus", "research"}, false, {"Corpus  Research"}},
        {"corpus\tresearch", {"corpus", "research"}, false, {"corpus\tresearch"}},
        {"corpus, research", {"corpus", "research"}, false, {}},
        {"corpus\nresearch", {"corpus", "research"}, false, {}},
        {"Corpus Research", {"corpus", "research"}, true, {}},
        {"a a a", {"a", "a"}, false, {"a a", "a a"}},
        // Full case folding: the term strasse finds the token with a sharp s.
        {"Stra\xC3\x9F"
         "e strasse",
         {"strasse"},
         false,
         {"Stra\xC3\x9F"
          "e",
          "strasse"}},
        {"Stra\xC3\x9F"
         "e",
         {"STRASSE"},
         false,
         {"Stra\xC3\x9F"
          "e"}},
        {"word", {"word", "more"}, false, {}},
    };
    for (const auto& c : cases) {
        AnalysisSettings cfg = literal("unused", c.case_sensitive);
        cfg.term_tokens = c.terms;
        cfg.token_pattern = "\\w+";  // the English pattern would cut "Straße" in two
        EXPECT_EQ(hits_of(c.text, cfg), c.hits) << c.text;
    }
}

TEST(HitSpans, OverlappingTermHitsKeepTheirOwnPlaces) {
    AnalysisSettings cfg = literal("a a");
    cfg.term_tokens = Strings{"a", "a"};
    auto d = make_document("d", "", "a a a");
    auto hits = hit_spans(*d, _tokenize_pattern(d->text, Tokenizer::english()), cfg, *query(cfg));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].start, 0);
    EXPECT_EQ(hits[0].end, 3);
    EXPECT_EQ(hits[1].start, 2);
    EXPECT_EQ(hits[1].end, 5);
}

TEST(HitSpans, TermTokensAreTheTokensAListCounted) {
    // A custom pattern that cuts words into letters: single letters are tokens, words or not, and
    // a list counts each of them. The "é" makes the text "Other", so the pattern applies.
    AnalysisSettings cfg = literal("x");
    cfg.token_pattern = "[a-z]";
    cfg.term_tokens = Strings{"a"};
    EXPECT_EQ(hits_of("ab a \xC3\xA9", cfg), (Strings{"a", "a"}));
    cfg.term_tokens = Strings{"b"};
    EXPECT_EQ(hits_of("ab a \xC3\xA9", cfg), Strings{"b"});
}

TEST(Concordance, ContextsSpanWholeTokens) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "w" + std::to_string(i) + " ";
    text += "hit";
    for (int i = 41; i < 60; ++i) text += " w" + std::to_string(i);
    std::string left, right;
    for (int i = 25; i < 40; ++i) left += "w" + std::to_string(i) + " ";
    for (int i = 41; i < 56; ++i) right += " w" + std::to_string(i);

    auto t = lines_of({text}, literal("hit"));
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(cell(t, 0, 1), left);
    EXPECT_EQ(cell(t, 0, 3), right);

    AnalysisSettings narrow = literal("hit");
    narrow.span = 2;
    t = lines_of({text}, narrow);
    EXPECT_EQ(cell(t, 0, 1), "w38 w39 ");
    EXPECT_EQ(cell(t, 0, 3), " w41 w42");
}

TEST(Concordance, WithoutNeighbouringTokensContextsFallBackTo100CodePoints) {
    // Cyrillic has no tokens under the English pattern, so both sides fall back.
    const std::string zhe = "\xD0\xB6";  // one code point, two bytes
    std::string many;
    for (int i = 0; i < 150; ++i) many += zhe;
    std::string ninety_nine;
    for (int i = 0; i < 99; ++i) ninety_nine += zhe;
    const std::string word = "\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE";

    auto t = lines_of({many + " " + word + " " + many}, literal(word));
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(cell(t, 0, 1), ninety_nine + " ");
    EXPECT_EQ(cell(t, 0, 3), " " + ninety_nine);

    // Short texts: the fallback stops at the ends of the text.
    t = lines_of({zhe + " " + word + " " + zhe}, literal(word));
    EXPECT_EQ(cell(t, 0, 1), zhe + " ");
    EXPECT_EQ(cell(t, 0, 3), " " + zhe);

    // Only the missing side falls back: tokens follow this hit but none precede it.
    t = lines_of({many + " " + word + " and more"}, literal(word));
    EXPECT_EQ(cell(t, 0, 1), ninety_nine + " ");
    EXPECT_EQ(cell(t, 0, 3), " and more");
}

TEST(Concordance, LineFeedsInContextsBecomeSpacesAndNothingElseChanges) {
    AnalysisSettings cfg = literal("hit\nnext");
    auto t = lines_of({"one\ntwo hit\nnext\r\nthree\tfour"}, cfg);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(cell(t, 0, 1), "one two ");
    EXPECT_EQ(cell(t, 0, 2), "hit\nnext");
    EXPECT_EQ(cell(t, 0, 3), "\r three\tfour");
}

TEST(Concordance, CollocateFilterLooksWithinLeftAndRight) {
    struct Case {
        int64_t left;
        int64_t right;
        const char* collocate;
        bool kept;
    };
    const Case cases[] = {
        {1, 0, "red", true},  {0, 1, "red", false}, {0, 1, "sat", true},  {0, 0, "red", false},
        {0, 0, "sat", false}, {2, 0, "the", true},  {1, 0, "the", false}, {5, 3, "mat", false},
        {5, 4, "mat", true},  {5, 5, "Red", false},  // values are case-folded, the collocate is compared as given
        {5, 5, "", false},
    };
    for (const auto& c : cases) {
        AnalysisSettings cfg = literal("cat");
        cfg.left = c.left;
        cfg.right = c.right;
        cfg.collocate = c.collocate;
        EXPECT_EQ(lines_of({"The red cat sat on the mat"}, cfg).rows.size(), c.kept ? 1u : 0u)
            << c.left << " " << c.right << " " << c.collocate;
    }
}

TEST(Concordance, CollocateFilterComparesFullCaseFoldings) {
    struct Case {
        bool case_sensitive;
        const char* collocate;
        bool kept;
    };
    const Case cases[] = {
        {false, "grosse", true},
        {false,
         "Gro\xC3\x9F"
         "e",
         false},
        {false,
         "gro\xC3\x9F"
         "e",
         false},
        {true,
         "Gro\xC3\x9F"
         "e",
         true},
        {true, "grosse", false},
    };
    for (const auto& c : cases) {
        AnalysisSettings cfg = literal("cat", c.case_sensitive);
        cfg.collocate = c.collocate;
        cfg.token_pattern = "\\p{L}+";  // the text is not English, so the custom pattern applies
        EXPECT_EQ(lines_of({"Gro\xC3\x9F"
                            "e cat"},
                           cfg)
                      .rows.size(),
                  c.kept ? 1u : 0u)
            << c.case_sensitive << " " << c.collocate;
    }
}

TEST(Concordance, CollocateFilterSkipsLinesWithoutUsingTheirNumbers) {
    AnalysisSettings cfg = literal("cat");
    cfg.collocate = "red";
    cfg.right = 0;
    auto t = lines_of({"a cat. the red cat. red cat"}, cfg);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(std::get<int64_t>(t.rows[0][0]), 1);
    EXPECT_EQ(std::get<int64_t>(t.rows[1][0]), 2);
    EXPECT_EQ(t.contexts.at(1), (ContextRef{0, 15, 18}));
    EXPECT_EQ(t.contexts.at(2), (ContextRef{0, 24, 27}));
}

TEST(Concordance, RowsNumberLinesAcrossDocumentsAndKeepTheirPlaces) {
    auto t = lines_of({"no match here", "Freedom \xC3\xA9 freedom", "freedom"}, literal("freedom"));
    EXPECT_EQ(t.headers, (Strings{"Rank", "Left Context", "Search Term", "Right Context", "Subcorpus", "File"}));
    EXPECT_EQ(t.note, "Span is measured in tokens. Double-click a row for the original context.");
    ASSERT_EQ(t.rows.size(), 3u);
    for (size_t r = 0; r < 3; ++r) EXPECT_EQ(std::get<int64_t>(t.rows[r][0]), static_cast<int64_t>(r + 1));
    EXPECT_EQ(cell(t, 0, 4), "g1");
    EXPECT_EQ(cell(t, 0, 5), "doc1.txt");
    EXPECT_EQ(cell(t, 2, 5), "doc2.txt");
    // Positions count code points: the "é" is two bytes but one place.
    EXPECT_EQ(t.contexts.at(1), (ContextRef{1, 0, 7}));
    EXPECT_EQ(t.contexts.at(2), (ContextRef{1, 10, 17}));
    EXPECT_EQ(t.contexts.at(3), (ContextRef{2, 0, 7}));
}

TEST(Concordance, EmptyMatchesMakeLinesWithAnEmptySearchTerm) {
    AnalysisSettings cfg;
    cfg.query = "x*";
    cfg.regex = true;
    auto t = lines_of({"ab"}, cfg);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(cell(t, 0, 2), "");
    EXPECT_EQ(cell(t, 0, 3), "ab");
    EXPECT_EQ(cell(t, 1, 1), "ab");
    EXPECT_EQ(t.contexts.at(1), (ContextRef{0, 0, 0}));
    EXPECT_EQ(t.contexts.at(2), (ContextRef{0, 2, 2}));
}

TEST(Concordance, TokensThatTouchTheHitCountAsNeighbours) {
    // "50" ends where the hit starts and "7" starts where it ends: with a span of 1 they are the
    // whole contexts; "off" lies inside the hit and is neither side's.
    AnalysisSettings cfg;
    cfg.query = "%off%";
    cfg.regex = false;
    cfg.span = 1;
    auto t = lines_of({"x y 50%off%7 z"}, cfg);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(cell(t, 0, 1), "50");
    EXPECT_EQ(cell(t, 0, 3), "7");
}

// Lines read outwards from each hit, and lines whose tokens are looked for from the last hit's on,
// must lie exactly where a search of all the tokens puts them: hits inside and
// across runs of token characters, at the text's ends, with no token on a side, in real English
// and Chinese, for every width of context.
TEST(Concordance, LinesReadFromTheTextLieWhereTheTokensPutThem) {
    struct Text {
        std::string text;
        Tokenizer tokenizer;
    };
    std::vector<Text> texts = {
        {"the well-the thé the-end the\n\nthe", Tokenizer::english()},
        {"  the", Tokenizer::english()},
        {"свобода the свобода", Tokenizer::english()},
        {"the", Tokenizer::english()},
        {"x-the-y the. ,the,", Tokenizer::english()},
        {"人人生而自由,在尊严和权利上一律平等。the 50% 自由.", Tokenizer::chinese()},
    };
    const auto state_union = testing_support::corpus("state_union.zip");
    if (!state_union.empty())
        for (const auto& d : import_paths({state_union.string()}).documents)
            texts.push_back({d->text, Tokenizer::english()});
    const std::string chinese = testing_support::udhr_text("cmn_hans.txt");
    if (!chinese.empty()) texts.push_back({chinese, Tokenizer::chinese()});

    struct Query {
        std::string query;
        bool regex;
    };
    const std::vector<Query> queries = {{"the", false}, {"-the", false}, {"e", true},    {"[a-z]+-", true},
                                        {"\\W+", true}, {"自由", false}, {"50%", false}, {"freedom", false}};
    size_t compared = 0;
    for (const auto& [text, tokenizer] : texts) {
        const DocPtr d = make_document("t.txt", "", text);
        TokenVector tokens;
        tokenize_into(d->text, tokenizer, tokens);
        const BuiltinPattern builtin = *tokenizer.builtin();
        for (const auto& q : queries) {
            AnalysisSettings cfg = literal(q.query);
            cfg.regex = q.regex;
            const RegexPtr compiled = query(cfg);
            for (const int64_t span : {0, 1, 2, 15, 100}) {
                cfg.span = span;
                size_t from = 0;  // hits in text order may look for their tokens from the last hit's on
                for (const Hit& h : hit_spans(*d, tokens, cfg, *compiled)) {
                    const LinePlace place = *line_place(*d, 0, tokens, h, cfg);
                    ASSERT_EQ(*line_place(*d, 0, tokens, h, cfg, &from), place);
                    ASSERT_EQ(line_place_scanned(*d, 0, builtin, h, span), place)
                        << "query " << q.query << ", span " << span << ", hit at byte " << h.byte_start << " of "
                        << text.substr(0, 60);
                    ++compared;
                }
            }
        }
    }
    // The short texts alone give 185 hits over the queries and spans; the real corpora add thousands.
    EXPECT_GE(compared, state_union.empty() ? 185u : 100'000u);
}
