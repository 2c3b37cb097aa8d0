// The command-line actions list, collocation, keyword and distribution print exactly the engine's
// tables over a real corpus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/analyze.h"
#include "engine/files/export.h"
#include "engine/files/import.h"
#include "engine/files/user_items.h"
#include "cli_run.h"
#include "test_support.h"

// Runs the built command-line program over zipped corpora and a generated directory, and compares
// its output, error text and exit status with what the engine computes in the test process. The
// usual path is to import the same paths, fill an AnalysisSettings by hand, call analyze, render
// the table with csv_text, then start the program through cli and compare byte for byte. Options
// and settings are therefore stated twice in each case and have to agree, or the comparison fails
// without any fault in the program. Tables belong on standard output; import errors and the
// table's note belong on standard error.
TEST(AnalysisCli, ActionsPrintTheEngineTables) {
    REQUIRE_CORPUS(inaugural, "inaugural.zip");
    REQUIRE_CORPUS(state_union, "state_union.zip");
    const tess::Docs docs = tess::import_paths({inaugural.string()}).documents;
    const tess::Docs refs = tess::import_paths({state_union.string()}).documents;
    ASSERT_FALSE(docs.empty());
    // The settings the window sends while the token pattern follows the corpus.
    tess::AnalysisSettings cfg;
    // The query is set for all four actions, although the list and keyword commands below are
    // given none. Their tables must come out the same regardless of it.
    cfg.query = "freedom";
    cfg.regex = false;
    // No case passes a token pattern, so the program has to arrive at this same default from the
    // corpus by itself.
    cfg.token_pattern = tess::default_token_pattern(docs);
    cfg.auto_pattern = true;
    struct Case {
        std::vector<std::string> args;
        const char* action;
        int64_t n;
    };
    // Here n repeats what the arguments say: 2 goes with "--ngram 2", and 1 is what the program
    // must assume when the option is absent. The corpus path is missing because the loop appends
    // it last.
    const Case cases[] = {
        {{"list", "--ngram", "2"}, "List", 2},
        {{"collocation", "--query", "freedom"}, "Collocation", 1},
        {{"keyword", "--reference", state_union.string()}, "Keyword", 1},
        {{"distribution", "--query", "freedom"}, "Distribution", 1},
    };
    for (const auto& c : cases) {
        tess::AnalysisSettings one = cfg;
        one.n = c.n;
        const tess::ResultTable expected = tess::analyze(c.action, docs, refs, one);
        // Without rows, the output comparison would prove little more than matching headings.
        ASSERT_FALSE(expected.rows.empty()) << c.action;
        std::vector<std::string> args = c.args;
        args.push_back(inaugural.string());
        testing_support::Run o = testing_support::cli(args);
        EXPECT_EQ(o.status, 0) << c.action << ": " << o.err;
        EXPECT_EQ(o.out, tess::csv_text(expected.headers, expected.rows)) << c.action;
        EXPECT_EQ(o.err, expected.note + "\n") << c.action;
    }
}

// A request the engine refuses ends with status 1, its sentence alone on standard error and
// nothing on standard output. The keyword case fails for want of --reference, the other two for
// want of --query.
TEST(AnalysisCli, FailuresExitWithTheEngineSentence) {
    REQUIRE_CORPUS(inaugural, "inaugural.zip");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"keyword", inaugural.string()}, "Both working and reference corpora must contain tokens.\n"},
        {{"collocation", inaugural.string()}, "Enter a search query.\n"},
        {{"distribution", inaugural.string()}, "Enter a search query.\n"},
    };
    for (const auto& c : cases) {
        testing_support::Run o = testing_support::cli(c.args);
        EXPECT_EQ(o.status, 1) << c.message;
        EXPECT_EQ(o.err, c.message);
        EXPECT_TRUE(o.out.empty());
    }
}

