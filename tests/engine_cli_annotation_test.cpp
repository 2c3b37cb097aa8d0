// The command line's annotation options: how texts are read, what tokens count as, the tagged form
// of a search, and plain texts left exactly as they were.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_run.h"
#include "test_support.h"

using testing::HasSubstr;
using testing_support::cli;
using testing_support::lines_of;
using testing_support::TempDir;

namespace {

// Columns are word, tag and lemma, and the <s> lines are structure, not tokens, so this text has
// seven tokens. "The" and "the" share a lemma, as do "Cats" and "cat", and "ran" and "runs". The
// expected figures below rest on these counts.
const std::string CORPUS_A =
    "<s>\nThe\tAT0\tthe\nCats\tNN2\tcat\nran\tVVD\trun\n.\tPUN\t.\n</s>\n<s>\nthe\tAT0\tthe\ncat\tNN1\tcat\n"
    "runs\tVVZ\trun\n</s>\n";
// Three tokens, bringing the two texts to ten. "Hello" has neither tag nor lemma, which separates
// counts that keep an untagged token from those that leave it out.
const std::string CORPUS_B = "big\tAJ0\tbig\nHello\nworld\tNN1\tworld\n";

// The path names a real file, so a failure comes from the option and not from a missing text. A
// usage error ends with status 2 and leaves standard output empty.
TEST(CliAnnotation, UsageErrorsNameTheOptionAndItsValues) {
    TempDir dir;
    const std::string text = dir.write("a.vrt", CORPUS_A).string();
    // Both an empty separator and a two-character one are refused, and "POS" fails where "pos" is
    // accepted, because values are compared with their case.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"list", "--annotation", "tagged", text},
         "--annotation takes none, inline, vertical or conllu, not 'tagged'."},
        {{"list", "--tag-separator", "", text}, "--tag-separator takes one character that is not white space, not ''."},
        {{"list", "--tag-separator", "//", text},
         "--tag-separator takes one character that is not white space, not '//'."},
        {{"list", "--tag-column", "deprel", text}, "--tag-column takes upos or xpos, not 'deprel'."},
        {{"list", "--count-by", "stem", text}, "--count-by takes word, lemma, pos or word+pos, not 'stem'."},
        {{"list", "--count-by", "POS", text}, "--count-by takes word, lemma, pos or word+pos, not 'POS'."},
    };
    for (const auto& c : cases) {
        const auto r = cli(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_EQ(r.out, "");
    }
}

// One folder holds a fully tagged text, a partly tagged one and a malformed one, so a run must
// skip the bad file, still end with status 0 and count the other two together.
TEST(CliAnnotation, ListsCountByTheChoiceAndSearchesShowTags) {
    TempDir dir;
    dir.write("c/a.vrt", CORPUS_A);
    dir.write("c/b.txt", CORPUS_B);
    dir.write("c/broken.vrt", "a\tX\n\tY\n");
    const std::string folder = (dir.path() / "c").string();
    const auto run = [&](std::vector<std::string> args) {
        // The shared options go in right after the command name, which has to stay first, and the
        // folder goes last.
        args.insert(args.begin() + 1, {"--annotation", "vertical", "--format", "tsv"});
        args.push_back(folder);
        return cli(args);
    };
    const auto lemmas = run({"list", "--count-by", "lemma"});
    EXPECT_EQ(lemmas.status, 0) << lemmas.err;
    // The malformed text is one line on standard error; the others are read.
    EXPECT_THAT(lemmas.err, HasSubstr("broken.vrt: line 2 has no word before its first tab"));
    const auto rows = lines_of(lemmas.out);
    ASSERT_GE(rows.size(), 3u);
    // Row 0 is the header. "The" and "the" make 2 of 10 tokens, hence 200000 per million: "Hello"
    // stays in the total although it has no lemma.
    EXPECT_EQ(rows[1], "1\tthe\t2\t200000.0\t1\t2");
    EXPECT_EQ(rows[2], "2\tcat\t2\t200000.0\t1\t2");

    const auto tags = run({"list", "--count-by", "pos"});
    EXPECT_EQ(tags.status, 0) << tags.err;
    // By tag the total shrinks to the nine tagged tokens. NN1 stands on "cat" and "world", so 2 /
    // 9 gives 222222.222 per million, found in two texts.
    EXPECT_EQ(lines_of(tags.out).at(1), "1\tNN1\t2\t222222.222\t2\t2");
    EXPECT_THAT(tags.err, HasSubstr("1 token without a tag is left out."));

    // With --case, The_AT0 and the_AT0 stay apart, so no item repeats and the first row has
    // frequency 1. The rate of 100000 is 1 in 10, so the untagged "Hello" counts here.
    const auto joined = run({"list", "--count-by", "word+pos", "--case"});
    EXPECT_EQ(joined.status, 0) << joined.err;
    EXPECT_EQ(lines_of(joined.out).at(1), "1\tbig_AJ0\t1\t100000.0\t1\t1");

    const auto search = run({"search", "--query", "cat", "--show-tags", "--span", "2"});
    EXPECT_EQ(search.status, 0) << search.err;
    // The left context reaches back over the sentence break to the full stop. The right one has a
    // single token although the span is 2, because the text ends there.
    EXPECT_EQ(lines_of(search.out).at(1), "1\t._PUN the_AT0 \tcat_NN1\t runs_VVZ\tc\ta.vrt");

    // A collocate and a term typed on the command line are compared as the tags they are.
    const auto drill =
        run({"search", "--query", "cat", "--count-by", "pos", "--collocate", "VVZ", "--left", "0", "--right", "1"});
    // Two lines are the header and one hit. No word in the texts is "VVZ", so the hit appears only
    // if the collocate is compared with the tag of "runs".
    EXPECT_EQ(lines_of(drill.out).size(), 2u) << drill.out << drill.err;
    const auto term =
        run({"search", "--query", "AT0 NN1", "--term", "AT0 NN1", "--count-by", "pos", "--format", "tsv"});
    // "The Cats" is AT0 NN2 and must not match, which leaves "the cat" as the one row below the
    // header.
    EXPECT_EQ(lines_of(term.out).size(), 2u) << term.out << term.err;
    EXPECT_THAT(term.out, HasSubstr("\tthe cat\t"));

    // Without --annotation the texts carry no tags to count. This is a failure while running,
    // status 1, unlike the status 2 of a badly written option.
    const auto plain = cli({"list", "--count-by", "pos", folder});
    EXPECT_EQ(plain.status, 1);
    EXPECT_THAT(plain.err, HasSubstr("Count by \"POS\" needs tagged texts, but \"b.txt\" was opened without an "
                                     "annotation; open it again with an annotation, or count by Word."));
}

