// The built-in pattern of texts neither English nor Chinese while the pattern follows the corpus:
// the letters, combining marks and digits of every script, the hyphen-minus and the zero-width
// joiners, scanned without the expression library. It keeps the words of the Universal
// Declaration whole in every script, matches as its own expression does, and takes on ASCII
// exactly the tokens of the English pattern.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_fixtures.h"
#include "engine/analysis/wordlist.h"
#include "engine/counting/list_cache.h"
#include "engine/files/import.h"
#include "engine/text/token_pattern.h"
#include "engine/text/utf8.h"
#include "test_support.h"

using namespace tess;

namespace {

using Strings = std::vector<std::string>;

AnalysisSettings following() {
    AnalysisSettings cfg;
    cfg.auto_pattern = true;
    return cfg;
}

Strings words(const std::string& text, const TokenVector& tokens) {
    Strings out;
    for (const Token& t : tokens) out.emplace_back(t.word(text));
    return out;
}

bool has(const Strings& list, const std::string& word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

// Tokens compared whole: spans in bytes and code points, and the break before each.
std::string first_difference(const std::string& text, const TokenVector& a, const TokenVector& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i].byte_start != b[i].byte_start || a[i].byte_end != b[i].byte_end || a[i].start != b[i].start ||
            a[i].end != b[i].end || a[i].break_before != b[i].break_before)
            return "token " + std::to_string(i) + ": \"" + std::string(a[i].word(text)) + "\" vs \"" +
                   std::string(b[i].word(text)) + "\"";
    return a.size() == b.size() ? "" : std::to_string(a.size()) + " tokens vs " + std::to_string(b.size());
}

// The text with every character beyond ASCII replaced by a number sign, which breaks N-grams as
// most of them do: what is left is ASCII in the places the text had it.
std::string ascii_only(const std::string& text) {
    std::string out;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char32_t c = utf8::next(p, end);
        out += c < 0x80 ? static_cast<char>(c) : '#';
    }
    return out;
}

}  // namespace

TEST(LettersPattern, KeepsWordsOfEveryScriptWhole) {
    if (testing_support::udhr_text("eng.txt").empty()) GTEST_SKIP() << "shared corpus udhr2.zip is not present";
    struct Case {
        const char* script;
        const char* member;
        const char* word;
    };
    const Case cases[] = {
        {"Latin with accents", "fra.txt", "libertés"},
        {"Latin with accents", "deu.txt", "Staatsangehörigkeit"},
        {"Latin with accents", "swe.txt", "rättigheter"},
        {"Latin with accents", "pol.txt", "wolności"},
        {"Latin with a combining accent", "vie.txt", "quy\u00EA\u0300n"},
        {"Latin, dotless i", "tur.txt", "hakkı"},
        {"Cyrillic", "rus.txt", "человек"},
        {"Greek", "ell_monotonic.txt", "δικαίωμα"},
        {"Armenian", "hye.txt", "իրավունք"},
        {"Georgian", "kat.txt", "უფლება"},
        {"Hebrew", "heb.txt", "זכאי"},
        {"Arabic", "arb.txt", "الإنسان"},
        {"Persian with a zero-width non-joiner", "pes_1.txt", "بین\u200cالمللی"},
        {"Devanagari", "hin.txt", "अधिकार"},
        {"Bengali", "ben.txt", "অধিকার"},
        {"Tamil", "tam.txt", "அல்லது"},
        {"Malayalam with a zero-width joiner", "mal.txt", "ഏതൊരാള്\u200dക്കും"},
        {"Ethiopic", "amh.txt", "እያንዳንዱ"},
        {"Hangul", "kor.txt", "국제연합의"},
        {"Tibetan", "bod.txt", "རྒྱལ"},
        {"Cherokee", "chr.txt", "ᎠᏂᏴᏫ"},
        {"Canadian syllabics", "ike.txt", "ᐊᒻᒪᓗ"},
        {"Tifinagh", "tzm_tfng.txt", "ⵉⵎⴷⴰⵏⴻⵏ"},
        {"Thai between spaces", "tha.txt", "สมาชิก"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.script) + ", " + c.member);
        const auto d = make_document(c.member, "", testing_support::udhr_text(c.member));
        ASSERT_EQ(d->language(), "Other");
        EXPECT_EQ(document_pattern(*d, following()).kind(), Tokenizer::Kind::Letters);
        const Strings tokens = words(d->text, _tokenize_pattern(d->text, document_pattern(*d, following())));
        EXPECT_TRUE(has(tokens, c.word)) << c.word;
        // The English pattern loses the word.
        EXPECT_FALSE(has(words(d->text, _tokenize_pattern(d->text, Tokenizer::english())), c.word));
    }
}