// The command line counts a list while it reads the texts, a block at a time, and drops each block
// once counted: over more texts than one block holds, texts in many scripts, a large text, a file
// that cannot be read and an archive, the tables, notes and error lines are those of the whole
// import listed by the engine.
namespace {

// More texts than one block of the import holds, a large text and a file that cannot be read, in
// `dir`/corpus.
void write_mixed_corpus(const testing_support::TempDir& dir) {
    const char* const words[] = {"The", "green", "tea", "free-state", "cat", "Sat", "on", "a", "mat", "42", "ZZ-top"};
    uint32_t seed = 7;
    // Advances a fixed seed with wrapping 32-bit arithmetic, so every run writes the same corpus.
    // The index comes from the upper half because the low bits of such a generator repeat quickly.
    // From seed 7 the first state is 1025555898; shifted by 16 it is 15648, and modulo 11 that is
    // 6, which picks "on".
    auto word = [&] {
        seed = seed * 1664525u + 1013904223u;
        return std::string(words[(seed >> 16) % std::size(words)]);
    };
    for (int i = 0; i < 1300; ++i) {
        std::string text;
        // Lengths run from 40 to 56 words, and each ninth word ends a line. A text of 40 words has
        // four full lines and a last one of four words with no line feed.
        for (int w = 0; w < 40 + i % 17; ++w) text += word() + (w % 9 == 8 ? ".\n" : " ");
        dir.write("corpus/part" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".txt", text);
    }
    std::string big;
    while (big.size() < (size_t{5} << 20)) big += word() + (big.size() % 7 ? " " : ", ");
    dir.write("corpus/big.txt", big);
    // The byte 0x81 cannot stand alone in UTF-8. This file supplies the single import error that
    // the tests below count on.
    dir.write("corpus/part2/bad.txt", "bad \x81 bytes");
}

}  // namespace

TEST(AnalysisCli, ListsCountedWhileReadingPrintTheEngineTables) {
    REQUIRE_CORPUS(udhr2, "udhr2.zip");
    testing_support::TempDir dir;
    write_mixed_corpus(dir);
    // The entries cover different situations: a plain word, a phrase of two words, a word the
    // generated texts never contain, and one whose capitals differ from the "free-state" written
    // there.
    const std::string items = dir.write("items.txt", "the\ngreen tea\nzzz\nFree-State\n").string();
    const std::vector<std::string> paths{(dir.path() / "corpus").string(), udhr2.string()};
    // Imported as the command line imports, so that its error lines name --encoding.
    const tess::ImportResult imported =
        tess::import_paths(paths, "Auto", {}, 0, {}, tess::EncodingChooser::CommandLine);
    // Exactly one error shows that the damaged file was reported and that everything else was
    // read, the archive included.
    ASSERT_EQ(imported.errors.size(), 1u);
    std::string error_lines;
    for (const auto& line : imported.errors) error_lines += line + "\n";

    tess::AnalysisSettings cfg;
    cfg.token_pattern = tess::default_token_pattern(imported.documents);
    cfg.auto_pattern = true;
    struct Case {
        const char* label;
        std::vector<std::string> args;
        int64_t n;
        bool with_items, exclude;
        std::string filter;
        bool extra_stats = false;
        int64_t min_freq = 0;
    };
    // The filter is written once as an argument and once as a setting. Its \t is a real tab
    // character in both, so the expression spans a number, a tab and the start of the following
    // text.
    const Case cases[] = {
        {"words", {"list"}, 1, false, false, ""},
        {"bigrams", {"list", "--ngram", "2"}, 2, false, false, ""},
        {"chosen items", {"list", "--items", items}, 1, true, false, ""},
        {"items left out, filtered",
         {"list", "--items", items, "--exclude-items", "--filter", "^[0-9]+\t[a-m]"},
         1,
         true,
         true,
         "^[0-9]+\t[a-m]"},
        {"dispersion, rows below 3 left out",
         {"list", "--items", items, "--exclude-items", "--extra-stats", "--min-freq", "3"},
         1,
         true,
         true,
         "",
         true,
         3},
    };
    for (const auto& c : cases) {
        tess::AnalysisSettings one = cfg;
        one.n = c.n;
        if (c.with_items) one.user_items = tess::load_user_items({items});
        one.user_exclude = c.exclude;
        // Values a case leaves out are not assigned, so the engine's own defaults are tested
        // against the program run without those options.
        if (!c.filter.empty()) one.filter = c.filter;
        if (c.extra_stats) one.extra_stats = true;
        if (c.min_freq) one.min_freq = c.min_freq;
        const tess::ResultTable expected = tess::analyze("List", imported.documents, {}, one);
        ASSERT_FALSE(expected.rows.empty()) << c.label;
        std::vector<std::string> args = c.args;
        // The paths go in the same order as in the import above, since document order may show in
        // the results.
        args.insert(args.end(), paths.begin(), paths.end());
        const testing_support::Run o = testing_support::cli(args);
        EXPECT_EQ(o.status, 0) << c.label << ": " << o.err;
        EXPECT_EQ(o.out, tess::csv_text(expected.headers, expected.rows)) << c.label;
        // The order is fixed: import errors first, then the note and one line feed.
        EXPECT_EQ(o.err, error_lines + expected.note + "\n") << c.label;
    }
    // The export file too is the whole table's.
    const tess::ResultTable whole = tess::analyze("List", imported.documents, {}, cfg);
    // Both files are compared as raw bytes, so any difference between the program's export and
    // export_csv in quoting, line ends or leading bytes would show.
    const auto ours = dir.path() / "ours.csv", theirs = dir.path() / "theirs.csv";
    std::vector<std::string> args{"list", "--output", ours.string()};
    args.insert(args.end(), paths.begin(), paths.end());
    ASSERT_EQ(testing_support::cli(args).status, 0);
    tess::export_csv(theirs.string(), whole.headers, whole.rows);
    EXPECT_EQ(testing_support::read_file(ours), testing_support::read_file(theirs));
}