// "cat_NN1" looks tagged but is plain text here, and has to be counted the same way whichever
// option is added.
TEST(CliAnnotation, PlainTextsGiveTheSameBytesWithOrWithoutTheNewOptions) {
    TempDir dir;
    dir.write("c/a.txt", "The cat_NN1 sat. The cats\nsat on the mat, the cat.\n");
    dir.write("c/b.txt", "A dog and a cat. Dogs and cats!");
    dir.write("c/c.vrt", "ignored\tX\n");
    const std::string folder = (dir.path() / "c").string();
    // Covers a word list, an n-gram list, a search, a collocation and a keyword comparison, since
    // each could be disturbed by the new options in its own way.
    const std::vector<std::vector<std::string>> requests = {
        {"list"},
        {"list", "--ngram", "2"},
        {"search", "--query", "cat"},
        {"collocation", "--query", "cat"},
        {"keyword", "--reference", (dir.path() / "c" / "b.txt").string()},
    };
    for (const auto& request : requests) {
        std::vector<std::string> plain = request;
        plain.push_back(folder);
        const auto before = cli(plain);
        ASSERT_EQ(before.status, 0) << before.err;
        // "pos" is missing from these choices because it fails on plain texts. Lemma and word+pos
        // are accepted and must give the same rows as counting by word.
        for (const std::vector<std::string>& added :
             {std::vector<std::string>{"--annotation", "none"}, std::vector<std::string>{"--count-by", "word"},
              std::vector<std::string>{"--count-by", "lemma"}, std::vector<std::string>{"--count-by", "word+pos"},
              std::vector<std::string>{"--show-tags"}}) {
            std::vector<std::string> args = request;
            args.insert(args.end(), added.begin(), added.end());
            args.push_back(folder);
            const auto after = cli(args);
            EXPECT_EQ(after.out, before.out) << request[0] << " " << added[0];
            // Counted by lemma or by word and tag, the note says so, after the same sentences.
            const bool said = added[0] == "--count-by" && added[1] != "word" && request[0] != "search";
            // The test of added[0] has to come first: "--show-tags" stands alone in its list, so
            // there is no added[1] to read.
            if (said) {
                // The last character, the line end, is cut off before comparing, because the extra
                // sentence is added on the same line.
                EXPECT_TRUE(after.err.starts_with(before.err.substr(0, before.err.size() - 1))) << after.err;
                EXPECT_THAT(after.err, HasSubstr(" Counted by ")) << request[0];
            } else {
                EXPECT_EQ(after.err, before.err) << request[0] << " " << added[0];
            }
        }
    }
}

