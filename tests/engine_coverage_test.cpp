// The coverage view of a vocabulary profile: how much of each text each level covers, with the
// Words view it sits beside left as it always was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/analyze.h"
#include "engine/analysis/token_levels.h"
#include "engine/files/import.h"
#include "engine/files/levels.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/text/token_cache.h"
#include "cli_run.h"
#include "error_message.h"
#include "test_support.h"

using namespace tess;
using testing_support::cli;
using testing_support::error_message;
using testing_support::TempDir;

namespace {

using Mapping = std::vector<std::pair<std::string, std::string>>;

// The order of these columns matters beyond the headers: row() fills its cells in it, and the test
// over real texts reads the file at 2, the level at 3, the tokens at 4, the shares at 5 and 6, the
// types at 7 and the families at 8.
const std::vector<std::string> COVERAGE_HEADERS = {"Rank",     "Subcorpus",    "File",  "Level",   "Tokens",
                                                   "Tokens %", "Cumulative %", "Types", "Families"};

// A mapping pairs a word with the head of its family, so {"runs", "run"} puts "runs" in the family
// "run". Two words with the same head are two types but one family.
VocabularyLevel level(std::string name, Mapping mapping) { return {std::move(name), std::move(mapping)}; }

// Settings other than the levels and the view keep their defaults. An empty vector still sets the
// levels, which is how the test of refused views asks for a coverage without any list.
AnalysisSettings covering(std::vector<VocabularyLevel> levels) {
    AnalysisSettings cfg;
    cfg.levels = std::move(levels);
    cfg.profile_view = "Coverage";
    return cfg;
}

// Cells compare equal only when they hold the same type as well as the same value, so counts go in
// as int64_t, shares as double and names as std::string; a 7 would not equal a 7.0.
Row row(int64_t rank, const char* group, const char* file, const char* level, int64_t tokens, double share,
        double cumulative, int64_t types, int64_t families) {
    return {rank,    std::string(group), std::string(file), std::string(level), tokens, share, cumulative, types,
            families};
}

// "run" stands in both levels and belongs to the first; the head "walk" never occurs, yet its
// family counts; "the" occurs in both texts and is one type of "All texts".
const VocabularyLevel FIRST = level("A1", {{"the", "the"}, {"run", "run"}, {"runs", "run"}, {"walks", "walk"}});
// "zebra" and "stripes" share the head "horse", so together they show types and families coming
// apart: two types, one family.
const VocabularyLevel SECOND = level("A2", {{"run", "go"}, {"zebra", "horse"}, {"stripes", "horse"}});

// a.txt has ten tokens: "the" three times, "run" and "zebra" twice each, "runs", "stripes" and
// "walks" once. b.txt has four, which makes fourteen for all texts together. The second text is
// punctuation alone and has none.
Docs hand_made_texts() {
    return {make_document("a.txt", "G1", "The run, the RUNS. Zebra the stripes zebra run walks"),
            make_document("empty.txt", "G1", "... !!!"), make_document("b.txt", "G2", "x y z the")};
}

}  // namespace

