/*
 * Checks how a table of filenames and subcorpora is read, matched to loaded documents and written
 * into their groups. The tests write the table to a temporary folder, run the mapping on small
 * in-memory documents that start in the group "old", then compare counts and groups. A table that
 * fails must leave the groups as they were, so the failure tests look at the documents as well as
 * the message. The last test takes the same path through the command line, where the regrouping
 * has to happen before the search prints its rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/files/subcorpora.h"
#include "engine/records/errors.h"
#include "cli_run.h"
#include "test_support.h"

using namespace tess;
using testing_support::cli;
using testing_support::TempDir;

namespace {

// The starting group "old" serves as a marker: a document that still has it was either not matched
// or was mapped to that same value.
Docs corpus(const std::vector<std::string>& names) {
    Docs docs;
    for (const auto& n : names) docs.push_back(make_document(n, "old", "text"));
    return docs;
}

std::vector<std::string> groups(const Docs& docs) {
    std::vector<std::string> out;
    for (const auto& d : docs) out.push_back(d->group);
    return out;
}

}  // namespace

TEST(Subcorpora, MatchesNamesForgivingly) {
    struct Case {
        std::string label;
        std::string table;
        std::vector<std::string> names;
        std::vector<std::string> expected_groups;
        // First the documents matched, then the table names that matched none. One row a.txt with
        // x/a.txt and y/a.txt loaded gives {2, 0}, so the first number counts documents, not rows.
        std::pair<int64_t, int64_t> counts;
    };
    // Some literals are split after a hex escape because C++ reads as many hex digits as follow:
    // "\x0B" directly before c would swallow the c. In the full stop case, "notes." is not
    // shortened to "notes", so that row stays unmatched and the counts are {1, 1}.
    const std::vector<Case> cases = {
        {"tab-separated, spaces inside the subcorpus",
         "a.txt\tGroup A\nb.txt\t  Group B  \n",
         {"a.txt", "b.txt", "c.txt"},
         {"Group A", "Group B", "old"},
         {2, 0}},
        {"whitespace-separated: the rest of the line is the subcorpus",
         "  essay1.txt   Group\u00A0A  x\n",
         {"essay1.txt"},
         {"Group\u00A0A  x"},
         {1, 0}},
        {"case-blind, extension optional", "essay 1\tX\n", {"Essay 1.TXT"}, {"X"}, {1, 0}},
        {"backslash read as slash; the folder candidate wins over the base",
         "dir\\a.txt\tD\na.txt\tA\n",
         {"DIR/a.txt", "other/a.txt"},
         {"D", "A"},
         {2, 0}},
        {"full name before the name without extension",
         "report.txt\tFull\nreport\tStem\n",
         {"report.txt"},
         {"Full"},
         {1, 1}},
        {"a second document may use the shorter name",
         "report.txt\tFull\nreport\tStem\n",
         {"report.txt", "report.md"},
         {"Full", "Stem"},
         {2, 0}},
        {"same names in two folders both count", "a.txt\tG\n", {"x/a.txt", "y/a.txt"}, {"G", "G"}, {2, 0}},
        {"an unchanged subcorpus still counts", "a.txt\told\n", {"a.txt"}, {"old"}, {1, 0}},
        {"only the last extension goes", "essay.second\tS\n", {"essay.second.txt"}, {"S"}, {1, 0}},
        {"a leading or trailing full stop is no extension",
         ".notes\tN\nnotes\tX\n",
         {"notes.", ".notes"},
         {"old", "N"},
         {1, 1}},
        {"identical repeats do not conflict; case folding",
         "A.TXT\tX\na.txt\tX\nSTRASSE.txt\tY\n",
         {"a.txt", "stra\u00DFe.txt"},
         {"X", "Y"},
         {2, 0}},
        {"every Unicode line boundary; blank lines skipped",
         "a\tA\r\n\rb\tB\x0B"
         "c\tC\x0C"
         "d\tD\x1C"
         "e\tE\x1D"
         "f\tF\x1E"
         "g\tG\u0085h\tH\u2028i\tI\u2029 \t \nj\tJ",
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
         {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"},
         {10, 0}},
        {"Windows-1252 table", "caf\xE9.txt\tG\n", {"caf\u00E9.txt"}, {"G"}, {1, 0}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto path = dir.write("map.txt", c.table).string();
        Docs docs = corpus(c.names);
        EXPECT_EQ(apply_subcorpora(docs, path), c.counts) << c.label;
        EXPECT_EQ(groups(docs), c.expected_groups) << c.label;
    }
}

TEST(Subcorpora, NamesTheTableRowsThatMatchedNoText) {
    TempDir dir;
    // Names as the table writes them, in its order, a name written twice once.
    const auto path =
        dir.write("map.txt", "Zeta.TXT\tZ\na.txt\tA\nsub\\Missing One.txt\tM\nzeta.txt\tZ\nb\tB\n").string();
    Docs docs = corpus({"a.txt", "b.txt"});
    const SubcorpusMapping done = map_subcorpora(docs, path);
    // a.txt matches by its full name and b.txt through the row b, without extension.
    EXPECT_EQ(done.matched, 2);
    // Zeta.TXT and zeta.txt are one name when case is ignored, and both say Z, so they do not
    // conflict; the first spelling is reported. The backslash also stays as written, although
    // matching reads it as a slash.
    EXPECT_EQ(done.unmatched, (std::vector<std::string>{"Zeta.TXT", "sub\\Missing One.txt"}));
    EXPECT_EQ(groups(docs), (std::vector<std::string>{"A", "B"}));
    // With b.txt not loaded, row b joins the two unmatched names, which makes three; the repeated
    // zeta.txt adds nothing.
    EXPECT_EQ(apply_subcorpora(corpus({"a.txt"}), path), (std::pair<int64_t, int64_t>{1, 3}));
}

TEST(Subcorpora, FailuresChangeNothing) {
    struct Case {
        std::string label;
        std::string table;
        std::string message;
    };
    // With a tab present, a line must have exactly two fields that are not blank. Blank lines are
    // skipped but still numbered, so in "a.txt\tA\n\nb.txt\n" the bad line is 3. Byte 0x81 alone
    // is invalid UTF-8 and unassigned in Windows-1252, so neither decoding works.
    const std::vector<Case> cases = {
        {"trailing tab makes a third field", "a.txt\tGroup A\t\n",
         "Line 1: expected filename and subcorpus separated by a tab."},
        {"one field only", "a.txt\tA\n\nb.txt\n", "Line 3: expected filename and subcorpus separated by a tab."},
        {"blank field after a tab", "a.txt\t  \n", "Line 1: expected filename and subcorpus separated by a tab."},
        // CR alone ends a line too, so the table below has four lines and the fourth is the bad one.
        {"line numbers count CR-only breaks and blank lines", "a.txt\tA\r\r \rbad\r",
         "Line 4: expected filename and subcorpus separated by a tab."},
        {"conflict names the normalized name and the later line", "A.txt\tX\na.txt\tY\n",
         "Line 2: conflicting subcorpora for a.txt."},
        {"conflict is case-sensitive in the subcorpus", "dir\\A.txt\tX\ndir/a.txt\tx\n",
         "Line 2: conflicting subcorpora for dir/a.txt."},
        {"first failing line ends the reading",
         "a.txt\tA\nb.txt\tB\nc.txt\tC\nd.txt\tD\ne.txt\tE\nf.txt\tF\nbroken\nx\ty\tz\n",
         "Line 7: expected filename and subcorpus separated by a tab."},
        {"only blank lines", "\n  \r\n\t\n", "The mapping table is empty."},
        {"empty file", "", "The mapping table is empty."},
        {"no loaded text matches", "z.txt\tZ\nfolder/a.txt\tF\n", "No mapping filenames match the loaded corpus."},
        {"undecodable", "a.txt\tA\x81\n",
         "@: cannot decode this text. Save the file as UTF-8 or Windows ANSI and open it again."},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto path = dir.write("map.txt", c.table).string();
        // The six names match the six good rows that precede the broken seventh line in one case,
        // so a mapping applied row by row would show up as changed groups.
        Docs docs = corpus({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"});
        std::string expected = c.message;
        // The path is known only at run time, so a leading @ in the expected message stands for
        // it.
        if (expected.front() == '@') expected = path + expected.substr(1);
        try {
            apply_subcorpora(docs, path);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // test, so the groups are still compared below.
            ADD_FAILURE() << c.label << ": no failure";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), expected) << c.label;
        }
        EXPECT_EQ(groups(docs), std::vector<std::string>(6, "old")) << c.label;
    }
}

TEST(Subcorpora, UnreadableFileFailsWithTheSystemsReason) {
    TempDir dir;
    Docs docs = corpus({"a.txt"});
    const std::string path = (dir.path() / "absent.txt").string();
    try {
        apply_subcorpora(docs, path);
        ADD_FAILURE() << "no failure";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read " + path + ": No such file or directory.");
    }
    EXPECT_EQ(docs[0]->group, "old");
}

TEST(Subcorpora, CommandLineRegroupsBeforeTheAnalysis) {
    TempDir dir;
    dir.write("texts/a.txt", "free");
    dir.write("texts/b.txt", "free");
    // The table lies beside the texts folder, not in it, so that it is not imported as a text
    // itself.
    const auto table = dir.write("groups.txt", "A.TXT\tFirst group\nmissing.txt\tNone\n").string();
    const auto r = cli({"search", "--query", "free", "--subcorpora", table, (dir.path() / "texts").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // b.txt has no row and keeps texts, the name of its folder, as its subcorpus. The contexts are
    // empty because each text is the single word searched for.
    EXPECT_EQ(r.out,
              "Rank,Left Context,Search Term,Right Context,Subcorpus,File\r\n"
              "1,,free,,First group,a.txt\r\n"
              "2,,free,,texts,b.txt\r\n");
    // Only the first line of standard error is compared, so further messages may follow it. The
    // unmatched missing.txt is reported, yet the run still ends with status 0.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "Subcorpora set for 1 texts; 1 mapping names not found.");

    const auto bad = cli({"search", "--query", "free", "--subcorpora", dir.write("bad.txt", "a.txt\n").string(),
                          (dir.path() / "texts").string()});
    EXPECT_EQ(bad.status, 1);
    // A table that cannot be read as a mapping stops the run before any result, even a header,
    // reaches standard output.
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, "Line 1: expected filename and subcorpus separated by a tab.\n");
}