TEST(LettersPattern, ScansAsItsOwnExpressionMatchesOverEveryDeclaration) {
    REQUIRE_CORPUS(udhr, "udhr2.zip");
    const Docs docs = import_paths({udhr.string()}).documents;
    ASSERT_GT(docs.size(), 350u);
    // Another text of the same expression is a user's own pattern, matched by the expression library.
    const Tokenizer expression = Tokenizer::of_pattern("(?:" + LETTERS_PATTERN + ")");
    ASSERT_EQ(expression.kind(), Tokenizer::Kind::Custom);
    for (const auto& d : docs)
        EXPECT_EQ(first_difference(d->text, _tokenize_pattern(d->text, Tokenizer::letters()),
                                   _tokenize_pattern(d->text, expression)),
                  "")
            << d->name;
}

TEST(LettersPattern, TakesTheEnglishPatternsTokensOnAscii) {
    REQUIRE_CORPUS(udhr, "udhr2.zip");
    REQUIRE_CORPUS(inaugural, "inaugural.zip");
    Docs docs = import_paths({udhr.string(), inaugural.string()}).documents;
    ASSERT_GT(docs.size(), 400u);
    docs.push_back(make_document("edges", "", "-a- --b e-mail 2-3 x_y a'b \t-\n--"));
    for (const auto& d : docs) {
        const std::string text = ascii_only(d->text);
        EXPECT_EQ(first_difference(text, _tokenize_pattern(text, Tokenizer::letters()),
                                   _tokenize_pattern(text, Tokenizer::english())),
                  "")
            << d->name;
    }
}

TEST(LettersPattern, ListsCountWordsFoldedAsTheirValuesAre) {
    // The list's fast count reads the text straight: folded as token values are (Unicode full
    // case folding), whether the text is folded a chunk or a token at a time.
    const std::string german = testing_support::udhr_text("deu.txt"),
                      greek = testing_support::udhr_text("ell_monotonic.txt");
    if (german.empty()) GTEST_SKIP() << "shared corpus udhr2.zip is not present";
    const Docs docs = {
        make_document("deu.txt", "", german), make_document("ell.txt", "", greek),
        make_document("mixed.txt", "", "STRASSE Straße straße ΣΟΦΊΑ σοφία Σοφία e\xCC\x81t\xC3\xA9 \xC3\x89T\xC3\x89")};
    for (bool case_sensitive : {false, true}) {
        AnalysisSettings cfg = following();
        cfg.case_sensitive = case_sensitive;
        ListCache cache;
        const ResultTable fast = fast_list(docs, cfg, cache);
        // The same list through the N-gram path of token values, which any other N takes.
        std::map<std::string, int64_t> expected;
        for (const auto& d : docs)
            for (const Token& t : _tokenize_pattern(d->text, document_pattern(*d, cfg)))
                ++expected[token_value(t, d->text, cfg)];
        std::map<std::string, int64_t> got;
        for (const auto& row : fast.rows) got[std::get<std::string>(row[1])] = std::get<int64_t>(row[2]);
        EXPECT_EQ(got, expected) << "case " << case_sensitive;
        if (!case_sensitive) {
            EXPECT_EQ(got.at("strasse"), 3);
        }
    }
}
