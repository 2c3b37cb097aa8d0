// Texts neither English nor Chinese: while the pattern follows the corpus they are cut by the
// letters of every script; a user's own English pattern still cuts them, and then the note says how
// many lost letters to it and how to let the pattern follow the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis_fixtures.h"
#include "engine/analysis/analyze.h"
#include "engine/analysis/pattern_note.h"
#include "engine/analysis/wordlist.h"
#include "engine/counting/list_cache.h"
#include "engine/text/letters.h"
#include "engine/text/token_pattern.h"
#include "test_support.h"

using namespace tess;

namespace {

using Strings = std::vector<std::string>;

const std::string TWO_TEXTS_NOTE =
    " 2 texts that are neither English nor Chinese were tokenized with the English pattern, which keeps only the "
    "letters A to Z, digits and hyphens: let the token pattern follow the corpus, which takes the letters of every "
    "script (Follow the corpus among the Ready Patterns under Show Settings, or leave out --token-pattern).";

Strings terms(const ResultTable& t) { return testing_support::text_column(t, 1); }

bool has(const Strings& list, const std::string& word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

// What the window sends while the token pattern follows the corpus.
AnalysisSettings following(const Docs& docs) {
    AnalysisSettings cfg;
    cfg.auto_pattern = true;
    cfg.token_pattern = default_token_pattern(docs);
    return cfg;
}

}  // namespace

TEST(OtherScripts, LettersBeyondAsciiAreWhatTheEnglishPatternLoses) {
    struct Case {
        const char* text;
        bool letters;
    };
    const Case cases[] = {
        {"plain ASCII text", false},
        {"\xE2\x80\x9CQuoted\xE2\x80\x9D \xE2\x80\x94 it\xE2\x80\x99s typography only", false},
        {"caf\xC3\xA9", true},
        {"r\xC3\xA4ttigheter", true},
        {"\xD0\x92\xD1\x81\xD0\xB5", true},         // Cyrillic
        {"e\xCC\x81", true},                        // a combining accent
        {"\xD9\xA3 digits", true},                  // an Arabic-Indic digit
        {"\xC2\xBD \xC2\xB2 \xE2\x82\xAC", false},  // a fraction, a superscript, the euro sign
        {"a long ASCII stretch before the letter: \xC3\xB8", true},
    };
    for (const auto& c : cases) EXPECT_EQ(has_letters_beyond_ascii(c.text), c.letters) << c.text;
}

TEST(OtherScripts, SwedishAndRussianWordsStayWholeAndOnlyAUsersEnglishPatternCutsThem) {
    const std::string swedish = testing_support::udhr_text("swe.txt"), russian = testing_support::udhr_text("rus.txt"),
                      english = testing_support::udhr_text("eng.txt");
    if (swedish.empty() || russian.empty() || english.empty()) GTEST_SKIP() << "shared corpus udhr2.zip is not present";
    const Docs docs = {make_document("swe.txt", "", swedish), make_document("rus.txt", "", russian),
                       make_document("eng.txt", "", english),
                       make_document("typography.txt", "", "It\xE2\x80\x99s English \xE2\x80\x94 with typography.")};
    ASSERT_EQ(docs[0]->language(), "Other");
    ASSERT_EQ(docs[3]->language(), "Other");

    AnalysisSettings follow = following(docs);
    EXPECT_EQ(follow.token_pattern, LETTERS_PATTERN);
    follow.query = "de";
    EXPECT_EQ(tokenization_notes(docs, follow), "");
    ListCache cache;
    const ResultTable list = fast_list(docs, follow, cache);
    EXPECT_TRUE(list.note.ends_with("stay within files.")) << list.note;
    EXPECT_TRUE(has(terms(list), "r\xC3\xA4ttigheter"));
    EXPECT_FALSE(has(terms(list), "ttigheter"));
    EXPECT_TRUE(has(terms(list), "\xD0\xBB\xD1\x8E\xD0\xB4\xD0\xB8"));  // люди

    // The user's own English pattern cuts Swedish words apart ("rättigheter" gives "ttigheter").
    AnalysisSettings own = follow;
    own.auto_pattern = false;
    own.token_pattern = ENGLISH_PATTERN;
    EXPECT_EQ(tokenization_notes(docs, own), TWO_TEXTS_NOTE);
    const ResultTable cut = fast_list(docs, own, cache);
    EXPECT_TRUE(cut.note.ends_with("stay within files." + TWO_TEXTS_NOTE)) << cut.note;
    EXPECT_TRUE(has(terms(cut), "ttigheter"));
    for (const char* action : {"List", "Search", "Collocation", "Distribution"})
        EXPECT_TRUE(analyze(action, docs, {}, own).note.ends_with(TWO_TEXTS_NOTE)) << action;
    AnalysisSettings batch = own;
    batch.user_items = Strings{"de"};
    EXPECT_TRUE(analyze("Search", docs, {}, batch).note.ends_with(TWO_TEXTS_NOTE));
    // Reference texts count for keywords.
    const std::string one_text = " 1 text that is neither English nor Chinese was tokenized with the English pattern";
    EXPECT_TRUE(analyze("Keyword", {docs[2]}, {docs[0]}, own).note.find(one_text) != std::string::npos);
    EXPECT_TRUE(tokenization_notes({docs[0]}, own).starts_with(one_text));
    // An empty pattern of the user's own is the English pattern too.
    AnalysisSettings empty = own;
    empty.token_pattern = "";
    EXPECT_EQ(tokenization_notes(docs, empty), TWO_TEXTS_NOTE);

    // Another pattern of the user's, or only English and typography: no note.
    AnalysisSettings any = own;
    any.token_pattern = ANY_SCRIPT_PATTERN;
    EXPECT_EQ(tokenization_notes(docs, any), "");
    EXPECT_TRUE(has(terms(fast_list(docs, any, cache)), "r\xC3\xA4ttigheter"));
    EXPECT_EQ(tokenization_notes({docs[2], docs[3]}, own), "");
}

TEST(OtherScripts, AMixedChineseAndRussianCorpusListsRussianWordsBesideChineseRuns) {
    const std::string chinese = testing_support::udhr_text("cmn_hans.txt"),
                      russian = testing_support::udhr_text("rus.txt");
    if (chinese.empty() || russian.empty()) GTEST_SKIP() << "shared corpus udhr2.zip is not present";
    const Docs docs = {make_document("cmn_hans.txt", "", chinese), make_document("rus.txt", "", russian)};
    // The box shows the Chinese pattern, the Russian text goes by the letters of every script.
    const AnalysisSettings follow = following(docs);
    EXPECT_EQ(follow.token_pattern, CHINESE_PATTERN);
    EXPECT_EQ(document_pattern(*docs[1], follow).kind(), Tokenizer::Kind::Letters);
    ListCache cache;
    const ResultTable list = fast_list(docs, follow, cache);
    const Strings words = terms(list);
    EXPECT_TRUE(has(words, "\xD0\xBB\xD1\x8E\xD0\xB4\xD0\xB8"));          // люди
    EXPECT_TRUE(has(words, "\xD0\xBF\xD1\x80\xD0\xB0\xD0\xB2\xD0\xB0"));  // права
    EXPECT_TRUE(has(
        words,
        "\xE4\xB8\x96\xE7\x95\x8C\xE4\xBA\xBA\xE6\x9D\x83\xE5\xAE\xA3\xE8\xA8\x80"));  // the Chinese text keeps its runs
    EXPECT_EQ(list.note.find("neither English nor Chinese"), std::string::npos);
    // Searches see the Russian tokens too: the context of a hit holds whole Russian words.
    AnalysisSettings search = follow;
    search.query = "\xD0\xBB\xD1\x8E\xD0\xB4\xD0\xB8";
    search.span = 1;
    const ResultTable lines = analyze("Search", docs, {}, search);
    ASSERT_FALSE(lines.rows.empty());
    EXPECT_LT(std::get<std::string>(lines.rows[0][3]).size(), 60u);
    EXPECT_EQ(lines.note.find("neither English nor Chinese"), std::string::npos);
}