// A plain search, too, runs while the texts are read and drops each block once its lines are
// written: its rows (numbered across the blocks), note and error lines are those of the whole import.
TEST(AnalysisCli, SearchesFoundWhileReadingPrintTheEngineTables) {
    REQUIRE_CORPUS(udhr2, "udhr2.zip");
    testing_support::TempDir dir;
    write_mixed_corpus(dir);
    const std::vector<std::string> paths{(dir.path() / "corpus").string(), udhr2.string()};
    const tess::ImportResult imported =
        tess::import_paths(paths, "Auto", {}, 0, {}, tess::EncodingChooser::CommandLine);
    ASSERT_EQ(imported.errors.size(), 1u);
    const std::string error_lines = imported.errors.front() + "\n";
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::string query;
        bool regex = false, case_sensitive = false;
        std::string filter;
    };
    const Case cases[] = {
        {"frequent word", {"--query", "the"}, "the", false, false, ""},
        {"expression", {"--query", "\\w+-\\w+", "--regex"}, "\\w+-\\w+", true, false, ""},
        {"case kept", {"--query", "Sat", "--case"}, "Sat", false, true, ""},
        {"Chinese", {"--query", "\xE4\xBA\xBA\xE4\xBA\xBA"}, "\xE4\xBA\xBA\xE4\xBA\xBA", false, false, ""},
        {"filtered", {"--query", "mat", "--filter", "green"}, "mat", false, false, "green"},
        {"no hit", {"--query", "nowhereword"}, "nowhereword", false, false, ""},
    };
    for (const auto& c : cases) {
        tess::AnalysisSettings cfg;
        cfg.query = c.query;
        cfg.regex = c.regex;
        cfg.case_sensitive = c.case_sensitive;
        cfg.token_pattern = tess::default_token_pattern(imported.documents);
        cfg.auto_pattern = true;
        if (!c.filter.empty()) cfg.filter = c.filter;
        const tess::ResultTable expected = tess::analyze("Search", imported.documents, {}, cfg);
        std::vector<std::string> args{"search"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), paths.begin(), paths.end());
        const testing_support::Run o = testing_support::cli(args);
        EXPECT_EQ(o.status, 0) << c.label << ": " << o.err;
        EXPECT_EQ(o.out, tess::csv_text(expected.headers, expected.rows)) << c.label;
        EXPECT_EQ(o.err, error_lines + expected.note + "\n") << c.label;
        // Two tables that are both empty would compare equal, so every case but the deliberate
        // miss must find more than ten rows.
        if (std::string(c.label) != "no hit") {
            EXPECT_GT(expected.rows.size(), 10u) << c.label;
        }
    }
    // A request that fails does so after every error line of the import, before any row.
    const testing_support::Run bad = testing_support::cli({"search", "--query", "a)(", "--regex", paths[0]});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.out.empty());
    EXPECT_TRUE(bad.err.starts_with(error_lines)) << bad.err;
}

