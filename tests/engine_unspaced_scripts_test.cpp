// Scripts written without spaces between words: with "Segment into words" on, runs of Japanese
// (kana and kanji), Thai, Lao, Khmer and Myanmar are cut by the library's dictionaries as Chinese
// runs are, with the user's own words taken first; with it off, the note says they were counted
// in runs and how to cut them.
#include <gtest/gtest.h>

#include <unicode/uchar.h>

#include <string>
#include <vector>

#include "analysis_fixtures.h"
#include "cli_run.h"
#include "engine/analysis/analyze.h"
#include "engine/analysis/pattern_note.h"
#include "engine/analysis/wordlist.h"
#include "engine/counting/list_cache.h"
#include "engine/files/segment_dictionary.h"
#include "engine/text/han.h"
#include "engine/text/letters.h"
#include "engine/text/token_cache.h"
#include "engine/text/utf8.h"
#include "error_message.h"
#include "test_support.h"

using namespace tess;

namespace {

using Strings = std::vector<std::string>;

// With auto_pattern on, the pattern follows the document's language, and segment decides whether
// runs are cut into words. A null dictionary means that the user gave no words of their own.
AnalysisSettings following(bool segment, SegmentWordsPtr words = {}) {
    AnalysisSettings cfg;
    cfg.auto_pattern = true;
    cfg.segment = segment;
    cfg.segment_dictionary = std::move(words);
    return cfg;
}

SegmentWordsPtr user_words(Strings words) { return std::make_shared<const SegmentWords>(std::move(words)); }

// The tokenizer is worked out anew for each document, since the same settings lead to different
// patterns in different languages.
Strings words_of(const Document& d, const AnalysisSettings& cfg) {
    Strings out;
    for (const Token& t : _tokenize_pattern(d.text, document_pattern(d, cfg))) out.emplace_back(t.word(d.text));
    return out;
}

bool has(const Strings& list, const std::string& word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

// The first character of `word` that is whitespace, punctuation or a symbol; empty when none.
// The Chinese pattern's full stop and percent signs, which a figure holds, are token characters.
std::string gap_character(std::string_view word) {
    // Decoding moves p behind the character, so at and p enclose its bytes and the offending
    // character can be shown whole in a failure message.
    const char* p = word.data();
    const char* const end = p + word.size();
    while (p < end) {
        const char* at = p;
        const auto c = static_cast<UChar32>(utf8::next(p, end));
        if (c == '.' || c == '%' || c == 0xFF05) continue;
        // Control characters are asked for by themselves: tab and line feed belong to Unicode's
        // control category and not to its separators, so the space mask would miss them.
        if (U_GET_GC_MASK(c) & (U_GC_Z_MASK | U_GC_P_MASK | U_GC_S_MASK | U_GC_CC_MASK)) return std::string(at, p);
    }
    return {};
}

// Index 1 is the second column, the same one that the command line test cuts out of its output.
Strings terms(const ResultTable& t) { return testing_support::text_column(t, 1); }

}  // namespace

TEST(UnspacedScripts, RunsAreCutIntoWordsAndKnownWordsFoundWhole) {
    // An empty text means that the corpus is absent. One member is asked for on behalf of the
    // others, as they come from the same archive.
    if (testing_support::udhr_text("tha.txt").empty()) GTEST_SKIP() << "shared corpus udhr2.zip is not present";
    struct Case {
        const char* member;
        const char* language;
        Strings known;
    };
    // The Japanese text is classed as Chinese, so kana must be cut under that language too, while
    // the other four scripts come in under Other.
    const Case cases[] = {
        {"jpn.txt", "Chinese", {"人権", "宣言", "すべて", "権利"}},
        {"tha.txt", "Other", {"สิทธิ", "มนุษย์", "เสรีภาพ"}},
        {"lao.txt", "Other", {"ສິດ", "ມະນຸດ"}},
        {"khm.txt", "Other", {"សិទ្ធិ", "មនុស្ស"}},
        {"mya.txt", "Other", {"လူ", "လွတ်လပ်"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        const auto d = make_document(c.member, "", testing_support::udhr_text(c.member));
        ASSERT_EQ(d->language(), c.language);
        const AnalysisSettings on = following(true);
        EXPECT_TRUE(document_pattern(*d, on).makes_words());
        const TokenVector tokens = _tokenize_pattern(d->text, document_pattern(*d, on));
        const Strings words = words_of(*d, on);
        const Strings runs = words_of(*d, following(false));
        // Merely having more words would also be met by a few stray cuts; more than twice as many
        // shows that cutting happens throughout the text.
        EXPECT_GT(words.size(), runs.size() * 2) << words.size() << " words, " << runs.size() << " runs";
        for (const auto& known : c.known) EXPECT_TRUE(has(words, known)) << known;
        for (const auto& known : c.known) EXPECT_FALSE(has(runs, known) && words.size() < runs.size()) << known;
        for (size_t i = 0; i < tokens.size(); ++i) {
            const std::string_view word = tokens[i].word(d->text);
            EXPECT_EQ(gap_character(word), "") << word;
            // Ties the two kinds of offsets together: the word is read by bytes and the slice by
            // code points, and both must give the same text.
            EXPECT_EQ(word, d->slice(tokens[i].start, tokens[i].end));
            // Words of one run follow each other without a gap.
            if (i > 0 && tokens[i - 1].byte_end != tokens[i].byte_start) {
                // Two cases: where bytes lie between two tokens, the gap decides the break as it
                // does for unsegmented text. Where the tokens touch, they are words of one run and
                // an N-gram may go across them.
                EXPECT_EQ(tokens[i].break_before,
                          ngram_break(std::string_view(d->text).substr(tokens[i - 1].byte_end,
                                                                       tokens[i].byte_start - tokens[i - 1].byte_end)));
            } else if (i > 0) {
                EXPECT_FALSE(tokens[i].break_before) << word;
            }
        }
    }
}

TEST(UnspacedScripts, WordsOfARunJoinIntoTheRunAndOtherScriptsKeepTheirWords) {
    if (testing_support::udhr_text("tha.txt").empty()) GTEST_SKIP() << "shared corpus udhr2.zip is not present";
    // These texts go through the same settings but must come out uncut. Korean is among them,
    // since it puts spaces between its words.
    const Strings spaced = {"rus.txt", "deu.txt", "kor.txt", "hin.txt"};
    for (const char* member :
         {"tha.txt", "lao.txt", "khm.txt", "mya.txt", "rus.txt", "deu.txt", "kor.txt", "hin.txt"}) {
        SCOPED_TRACE(member);
        const auto d = make_document(member, "", testing_support::udhr_text(member));
        const TokenVector runs = _tokenize_pattern(d->text, document_pattern(*d, following(false)));
        const TokenVector words = _tokenize_pattern(d->text, document_pattern(*d, following(true)));
        // Each run of the letters pattern is cut into words that cover it exactly.
        size_t w = 0;
        // Walks both lists together. A run from byte 0 to 30 cut at 12 gives the words 0 to 12 and
        // 12 to 30: the inner loop takes one step, because 12 is below 30, and stops at the word
        // that ends with the run. The step after it moves w to the first word of the next run.
        for (const Token& run : runs) {
            ASSERT_LT(w, words.size());
            EXPECT_EQ(words[w].byte_start, run.byte_start);
            // Cutting must not lose the break in front of a run; it passes to the run's first
            // word.
            EXPECT_EQ(words[w].break_before, run.break_before);
            while (w < words.size() && words[w].byte_end < run.byte_end) {
                EXPECT_EQ(words[w].byte_end, words[w + 1].byte_start);
                ++w;
            }
            ASSERT_LT(w, words.size());
            EXPECT_EQ(words[w].byte_end, run.byte_end);
            ++w;
        }
        // Words left over would lie outside the runs of the letters pattern.
        EXPECT_EQ(w, words.size());
        // Scripts written with spaces keep the letters pattern's words.
        if (has(spaced, member)) {
            EXPECT_EQ(words.size(), runs.size());
        } else {
            EXPECT_GT(words.size(), runs.size() * 2);
        }
    }
}

TEST(UnspacedScripts, TheNoteSaysTextsWereCountedInRunsUntilSegmentationIsOn) {
    const std::string thai = testing_support::udhr_text("tha.txt");
    if (thai.empty()) GTEST_SKIP() << "shared corpus udhr2.zip is not present";
    const Docs docs = {make_document("tha.txt", "", thai),
                       make_document("jpn.txt", "", testing_support::udhr_text("jpn.txt")),
                       make_document("rus.txt", "", testing_support::udhr_text("rus.txt")),
                       make_document("cmn.txt", "", testing_support::udhr_text("cmn_hans.txt"))};
    // Begins with a space because it is appended to the rest of a table's note. The count is 2,
    // for Thai and Japanese; the Russian and Chinese documents are not counted.
    const std::string two =
        " 2 texts are written in scripts without spaces between words (Japanese, Thai, Lao, Khmer or Myanmar) and "
        "were counted in runs between spaces and punctuation, not in words: turn on Segment into words (under Show "
        "Settings, or --segment) to cut them into words.";
    AnalysisSettings off = following(false);
    // The query serves the actions further down, which look for a term; it has no part in the
    // sentence under test.
    off.query = "人";
    ListCache cache;
    EXPECT_TRUE(fast_list(docs, off, cache).note.ends_with("stay within files." + two));
    for (const char* action : {"Search", "Collocation", "Distribution"})
        EXPECT_TRUE(analyze(action, docs, {}, off).note.ends_with(two)) << action;
    // One text takes the singular wording, so the number is not simply put into the plural
    // sentence.
    EXPECT_TRUE(tokenization_notes({docs[0]}, off).starts_with(" 1 text is written in a script without spaces"));
    // Chinese and Russian texts need no word of it; segmented texts and a user's own pattern neither.
    EXPECT_EQ(tokenization_notes({docs[2], docs[3]}, off), "");
    EXPECT_EQ(tokenization_notes(docs, following(true)), "");
    // The copy still has segmentation off, so it is the user's own pattern alone that silences the
    // note.
    AnalysisSettings own = off;
    own.auto_pattern = false;
    own.token_pattern = "\\S+";
    EXPECT_EQ(tokenization_notes({docs[0]}, own), "");
}

// The scan steps over characters by their lead byte; it must answer as decoding each one would.
TEST(UnspacedScripts, TheScanAnswersAsDecodingEveryCharacterWould) {
    // The slow but plain reference: decode each character and test it. Belonging to one of the
    // scripts is not enough; the character must also be a letter, mark or digit, so a sign of the
    // script standing alone gives false.
    const auto decoded = [](std::string_view text) {
        const char* p = text.data();
        const char* const end = p + text.size();
        while (p < end) {
            const char32_t c = utf8::next(p, end);
            if ((is_kana(c) || is_southeast_asian_unspaced(c)) && is_letter_mark_or_digit(c)) return true;
        }
        return false;
    };
    // Every character outside the surrogates up to the first supplementary planes, alone and
    // behind ideographs and ASCII, which the scan skips in other ways.
    for (char32_t c = 0x80; c < 0x20000; ++c) {
        // Surrogates are not characters in their own right and have no valid UTF-8 form, so no
        // text can be built from them.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string alone;
        utf8::append(alone, c);
        const std::string behind = "word 人权" + alone + "权";
        // Asserted rather than expected: a fault in the stepping could fail for a large part of
        // the 128,896 characters tried, and the test stops at the first.
        ASSERT_EQ(holds_unspaced_script(alone), decoded(alone)) << "U+" << std::hex << static_cast<uint32_t>(c);
        ASSERT_EQ(holds_unspaced_script(behind), decoded(behind)) << "U+" << std::hex << static_cast<uint32_t>(c);
    }
    // Running text puts the scripts among spaces, punctuation and line ends, which the built
    // strings do not. The loop above needs no corpus, so a missing member is passed over without
    // skipping the test.
    for (const char* member : {"tha.txt", "lao.txt", "khm.txt", "mya.txt", "jpn.txt", "cmn_hans.txt", "kor.txt",
                               "rus.txt", "eng.txt", "amh.txt", "hin.txt"}) {
        const std::string text = testing_support::udhr_text(member);
        if (text.empty()) continue;  // the shared corpus is absent
        EXPECT_EQ(holds_unspaced_script(text), decoded(text)) << member;
    }
}

TEST(SegmentDictionary, TheUsersWordsAreTakenWholeFirst) {
    const auto zh = make_document("zh.txt", "", "我们研究人工智能和机器学习。人工智能很热门。");
    const auto th = make_document("th.txt", "", "ปฏิญญาสากลว่าด้วยสิทธิมนุษยชน");
    ASSERT_EQ(th->language(), "Other");
    // The library's dictionary alone cuts the terms apart.
    EXPECT_FALSE(has(words_of(*zh, following(true)), "人工智能"));
    EXPECT_FALSE(has(words_of(*th, following(true)), "สิทธิมนุษยชน"));

    // "人工" is the beginning of "人工智能" and stands before it in the list, so taking the first word
    // that fits would give the wrong cut. The empty string and the lone byte FF are there to be
    // dropped.
    const auto words = user_words({"机器学习", "人工", "人工智能", "สิทธิมนุษยชน", "", "\xFF"});
    // Kept in byte order, without the empty and the broken word.
    EXPECT_EQ(words->words(), (Strings{"สิทธิมนุษยชน", "人工", "人工智能", "机器学习"}));
    const AnalysisSettings on = following(true, words);
    const Strings zh_words = words_of(*zh, on);
    EXPECT_TRUE(has(zh_words, "人工智能"));  // the longest of the user's words that begins there
    EXPECT_TRUE(has(zh_words, "机器学习"));
    EXPECT_TRUE(has(zh_words, "我们"));  // the stretches between go to the library
    // Both times that 人工 occurs in the text, 智能 follows it, so the longer word must win in both
    // places.
    EXPECT_FALSE(has(zh_words, "人工"));
    EXPECT_EQ(words_of(*th, on).back(), "สิทธิมนุษยชน");
    // Off, the dictionary changes nothing.
    EXPECT_EQ(words_of(*zh, following(false, words)), words_of(*zh, following(false)));

    // The words are part of every key, and a list of the same words in another order is the same.
    const Tokenizer with = document_pattern(*zh, on);
    EXPECT_NE(with.key(), document_pattern(*zh, following(true)).key());
    // The four words are the same ones that remain of the six given above, in another order;
    // sorting them first makes the keys equal.
    EXPECT_EQ(with.key(),
              document_pattern(*zh, following(true, user_words({"สิทธิมนุษยชน", "人工智能", "人工", "机器学习"}))).key());
    EXPECT_NE(with.key(), document_pattern(*zh, following(true, user_words({"人工智能"}))).key());
    TokenCache tokens;
    EXPECT_EQ(tokens.get(zh, following(true))->size(), tokens.get(zh, following(true))->size());
    const size_t with_words = tokens.get(zh, on)->size();
    // Four requests, of which three use no dictionary, leave two entries: one for the library's
    // cutting and one for the user's words. The words joined by the dictionary make its list the
    // shorter one.
    EXPECT_EQ(tokens.entry_count(), 2u);
    EXPECT_LT(with_words, tokens.get(zh, following(true))->size());
    ListCache lists;
    // Both lists are made through one cache on purpose. If the dictionary were not part of the
    // key, the second request would get the first one's table.
    const ResultTable plain = fast_list({zh, th}, following(true), lists);
    const ResultTable listed = fast_list({zh, th}, on, lists);
    EXPECT_TRUE(has(terms(listed), "人工智能"));
    EXPECT_FALSE(has(terms(plain), "人工智能"));
    EXPECT_NE(list_key({zh}, on), list_key({zh}, following(true)));
    // A drill-down from the list finds the places it counted.
    AnalysisSettings drill = on;
    drill.query = "人工智能";
    drill.term_tokens = Strings{"人工智能"};
    // The term stands once in each of the two Chinese sentences, hence two rows. The search has to
    // cut the text with the same dictionary, or no token would equal the term.
    EXPECT_EQ(analyze("Search", {zh, th}, {}, drill).rows.size(), 2u);
}

TEST(SegmentDictionary, AListIsReadOneWordALineAndAMalformedOneRefused) {
    // The byte order mark, the carriage returns, the blank line and the spaces around a word are
    // all dropped. "3.5%" and "COVID-19" pass although they hold signs. Unlike the SegmentWords
    // constructor, which leaves out a broken word silently, the reader refuses a bad list as a
    // whole.
    const auto read =
        segment_words_from_text("\xEF\xBB\xBF人工智能\r\n\n  机器学习  \r\n3.5%\nCOVID-19\n", "terms.txt");
    EXPECT_EQ(read->words(), (Strings{"3.5%", "COVID-19", "人工智能", "机器学习"}));
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    };
    // The offset in the first message counts bytes from 0: two characters of three bytes and a
    // line feed take up 0 to 6, so the bad byte is at 7. Line numbers count from 1.
    const Case cases[] = {
        {"not UTF-8", "人工\n\xB9\xFA\n",
         "The segmentation dictionary \"t.txt\" is not UTF-8 text (the byte at offset 7 cannot start a character); "
         "save it as UTF-8 and choose it again."},
        {"two words on a line", "人工\n机器 学习\n",
         "Line 2 of the segmentation dictionary \"t.txt\" holds more than one word; give one word per line."},
        {"punctuation", "人工，智能\n",
         "Line 1 of the segmentation dictionary \"t.txt\" holds \"，\", which is no letter or digit; a word of the "
         "list holds only letters, marks and digits."},
        {"nothing but blank lines", " \n\r\n\t\n",
         "The segmentation dictionary \"t.txt\" holds no word; give one word per line."},
        {"empty", "", "The segmentation dictionary \"t.txt\" holds no word; give one word per line."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testing_support::error_message([&] { segment_words_from_text(c.bytes, "t.txt"); }), c.message)
            << c.what;
    // A file that cannot be opened is reported with its path and the system's reason, apart from
    // the messages about a list's contents.
    EXPECT_EQ(testing_support::error_message([] { read_segment_dictionary("/no/such/terms.txt"); }),
              "/no/such/terms.txt: No such file or directory.");
}

TEST(SegmentDictionary, TheCommandLineTakesItAndRefusesAMalformedOne) {
    testing_support::TempDir dir;
    const std::string text = dir.write("zh.txt", "我们研究人工智能和机器学习。").string();
    const std::string terms_file = dir.write("terms.txt", "人工智能\n机器学习\n").string();
    // No --segment is given: naming a dictionary has to switch segmentation on by itself, or its
    // words would have no effect.
    auto r = testing_support::cli({"list", "--format", "tsv", "--segment-dictionary", terms_file, text});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto cells = [](const std::string& out) {
        Strings firsts;
        for (const auto& line : testing_support::lines_of(out)) {
            const auto tab = line.find('\t');
            // Takes the field between the first and second tab: in "1", tab, "人工智能", tab, "2" the
            // tabs are at bytes 1 and 14, so 12 bytes from 2 on are taken. A line without tabs
            // comes back whole, as the unsigned sums wrap around to 0 for the start and to the
            // largest length.
            const auto second = line.find('\t', tab + 1);
            firsts.push_back(line.substr(tab + 1, second - tab - 1));
        }
        return firsts;
    };
    EXPECT_TRUE(has(cells(r.out), "人工智能")) << r.out;
    EXPECT_TRUE(has(cells(r.out), "我们"));  // the dictionary asks for segmentation
    const std::string bad = dir.write("bad.txt", "人工 智能\n").string();
    // The malformed list stops the command before it prints a table: standard output stays empty,
    // and the error names the file by the path that was given.
    r = testing_support::cli({"list", "--segment-dictionary", bad, text});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Line 1 of the segmentation dictionary \"" + bad +
                         "\" holds more than one word; give one word per line.\n");
}
