// Annotated texts: each form is read into exactly its tokens, with their tags and lemmas; the text
// is the words as prose; malformed lines name their number; tokens carry the breaks a plain text
// would have at sentence ends and around punctuation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/annotated_tokens.h"
#include "engine/text/annotation_formats.h"
#include "engine/text/tagged_text.h"
#include "engine/text/token_pattern.h"
#include "engine/text/tokenize.h"
#include "error_message.h"

using namespace tess;
using testing_support::error_message;

namespace {

// The defaults let a case name only what it varies. A CoNLL-U case that picks its column has to
// write out the separator as well, because the column comes third.
AnnotationChoice choice(AnnotationKind kind, std::string separator = "_", TagColumn column = TagColumn::upos) {
    return {.kind = kind, .tag_separator = std::move(separator), .tag_column = column};
}

// "word/TAG/lemma" for each token, joined by spaces: a readable picture of an annotation.
std::string picture(const AnnotatedText& a) {
    // Nothing is escaped, so a picture is read from its right end: "and/or/CJC/" is the word
    // "and/or" with the tag CJC and no lemma. An empty tag or lemma keeps its slash, so "word//"
    // has neither.
    std::string out;
    for (size_t i = 0; i < a.annotation->tokens.size(); ++i) {
        if (i) out += ' ';
        out += std::string(a.annotation->word(i)) + "/" + std::string(a.annotation->pos(i)) + "/" +
               std::string(a.annotation->lemma(i));
    }
    return out;
}

// The text and the picture are both needed. The picture joins tokens with spaces whatever stood
// between them, so a sentence break shows only in the text, as a line feed; tags and lemmas show
// only in the picture.
struct FormatCase {
    const char* label;
    AnnotationChoice how;
    std::string input;
    std::string text;     // the document's text
    std::string picture;  // its tokens
};

TEST(AnnotatedFormats, EachFormReadsIntoItsTokensTagsAndLemmas) {
    // A word never becomes empty by splitting. "tagless_" gives the word "tagless" with an empty
    // tag, "_" alone stays a word because nothing stands before the separator, and "__" splits at
    // its second underscore into the word "_" and an empty tag.
    const auto inl = choice(AnnotationKind::inline_tags);
    // A missing column reads as empty and columns past the third are dropped. A line starting with
    // "<" is a token if it has further columns, as "<", SYM, "<" does. Otherwise an opening or
    // closing element ends the sentence, while "<g/>", a comment or "<3" is passed over and leaves
    // its neighbours in one sentence. Several breaks in a row, such as "</s>" followed by "<s>",
    // give a single line feed.
    const auto vrt = choice(AnnotationKind::vertical);
    const auto con = choice(AnnotationKind::conllu);
    const std::vector<FormatCase> cases = {
        {"inline: the last separator splits", inl, "New_York_NP0 is_VBZ big_AJ0 ._PUN", "New_York is big .",
         "New_York/NP0/ is/VBZ/ big/AJ0/ ./PUN/"},
        {"inline: a token without separator, an empty tag, a lone underscore", inl, "word tagless_ _ __",
         "word tagless _ _", "word// tagless// _// _//"},
        {"inline: a line break ends a sentence, blank lines are nothing", inl, "The_AT0 cat_NN1\r\n\r\n  sat_VVD\n",
         "The cat\nsat", "The/AT0/ cat/NN1/ sat/VVD/"},
        {"inline: another separator", choice(AnnotationKind::inline_tags, "/"), "and/or/CJC 3/4/CRD", "and/or 3/4",
         "and/or/CJC/ 3/4/CRD/"},
        {"inline: a separator beyond ASCII", choice(AnnotationKind::inline_tags, "\xC2\xA7"), "caf\xC3\xA9\xC2\xA7NN1",
         "caf\xC3\xA9", "caf\xC3\xA9/NN1/"},
        {"vertical: columns, missing and extra ones", vrt, "The\tAT0\tthe\ncats\tNN2\tcat\textra\t1\nsat\nmat\tNN1\n",
         "The cats sat mat", "The/AT0/the cats/NN2/cat sat// mat/NN1/"},
        {"vertical: blank lines and elements end sentences", vrt,
         "<text id=\"1\">\n<s>\nA\tAT0\ta\n</s>\n<s n=\"2\">\nB\tNP0\tb\n\n\nC\tNP0\tc\n<p>\nD\tNP0\td\n</text>\n",
         "A\nB\nC\nD", "A/AT0/a B/NP0/b C/NP0/c D/NP0/d"},
        {"vertical: empty elements, comments and other lines with < are skipped", vrt,
         "a\tX\n<g/>\nb\tX\n<!-- note -->\n<?xml version=\"1.0\"?>\n<3\nc\tX\n", "a b c", "a/X/ b/X/ c/X/"},
        {"vertical: a token that begins with < has its columns", vrt, "<\tSYM\t<\nx\tNN1\tx\n", "< x",
         "</SYM/< x/NN1/x"},
        {"vertical: CRLF, CR alone and spaces around fields", vrt, " a \t X \t aa \r\nb\tY\tbb\rc\tZ\tcc", "a b c",
         "a/X/aa b/Y/bb c/Z/cc"},
        {"vertical: a word with a space inside", vrt, "New York\tNP0\tNew York\n", "New York", "New York/NP0/New York"},
        {"conllu: comments, multiword tokens, empty nodes, sentences", con,
         "# sent_id = 1\n# text = Don't go.\n1-2\tDon't\t_\t_\t_\t_\t_\t_\t_\t_\n1\tDo\tdo\tAUX\tVBP\t_\t3\taux\t_\t_\n"
         "2\tn't\tnot\tPART\tRB\t_\t3\tadvmod\t_\t_\n2.1\tgo\tgo\tVERB\t_\t_\t_\t_\t0:root\t_\n"
         "3\tgo\tgo\tVERB\tVB\t_\t0\troot\t_\t_\n4\t.\t.\tPUNCT\t.\t_\t3\tpunct\t_\t_\n\n"
         "1\tYes\t_\tINTJ\tUH\t_\t0\troot\t_\t_\n",
         "Do n't go .\nYes", "Do/AUX/do n't/PART/not go/VERB/go ./PUNCT/. Yes/INTJ/"},
        {"conllu: the tag from XPOS, an underscore token and unspecified fields",
         choice(AnnotationKind::conllu, "_", TagColumn::xpos),
         "1\t_\t_\tPUNCT\t_\t_\t0\troot\t_\t_\n2\tx\t_\t_\tNN\t_\t1\tdep\t_\t_\n", "_ x", "_//_ x/NN/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const AnnotatedText a = read_annotated(c.input, c.how, "t.txt");
        EXPECT_EQ(a.text, c.text);
        EXPECT_EQ(picture(a), c.picture);
    }
}

TEST(AnnotatedFormats, MalformedLinesNameTheTextAndTheLine) {
    // The CoNLL-U cases are named "c.vrt" too: the name in a message is the one passed in,
    // whatever the format.
    const struct {
        const char* label;
        AnnotationChoice how;
        std::string input;
        std::string message;
    } cases[] = {
        {"vertical: an empty word", choice(AnnotationKind::vertical), "a\tX\n\n\tNN1\tlemma\n",
         "c.vrt: line 3 has no word before its first tab; a vertical text gives the word first on each line."},
        {"vertical: a word of spaces", choice(AnnotationKind::vertical), "a\n  \t X\n",
         "c.vrt: line 2 has no word before its first tab; a vertical text gives the word first on each line."},
        {"conllu: too few columns", choice(AnnotationKind::conllu), "# c\n1\ta\ta\tX\n",
         "c.vrt: line 2 has 4 columns; a CoNLL-U token line has 10, separated by tabs."},
        {"conllu: one column", choice(AnnotationKind::conllu), "1 a a X\n",
         "c.vrt: line 1 has 1 column; a CoNLL-U token line has 10, separated by tabs."},
        {"conllu: too many columns", choice(AnnotationKind::conllu), "1\ta\ta\tX\t_\t_\t0\troot\t_\t_\textra\n",
         "c.vrt: line 1 has more than 10 columns; a CoNLL-U token line has 10, separated by tabs."},
        {"conllu: no ID", choice(AnnotationKind::conllu), "\r\nx\ta\ta\tX\t_\t_\t0\troot\t_\t_\r\n",
         "c.vrt: line 2 does not begin with a token number (ID), as a CoNLL-U token line does."},
        {"conllu: an empty FORM", choice(AnnotationKind::conllu), "1\t \ta\tX\t_\t_\t0\troot\t_\t_\n",
         "c.vrt: line 1 has an empty FORM column."},
        {"inline: a separator of two characters", choice(AnnotationKind::inline_tags, "__"), "a__B",
         "The tag separator must be one character that is not white space, such as \"_\" or \"/\"."},
        {"inline: a separator of white space", choice(AnnotationKind::inline_tags, " "), "a B",
         "The tag separator must be one character that is not white space, such as \"_\" or \"/\"."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error_message([&] { read_annotated(c.input, c.how, "c.vrt"); }), c.message) << c.label;
}

TEST(AnnotatedTokens, AreTheAnnotatedTokensWithBreaksAtSentencesAndAroundPunctuation) {
    // U+00E9 takes two bytes: byte and code-point offsets part after it.
    const AnnotatedText a = read_annotated(
        "caf\xC3\xA9\tNN1\nau\tPRP\nlait\tNN1\n,\tPUN\n\"\tPUQ\nnoir\tAJ0\n"
        "\nEt\tCJC\n\xE2\x80\x94\tPUN\n2\tCRD\n",
        choice(AnnotationKind::vertical), "t");
    // The words are joined by one space, even before the comma, and the blank line turns into one
    // line feed. Offsets below refer to this built text, not to the tab-separated input.
    auto d = make_annotated_document("t", "", a);
    EXPECT_EQ(d->text, "caf\xC3\xA9 au lait , \" noir\nEt \xE2\x80\x94 2");
    EXPECT_EQ(document_pattern(*d, AnalysisSettings{}).key(), ANNOTATED_TOKENS);
    AnalysisSettings custom;  // no pattern re-cuts them
    // On a plain text this pattern would match single characters, so any use of it here would show
    // at once as far more than nine tokens.
    custom.token_pattern = "\\w";
    EXPECT_EQ(document_pattern(*d, custom).kind(), Tokenizer::Kind::Annotated);
    EXPECT_TRUE(document_pattern(*d, custom).makes_words());
    const TokenVector tokens = _tokenize_pattern(d->text, document_pattern(*d, custom));
    // The offsets count code points and the end is exclusive: "café" is 0 to 4 though it takes
    // five bytes, and the dash is 25 to 26 though it takes three.
    struct Expected {
        std::string word;
        uint32_t start, end;
        bool break_before;
    };
    // A break stands before a punctuation token and before the token after one: the comma, the
    // quotation mark and "noir" all have it. "Et" has it because a sentence begins there, and "2"
    // because it follows the dash. The first token has none.
    const std::vector<Expected> expected = {
        {"caf\xC3\xA9", 0, 4, false}, {"au", 5, 7, false},    {"lait", 8, 12, false}, {",", 13, 14, true},
        {"\"", 15, 16, true},         {"noir", 17, 21, true}, {"Et", 22, 24, true},   {"\xE2\x80\x94", 25, 26, true},
        {"2", 27, 28, true},
    };
    // Must stop the test on a mismatch, because the loop indexes both lists by the same number.
    ASSERT_EQ(tokens.size(), expected.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        SCOPED_TRACE(expected[i].word);
        EXPECT_EQ(tokens[i].word(d->text), expected[i].word);
        EXPECT_EQ(tokens[i].start, expected[i].start);
        EXPECT_EQ(tokens[i].end, expected[i].end);
        EXPECT_EQ(tokens[i].break_before, expected[i].break_before);
        // Reaches the word through the document's code-point offsets, where word() above took it
        // from the text, so the two ways must agree.
        EXPECT_EQ(d->slice(tokens[i].start, tokens[i].end), expected[i].word);
    }
    // Punctuation counts as tokens here: six in the first sentence and three in the second make
    // nine.
    EXPECT_EQ(token_counts({d}, custom), std::vector<int64_t>{9});
    EXPECT_EQ(d->annotation->untagged, 0u);
}

TEST(AnnotatedTokens, AreFoundFromAnyPlaceOfALongText) {
    // Past several marks, with sentences of different lengths and words of several byte lengths.
    std::string input;
    std::vector<std::string> words;
    for (int i = 0; i < 1000; ++i) {
        // Each third word starts with a three-byte character, so byte offsets run two further
        // ahead of code points each time. Token 0 has two code points in four bytes; token 1
        // therefore starts at code point 3 but byte 5.
        const std::string word = (i % 3 == 0 ? "\xE4\xB8\xAD" : "w") + std::to_string(i);
        words.push_back(word);
        input += word + "\tT" + std::to_string(i % 7) + "\n";
        // Ends a sentence after each thirteenth word. As 3, 7 and 13 share no factor, word form,
        // tag and sentence position keep falling together differently.
        if (i % 13 == 12) input += "\n";
    }
    auto d = make_annotated_document("t", "", read_annotated(input, choice(AnnotationKind::vertical), "t"));
    const TokenVector tokens = _tokenize_pattern(d->text, Tokenizer::annotated(*d->annotation));
    ASSERT_EQ(tokens.size(), 1000u);
    for (size_t i : {size_t{0}, size_t{127}, size_t{128}, size_t{129}, size_t{500}, size_t{999}}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tokens[i].word(d->text), words[i]);
        EXPECT_EQ(annotated_token_at(d->text, *d->annotation, tokens[i].byte_start), i);
        // byte_end is exclusive, so the byte before it is the word's last and must still find the
        // same token.
        EXPECT_EQ(annotated_token_at(d->text, *d->annotation, tokens[i].byte_end - 1), i);
        // The separator after a token belongs to the next one.
        if (i + 1 < tokens.size()) {
            EXPECT_EQ(annotated_token_at(d->text, *d->annotation, tokens[i].byte_end), i + 1);
        }
        EXPECT_EQ(d->byte_offset(tokens[i].start), tokens[i].byte_start);
        // The range covers exactly one word, so a neighbour in the result would mean that a bound
        // was taken as inclusive.
        const auto words_there = annotated_words(*d, tokens[i].byte_start, tokens[i].byte_end);
        ASSERT_EQ(words_there.size(), 1u);
        EXPECT_EQ(words_there[0].word, words[i]);
        EXPECT_EQ(words_there[0].tag, "T" + std::to_string(i % 7));
        EXPECT_EQ(words_there[0].start, tokens[i].start);
    }
    // The end of the text lies past the last word, and the answer is then the number of tokens,
    // which is not a valid index.
    EXPECT_EQ(annotated_token_at(d->text, *d->annotation, d->text.size()), 1000u);
}

TEST(TaggedText, ShowsEachWordThatEndsInsideWithItsTag) {
    auto d = make_annotated_document(
        "t", "",
        read_annotated("The_AT0 cats_NN2 sat_VVD\non mats_NN2 ._PUN", choice(AnnotationKind::inline_tags), "t"));
    // append_tagged adds to the string it is given, so each call starts with a fresh one.
    const auto tagged = [&](size_t begin, size_t end) {
        std::string out;
        append_tagged(out, *d, begin, end);
        return out;
    };
    // Gives back the annotated input exactly: "on" has no tag and so gets no separator either.
    EXPECT_EQ(tagged(0, d->text.size()), "The_AT0 cats_NN2 sat_VVD\non mats_NN2 ._PUN");
    EXPECT_EQ(tagged(4, 8), "cats_NN2");
    EXPECT_EQ(tagged(4, 7), "cat");  // a stretch that ends inside a word shows no tag there
    // Bytes 7 to 12 begin inside "cats". Its last letter still carries the tag, because the end of
    // the word decides and not its start.
    EXPECT_EQ(tagged(7, 12), "s_NN2 sat_VVD");
    EXPECT_EQ(tagged(3, 4), " ");
    // Without an annotation the underscore is ordinary text: it is copied as it stands and no
    // words are reported.
    const auto plain = make_document("p", "", "The_AT0 cats");
    std::string out;
    append_tagged(out, *plain, 0, plain->text.size());
    EXPECT_EQ(out, "The_AT0 cats");
    EXPECT_TRUE(annotated_words(*plain, 0, 5).empty());
    // Here a word counts as soon as the stretch touches it, and it comes back whole. Byte 5 is
    // inside "cats" (4 to 8) and byte 14 inside "on" (13 to 15), yet both are given in full,
    // unlike the cut words append_tagged writes.
    const auto around = annotated_words(*d, 5, 14);  // "ats sat\non"
    ASSERT_EQ(around.size(), 3u);
    EXPECT_EQ(around[0].word, "cats");
    EXPECT_EQ(around[2].word, "on");
    EXPECT_EQ(around[2].tag, "");
}

TEST(Annotation, TextsShareOneVocabularyWithTheirIdsMappedOver) {
    auto first = read_annotated("b\tX\tb\na\tY\n", choice(AnnotationKind::vertical), "1");
    auto second = read_annotated("a\tX\nc\tZ\tc\n", choice(AnnotationKind::vertical), "2");
    // Changes both annotations in place through plain pointers; first and second go on owning
    // them.
    share_vocabulary({first.annotation.get(), second.annotation.get()});
    ASSERT_EQ(first.annotation->strings, second.annotation->strings);
    // The second text adds only "c" and "Z", since "a" and "X" were already held by the first.
    EXPECT_EQ(first.annotation->strings->size(), 7u);  // "", b, X, a, Y, c, Z
    for (const auto* a : {first.annotation.get(), second.annotation.get()})
        for (size_t i = 0; i < a->tokens.size(); ++i) EXPECT_FALSE(a->word(i).empty());
    EXPECT_EQ(second.annotation->word(0), "a");
    // With one vocabulary, equal words have equal ids across texts, so "a" can be compared by
    // number in both.
    EXPECT_EQ(second.annotation->tokens[0].word, first.annotation->tokens[1].word);
    EXPECT_EQ(second.annotation->lemma(1), "c");
    EXPECT_EQ(first.annotation->pos(1), "Y");
}

TEST(Annotation, LinesAndIdsRestoreExactlyAndRefuseWhatDoesNotFit) {
    const AnnotatedText a =
        read_annotated("The\tAT0\tthe\ncat\tNN1\n\n\xE4\xB8\xAD\t\tzh\n", choice(AnnotationKind::vertical), "t");
    std::string lines;
    append_annotation_lines(lines, a.text, *a.annotation);
    // Lines are written with all three columns, so "cat" gains a tab for its empty lemma, and a
    // blank line keeps the sentence break.
    EXPECT_EQ(lines, "The\tAT0\tthe\ncat\tNN1\t\n\n\xE4\xB8\xAD\t\tzh\n");
    const AnnotatedText back = annotation_from_lines(lines);
    EXPECT_EQ(back.text, a.text);
    // Tokens hold string ids, so equality here also means that reading the lines numbered the
    // strings as before.
    EXPECT_EQ(back.annotation->tokens, a.annotation->tokens);
    EXPECT_EQ(back.annotation->marks, a.annotation->marks);

    std::vector<std::string> strings;
    // The strings are copied out in id order, because a string's place in the list is the id the
    // tokens refer to.
    for (uint32_t id = 0; id < a.annotation->strings->size(); ++id) strings.emplace_back(a.annotation->strings->at(id));
    const AnnotationPtr restored = restore_annotation(a.text, restore_vocabulary(strings), a.annotation->tokens);
    EXPECT_EQ(restored->tokens, a.annotation->tokens);
    EXPECT_EQ(restored->marks, a.annotation->marks);
    // The third word has an empty tag column, and it is the only one counted.
    EXPECT_EQ(restored->untagged, 1u);
    // Strings given twice are held once, the ids mapped over.
    const RestoredVocabulary twice = restore_vocabulary({"", "a", "b", "a"});
    EXPECT_EQ(twice.strings->size(), 3u);
    // The second "a" was given as id 3 but is held as id 1, so the last token must come back as 1.
    EXPECT_EQ(restore_annotation("a b a", twice, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}})->tokens,
              (std::vector<TokenTags>{{1, 0, 0}, {2, 0, 0}, {1, 0, 0}}));