// --extra-stats and --min-freq print the engine's columns and rows in every form; without them, or
// with --min-freq 0, the output is byte for byte what it always was.
TEST(AnalysisCli, ExtraStatisticsAndMinimumFrequencyInEveryForm) {
    REQUIRE_CORPUS(inaugural, "inaugural.zip");
    REQUIRE_CORPUS(state_union, "state_union.zip");
    const tess::Docs docs = tess::import_paths({inaugural.string()}).documents;
    const tess::Docs refs = tess::import_paths({state_union.string()}).documents;
    tess::AnalysisSettings cfg;
    cfg.query = "freedom";
    cfg.regex = false;
    cfg.token_pattern = tess::default_token_pattern(docs);
    cfg.auto_pattern = true;
    cfg.extra_stats = true;
    cfg.min_freq = 3;
    const struct {
        std::vector<std::string> args;
        const char* action;
        const char* last_header;
    } cases[] = {
        {{"list"}, "List", "Juilland D"},
        {{"collocation", "--query", "freedom"}, "Collocation", "inaugural"},
        {{"keyword", "--reference", state_union.string()}, "Keyword", "BIC"},
    };
    for (const auto& c : cases) {
        const tess::ResultTable expected = tess::analyze(c.action, docs, refs, cfg);
        // Pins the heading by name, so the TSV and JSON checks below look for a column known to
        // close the table.
        ASSERT_EQ(expected.headers.back(), c.last_header) << c.action;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--extra-stats", "--min-freq", "3", inaugural.string()});
        const testing_support::Run csv = testing_support::cli(args);
        EXPECT_EQ(csv.status, 0) << c.action << ": " << csv.err;
        EXPECT_EQ(csv.out, tess::csv_text(expected.headers, expected.rows)) << c.action;
        EXPECT_EQ(csv.err, expected.note + "\n") << c.action;

        // Inserted before the corpus path, which stays last. For the list this gives list,
        // --extra-stats, --min-freq, 3, --format, tsv, path.
        args.insert(args.end() - 1, {"--format", "tsv"});
        const auto tsv = testing_support::lines_of(testing_support::cli(args).out);
        // One line for the headings and one for each row; a line feed inside a cell would break
        // this count.
        ASSERT_EQ(tsv.size(), expected.rows.size() + 1) << c.action;
        EXPECT_TRUE(tsv.front().ends_with("\t" + std::string(c.last_header))) << c.action;
        // The second element from the end is the format value, so "tsv" becomes "json" and the
        // rest of the command is unchanged.
        args[args.size() - 2] = "json";
        const std::string json = testing_support::cli(args).out;
        // The closing bracket straight after the quoted name shows that the heading ends its
        // array.
        EXPECT_NE(json.find("\"" + std::string(c.last_header) + "\"]"), std::string::npos) << c.action;
        // N/A is a text among the numbers.
        if (std::string(c.action) == "Keyword") {
            EXPECT_NE(json.find("\"N/A\""), std::string::npos);
        }

        // Both start from the case's own arguments, without --extra-stats, and are compared with
        // each other, not with the engine's table.
        std::vector<std::string> plain = c.args, zero = c.args;
        plain.push_back(inaugural.string());
        zero.insert(zero.end(), {"--min-freq", "0", inaugural.string()});
        const testing_support::Run before = testing_support::cli(plain), after = testing_support::cli(zero);
        EXPECT_EQ(after.out, before.out) << c.action;
        EXPECT_EQ(after.err, before.err) << c.action;
    }
    // Among these are values just outside each end of the range and a fraction. They are refused
    // with status 2, distinct from the 1 of a request the engine turns down.
    for (const char* wrong : {"-1", "1000001", "3.5", ""}) {
        const testing_support::Run o = testing_support::cli({"list", "--min-freq", wrong, inaugural.string()});
        EXPECT_EQ(o.status, 2) << wrong;
        EXPECT_NE(o.err.find("--min-freq takes a whole number from 0 to 1000000"), std::string::npos) << o.err;
    }
    // --extra-stats is a bare switch, so giving it a value is also a usage error.
    EXPECT_EQ(testing_support::cli({"list", "--extra-stats=yes", inaugural.string()}).status, 2);
}