// In a.txt the first level gets "the", "run", "runs" and "walks": 3 + 2 + 1 + 1 = 7 of 10 tokens,
// 4 types, and 3 families because "run" and "runs" share a head. Ranks run on across texts, so
// b.txt starts at 4 although empty.txt stands between the two.
TEST(Coverage, CountsEachLevelsTokensTypesAndFamiliesPerTextAndForAllTexts) {
    const ResultTable table = analyze("Vocabulary Levels", hand_made_texts(), {}, covering({FIRST, SECOND}));
    EXPECT_EQ(table.headers, COVERAGE_HEADERS);
    // The text without tokens gives no rows; every text's shares end at 100.0.
    const std::vector<Row> expected = {
        row(1, "G1", "a.txt", "A1", 7, 70.0, 70.0, 4, 3),
        row(2, "G1", "a.txt", "A2", 3, 30.0, 100.0, 2, 1),
        row(3, "G1", "a.txt", "Not in the lists", 0, 0.0, 100.0, 0, 0),
        row(4, "G2", "b.txt", "A1", 1, 25.0, 25.0, 1, 1),
        row(5, "G2", "b.txt", "A2", 0, 0.0, 25.0, 0, 0),
        row(6, "G2", "b.txt", "Not in the lists", 3, 75.0, 100.0, 3, 3),
        row(7, "All", "All texts", "A1", 8, 57.1429, 57.1429, 4, 3),
        row(8, "All", "All texts", "A2", 3, 21.4286, 78.5714, 2, 1),
        row(9, "All", "All texts", "Not in the lists", 3, 21.4286, 100.0, 3, 3),
    };
    // The cumulative shares must come from the counts, not from the rounded shares above them. For
    // all texts, 11 of 14 tokens give 78.5714, while 57.1429 + 21.4286 would give 78.5715, and
    // adding the third row's share would end at 100.0001.
    EXPECT_EQ(table.rows, expected);
    EXPECT_EQ(table.note,
              "Levels in load order: A1 \u2192 A2. Duplicate words belong to the first imported level; matching "
              "ignores case. Families follow imported definitions: a level's Families are the distinct heads of its "
              "words in the text, whether or not a head occurs itself, and those of \"Not in the lists\" are its "
              "distinct words. Cumulative % adds up the rows of a text from its first level on; \"All texts\" "
              "counts every text as one.");

    // In the other order "run" is the second list's, in its family "go".
    const ResultTable swapped = analyze("Vocabulary Levels", {hand_made_texts()[0]}, {}, covering({SECOND, FIRST}));
    // Level "A2" now takes both tokens of "run" beside "zebra" twice and "stripes" once: 5 tokens,
    // 3 types, and the families "go" and "horse".
    EXPECT_EQ(swapped.rows.at(0), row(1, "G1", "a.txt", "A2", 5, 50.0, 50.0, 3, 2));
    // "A1" loses the word "run" but keeps the family "run" through "runs", so it still has three
    // families: "the", "run" and "walk".
    EXPECT_EQ(swapped.rows.at(1), row(2, "G1", "a.txt", "A1", 5, 50.0, 100.0, 3, 3));
}

// Not even the "All texts" rows appear, since there is no token to take a share of. The headers
// stay, so the result is still a coverage table.
TEST(Coverage, TextsWithoutTokensGiveNoRowsAtAll) {
    const Docs docs = {make_document("empty.txt", "", "... !!!"), make_document("blank.txt", "", "")};
    const ResultTable table = analyze("Vocabulary Levels", docs, {}, covering({FIRST}));
    EXPECT_EQ(table.headers, COVERAGE_HEADERS);
    EXPECT_TRUE(table.rows.empty());
}

TEST(Coverage, OtherViewsAreRefusedAndTheWordsViewIsTheDefault) {
    const Docs docs = hand_made_texts();
    AnalysisSettings absent;
    absent.levels = std::vector<VocabularyLevel>{FIRST, SECOND};
    AnalysisSettings words = absent;
    words.profile_view = "Words";
    const ResultTable plain = analyze("Vocabulary Levels", docs, {}, absent);
    const ResultTable named = analyze("Vocabulary Levels", docs, {}, words);
    EXPECT_EQ(named.headers, plain.headers);
    EXPECT_EQ(named.rows, plain.rows);
    EXPECT_EQ(named.note, plain.note);
    // Without this check the three comparisons above would also hold if both settings gave the
    // coverage table; its fourth column is "Level".
    EXPECT_EQ(plain.headers.at(3), "Term");

    // View names are matched with their case. The levels are the valid ones from above, so the
    // refusal can come only from the name of the view.
    AnalysisSettings other = absent;
    other.profile_view = "coverage";
    EXPECT_EQ(error_message([&] { analyze("Vocabulary Levels", docs, {}, other); }),
              "\"coverage\" is no view of a vocabulary profile; the views are Words and Coverage.");
    // Without levels the coverage asks for them as the words do.
    EXPECT_THAT(error_message([&] { analyze("Vocabulary Levels", docs, {}, covering({})); }),
                testing::StartsWith("Load vocabulary lists (TXT, CSV or XLSX) first."));
}

