/*
 * Compares what the folding, scanning and tokenizing functions return with tables of expected
 * words, offsets and N-gram breaks. A pattern text becomes a Tokenizer, which drives a scan that
 * reports tokens to a callback or fills a vector; the cache and prepare then hand such vectors on
 * by document. Tokens hold offsets, so the same text is needed again to read a word from one. The
 * cache and vector tests reuse one object across calls, so the order of their steps is part of
 * what they check. The last test holds the built-in scanner against the expression library over a
 * corpus.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/records/errors.h"
#include "engine/text/builtin_scanner.h"
#include "engine/text/casefold.h"
#include "engine/text/expression.h"
#include "engine/text/token_cache.h"
#include "error_message.h"
#include "test_support.h"

using namespace tess;
using testing_support::error_message;

// Folding may change the length of a text in bytes and in characters, so offsets taken before it
// do not fit the folded text: the fi ligature is one character of three bytes and becomes two
// letters of one byte.
TEST(CaseFolding, FullUnicodeFoldingWithAsciiFastPath) {
    struct Case {
        std::string text;
        std::string folded;
    };
    const Case cases[] = {
        {"", ""},
        {"Hello, World-42", "hello, world-42"},
        {"Stra\xC3\x9F"
         "e",
         "strasse"},  // ß folds to two letters
        {"STRASSE", "strasse"},
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},                                                // ÉTÉ
        {"\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1"},  // Σοφία
        {"\xCF\x82", "\xCF\x83"},  // final sigma folds to sigma
        {"\xEF\xAC\x81"
         "le",
         "file"},                                                  // the fi ligature
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                  // Deseret capital long I (supplementary)
        {"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},  // no case: unchanged
        {"A\xFF", "a\xEF\xBF\xBD"},                                // a stray byte becomes U+FFFD, never a crash
    };
    for (const auto& c : cases) EXPECT_EQ(fold_case(c.text), c.folded) << c.text;
    // A long text, folded through buffers of its own, may grow: capital sharp s becomes ss.
    std::string long_text, long_folded;
    // Capital sharp s takes three bytes in UTF-8, so 3000 of them make 9000 bytes and fold to 6000
    // letters. The byte length shrinks while the number of characters doubles, and a buffer sized
    // by the character count would be too small.
    for (int i = 0; i < 3000; ++i) long_text += "\xE1\xBA\x9E", long_folded += "ss";
    EXPECT_EQ(fold_case(long_text), long_folded);
    EXPECT_EQ(fold_case("\xC3\x89"), "\xC3\xA9");  // short again after the long one
    // The second argument means case-sensitive: true gives the text back as written, false gives
    // what fold_case gives.
    EXPECT_EQ(normalized("Stra\xC3\x9F"
                         "e",
                         true),
              "Stra\xC3\x9F"
              "e");
    EXPECT_EQ(normalized("Stra\xC3\x9F"
                         "e",
                         false),
              "strasse");
}

namespace {

using Tok = std::tuple<std::string, int64_t, int64_t, bool>;

// Turns tokens into values that can be compared and printed. The word is copied out of the text,
// and start and end count code points, not bytes: in "naïve" the word "ve" starts at 3, though its
// first byte is at 4.
std::vector<Tok> words_of(const std::string& text, const std::string& pattern) {
    std::vector<Tok> out;
    for (const Token& t : _tokenize_pattern(text, Tokenizer::of_pattern(pattern)))
        out.emplace_back(std::string(t.word(text)), t.start, t.end, t.break_before);
    return out;
}

// Both pairs of offsets, bytes first and then code points, and the break. The comparison with the
// expression library builds its expected tuple in this same order.
auto fields(const Token& t) { return std::make_tuple(t.byte_start, t.byte_end, t.start, t.end, t.break_before); }

// With automatic left false the given pattern is the one in force for texts that are neither
// English nor Chinese; true asks for the pattern to be chosen by the program instead.
AnalysisSettings with_pattern(const std::string& pattern, bool automatic = false) {
    AnalysisSettings cfg;
    cfg.token_pattern = pattern;
    cfg.auto_pattern = automatic;
    return cfg;
}

// Compared as the whole message, so a change of wording in the engine must be repeated here.
const char* const EMPTY_MESSAGE = "The tokenization regex must not match an empty string.";

// The built-in Chinese pattern written in the expression library's own escapes.
const std::string CHINESE_AS_EXPRESSION = "[\\x{4e00}-\\x{9fa5}Ａ-ＺA-Za-zａ-ｚ0-9０-９\\.%％]+";

}  // namespace

// A built-in pattern is recognized by its exact text, and that text is also its key. Changing one
// character would make a pattern saved with the old text an ordinary expression, so the bytes are
// pinned here.
TEST(BuiltinPatterns, TextsAreExact) {
    EXPECT_EQ(ENGLISH_PATTERN, "[A-Za-z0-9-]+");
    EXPECT_EQ(CHINESE_PATTERN,
              "[\\u4e00-\\u9fa5\xEF\xBC\xA1-\xEF\xBC\xBA"
              "A-Za-z\xEF\xBD\x81-\xEF\xBD\x9A"
              "0-9\xEF\xBC\x90-\xEF\xBC\x99\\.%\xEF\xBC\x85]+");
}

TEST(Tokenizers, PatternsResolveByTheirExactTextAndKeepTheirKeys) {
    struct Case {
        const char* label;
        Tokenizer tokenizer;
        Tokenizer::Kind kind;
        std::string key;
        // Empty where no built-in character class scans the text by itself, which here holds for
        // the segmenting tokenizer as well as for custom expressions.
        std::optional<BuiltinPattern> builtin;
        bool words;
    };
    const Case cases[] = {
        {"English", Tokenizer::of_pattern(ENGLISH_PATTERN), Tokenizer::Kind::English, ENGLISH_PATTERN,
         BuiltinPattern::English, false},
        {"Chinese", Tokenizer::of_pattern(CHINESE_PATTERN), Tokenizer::Kind::Chinese, CHINESE_PATTERN,
         BuiltinPattern::Chinese, false},
        {"segmented", Tokenizer::segmented_chinese(), Tokenizer::Kind::SegmentedChinese, SEGMENTED_CHINESE,
         std::nullopt, true},
        // The same runs as the English pattern, but another text: an expression like any other.
        {"English with a space", Tokenizer::of_pattern("[A-Za-z0-9-]+ "), Tokenizer::Kind::Custom, "[A-Za-z0-9-]+ ",
         std::nullopt, false},
        // No pattern a user types turns into the segmenting tokenizer, not even its key.
        {"segmented key typed", Tokenizer::of_pattern(SEGMENTED_CHINESE), Tokenizer::Kind::Custom, SEGMENTED_CHINESE,
         std::nullopt, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.tokenizer.kind(), c.kind) << c.label;
        EXPECT_EQ(c.tokenizer.key(), c.key) << c.label;
        EXPECT_EQ(c.tokenizer.builtin(), c.builtin) << c.label;
        EXPECT_EQ(c.tokenizer.makes_words(), c.words) << c.label;
        // The expression text is filled for the custom kind alone; the other kinds in the table
        // give an empty string, so code that compiles it has to look at the kind first.
        EXPECT_EQ(c.tokenizer.expression(), c.kind == Tokenizer::Kind::Custom ? c.key : "") << c.label;
    }
    EXPECT_EQ(Tokenizer::of_pattern(ENGLISH_PATTERN), Tokenizer::english());
    EXPECT_EQ(Tokenizer::of_pattern(CHINESE_PATTERN), Tokenizer::chinese());
    // Both sides have the same key, as the table above shows, and still differ in kind. Equality
    // therefore cannot rest on the key alone.
    EXPECT_FALSE(Tokenizer::of_pattern(SEGMENTED_CHINESE) == Tokenizer::segmented_chinese());
    // The key is not a valid expression, so a user who types it as a pattern gets an error message
    // when the settings are checked.
    EXPECT_THAT(error_message([] { check_token_pattern(with_pattern(SEGMENTED_CHINESE)); }),
                testing::HasSubstr("The regular expression is not valid at position"));
}

// A token's break tells whether the text between it and the token before it ends an N-gram. For
// the first token that gap runs from the start of the text, which is why "Quote" behind its
// opening quotation mark already has a break while "well-known" at offset 0 has none.
TEST(BuiltinPatterns, RunsAndBreaks) {
    struct Case {
        const std::string& pattern;
        std::string text;
        std::vector<Tok> expected;
    };
    // Offsets count characters. In the Chinese clause pair the first run covers 0 to 4, the full
    // stop is character 4, and the second run of seven characters covers 5 to 12. The hyphen shows
    // how the classes differ: English keeps "e-mail" whole, while Chinese cuts "a-b" in two with a
    // break between.
    const Case cases[] = {
        {ENGLISH_PATTERN,
         "well-known e-mail, fine",
         {{"well-known", 0, 10, false}, {"e-mail", 11, 17, false}, {"fine", 19, 23, true}}},
        {ENGLISH_PATTERN, "\"Quote\" ends", {{"Quote", 1, 6, true}, {"ends", 8, 12, true}}},
        // Letters outside ASCII are not token characters: they split words and break N-grams.
        {ENGLISH_PATTERN,
         "na\xC3\xAFve caf\xC3\xA9 ok",
         {{"na", 0, 2, false}, {"ve", 3, 5, true}, {"caf", 6, 9, false}, {"ok", 11, 13, true}}},
        {ENGLISH_PATTERN,
         "ab\xE4\xB8\xAD"
         "cd \xEF\xBC\xA1",
         {{"ab", 0, 2, false}, {"cd", 3, 5, true}}},
        {ENGLISH_PATTERN, "", {}},
        {ENGLISH_PATTERN, " ,; ", {}},
        // Two clauses around an ideographic full stop; the fullwidth figure stays in its token.
        {CHINESE_PATTERN,
         "\xE6\x88\x91\xE4\xBB\xAC\xE5\xAD\xA6\xE4\xB9\xA0\xE3\x80\x82\xE4\xBB\x96\xE4\xBB\xAC"
         "\xEF\xBC\x95\xEF\xBC\x90\xEF\xBC\x85\xE5\xB7\xA5\xE4\xBD\x9C",
         {{"\xE6\x88\x91\xE4\xBB\xAC\xE5\xAD\xA6\xE4\xB9\xA0", 0, 4, false},
          {"\xE4\xBB\x96\xE4\xBB\xAC\xEF\xBC\x95\xEF\xBC\x90\xEF\xBC\x85\xE5\xB7\xA5\xE4\xBD\x9C", 5, 12, true}}},
        // Kana and Hangul are not token characters and break N-grams, also between spaces.
        {CHINESE_PATTERN,
         "\xE4\xB8\xAD\xE6\x96\x87\xE3\x81\x8B\xE3\x81\xAA\xE4\xB8\xAD\xE6\x96\x87",
         {{"\xE4\xB8\xAD\xE6\x96\x87", 0, 2, false}, {"\xE4\xB8\xAD\xE6\x96\x87", 4, 6, true}}},
        {CHINESE_PATTERN,
         "\xE4\xB8\xAD\xE6\x96\x87 \xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xE4\xB8\xAD\xE6\x96\x87",
         {{"\xE4\xB8\xAD\xE6\x96\x87", 0, 2, false}, {"\xE4\xB8\xAD\xE6\x96\x87", 7, 9, true}}},
        // Edges of the ideograph range: U+4E00 and U+9FA5 belong, U+9FA6 does not.
        {CHINESE_PATTERN,
         "\xE4\xB8\x80\xE9\xBE\xA5\xE9\xBE\xA6\xE4\xB8\x80",
         {{"\xE4\xB8\x80\xE9\xBE\xA5", 0, 2, false}, {"\xE4\xB8\x80", 3, 4, true}}},
        {CHINESE_PATTERN,
         "3.5% abc \xEF\xBC\xA1\xEF\xBD\x82 a-b",
         {{"3.5%", 0, 4, false},
          {"abc", 5, 8, false},
          {"\xEF\xBC\xA1\xEF\xBD\x82", 9, 11, false},
          {"a", 12, 13, false},
          {"b", 14, 15, true}}},
    };
    for (const auto& c : cases) EXPECT_EQ(words_of(c.text, c.pattern), c.expected) << c.text;
}

TEST(BuiltinScanner, ScansRangesRelativeToTheirStartAndCanStop) {
    // A range inside a text: offsets count from the range, and a run is cut at its ends.
    const std::string text = "x\xC3\xA9 ab, cd\nef gh";
    // Starts at byte 3, behind "x" and the two bytes of é. What is left is plain ASCII, so byte
    // and code point offsets agree: "ab" is at 1 to 3 in the range, though its first byte is at 4
    // in the whole text. A caller that scans a part must add the part's own start.
    std::string_view range = std::string_view(text).substr(3, 10);  // " ab, cd\nef"
    std::vector<std::tuple<size_t, size_t, int64_t, int64_t, bool>> seen;
    // This callback returns nothing and the scan runs to the end of the range; the one below
    // returns a bool and can stop it.
    scan_builtin(range, BuiltinPattern::English, [&](const ScannedToken& t) {
        seen.emplace_back(t.byte_start, t.byte_end, t.start, t.end, t.break_before);
    });
    const decltype(seen) expected = {{1, 3, 1, 3, false}, {5, 7, 5, 7, true}, {8, 10, 8, 10, true}};
    EXPECT_EQ(seen, expected);

    // Returning false stops the scan after that run.
    int runs = 0;
    // The text holds five runs: x, ab, cd, ef and gh. The callback returns true for the first and
    // false for the second, so a scan that ignored the answer would leave runs at 5.
    scan_builtin(text, BuiltinPattern::Chinese, [&](const ScannedToken&) { return ++runs < 2; });
    EXPECT_EQ(runs, 2);

    struct Case {
        char32_t c;
        bool english;
        bool chinese;
    };
    // U+4DFF lies one below the first ideograph of the range. The fullwidth percent sign U+FF05
    // belongs to the Chinese class, but the fullwidth full stop U+FF0E does not, although the
    // ASCII full stop does. The underscore is in neither class, unlike in the expression \w.
    const Case cases[] = {{'-', true, false},     {'.', false, true},    {'%', false, true},
                          {'_', false, false},    {0xFF05, false, true}, {0xFF0E, false, false},
                          {0x4DFF, false, false}, {0x3042, false, false}};
    for (const auto& c : cases) {
        // The cast makes the failure message show the code point in hex; a narrow stream does not
        // print a char32_t as a character.
        EXPECT_EQ(is_token_char(c.c, BuiltinPattern::English), c.english) << std::hex << uint32_t(c.c);
        EXPECT_EQ(is_token_char(c.c, BuiltinPattern::Chinese), c.chinese) << std::hex << uint32_t(c.c);
    }
}

TEST(NgramBreak, LineBreaksAndNonWhitespaceBreakOtherWhitespaceDoesNot) {
    struct Case {
        const char* gap;
        bool breaks;
    };
    // One line break or one character that is not whitespace is enough, wherever it stands in the
    // gap: " \n " breaks although spaces surround the line feed. The last row holds U+2009,
    // U+202F, U+205F and U+1680, spaces of three bytes each that must be decoded before they can
    // be judged.
    const Case cases[] = {
        {"\n", true},
        {"\r", true},
        {"\r\n", true},
        {"\v", true},
        {"\f", true},
        {"\xC2\x85", true},  // U+0085
        {"\xE2\x80\xA8", true},
        {"\xE2\x80\xA9", true},  // U+2028, U+2029
        {" \n ", true},
        {",", true},
        {" ; ", true},
        {"\xE2\x80\x8B", true},  // zero-width space is not whitespace
        {"", false},
        {" ", false},
        {"\t", false},
        {" \t  ", false},
        {"\xC2\xA0", false},      // no-break space
        {"\xE3\x80\x80", false},  // ideographic space
        {"\x1C\x1D\x1E\x1F", false},
        {"\xE2\x80\x89\xE2\x80\xAF\xE2\x81\x9F\xE1\x9A\x80", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ngram_break(c.gap), c.breaks) << "gap bytes: " << testing::PrintToString(std::string(c.gap));
        // The scanners decide the same way between two tokens.
        if (*c.gap == 0) continue;
        // The empty gap is left out because "onetwo" is a single token. The other gaps hold no
        // token character of either pattern, so two tokens come out, and the size is asserted
        // before the second one is read.
        for (const std::string& pattern : {ENGLISH_PATTERN, CHINESE_PATTERN}) {
            auto tokens = words_of(std::string("one") + c.gap + "two", pattern);
            ASSERT_EQ(tokens.size(), 2u);
            EXPECT_EQ(std::get<3>(tokens[1]), c.breaks) << testing::PrintToString(std::string(c.gap));
        }
    }
}

// An empty match would give a token without a word, so it ends the tokenization with an error.
// Some patterns show it on the empty text at once, others only in a text that leads to such a
// match.
TEST(CustomPattern, EmptyMatchesFail) {
    // A pattern that matches the empty text fails before any token is produced.
    int seen = 0;
    EXPECT_EQ(error_message(
                  [&] { token_spans("abc def", Tokenizer::of_pattern("\\w*"), [&](const ScannedToken&) { ++seen; }); }),
              EMPTY_MESSAGE);
    EXPECT_EQ(seen, 0);
    // One that matches an empty string only after an "a" fails when that match is reached.
    std::vector<int64_t> starts;
    // At 0 the "b" matches and is reported. At 1 neither branch matches, since the character
    // before is "b". At 2, the end of the text, the character before is "a", so the lookbehind
    // matches nothing and the scan fails. The token at 0 has already reached the callback by then,
    // so a caller must not take the tokens it has for a full result.
    EXPECT_EQ(error_message([&] {
                  token_spans("ba", Tokenizer::of_pattern("b|(?<=a)"),
                              [&](const ScannedToken& s) { starts.push_back(s.start); });
              }),
              EMPTY_MESSAGE);
    EXPECT_EQ(starts, (std::vector<int64_t>{0}));
    EXPECT_EQ(error_message([] { _tokenize_pattern("xxab", Tokenizer::of_pattern("(?<=a)")); }), EMPTY_MESSAGE);
    // Without an "a" no empty match is ever reached.
    EXPECT_TRUE(_tokenize_pattern("xyz", Tokenizer::of_pattern("(?<=a)")).empty());
    // A pattern that does not compile fails with the expression library's own description of the
    // mistake in the message.
    EXPECT_THAT(error_message([] { _tokenize_pattern("x", Tokenizer::of_pattern("(x")); }),
                testing::HasSubstr("missing closing parenthesis"));
}

TEST(CustomPattern, SkipsWhitespaceMatchesAndCountsCodePoints) {
    struct Case {
        const char* pattern;
        std::string text;
        std::vector<Tok> expected;
    };
    // In the first row the line feed is character 7 and the space character 8. Both are matched by
    // \s+ and dropped, yet "three" at 9 gets its break because the gap is measured from the end of
    // "two". The ideographic space at 14 is dropped too but does not break. In the second row a
    // character of four bytes counts as one, so "ab" starts at 2.
    const Case cases[] = {
        // Skipped whitespace matches stay in the gap: the line feed still breaks.
        {"\\s+|\\w+",
         "one two\n three\xE3\x80\x80"
         "four",
         {{"one", 0, 3, false}, {"two", 4, 7, false}, {"three", 9, 14, true}, {"four", 15, 19, false}}},
        {"\\p{L}+", "\xF0\xA0\x80\x80 ab", {{"\xF0\xA0\x80\x80", 0, 1, false}, {"ab", 2, 4, false}}},
        // Custom patterns ignore the Case setting and are matched as written.
        {"[a-z]+", "abC de", {{"ab", 0, 2, false}, {"de", 4, 6, true}}},
        // A match of whitespace and other characters is a token.
        {"\\S+ ?", "a b", {{"a ", 0, 2, false}, {"b", 2, 3, false}}},
    };
    for (const auto& c : cases) EXPECT_EQ(words_of(c.text, c.pattern), c.expected) << c.pattern;
}

// English and Chinese documents take their built-in pattern whatever the settings say. For other
// languages the automatic choice gives the letters pattern, otherwise the user's pattern applies,
// and an empty one falls back to the English pattern.
TEST(PatternChoice, ByLanguageAndSettings) {
    auto english = make_document("e", "", "plain words");
    auto chinese = make_document("c", "", "\xE4\xB8\xAD\xE6\x96\x87 text");
    auto other = make_document("o", "", "\xC3\xA9t\xC3\xA9-mail");
    const std::string custom = "\\w+";
    struct Case {
        const DocPtr& d;
        AnalysisSettings cfg;
        std::string pattern;
    };
    const Case cases[] = {
        {english, with_pattern(custom), ENGLISH_PATTERN},       {chinese, with_pattern(custom), CHINESE_PATTERN},
        {chinese, with_pattern(custom, true), CHINESE_PATTERN}, {other, with_pattern(custom), custom},
        {other, with_pattern(custom, true), LETTERS_PATTERN},   {other, with_pattern(""), ENGLISH_PATTERN},
        {other, AnalysisSettings{}, ENGLISH_PATTERN},           {other, with_pattern(LETTERS_PATTERN), LETTERS_PATTERN},
    };
    for (const auto& c : cases) EXPECT_EQ(document_pattern(*c.d, c.cfg).key(), c.pattern) << c.d->name;
    // The letters pattern's text, as a user's own, is the built-in scan too.
    EXPECT_EQ(document_pattern(*other, with_pattern(LETTERS_PATTERN)).kind(), Tokenizer::Kind::Letters);

    // One Chinese document decides for the Chinese pattern, even beside other languages. Without
    // one, a document in another language gives the letters pattern, and an empty list gives the
    // English one.
    EXPECT_EQ(default_token_pattern({english, other}), LETTERS_PATTERN);
    EXPECT_EQ(default_token_pattern({english, chinese, other}), CHINESE_PATTERN);
    EXPECT_EQ(default_token_pattern({english, chinese}), CHINESE_PATTERN);
    EXPECT_EQ(default_token_pattern({english}), ENGLISH_PATTERN);
    EXPECT_EQ(default_token_pattern({}), ENGLISH_PATTERN);

    // tokenize treats a bare text like a document holding it: English keeps e-mail whole.
    auto as_words = [](const std::string& text, const TokenVector& tokens) {
        std::vector<std::string> out;
        for (const Token& t : tokens) out.emplace_back(t.word(text));
        return out;
    };
    // The custom \w+ would give three words, "an", "e" and "mail". Two come out because the bare
    // text is recognized as English and the custom pattern is passed over.
    EXPECT_EQ(as_words("an e-mail", tokenize("an e-mail", with_pattern(custom))),
              (std::vector<std::string>{"an", "e-mail"}));
    const std::string accented = "\xC3\xA9t\xC3\xA9-mail";
    EXPECT_EQ(as_words(accented, tokenize(accented, with_pattern(custom))),
              (std::vector<std::string>{"\xC3\xA9t\xC3\xA9", "mail"}));
    // The custom pattern reaches the third document alone, where \w+ cuts "été-mail" at the
    // hyphen.
    EXPECT_EQ(token_counts({english, chinese, other}, with_pattern(custom)), (std::vector<int64_t>{2, 2, 2}));
    EXPECT_EQ(token_counts({other}, with_pattern("", true)), (std::vector<int64_t>{1}));  // été-mail
    // Also two tokens, but different ones: the English pattern knows no é, so it finds "t" and
    // "-mail".
    EXPECT_EQ(token_counts({other}, with_pattern("")), (std::vector<int64_t>{2}));
}

// A token's value is what it is counted under. The settings object is carried from step to step,
// so from the second check on case_sensitive stays true and the Lemma check expects the word as
// written.
TEST(TokenValue, FoldsByDefaultAndRefusesOtherModes) {
    const std::string text =
        "Stra\xC3\x9F"
        "e";
    auto tokens = _tokenize_pattern(text, Tokenizer::of_pattern("\\w+"));
    ASSERT_EQ(tokens.size(), 1u);
    AnalysisSettings cfg;
    EXPECT_EQ(token_value(tokens[0], text, cfg), "strasse");
    cfg.case_sensitive = true;
    EXPECT_EQ(token_value(tokens[0], text, cfg), text);
    // A plain text has no lemmas (its tokens count as their words) and no tags.
    cfg.mode = "Lemma";
    EXPECT_EQ(token_value(tokens[0], text, cfg), text);
    cfg.mode = "POS";
    EXPECT_EQ(token_value(tokens[0], text, cfg), "");
    // An unknown mode is an error and does not fall back to Word, which would produce counts under
    // the wrong heading.
    cfg.mode = "Stem";
    EXPECT_EQ(error_message([&] { token_value(tokens[0], text, cfg); }),
              "Count by takes Word, Lemma, POS or Word+POS, not \"Stem\".");
}

// The bound counts tokens over the stored entries, not entries. The sizes are chosen so that one
// step fills the bound exactly and the later ones go over it.
TEST(TokenCacheTest, BoundOfTenEvictsLeastRecentlyUsed) {
    // Makes a text of the given number of one-letter words, so the number is also the document's
    // cost in the cache.
    auto doc = [](const char* name, int words) {
        std::string text;
        for (int i = 0; i < words; ++i) text += "w ";
        return make_document(name, "", text);
    };
    auto a = doc("A", 6), b = doc("B", 4), c = doc("C", 3), big = doc("D", 11), e = doc("E", 4);
    const AnalysisSettings cfg;
    TokenCache cache(10);
    cache.get(a, cfg);
    TokenList b_tokens = cache.get(b, cfg);
    // 6 and 4 make exactly 10, which still fits: eviction starts above the bound, not at it.
    EXPECT_EQ(cache.size(), 10);
    EXPECT_TRUE(cache.contains(*a, Tokenizer::english()));
    EXPECT_TRUE(cache.contains(*b, Tokenizer::english()));

    // 4 + 6 + 3 would be 13, so A, the oldest, leaves and 4 + 3 = 7 stay.
    cache.get(c, cfg);
    EXPECT_EQ(cache.size(), 7);
    EXPECT_FALSE(cache.contains(*a, Tokenizer::english()));

    EXPECT_EQ(cache.get(b, cfg), b_tokens);  // served from the cache and now most recently used
    // A list of 11 tokens could not fit even in an empty cache. It is made and returned but not
    // stored, and nothing is evicted for its sake.
    EXPECT_EQ(cache.get(big, cfg)->size(), 11u);
    EXPECT_FALSE(cache.contains(*big, Tokenizer::english()));
    // Asking whether an entry is present must not count as using it. C is asked about after B
    // here, and if that refreshed its place, B would be the one to leave in the next step.
    EXPECT_TRUE(cache.contains(*b, Tokenizer::english()));
    EXPECT_TRUE(cache.contains(*c, Tokenizer::english()));
    EXPECT_EQ(cache.size(), 7);

    // C is now the least recently used: it leaves first, B stays.
    cache.get(e, cfg);
    // 7 + 4 = 11 is over the bound by one, so C with its 3 tokens goes and 8 remain. Eviction
    // stops there, with B kept.
    EXPECT_FALSE(cache.contains(*c, Tokenizer::english()));
    EXPECT_TRUE(cache.contains(*b, Tokenizer::english()));
    EXPECT_EQ(cache.size(), 8);
}

TEST(TokenCacheTest, EntriesAreByIdentityAndHoldTheirDocuments) {
    auto first = make_document("x", "", "same words here");
    auto second = make_document("y", "", "same words here");
    const AnalysisSettings cfg;
    TokenCache cache;
    TokenList one = cache.get(first, cfg);
    TokenList two = cache.get(second, cfg);
    // The comparison is of pointers: both lists hold the same three words, but equal texts in two
    // documents do not share an entry.
    EXPECT_NE(one, two);
    EXPECT_EQ(cache.entry_count(), 2u);
    EXPECT_EQ(cache.size(), 6);

    // The cache keeps a document alive while its entry lives.
    std::weak_ptr<Document> watch = first;
    // From here the cache holds the remaining reference to the first document. If it kept a bare
    // address instead, a new document could later appear at that address and be given the old
    // tokens.
    first.reset();
    EXPECT_FALSE(watch.expired());

    // The key is the document and its pattern, not the Case setting.
    AnalysisSettings case_sensitive;
    case_sensitive.case_sensitive = true;
    // Tokens hold offsets and no folded text, so one list serves both Case settings and folding is
    // left to token_value.
    EXPECT_EQ(cache.get(second, case_sensitive), two);
    EXPECT_EQ(cache.entry_count(), 2u);

    // A failed tokenization caches nothing.
    auto other = make_document("o", "", "\xC3\xA9t\xC3\xA9");
    // The text must be in neither English nor Chinese for the custom pattern to be used at all;
    // \w* then fails on the empty text. The unchanged count shows that no half-made entry stays
    // behind.
    EXPECT_THROW(cache.get(other, with_pattern("\\w*")), Error);
    EXPECT_EQ(cache.entry_count(), 2u);
}

TEST(Prepare, PairsInRequestOrderWithOrWithoutCache) {
    auto a = make_document("a", "", "alpha beta");
    auto b = make_document("b", "", "\xE4\xB8\xAD\xE6\x96\x87\xE3\x80\x82\xE4\xB8\xAD");
    const AnalysisSettings cfg;
    TokenCache cache;
    // The cast gives both elements one type, without which the loop's list could not be deduced. A
    // null cache means that prepare tokenizes afresh and stores nothing.
    for (TokenCache* used : {static_cast<TokenCache*>(nullptr), &cache}) {
        Prepared p = prepare({b, a}, cfg, used);
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(p[0].first, b);
        EXPECT_EQ(p[1].first, a);
        EXPECT_EQ(p[0].second->size(), 2u);
        EXPECT_EQ(p[1].second->size(), 2u);
    }
    // Compared as pointers: with a cache, prepare hands out the cache's own list and not a copy of
    // it.
    EXPECT_EQ(prepare({a}, cfg, &cache)[0].second, cache.get(a, cfg));
    EXPECT_EQ(cache.entry_count(), 2u);
}

// The vector is filled again and again, and its old contents must not show through. The reference
// is a separate list collected from token_spans, and a fresh vector is compared as well.
TEST(TokenizeInto, ReusedVectorHoldsOnlyTheNewTextsTokens) {
    std::string large;
    // Where i is divisible by 7 the word is followed by a full stop and a line feed, otherwise by
    // a space, so the long text has tokens with and without a break.
    for (int i = 0; i < 20000; ++i) large += "w" + std::to_string(i) + (i % 7 ? " " : ".\n");
    const std::string custom = "[a-z]+";
    struct Case {
        std::string text;
        std::string pattern;
    };
    // The order matters: short and empty texts follow the long one, so tokens left over from 20000
    // words would show as a wrong size.
    const Case cases[] = {{large, ENGLISH_PATTERN}, {"two words", ENGLISH_PATTERN},
                          {large, custom},          {"", ENGLISH_PATTERN},
                          {"b.\nc d", custom},      {"\xE4\xB8\xAD\xE6\x96\x87 x", CHINESE_PATTERN}};
    TokenVector reused;
    for (const auto& c : cases) {
        const Tokenizer tokenizer = Tokenizer::of_pattern(c.pattern);
        std::vector<ScannedToken> expected;
        token_spans(c.text, tokenizer, [&](const ScannedToken& s) { expected.push_back(s); });
        tokenize_into(c.text, tokenizer, reused);
        const TokenVector fresh = _tokenize_pattern(c.text, tokenizer);
        ASSERT_EQ(reused.size(), expected.size()) << c.text.substr(0, 20);
        ASSERT_EQ(fresh.size(), expected.size()) << c.text.substr(0, 20);
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(reused[i].byte_start, expected[i].byte_start);
            // Scanned offsets are 64 bits wide and stored ones 32, so the expected value is
            // narrowed before the comparison.
            EXPECT_EQ(reused[i].end, static_cast<uint32_t>(expected[i].end));
            EXPECT_EQ(fresh[i].byte_end, reused[i].byte_end);
            EXPECT_EQ(fresh[i].start, reused[i].start);
            EXPECT_EQ(fresh[i].break_before, reused[i].break_before);
        }
    }
}

namespace {

// Every member of a corpus archive, read whole.
std::vector<std::string> archive_texts(const std::filesystem::path& path) {
    std::vector<std::string> texts;
    int error = 0;
    // The deleter closes the archive on each way out. It is declared before the member handles,
    // which are closed within their own loop pass and so before the archive they read from.
    std::unique_ptr<zip_t, decltype(&zip_close)> archive(zip_open(path.c_str(), ZIP_RDONLY, &error), zip_close);
    if (!archive) return texts;
    zip_int64_t n = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        // Directory entries and empty files have size 0 and give no text. A member that cannot be
        // described, opened or read in full is passed over too, so the caller has to check how
        // many texts it got.
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || st.size == 0) continue;
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> f(
            zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0), zip_fclose);
        if (!f) continue;
        std::string bytes(st.size, '\0');
        if (zip_fread(f.get(), bytes.data(), st.size) != static_cast<zip_int64_t>(st.size)) continue;
        texts.push_back(std::move(bytes));
    }
    return texts;
}

bool valid_utf8(const std::string& text) {
    try {
        // The expression matches at the start of whatever text it is given, so the search costs
        // little beyond the library's check of the text's encoding, and an Error is taken to mean
        // broken UTF-8.
        rx("^")->search(text);
        return true;
    } catch (const Error&) {
        return false;
    }
}

}  // namespace

// Two independent ways to the same tokens: the hand-written scanner and the library's matches must
// agree in number, offsets and breaks on each text.
TEST(BuiltinScanner, SameTokensAsTheExpressionLibraryOverRealTexts) {
    REQUIRE_CORPUS(udhr, "udhr2.zip");
    REQUIRE_CORPUS(sinica, "sinica_treebank.zip");
    auto texts = archive_texts(udhr);
    for (auto& t : archive_texts(sinica)) texts.push_back(std::move(t));
    ASSERT_GT(texts.size(), 300u);
    // The library's walk over the same classes, with breaks judged on the gaps between its matches.
    const std::pair<const std::string&, std::string> pairs[] = {{ENGLISH_PATTERN, ENGLISH_PATTERN},
                                                                {CHINESE_PATTERN, CHINESE_AS_EXPRESSION}};
    size_t checked = 0;
    for (const std::string& text : texts) {
        if (!valid_utf8(text)) continue;
        ++checked;
        for (const auto& [builtin, expression] : pairs) {
            // The exact built-in text selects the scanner here, while iter_spans below goes to the
            // library directly. Passing the second spelling to of_pattern would compare the
            // library with itself.
            TokenVector scanned = _tokenize_pattern(text, Tokenizer::of_pattern(builtin));
            std::vector<Span> spans = iter_spans(*rx(expression), text);
            ASSERT_EQ(scanned.size(), spans.size()) << builtin << " over " << text.substr(0, 60);
            size_t previous_end = 0;
            for (size_t i = 0; i < spans.size(); ++i) {
                // A span's text is a view into the searched text, so the distance between the two
                // pointers is the byte offset.
                auto byte_start = static_cast<size_t>(spans[i].text.data() - text.data());
                auto byte_end = byte_start + spans[i].text.size();
                // The gap begins at 0 for the first token and at the end of the match before for
                // the later ones. The end is moved forward only after the gap has been judged.
                bool breaks = ngram_break(std::string_view(text).substr(previous_end, byte_start - previous_end));
                previous_end = byte_end;
                ASSERT_EQ(fields(scanned[i]), std::make_tuple(uint32_t(byte_start), uint32_t(byte_end),
                                                              uint32_t(spans[i].start), uint32_t(spans[i].end), breaks))
                    << builtin << " token " << i << " over " << text.substr(0, 60);
            }
        }
    }
    // Guards against a run in which so many texts were skipped as broken that the comparison
    // proved little.
    EXPECT_GT(checked, 300u);
}