    const std::string damaged = "The annotation of a text is damaged: ";
    const auto refused = [&](std::string text, std::vector<std::string> s, std::vector<TokenTags> t) {
        return error_message([&] { restore_annotation(text, restore_vocabulary(s), t); });
    };
    EXPECT_EQ(refused("a b", {"", "a", "b"}, {{1, 0, 0}}), damaged + "its words do not make its text.");
    // Three strings have the ids 0 to 2, so 3 points past the end.
    EXPECT_EQ(refused("a b", {"", "a", "b"}, {{1, 0, 0}, {2, 0, 3}}),
              damaged + "a token names a string it does not hold.");
    // The words are right, but a tab joins them where only a space or a line feed may stand.
    EXPECT_EQ(refused("a\tb", {"", "a", "b"}, {{1, 0, 0}, {2, 0, 0}}), damaged + "its words do not make its text.");
    // Id 0 stands for an absent tag or lemma, so the string at that place has to be empty.
    EXPECT_EQ(refused("a", {"x", "a"}, {{1, 0, 0}}), damaged + "its first string is not the empty one.");
    EXPECT_EQ(refused("a", {"", "a", "b\tc"}, {{1, 0, 2}}), damaged + "a string holds a tab or a line feed.");
    // Both strings are empty, so id 1 is mapped to 0 and the token is left without a word.
    EXPECT_EQ(refused("", {"", ""}, {{1, 0, 0}}), damaged + "a token has no word.");
    EXPECT_EQ(error_message([&] { annotation_from_lines("a\tb\tc\n\tc\td\n"); }),
              damaged + "line 2 is not a word, a tag and a lemma.");
    // All three fields are there, but without the final line feed the lines could have been cut
    // short, so they are refused.
    EXPECT_EQ(error_message([&] { annotation_from_lines("a\tb\tc"); }), damaged + "its last line does not end.");
}

}  // namespace