// Over real texts, the coverage says in sums what the words say row by row: a level's tokens are
// the frequencies of its words, its types their number and its families their distinct heads.
TEST(Coverage, AgreesWithTheWordsOfEveryRealTextAndEndsAt100) {
    REQUIRE_CORPUS(archive, "inaugural.zip");
    const auto imported = import_paths({archive.string()});
    ASSERT_GT(imported.documents.size(), 50u);
    const std::string folder = std::string(TESSAROW_RESOURCES) + "/levels/";
    // Load order decides who owns a word that several lists share: the pronouns and verbs claim
    // theirs first, and the Basic English list gets what is left of its own.
    const std::vector<VocabularyLevel> levels =
        load_levels({folder + "Dolch pronouns.txt", folder + "Dolch verbs.txt", folder + "Basic English 850.txt"});
    AnalysisSettings cfg = covering(levels);
    const ResultTable table = analyze("Vocabulary Levels", imported.documents, {}, cfg);
    // Only the view changes between the two calls, so both tables describe the same texts with the
    // same lists and can be checked against each other.
    cfg.profile_view = "Words";
    const ResultTable words = analyze("Vocabulary Levels", imported.documents, {}, cfg);

    // What one level holds in one text, added up from the rows of the Words view. The families are
    // a set because several words may share a head, which must count once.
    struct Sums {
        int64_t tokens = 0;
        int64_t types = 0;
        std::set<std::string> families;
    };
    // The key leaves out the subcorpus, so two texts with the same file name would be added
    // together; the check needs distinct names in the archive.
    std::map<std::pair<std::string, std::string>, Sums> by_text_and_level;  // (file, level)
    std::map<std::string, int64_t> tokens_of;
    // Columns of the Words view are file at 2, level at 4, family at 5 and frequency at 6. Each
    // row is one word of one text, so counting rows counts types.
    for (const auto& r : words.rows) {
        const auto& file = std::get<std::string>(r.at(2));
        Sums& s = by_text_and_level[{file, std::get<std::string>(r.at(4))}];
        s.tokens += std::get<int64_t>(r.at(6));
        ++s.types;
        s.families.insert(std::get<std::string>(r.at(5)));
        // Words outside the lists are added too, which makes this the text's full token count and
        // so the divisor for its shares.
        tokens_of[file] += std::get<int64_t>(r.at(6));
    }
    // One block of rows for each text and one for "All texts", each with a row per level and one
    // for "Not in the lists". This holds only if no imported text is without tokens, since such a
    // text would have no block.
    ASSERT_EQ(table.rows.size(), (imported.documents.size() + 1) * (levels.size() + 1));
    for (size_t i = 0; i < table.rows.size(); ++i) {
        const Row& r = table.rows[i];
        const auto& file = std::get<std::string>(r.at(2));
        const auto& level_name = std::get<std::string>(r.at(3));
        SCOPED_TRACE(file + " " + level_name);
        // Blocks have equal length, so the remainder is the row's place in its block: with three
        // levels, row 7 has place 3, the closing "Not in the lists".
        const size_t place = i % (levels.size() + 1);
        EXPECT_EQ(level_name, place < levels.size() ? levels[place].name : "Not in the lists");
        if (place == levels.size()) {
            EXPECT_EQ(std::get<double>(r.at(6)), 100.0);
        }
        // The sums are kept per file, so the closing block is checked only for its level names and
        // its final 100.0.
        if (file == "All texts") continue;
        // A level without words in this text has no entry yet; the lookup then creates one with
        // zeros, which is what the coverage row must show.
        const Sums& s = by_text_and_level[{file, level_name}];
        EXPECT_EQ(std::get<int64_t>(r.at(4)), s.tokens);
        EXPECT_EQ(std::get<int64_t>(r.at(7)), s.types);
        EXPECT_EQ(std::get<int64_t>(r.at(8)), static_cast<int64_t>(s.families.size()));
        // The doubles are compared exactly, so the expected share is rounded to four places just
        // as the table's is: 8 of 14 tokens become 57.1429.
        EXPECT_EQ(std::get<double>(r.at(5)),
                  round_half_even(static_cast<double>(s.tokens) * 100.0 / static_cast<double>(tokens_of[file]), 4));
    }
}

