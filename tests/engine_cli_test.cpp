/*
 * Runs the command line program through `cli()` and checks exit status, standard output and
 * standard error side by side. A run that works gives 0, a request that cannot be carried out
 * gives 1 and a sentence, and a mistake in the arguments gives 2 and a sentence followed by
 * `HINT`. Small inputs are written to a `TempDir` that lives as long as the test or case using it,
 * while the larger comparisons take their texts from shared corpus archives. Expected tables are
 * mostly spelled out byte for byte, so a change to headers, notes, quoting or line ends has to be
 * made here as well.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/files/import.h"
#include "engine/records/setting_defaults.h"
#include "cli_run.h"
#include "encoded.h"
#include "library_count.h"
#include "test_support.h"

using testing::HasSubstr;
using testing_support::cli;
using testing_support::lines_of;
using testing_support::pcre2_count;
using testing_support::TempDir;

namespace {

// The second line of standard error after a usage mistake. Failures with status 1 must not show
// it, which is how the tests tell the two kinds apart.
const char* const HINT = "Try 'tessarow-cli --help'.";

}  // namespace

// The version line is compared whole, so a new version number must be entered here too. The help
// is only searched for fragments and can grow freely.
TEST(Cli, HelpAndVersion) {
    auto version = cli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tessarow-cli 2.1.2.0\n");
    auto help = cli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, HasSubstr("tessarow-cli ACTION [OPTIONS] PATH..."));
    EXPECT_THAT(help.out, HasSubstr("--token-pattern"));
}

// The help quotes the ranges and start values the window's controls and the settings record use,
// and the options refuse what lies outside those ranges.
TEST(Cli, WholeNumberOptionsTakeTheSharedRanges) {
    TempDir dir;
    const std::string text = dir.write("a.txt", "free trade").string();
    const std::string help = cli({"--help"}).out;
    const std::vector<std::pair<std::string, tess::WholeSetting>> options = {{"--ngram", tess::N_SETTING},
                                                                             {"--span", tess::SPAN_SETTING},
                                                                             {"--left", tess::LEFT_SETTING},
                                                                             {"--right", tess::RIGHT_SETTING}};
    for (const auto& [option, range] : options) {
        // For a setting with low 1, high 100 and start 10 this builds "1 to 100 (default 10)", the
        // wording the help must use.
        const std::string quoted = std::to_string(range.low) + " to " + std::to_string(range.high) + " (default " +
                                   std::to_string(range.start) + ")";
        // The " N" after the name finds the entry that describes the option with its value, not a
        // passing mention of the name elsewhere in the help.
        const size_t at = help.find(option + " N");
        ASSERT_NE(at, std::string::npos) << option;
        // Only the rest of that one help line is searched, so a range quoted for another option
        // cannot satisfy the check.
        EXPECT_THAT(help.substr(at, help.find('\n', at) - at), HasSubstr(quoted)) << option;
        // The upper limit is tried from both sides: one above it is a usage mistake, the limit
        // itself works. The action is `list`, which needs no query, so nothing but the number can
        // decide the status.
        EXPECT_EQ(cli({"list", option, std::to_string(range.high + 1), text}).status, 2) << option;
        EXPECT_EQ(cli({"list", option, std::to_string(range.high), text}).status, 0) << option;
    }
}

TEST(Cli, UsageErrorsExitWithTwoAndAHint) {
    TempDir dir;
    const std::string text = dir.write("a.txt", "free").string();
    // The numbers lie just past a limit where there is one: 0 and 101 for `--span`, 6 for
    // `--ngram`, -1 for `--left`, 31 for `--right`. Others leave out a value, give one to a switch
    // (`--regex=yes`) or, in the last case, name a project and a path together.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate", text},
        {"search", "--query"},
        {"search", "--query", "free", "--span", "0", text},
        {"search", "--query", "free", "--span", "101", text},
        {"search", "--query", "free", "--span", "1.5", text},
        {"search", "--query", "free", "--ngram", "6", text},
        {"search", "--query", "free", "--left", "-1", text},
        {"search", "--query", "free", "--right", "31", text},
        {"search", "--query", "free", "--left", "", text},
        {"search", "--query", "free", "--format", "xml", text},
        {"search", "--query", "free", "--frobnicate", text},
        {"search", "--regex=yes", "--query", "free", text},
        {"search", "--query", "free", "--project", text, text},
    };
    for (const auto& args : cases) {
        auto r = cli(args);
        // The arguments joined by spaces, so that a failed check names the command it ran.
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_THAT(r.err, HasSubstr(HINT)) << shown;
        // Exactly one sentence and the hint: a mistake must not bring the full help or a second
        // complaint with it.
        EXPECT_EQ(lines_of(r.err).size(), 2u) << r.err;
        EXPECT_EQ(r.out, "") << shown;
    }
}

TEST(Cli, FailuresExitWithOneAndTheMessage) {
    TempDir dir;
    const std::string text = dir.write("a.txt", "free state").string();
    // This file is never written; the path only serves to provoke the system's error text.
    const std::string missing = (dir.path() / "missing.txt").string();
    // Holds spaces, a tab and line feeds only, so the item list can be read but yields no items.
    const std::string blank = dir.write("blank.txt", "  \n\t\n").string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // A missing file is treated by its role. Named by an option such as `--levels`, `--items` or
    // `--project`, it is reported with its path and the system's reason; given as a text to
    // search, it leaves the corpus empty, and the message is the one for no corpus at all.
    // "Vocabulary Levels" also shows that an action can be called by a longer name than `levels`.
    const Case cases[] = {
        {{"search", "--query", "free"}, "Import and select a working corpus first."},
        {{"search", text}, "Enter a search query."},
        {{"search", "--query", "(", "--regex", text}, ""},
        {{"keyword", text}, "Both working and reference corpora must contain tokens."},
        {{"Vocabulary Levels", text}, "Load vocabulary lists (TXT, CSV or XLSX) first."},
        {{"levels", "--levels", missing, text}, "Cannot read " + missing + ": No such file or directory."},
        {{"search", "--query", "free", "--project", missing},
         "Cannot read " + missing + ": No such file or directory."},
        {{"search", "--query", "free", "--subcorpora", missing, text},
         "Cannot read " + missing + ": No such file or directory."},
        {{"search", "--query", "free", "--items", blank, text}, "The selected lists contain no items."},
        {{"search", "--query", "free", "--items", missing, text},
         "Cannot read " + missing + ": No such file or directory."},
        {{"search", "--query", "free", "--items", dir.path().string(), text},
         "Cannot read " + dir.path().string() + ": Is a directory."},
        {{"search", "--query", "free", missing}, "Import and select a working corpus first."},
    };
    for (const auto& c : cases) {
        auto r = cli(c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_THAT(r.err, testing::Not(HasSubstr(HINT)));
    }
}

TEST(Cli, CsvIsTheExportFormWithoutByteOrderMark) {
    TempDir dir;
    // The text holds a comma, quotation marks and a CR LF, the characters that force quoting in
    // CSV. Its folder `sub` supplies the Subcorpus column.
    dir.write("corpus/sub/quotes.txt", "He said \"free\", then: free\r\nend");
    auto r = cli({"search", "--query", "free", (dir.path() / "corpus").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The output has to begin with "Rank", so a byte order mark would fail the comparison. Rows
    // end in CR LF and inner quotation marks are doubled. In the contexts the line feed of the
    // text has become a space while the carriage return stays, hence "\r end" inside quotes.
    EXPECT_EQ(r.out,
              "Rank,Left Context,Search Term,Right Context,Subcorpus,File\r\n"
              "1,\"He said \"\"\",free,\"\"\", then: free\r end\",sub,quotes.txt\r\n"
              "2,\"He said \"\"free\"\", then: \",free,\"\r end\",sub,quotes.txt\r\n");
    // The note goes to standard error, which leaves standard output as a pure table for other
    // programs to read.
    EXPECT_EQ(r.err, "Span is measured in tokens. Double-click a row for the original context.\n");
}

TEST(Cli, TsvAndJsonCarryTheSameTable) {
    TempDir dir;
    dir.write("corpus/one.txt", "a cat\tsat\nthere, \"cat\"");
    const std::string folder = (dir.path() / "corpus").string();
    // The query is in capitals and the text in small letters: case is ignored unless `--case` is
    // given. A span of 1 shows one token on each side.
    auto tsv = cli({"search", "--query", "CAT", "--span", "1", "--format", "tsv", folder});
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    // TSV has no quoting, so the quotation marks stay single, and the tab between "cat" and "sat"
    // turns into a space because it would otherwise start a new cell. In the second row no token
    // follows the hit, and the context runs on to the closing quotation mark.
    EXPECT_EQ(tsv.out,
              "Rank\tLeft Context\tSearch Term\tRight Context\tSubcorpus\tFile\n"
              "1\ta \tcat\t sat\tcorpus\tone.txt\n"
              "2\tthere, \"\tcat\t\"\tcorpus\tone.txt\n");

    auto json = cli({"search", "--query", "CAT", "--span", "1", "--format", "json", folder});
    ASSERT_EQ(json.status, 0) << json.err;
    QJsonParseError error;
    auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(json.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out;
    auto object = doc.object();
    EXPECT_EQ(object["headers"].toArray().first().toString(), "Rank");
    auto rows = object["rows"].toArray();
    ASSERT_EQ(rows.size(), 2);
    // Ranks are JSON numbers, not strings, so a reader can sort by them without converting.
    EXPECT_TRUE(rows[0].toArray()[0].isDouble());
    EXPECT_EQ(rows[0].toArray()[0].toInt(), 1);
    EXPECT_EQ(rows[0].toArray()[1].toString(), "a ");
    EXPECT_EQ(rows[1].toArray()[1].toString(), "there, \"");
    // JSON can escape a tab, so here the context keeps the character that TSV has to replace.
    EXPECT_EQ(rows[0].toArray()[3].toString(), "\tsat");
    EXPECT_EQ(object["note"].toString(), "Span is measured in tokens. Double-click a row for the original context.");
}

// Every row of TSV is one line for any reader of lines, also one that knows Unicode's line breaks:
// a tab and each of the seven line breaks become one space, and other characters stay.
TEST(Cli, TsvTurnsEveryLineBreakIntoASpace) {
    TempDir dir;
    // VT, FF, NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR, CR LF and a tab; then characters that share
    // lead bytes with the long ones and stay (é, €, …, a no-break space).
    const std::string text =
        "one\vcat\ftwo\xC2\x85"
        "cat\xE2\x80\xA8three\xE2\x80\xA9"
        "cat\r\ncaf\xC3\xA9\t\xE2\x82\xAC\xE2\x80\xA6\xC2\xA0"
        "end";
    // The literal above is cut before "cat" and "end" because their first letters are hex digits
    // and would be taken into the escape before them.
    dir.write("corpus/breaks.txt", text);
    auto r = cli({"search", "--query", "cat", "--span", "2", "--format", "tsv", (dir.path() / "corpus").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Each character is replaced by itself, so CR LF leaves two spaces before "café". The span
    // counts tokens only: € and … lie between "café" and "end" without using up any of the 2.
    EXPECT_EQ(r.out,
              "Rank\tLeft Context\tSearch Term\tRight Context\tSubcorpus\tFile\n"
              "1\tone \tcat\t two cat\tcorpus\tbreaks.txt\n"
              "2\tcat two \tcat\t three cat\tcorpus\tbreaks.txt\n"
              "3\tcat three \tcat\t  caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\xA6\xC2\xA0"
              "end\tcorpus\tbreaks.txt\n");
}

// A search's rows are written as they are found: the filter keeps the rows' own numbers, and a search
// without a line still writes a whole table, in every format.
TEST(Cli, SearchRowsKeepTheirNumbersThroughTheFilterInEveryFormat) {
    // "cat" occurs once in each file, giving rows 1, 2 and 3. Only the contexts in `a.txt` and
    // `c.txt` contain "dog", so the filter drops row 2 and the others stay 1 and 3 instead of
    // being counted anew.
    TempDir dir;
    dir.write("corpus/a.txt", "the cat and the dog");
    dir.write("corpus/b.txt", "a cat alone");
    dir.write("corpus/c.txt", "dog cat");
    const std::string folder = (dir.path() / "corpus").string();
    // The JSON is compared as text, which also fixes the order of its parts: headers, then rows,
    // then the note and a final line feed.
    const std::string headers_json =
        "{\"headers\": [\"Rank\", \"Left Context\", \"Search Term\", \"Right Context\", \"Subcorpus\", \"File\"], ";
    const std::string note_json =
        "\"note\": \"Span is measured in tokens. Double-click a row for the original context.\"}\n";
    struct Case {
        const char* query;
        const char* format;
        std::string expected;
    };
    // The hit in `c.txt` ends its text, so its right context is an empty cell and must still be
    // written. "bird" occurs nowhere: TSV then consists of the header line, and JSON keeps an
    // empty `rows` array and its note.
    const Case cases[] = {
        {"cat", "tsv",
         "Rank\tLeft Context\tSearch Term\tRight Context\tSubcorpus\tFile\n"
         "1\tthe \tcat\t and the dog\tcorpus\ta.txt\n3\tdog \tcat\t\tcorpus\tc.txt\n"},
        {"cat", "csv",
         "Rank,Left Context,Search Term,Right Context,Subcorpus,File\r\n"
         "1,the ,cat, and the dog,corpus,a.txt\r\n3,dog ,cat,,corpus,c.txt\r\n"},
        {"cat", "json",
         headers_json +
             "\"rows\": [[1, \"the \", \"cat\", \" and the dog\", \"corpus\", \"a.txt\"], "
             "[3, \"dog \", \"cat\", \"\", \"corpus\", \"c.txt\"]], " +
             note_json},
        {"bird", "tsv", "Rank\tLeft Context\tSearch Term\tRight Context\tSubcorpus\tFile\n"},
        {"bird", "json", headers_json + "\"rows\": [], " + note_json},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.query) + " " + c.format);
        auto r = cli({"search", "--query", c.query, "--filter", "dog", "--format", c.format, folder});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.expected);
    }
}

TEST(Cli, ItemListsRunABatchSearch) {
    TempDir dir;
    const std::string text = dir.write("t.txt", "b A a\nfree  state").string();
    // The list is untidy on purpose: spaces around an item, both kinds of line end, a blank line,
    // a tab inside an item and a second `b`.
    const std::string items = dir.write("items.txt", "  b \r\n\r\nfree \t state\nA\nb\n").string();
    auto r = cli({"search", "--format", "tsv", "--items", items, text});
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = lines_of(r.out);
    // A header and four rows: `b`, "free  state", `A` and `a`. The blank line and the repeated `b`
    // add nothing, and the item with a tab between its words matches the two spaces in the text.
    ASSERT_EQ(lines.size(), 5u) << r.out;
    // Ranks follow the order of the items, rows the order of the terms. Item `b` finds hit 1,
    // "free state" hit 2 and `A` hits 3 and 4; sorted as A, a, b, free state, the ranks read 3, 4,
    // 1, 2.
    EXPECT_THAT(lines[1], testing::StartsWith("3\t"));
    EXPECT_THAT(lines[2], testing::StartsWith("4\t"));
    EXPECT_THAT(lines[3], testing::StartsWith("1\t"));
    EXPECT_THAT(lines[4], testing::StartsWith("2\tb A a \tfree  state\t"));
    EXPECT_THAT(r.err, HasSubstr("Batch search; terms sorted alphabetically."));
}

TEST(Cli, LiteralSearchFindsWhatTheExpressionLibraryFinds) {
    REQUIRE_CORPUS(zip, "state_union.zip");
    const auto imported = tess::import_paths({zip.string()});
    ASSERT_FALSE(imported.documents.empty());
    for (const std::string word : {"freedom", "liberty"}) {
        size_t expected = 0;
        // The reference count is made apart from the program's own search: the word between word
        // boundaries, counted in each document and added up.
        for (const auto& d : imported.documents) expected += pcre2_count("\\b(?:" + word + ")\\b", d->text);
        // Without this guard a word missing from the corpus would let the test pass on 0 hits.
        ASSERT_GT(expected, 0u);
        auto r = cli({"search", "--query", word, "--format", "tsv", zip.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        // TSV puts each row on one line whatever the text contains, so lines minus the header are
        // hits.
        EXPECT_EQ(lines_of(r.out).size(), expected + 1) << word;
    }
}

TEST(Cli, CollocateFollowsTheCaseOption) {
    TempDir dir;
    // Each line has "free" followed by a different neighbour: State, people, STATE. With `--case`
    // the query `free` already passes over the first line, which starts with "Free".
    const std::string text = dir.write("t.txt", "Free State here\nfree people there\nfree STATE now").string();
    struct Case {
        std::vector<std::string> extra;
        std::string lines;  // the Right Context of each kept line, joined by "|"
    };
    const Case cases[] = {
        // Ignoring case, the word given matches tokens of any case, as a drill-down's value does.
        {{"--collocate", "State"}, " State here| STATE now"},
        {{"--collocate", "STATE"}, " State here| STATE now"},
        {{"--collocate", "state"}, " State here| STATE now"},
        // With --case, only the exact form counts.
        {{"--case", "--query", "free", "--collocate", "STATE"}, " STATE now"},
        {{"--case", "--query", "free", "--collocate", "state"}, ""},
    };
    for (const auto& c : cases) {
        // `--left 0 --right 1` is the window in which the collocate must stand, the one token
        // after the hit. `--span 2` only sets how much context is shown, so the rows read " State
        // here" with a second token.
        std::vector<std::string> args = {"search", "--span", "2", "--right", "1", "--left", "0", "--format", "tsv"};
        // The cases with `--case` bring their own `--query`; it is added only where it is missing,
        // so that it is never given twice.
        if (std::find(c.extra.begin(), c.extra.end(), "--query") == c.extra.end()) {
            args.push_back("--query");
            args.push_back("free");
        }
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.push_back(text);
        auto r = cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::string got;
        auto lines = lines_of(r.out);
        for (size_t i = 1; i < lines.size(); ++i) {
            auto cells = lines[i];
            size_t a = 0;
            // Going past three tabs leads to the fourth column, Right Context.
            for (int k = 0; k < 3; ++k) a = cells.find('\t', a) + 1;
            got += (i > 1 ? "|" : "") + cells.substr(a, cells.find('\t', a) - a);
        }
        EXPECT_EQ(got, c.lines) << c.extra.back();
    }
}

TEST(Cli, AFailedWriteToStandardOutputIsReported) {
    TempDir dir;
    const std::string text = dir.write("t.txt", "free state").string();
    // The second argument is where standard output goes. On Linux `/dev/full` opens normally and
    // then fails every write for lack of space. A table this short can sit in a buffer until the
    // end, so success may only be reported after the last flush has been checked.
    auto r = cli({"search", "--query", "free", text}, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("The table could not be written to standard output."));
}

// Texts in a Chinese legacy encoding, read through the encoding the user names, give the very table
// of their UTF-8 twins; the twins are the Chinese declarations of the shared corpus, encoded here.
TEST(Cli, ChosenEncodingReadsTextsLikeTheirUtf8Twins) {
    REQUIRE_CORPUS(zip, "udhr2.zip");
    std::map<std::string, std::string> texts;
    for (const auto& d : tess::import_paths({zip.string()}).documents) texts[d->name] = d->text;
    // Checked before the texts are used, because `texts[...]` would otherwise create an empty
    // entry for a missing name and the comparison would run on nothing.
    ASSERT_TRUE(texts.count("cmn_hans.txt") && texts.count("cmn_hant.txt"));
    // Big5 lacks a few characters of the traditional text: its twin keeps the lines Big5 holds exactly.
    std::string traditional;
    // A line is kept only if it comes back unchanged from Big5. A character that cannot be encoded
    // raises an exception, which drops the line; one that is converted to something else is caught
    // by the comparison.
    for (const auto& line : lines_of(texts["cmn_hant.txt"])) {
        try {
            if (testing_support::decoded(testing_support::encoded(line, "Big5"), "Big5") == line)
                traditional += line + "\n";
        } catch (const std::runtime_error&) {}
    }
    // More than half of the text has to survive the selection, or the Big5 cases would prove
    // little.
    ASSERT_GT(traditional.size(), texts["cmn_hant.txt"].size() / 2);
    struct Case {
        std::string encoding, text;
        std::vector<std::string> args;
    };
    // The simplified text needs no such selection, since GB18030 can encode every Unicode
    // character. Both texts go through the word list and through a search, so counts and contexts
    // are compared.
    const Case cases[] = {
        {"GB18030", texts["cmn_hans.txt"], {"list"}},
        {"GB18030", texts["cmn_hans.txt"], {"search", "--regex", "--query", "\\p{Han}+"}},
        {"Big5", traditional, {"list"}},
        {"Big5", traditional, {"search", "--regex", "--span", "3", "--query", "\\p{Han}+"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding + " " + c.args.front());
        // A fresh directory for each case, because all of them write to the same relative paths.
        TempDir dir;
        // Both copies have the same file name and the same parent folder name, `texts`. These
        // names appear in the Subcorpus and File columns, so different ones would make the tables
        // differ even where the texts agree.
        const auto twin = dir.write("utf8/texts/decl.txt", c.text).parent_path().string();
        const auto legacy = dir.write("legacy/texts/decl.txt", testing_support::encoded(c.text, c.encoding.c_str()))
                                .parent_path()
                                .string();
        // Runs the action of the case with extra options placed before the path, so that the runs
        // differ in nothing but the encoding and the folder.
        auto with = [&](std::vector<std::string> extra, const std::string& path) {
            std::vector<std::string> args = c.args;
            args.insert(args.end(), extra.begin(), extra.end());
            args.push_back(path);
            return cli(args);
        };
        const auto expected = with({}, twin);
        ASSERT_EQ(expected.status, 0) << expected.err;
        // At least one row below the header, so that two empty tables cannot pass as equal.
        ASSERT_GT(lines_of(expected.out).size(), 1u);
        const auto chosen = with({"--encoding", c.encoding}, legacy);
        EXPECT_EQ(chosen.status, 0) << chosen.err;
        // Compared whole, but not printed whole: the tables run to many lines.
        EXPECT_TRUE(chosen.out == expected.out) << chosen.out.substr(0, 400);
        // Notes count as well: reading through a named encoding must not add a message of its own.
        EXPECT_EQ(chosen.err, expected.err);
        // Read the automatic way, the same bytes are not the text.
        EXPECT_FALSE(with({}, legacy).out == expected.out);
    }
}

// The name is refused as a bad option value, like a number out of range, hence status 2 and the
// hint rather than 1. The message repeats the name as typed and, unlike the sentences for status
// 1, starts with the program's name.
TEST(Cli, UnknownEncodingIsAMistakeOnTheCommandLine) {
    TempDir dir;
    const auto r = cli({"list", "--encoding", "Klingon-8", dir.write("a.txt", "text").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tessarow-cli: The text encoding \"Klingon-8\" is not known.\n" + std::string(HINT) + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(cli({"--help"}).out, HasSubstr("--encoding NAME"));
}
