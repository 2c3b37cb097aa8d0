// tessarow-cli beyond English: Chinese searches and segmentation, the token pattern checked on
// every run, faulty queries refused as typed, and the note for texts in other scripts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_run.h"
#include "test_support.h"

using testing::HasSubstr;
using testing_support::cli;
using testing_support::lines_of;
using testing_support::TempDir;

namespace {

// The cells of column `column` below the header, from TSV output.
std::vector<std::string> first_cells(const std::string& tsv, size_t column) {
    std::vector<std::string> out;
    auto lines = lines_of(tsv);
    for (size_t i = 1; i < lines.size(); ++i) {
        size_t start = 0;
        // Columns count from zero. Each step goes past one more tab, so `column` must exist in the
        // table: with no tab left, `find` gives `npos`, adding 1 wraps to 0, and the line would
        // yield its first cell instead.
        for (size_t c = 0; c < column; ++c) start = lines[i].find('\t', start) + 1;
        // In the last column no tab follows, so the length is a huge number, which `substr` cuts
        // down to the rest of the line.
        out.push_back(lines[i].substr(start, lines[i].find('\t', start) - start));
    }
    return out;
}

}  // namespace

TEST(CliLanguages, ChineseSearchAndSegmentation) {
    TempDir dir;
    const std::string zh = dir.write("zh.txt", "我们使用语料库分析中文。我们研究语言。").string();
    auto r = cli({"search", "--query", "语言", "--format", "tsv", zh});
    ASSERT_EQ(r.status, 0) << r.err;
    // Column 2 is the search term. 语言 occurs once; 语料库 in the first sentence shares only its first
    // character and must not give a row.
    EXPECT_EQ(first_cells(r.out, 2), (std::vector<std::string>{"语言"}));

    r = cli({"list", "--format", "tsv", zh});
    ASSERT_EQ(r.status, 0) << r.err;
    // Without `--segment` a whole run of Chinese characters is one token, and the full stop 。 ends
    // it, so two sentences give two rows.
    EXPECT_EQ(first_cells(r.out, 1), (std::vector<std::string>{"我们使用语料库分析中文", "我们研究语言"}));
    r = cli({"list", "--segment", "--format", "tsv", zh});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto words = first_cells(r.out, 1);
    ASSERT_FALSE(words.empty());
    // 我们 opens both sentences and is the only repeated word, so it is expected in the first row.
    // The rest is sampled with 研究 alone, which leaves the segmenter free in how it cuts the other
    // words.
    EXPECT_EQ(words.front(), "我们");
    EXPECT_THAT(words, testing::Contains("研究"));
    EXPECT_THAT(cli({"--help"}).out, HasSubstr("--segment"));
}

TEST(CliLanguages, ExpressionsAreCheckedAsTypedBeforeAnyTextIsRead) {
    TempDir dir;
    const std::string text = dir.write("en.txt", "free freedom and more").string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The second query shows why the check takes the text as typed: set inside a group, `zzz)|(`
    // would become the valid `(?:zzz)|()`. Positions count from 1, so its stray parenthesis after
    // three letters is at 4.
    const Case cases[] = {
        {{"search", "--regex", "--query", "free(dom", text},
         "The regular expression is not valid at its end: missing closing parenthesis."},
        {{"search", "--regex", "--query", "zzz)|(", text},
         "The regular expression is not valid at position 4: unmatched closing parenthesis."},
        // Every text is English, so the pattern would never be used: it is refused all the same.
        {{"list", "--token-pattern", "(", text},
         "The regular expression is not valid at its end: missing closing parenthesis."},
        {{"search", "--query", "free", "--token-pattern", "x*", text},
         "The tokenization regex must not match an empty string."},
    };
    for (const auto& c : cases) {
        auto r = cli(c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        // The whole of standard error is compared, so a usage hint or a second message would fail
        // the test too.
        EXPECT_EQ(r.err, c.message + "\n");
    }
}

TEST(CliLanguages, TheNoteNamesTextsInOtherScriptsAndTheItemsNoTokenMatches) {
    TempDir dir;
    // The literal is split after `\xB6` because a hex escape takes in every hex digit that
    // follows, and the `dda` of "födda" would be read as part of it.
    const std::string sv = dir.write("sv.txt",
                                     "Alla m\xC3\xA4nniskor \xC3\xA4r f\xC3\xB6"
                                     "dda fria.")
                               .string();
    const std::string ru = dir.write("ru.txt", "\xD0\x92\xD1\x81\xD0\xB5 \xD0\xBB\xD1\x8E\xD0\xB4\xD0\xB8").string();
    // Following the corpus, both keep their words.
    auto r = cli({"list", "--format", "tsv", sv, ru});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.err, testing::Not(HasSubstr("neither English nor Chinese")));
    EXPECT_THAT(first_cells(r.out, 1), testing::Contains("\xD0\xBB\xD1\x8E\xD0\xB4\xD0\xB8"));
    EXPECT_THAT(first_cells(r.out, 1), testing::Contains("m\xC3\xA4nniskor"));
    // A pattern given by the user replaces the choice made for the corpus. This one knows ASCII
    // only, so the Cyrillic words give no token at all, and the note counts both texts.
    r = cli({"list", "--format", "tsv", "--token-pattern", "[A-Za-z0-9-]+", sv, ru});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.err,
                HasSubstr("2 texts that are neither English nor Chinese were tokenized with the English pattern"));
    EXPECT_THAT(first_cells(r.out, 1), testing::Not(testing::Contains("\xD0\xBB\xD1\x8E\xD0\xB4\xD0\xB8")));

    const std::string en = dir.write("en.txt", "Don't stop the U.S. cat Cat").string();
    const std::string items = dir.write("items.txt", "don't\nU.S.\ncat\nCAT\n").string();
    r = cli({"search", "--items", items, "--format", "tsv", en});
    ASSERT_EQ(r.status, 0) << r.err;
    // `cat` and `CAT` are the same item when case is ignored, so the two occurrences give one row
    // each, not two. The rows are sorted by term, which puts "Cat" first although it comes last in
    // the text.
    EXPECT_EQ(first_cells(r.out, 2), (std::vector<std::string>{"Cat", "cat"}));
    EXPECT_THAT(r.err, HasSubstr("2 items can never be found, because the token pattern makes no tokens like them: "
                                 "\"don't\", \"U.S.\"."));
}