namespace {

// The bytes of the member `name` of the archive at `path`; empty when it cannot be read.
std::string member_of(const std::filesystem::path& path, const char* name) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) return {};
    std::string bytes;
    zip_stat_t stat;
    // libzip marks in `valid` which fields of the stat it filled in, so the size is used only when
    // its flag is set.
    if (zip_stat(archive, name, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
        if (zip_file_t* file = zip_fopen(archive, name, 0)) {
            bytes.resize(stat.size);
            // A short or failed read clears the buffer, so a caller never compares against half a
            // member. zip_fread reports failure as a negative number, hence the signed comparison.
            if (zip_fread(file, bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) bytes.clear();
            zip_fclose(file);
        }
    }
    // The archive was only read, so it is released without writing anything back. The member has
    // been closed by then.
    zip_discard(archive);
    return bytes;
}

}  // namespace

// The lists the program ships are their public-domain sources' words, unchanged.
TEST(BuiltinLists, AreTheirSourcesUnchanged) {
    REQUIRE_CORPUS(dolch, "dolch.zip");
    REQUIRE_CORPUS(words, "words.zip");
    const std::string folder = std::string(TESSAROW_RESOURCES) + "/levels/";
    for (const char* part : {"adjectives", "adverbs", "conjunctions", "nouns", "prepositions", "pronouns", "verbs"}) {
        SCOPED_TRACE(part);
        const std::string source = member_of(dolch, (std::string("dolch/") + part).c_str());
        // An empty member looks the same as an unreadable one, and two empty strings would compare
        // equal below, so the test stops here.
        ASSERT_FALSE(source.empty());
        EXPECT_EQ(testing_support::read_file(folder + "Dolch " + part + ".txt"), source);
    }
    const std::string basic = member_of(words, "words/en-basic");
    ASSERT_FALSE(basic.empty());
    EXPECT_EQ(testing_support::read_file(folder + "Basic English 850.txt"), basic);
    // Read as lists, the sight words are 220 and 95 nouns, and Basic English is 850 words.
    size_t sight = 0;
    // The nouns are left out of this sum because they are counted on their own below.
    for (const char* part : {"adjectives", "adverbs", "conjunctions", "prepositions", "pronouns", "verbs"})
        sight += load_level(folder + "Dolch " + part + ".txt").mapping.size();
    EXPECT_EQ(sight, 220u);
    EXPECT_EQ(load_level(folder + "Dolch nouns.txt").mapping.size(), 95u);
    EXPECT_EQ(load_level(folder + "Basic English 850.txt").mapping.size(), 850u);
}

TEST(TokenLevels, MarksEveryTokenWithItsLevelAndFamily) {
    const DocPtr d = make_document("a.txt", "", "The run, the RUNS. Zebra walks on");
    const AnalysisSettings cfg = covering({FIRST, SECOND});
    const Prepared prepared = prepare({d}, cfg);
    // The marks are found by token index, so the loop below must walk the same token vector that
    // token_levels was given.
    const TokenVector& tokens = *prepared.front().second;
    const TokenLevels marked = token_levels(*d, tokens, *cfg.levels);
    ASSERT_EQ(marked.word_of_token.size(), tokens.size());
    // Level 2 is "Not in the lists": the number of levels.
    const std::vector<std::pair<uint32_t, std::string>> expected = {{0, "the"},   {0, "run"},  {0, "the"}, {0, "run"},
                                                                    {1, "horse"}, {0, "walk"}, {2, "on"}};
    std::vector<std::pair<uint32_t, std::string>> seen;
    for (size_t i = 0; i < tokens.size(); ++i) seen.emplace_back(marked.level_of_token(i), marked.family_of_token(i));
    EXPECT_EQ(seen, expected);
    // Words are case-folded, distinct and in order of first appearance: seven tokens give six
    // words, because the second "the" points back to the first.
    EXPECT_EQ(marked.words, (std::vector<std::string>{"the", "run", "runs", "zebra", "walks", "on"}));
}