// The second run names neither an annotation nor a tag column, so both must come from the project.
// NN2 is the xpos value of "cats"; reading upos would show NOUN instead.
TEST(CliAnnotation, ProjectsKeepTheAnnotation) {
    TempDir dir;
    dir.write("c/a.conllu",
              "# sent_id = 1\n1\tThe\tthe\tDET\tAT0\t_\t2\tdet\t_\t_\n2\tcats\tcat\tNOUN\tNN2\t_\t0\troot\t_\t_\n");
    const std::string folder = (dir.path() / "c").string();
    const std::string project = (dir.path() / "p.tessarow").string();
    const auto saved = cli({"list", "--annotation", "conllu", "--tag-column", "xpos", "--count-by", "pos",
                            "--save-project", project, "--format", "tsv", folder});
    ASSERT_EQ(saved.status, 0) << saved.err;
    const auto opened = cli({"list", "--count-by", "pos", "--format", "tsv", "--project", project});
    ASSERT_EQ(opened.status, 0) << opened.err;
    EXPECT_EQ(opened.out, saved.out);
    EXPECT_THAT(opened.out, HasSubstr("\tNN2\t"));
}

// A token query reads the query as conditions on tokens on every road the command line takes: a
// folder searched block by block as it is read, a held table, batch items and collocation nodes.
TEST(CliAnnotation, TokenQueriesFindTheSameTokensOnEveryRoute) {
    TempDir dir;
    dir.write("c/a.vrt", CORPUS_A);
    dir.write("c/b.vrt", CORPUS_B);
    const std::string items = dir.write("items.txt", "[lemma=\"cat\"] [pos=\"V.*\"]\n\"big\"\n").string();
    const std::string folder = (dir.path() / "c").string();
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin() + 1, {"--annotation", "vertical", "--format", "tsv", "--tokens"});
        args.push_back(folder);
        return cli(args);
    };
    // Takes the third cell of each line, the text between the second and third tabs. The header is
    // kept, so the lists below begin with "Search Term". A line needs at least two tabs for this
    // to work.
    const auto hits = [](const std::string& out) {
        std::vector<std::string> found;
        for (const auto& line : lines_of(out)) {
            const size_t a = line.find('\t');
            const size_t b = line.find('\t', a + 1);
            const size_t c = line.find('\t', b + 1);
            found.push_back(line.substr(b + 1, c - b - 1));
        }
        return found;
    };
    const std::string query = "[lemma=\"cat\"] [pos=\"V.*\"]";
    const auto streamed = run({"search", "--query", query});
    ASSERT_EQ(streamed.status, 0) << streamed.err;
    // "V.*" accepts both VVD and VVZ, and the lemma joins "Cats" with "cat", so each sentence
    // gives one hit, in text order.
    EXPECT_EQ(hits(streamed.out), (std::vector<std::string>{"Search Term", "Cats ran", "cat runs"}));
    // Saving a project holds the whole table before it is printed.
    const auto held = run({"search", "--query", query, "--save-project", (dir.path() / "p.tessarow").string()});
    ASSERT_EQ(held.status, 0) << held.err;
    EXPECT_EQ(held.out, streamed.out);

    const auto batch = run({"search", "--items", items});
    ASSERT_EQ(batch.status, 0) << batch.err;
    std::vector<std::string> batch_hits = hits(batch.out);
    // Sorting makes the check independent of the order of items, and starts after the header to
    // keep it first. Capitals sort before small letters, so "Cats ran" precedes "big".
    std::sort(batch_hits.begin() + 1, batch_hits.end());
    EXPECT_EQ(batch_hits, (std::vector<std::string>{"Search Term", "Cats ran", "big", "cat runs"})) << batch.out;

    const auto colloc = run({"collocation", "--query", "[pos=\"NN.\"]", "--left", "0", "--right", "1"});
    ASSERT_EQ(colloc.status, 0) << colloc.err;
    EXPECT_THAT(colloc.out, HasSubstr("\tran\t"));
    EXPECT_THAT(colloc.out, HasSubstr("\truns\t"));
    // "NN." matches the NN2 of "Cats" and the NN1 of "cat" and "world". "world" ends its text, so
    // it counts as a node but adds no collocate.
    EXPECT_THAT(colloc.err, HasSubstr("Node hits: 3;"));

    // A faulty query fails before any row, with its character counted from 1.
    const auto faulty = run({"search", "--query", "[lemma=\"cat\""});
    EXPECT_EQ(faulty.status, 1);
    EXPECT_EQ(faulty.out, "");
    // The query has 12 characters, so the position just past its end is 13.
    EXPECT_THAT(faulty.err, HasSubstr("The token query expects \"&\", \"|\" or \"]\" at character 13, where it ends."));
    const auto both = run({"search", "--regex", "--query", "cat"});
    // The clash between two options is a usage error with status 2, while the faulty query above
    // passes the option check and ends with status 1.
    EXPECT_EQ(both.status, 2);
    EXPECT_THAT(both.err,
                HasSubstr("--tokens and --regex read the query in two different ways; give one or the other."));
}

}  // namespace