// The text has six tokens. "the" twice, "runs" and "ran" make 4 of 6, or 66.6667 percent, with
// three types in the families "the" and "run"; "runner" and "cat" are in no list.
TEST(Coverage, CommandLinePrintsTheTableInEveryFormat) {
    TempDir dir;
    const std::string text = dir.write("texts/essay.txt", "The runner runs; the cat ran.").string();
    // Each line of the list is a family with its head first: "runs" and "ran" belong to "run", and
    // "the" stands alone as its own head.
    const std::string first = dir.write("A1.csv", "run,runs,ran\nthe\n").string();
    const std::string csv_out = (dir.path() / "coverage.csv").string();
    // The quotes carry a backslash because this text is compared inside the JSON output, where
    // they must be escaped.
    const std::string note =
        "Levels in load order: A1. Duplicate words belong to the first imported level; matching ignores case. "
        "Families follow imported definitions: a level's Families are the distinct heads of its words in the text, "
        "whether or not a head occurs itself, and those of \\\"Not in the lists\\\" are its distinct words. "
        "Cumulative % adds up the rows of a text from its first level on; \\\"All texts\\\" counts every text as one.";
    struct Case {
        std::vector<std::string> options;
        std::string expected;
    };
    // Only JSON carries the note in its output. CSV ends its lines with CR LF and TSV with LF, and
    // with --output nothing is printed, as the table goes to the file read after the loop.
    const Case cases[] = {
        {{"--format", "csv"},
         "Rank,Subcorpus,File,Level,Tokens,Tokens %,Cumulative %,Types,Families\r\n"
         "1,texts,essay.txt,A1,4,66.6667,66.6667,3,2\r\n"
         "2,texts,essay.txt,Not in the lists,2,33.3333,100.0,2,2\r\n"
         "3,All,All texts,A1,4,66.6667,66.6667,3,2\r\n"
         "4,All,All texts,Not in the lists,2,33.3333,100.0,2,2\r\n"},
        {{"--format", "tsv"},
         "Rank\tSubcorpus\tFile\tLevel\tTokens\tTokens %\tCumulative %\tTypes\tFamilies\n"
         "1\ttexts\tessay.txt\tA1\t4\t66.6667\t66.6667\t3\t2\n"
         "2\ttexts\tessay.txt\tNot in the lists\t2\t33.3333\t100.0\t2\t2\n"
         "3\tAll\tAll texts\tA1\t4\t66.6667\t66.6667\t3\t2\n"
         "4\tAll\tAll texts\tNot in the lists\t2\t33.3333\t100.0\t2\t2\n"},
        {{"--format", "json"},
         "{\"headers\": [\"Rank\", \"Subcorpus\", \"File\", \"Level\", \"Tokens\", \"Tokens %\", \"Cumulative %\", "
         "\"Types\", \"Families\"], \"rows\": [[1, \"texts\", \"essay.txt\", \"A1\", 4, 66.6667, 66.6667, 3, 2], "
         "[2, \"texts\", \"essay.txt\", \"Not in the lists\", 2, 33.3333, 100.0, 2, 2], "
         "[3, \"All\", \"All texts\", \"A1\", 4, 66.6667, 66.6667, 3, 2], "
         "[4, \"All\", \"All texts\", \"Not in the lists\", 2, 33.3333, 100.0, 2, 2]], \"note\": \"" +
             note + "\"}\n"},
        {{"--output", csv_out}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.front());
        std::vector<std::string> args = {"levels", "--coverage", "--levels", first};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(text);
        const auto r = cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.expected);
        // The note goes to the error stream in each of these cases, which keeps it out of the CSV
        // and TSV tables.
        EXPECT_THAT(r.err, testing::HasSubstr("Levels in load order: A1."));
    }
    // The saved file differs from the printed CSV by the UTF-8 byte order mark at its start.
    EXPECT_EQ(testing_support::read_file(csv_out),
              "\xEF\xBB\xBFRank,Subcorpus,File,Level,Tokens,Tokens %,Cumulative %,Types,Families\r\n"
              "1,texts,essay.txt,A1,4,66.6667,66.6667,3,2\r\n"
              "2,texts,essay.txt,Not in the lists,2,33.3333,100.0,2,2\r\n"
              "3,All,All texts,A1,4,66.6667,66.6667,3,2\r\n"
              "4,All,All texts,Not in the lists,2,33.3333,100.0,2,2\r\n");
    // Without --coverage the words, as before.
    const auto words = cli({"levels", "--levels", first, "--format", "tsv", text});
    ASSERT_EQ(words.status, 0) << words.err;
    EXPECT_THAT(words.out,
                testing::StartsWith("Rank\tSubcorpus\tFile\tTerm\tLevel\tFamily\tFrequency\tWithin-file %\n"));
}
