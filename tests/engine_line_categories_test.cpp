// Line categories: the value that holds them, the project member that saves them (older versions
// open, damaged categories are left out with a sentence while the corpora open), the concordance
// column that finds a row's category by its line, and the command line that prints it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli_run.h"
#include "engine/analysis/analyze.h"
#include "engine/analysis/category_column.h"
#include "engine/files/project.h"
#include "engine/records/line_categories.h"
#include "error_message.h"
#include "test_support.h"

using namespace tess;
using testing_support::cli;
using testing_support::lines_of;
using testing_support::read_file;
using testing_support::TempDir;

namespace {

// The key pairs a document's id with the start and end of a hit, so a line is recognised by its
// place in one particular text and not by its row in a table.
LineKey line(const DocPtr& d, uint32_t start, uint32_t end) { return {d->id(), start, end}; }

// The tests rely on these offsets. In a.txt, 21 characters long, "right" stands at 0 to 5 and 12
// to 17; in b.txt, 29 characters long, at 4 to 9 and 24 to 29. Ends are exclusive. Changing either
// text shifts the keys, the row counts and the damaged ranges used further down.
Docs two_texts() {
    return {make_document("a.txt", "G", "right here, right now", "/c/a.txt"),
            make_document("b.txt", "H", "the right to vote; turn right", "/c/b.txt")};
}

// Left open on purpose: a test appends the documents, then a categories member if it wants one,
// and closes the outer brace itself.
const std::string HEAD = "{\"format\": \"Mirelda Tessarow 2\", \"version\": 2, ";
// These are the texts of two_texts() as the project file spells them. It has to end in the empty
// reference list "[]", because the save test cuts those last two characters off to put a filled
// list there.
const std::string TWO_TEXTS_DOCUMENTS =
    "\"documents\": [{\"name\": \"a.txt\", \"group\": \"G\", \"text\": \"right here, right now\", \"source\": "
    "\"/c/a.txt\"}, {\"name\": \"b.txt\", \"group\": \"H\", \"text\": \"the right to vote; turn right\", "
    "\"source\": \"/c/b.txt\"}], \"reference\": []";

}  // namespace

// Each step derives a new value from an earlier one and then looks at both, so the test shows the
// new contents as well as that the old value did not change.
TEST(LineCategories, PutsMovesAndClearsLinesAndSharesTheTextsItLeavesAlone) {
    const Docs docs = two_texts();
    const LineCategories none;
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(none.blank());
    EXPECT_EQ(none.name(1), "1");
    EXPECT_EQ(none.name(9), "9");

    // The keys come from both texts in one call, which gives three lines in category 2 as the
    // start for the move and the clearing below.
    const LineCategories one = none.with_lines({line(docs[0], 0, 5), line(docs[0], 12, 17), line(docs[1], 4, 9)}, 2);
    EXPECT_EQ(one.size(), 3u);
    EXPECT_EQ(one.category(line(docs[0], 12, 17)), 2);
    // The same start with another end is not found: 12 to 16 has category 0, which means no
    // category, although 12 to 17 has category 2.
    EXPECT_EQ(one.category(line(docs[0], 12, 16)), 0) << "another hit is another line";
    EXPECT_EQ(one.category(line(docs[1], 0, 5)), 0);
    EXPECT_TRUE(none.empty()) << "a change makes a new value";

    // Lines of one text move to another category; the other text's lines stay shared.
    const LineCategories two = one.with_lines({line(docs[0], 0, 5), line(docs[0], 0, 5)}, 7);
    EXPECT_EQ(two.size(), 3u);
    EXPECT_EQ(two.category(line(docs[0], 0, 5)), 7);
    EXPECT_EQ(two.category(line(docs[0], 12, 17)), 2);
    // What lines_of gives is compared here as a pointer, not by content. Equality for b.txt shows
    // that its lines were not copied, and inequality for a.txt that the changed text got lines of
    // its own.
    EXPECT_EQ(two.lines_of(docs[1]->id()), one.lines_of(docs[1]->id()));
    EXPECT_NE(two.lines_of(docs[0]->id()), one.lines_of(docs[0]->id()));
    const auto counts = two.counts();
    EXPECT_EQ(counts[2], 2u);
    EXPECT_EQ(counts[7], 1u);

    // Clearing takes lines out of every category; a text without lines is gone.
    const LineCategories three = two.with_lines({line(docs[1], 4, 9), line(docs[1], 20, 25)}, 0);
    EXPECT_EQ(three.size(), 2u);
    EXPECT_EQ(three.lines_of(docs[1]->id()), nullptr);
    EXPECT_FALSE(three == two);
    EXPECT_TRUE(three == two.with_lines({line(docs[1], 4, 9)}, 0)) << "equal values compare equal";

    const LineCategories named = three.with_name(2, "direction");
    EXPECT_EQ(named.name(2), "direction");
    // given_name tells what the user entered and stays empty for category 3, while name falls back
    // to the number, so it can be shown as it is.
    EXPECT_EQ(named.given_name(3), "");
    EXPECT_EQ(named.name(3), "3");
    EXPECT_FALSE(named == three);
    // A name alone is enough to make the value not blank, even with no line in it. Saving depends
    // on this, since a project with only a name must still write it.
    EXPECT_FALSE(none.with_name(4, "x").blank());
}

TEST(LineCategories, NamesAreOneLineAndEachCategoryHasItsOwn) {
    // Tabs, line breaks and runs of spaces each become one space and the ends are trimmed, so a
    // name fits into one table cell; input of white space alone becomes the empty name.
    EXPECT_EQ(category_name("  a\tliteral \n use  "), "a literal use");
    EXPECT_EQ(category_name(" \t "), "");
    const LineCategories c = LineCategories().with_name(1, "direction").with_name(4, "entitlement");
    EXPECT_EQ(name_refusal(c, 2, "direction"),
              "Category 1 is called \u201c"
              "direction\u201d already: give each category a name of its own.");
    EXPECT_EQ(name_refusal(c, 1, "direction"), std::nullopt) << "its own name again";
    // Category 3 has no given name here, so it goes by "3". Names are compared with what each
    // category is shown as, which is why another category cannot take that number.
    EXPECT_EQ(name_refusal(c, 2, "3"),
              "Category 3 is called \u201c"
              "3\u201d already: give each category a name of its own.");
    EXPECT_EQ(name_refusal(c, 3, ""), std::nullopt) << "an empty name gives the category its number";
    // Emptying the name of category 2 would make it go by "2", but category 5 already has that
    // name, so even an empty name can be refused.
    EXPECT_TRUE(name_refusal(c.with_name(2, "2x").with_name(5, "2"), 2, "").has_value())
        << "its number is taken by another's name";
}

// The same search is run into three kinds of table, and the column must lead each row back to the
// same document places, whichever way the table keeps its rows.
TEST(LineCategories, AColumnFindsEachRowsLineWhateverTheTableIsMadeOf) {
    const Docs docs = two_texts();
    AnalysisSettings cfg;
    cfg.query = "right";
    cfg.regex = false;
    const auto places = std::make_shared<const ResultTable>(analyze_with_places("Search", docs, {}, cfg));
    const auto held = std::make_shared<const ResultTable>(analyze("Search", docs, {}, cfg));
    AnalysisSettings batch = cfg;
    // The batch has one hit for "turn right" and four for "right", hence five rows. The "turn
    // right" hit starts at 19 and the last "right" at 24, so the two rows have different keys
    // although they end together.
    batch.user_items = std::vector<std::string>{"turn right", "right"};
    const auto batched = std::make_shared<const ResultTable>(analyze("Search", docs, {}, batch));
    ASSERT_TRUE(places->source);
    ASSERT_EQ(row_count(*places), 4u);
    ASSERT_EQ(held->rows.size(), 4u);
    ASSERT_EQ(batched->rows.size(), 5u);

    // "right" at 12 of a.txt and the last "right" of b.txt, which "turn right" does not find: its
    // hit, and so its line, is another.
    const auto categories = std::make_shared<const LineCategories>(
        LineCategories().with_lines({line(docs[0], 12, 17), line(docs[1], 24, 29)}, 3).with_name(3, "direction"));
    const auto shared_docs = std::make_shared<const Docs>(docs);
    struct Case {
        const char* name;
        std::shared_ptr<const ResultTable> table;
        // The number of rows expected to have a category. It is 2 for each table, since the extra
        // row of the batch has none.
        size_t categorised;
    };
    for (const Case& c : {Case{"places", places, 2}, Case{"held rows", held, 2}, Case{"batch", batched, 2}}) {
        const CategoryColumn column(c.table, shared_docs, categories);
        ASSERT_TRUE(column.shown()) << c.name;
        size_t found = 0;
        Row scratch;
        for (size_t i = 0; i < row_count(*c.table); ++i) {
            const RowRef row = row_at(*c.table, i);
            const auto key = column.line(row);
            ASSERT_TRUE(key) << c.name;
            // The start is checked against the context found through the row's rank, a second
            // route to the same hit, so a column that mixed up rows would be noticed.
            const ContextRef place = *context_of(*c.table, *row.rank());
            EXPECT_EQ(key->start, place.start) << c.name;
            // The column adds exactly one cell behind the table's own, and for a row without a
            // category that cell is an empty string, so each row keeps the same width. The cells
            // are read before scratch is handed on for the next row.
            const Row& cells = column.cells(row, scratch);
            ASSERT_EQ(cells.size(), c.table->headers.size() + 1) << c.name;
            EXPECT_EQ(std::get<std::string>(cells.back()), column.category(row) ? "direction" : "") << c.name;
            if (column.category(row)) {
                EXPECT_EQ(column.category(row), 3) << c.name;
                ++found;
            }
        }
        EXPECT_EQ(found, c.categorised) << c.name;
    }
    // Without a categorised line the column shows nothing and a row keeps its own cells.
    const CategoryColumn hidden(places, shared_docs, std::make_shared<const LineCategories>());
    EXPECT_FALSE(hidden.shown());
    Row scratch;
    // With the column hidden the row has as many cells as there are headers, so no empty last cell
    // appears.
    EXPECT_EQ(hidden.cells(row_at(*places, 0), scratch).size(), places->headers.size());
    EXPECT_FALSE(hidden.cut());
}

TEST(LineCategories, TheColumnSortsAsATextColumnAndCounts) {
    const Docs docs = {make_document("a.txt", "", "x x x x x x", "/a")};
    AnalysisSettings cfg;
    cfg.query = "x";
    const auto table = std::make_shared<const ResultTable>(analyze_with_places("Search", docs, {}, cfg));
    ASSERT_EQ(row_count(*table), 6u);
    // Lines 1..6 at 0, 2, 4, ...: categories B, -, a, B, -, c (names folded: a < b < c).
    const auto categories =
        std::make_shared<const LineCategories>(LineCategories()
                                                   .with_lines({line(docs[0], 0, 1), line(docs[0], 6, 7)}, 1)
                                                   .with_lines({line(docs[0], 4, 5)}, 2)
                                                   .with_lines({line(docs[0], 10, 11)}, 3)
                                                   .with_name(1, "B")
                                                   .with_name(2, "a")
                                                   .with_name(3, "c"));
    const CategoryColumn column(table, std::make_shared<const Docs>(docs), categories);
    std::vector<RowRef> rows;
    for (size_t i = 0; i < 6; ++i) rows.push_back(row_at(*table, i));
    // Ascending order puts rows without a category first, then a, B, B, c. Capital B sorts after a
    // because case is folded; by plain character codes it would come before.
    EXPECT_EQ(column.sorted_order(rows, false), (std::vector<uint32_t>{1, 4, 2, 0, 3, 5}));
    // Descending order is not the ascending list turned round. Rows of equal category keep their
    // order in the table, so B stays 0, 3 and the empty cells 1, 4, where a reversal would give 3,
    // 0 and 4, 1.
    EXPECT_EQ(column.sorted_order(rows, true), (std::vector<uint32_t>{5, 0, 3, 2, 1, 4}));
    const auto counts = column.counts(rows);
    // Index 0 counts the rows without a category and index n those of category n, which is why the
    // array below has COUNT + 1 places.
    EXPECT_EQ(counts[0], 2u);
    EXPECT_EQ(counts[1], 2u);
    EXPECT_EQ(category_counts_text(counts), "4 lines in 3 categories; 2 without a category");
    // This covers the singular wording for one line and one category, and the thousands separator.
    std::array<size_t, LineCategories::COUNT + 1> one{};
    one[0] = 1234;
    one[5] = 1;
    EXPECT_EQ(category_counts_text(one), "1 line in 1 category; 1,234 without a category");
}

TEST(LineCategoriesInProjects, AreSavedInTheSecondVersionAndOpenOnTheNewTexts) {
    const Docs docs = two_texts();
    const Docs refs = {make_document("r.txt", "", "right", "/r")};
    // The lines of b.txt are given last one first, so the expected file shows that saving sorts
    // them. The quote and backslash in the name test the escaping on the way out and back.
    const LineCategories categories = LineCategories()
                                          .with_lines({line(docs[1], 24, 29), line(docs[1], 4, 9)}, 2)
                                          .with_lines({line(docs[0], 0, 5)}, 9)
                                          .with_lines({line(refs[0], 0, 5)}, 1)  // no line of the working corpus
                                          .with_name(2, "direction \"\\");
    // Each saved line is the text's position in the documents list, then start, end and category,
    // in order of text and start. The names fill nine places, with an empty one for a category
    // without a given name. The line of r.txt is missing, as that text is in the reference list.
    EXPECT_EQ(project_json(docs, refs, categories),
              HEAD + TWO_TEXTS_DOCUMENTS.substr(0, TWO_TEXTS_DOCUMENTS.size() - 2) +
                  "[{\"name\": \"r.txt\", \"group\": \"\", \"text\": \"right\", \"source\": \"/r\"}], "
                  "\"categories\": {\"names\": [\"\", \"direction \\\"\\\\\", \"\", \"\", \"\", \"\", \"\", \"\", "
                  "\"\"], \"lines\": [[0, 0, 5, 9], [1, 4, 9, 2], [1, 24, 29, 2]]}}");
    // Without categories, or with none of these texts' lines and no name, the first version as ever.
    const std::string plain = project_json(docs, refs);
    EXPECT_TRUE(plain.starts_with("{\"format\": \"Mirelda Tessarow 2\", \"version\": 1, ")) << plain;
    EXPECT_EQ(project_json(docs, refs, LineCategories().with_lines({line(refs[0], 0, 5)}, 1)), plain);
    // A name without lines is still written, together with an empty list of lines.
    EXPECT_NE(project_json(docs, refs, LineCategories().with_name(5, "later")).find("\"lines\": []"),
              std::string::npos);

    TempDir dir;
    const auto path = (dir.path() / "study.tessarow").string();
    save_project(path, docs, refs, categories);
    const ProjectContents opened = read_project_file(path);
    EXPECT_EQ(opened.categories_fault, "");
    ASSERT_EQ(opened.docs.size(), 2u);
    EXPECT_EQ(opened.categories.size(), 3u);
    // The keys are built from the opened documents. The file holds positions in the list instead
    // of ids, so reading has to tie each line to the id of the document it has just made.
    EXPECT_EQ(opened.categories.category(line(opened.docs[1], 24, 29)), 2);
    EXPECT_EQ(opened.categories.category(line(opened.docs[0], 0, 5)), 9);
    EXPECT_EQ(opened.categories.name(2), "direction \"\\");
    // Saved again from what it opened, the project is the same bytes.
    save_project(path + "2", opened.docs, opened.refs, opened.categories);
    // Equal bytes show that nothing was lost or reordered in opening, and that saving does not
    // depend on the order in which the lines were once added.
    EXPECT_EQ(read_file(path + "2"), read_file(path));
    // The corpora alone open as they always did.
    const auto [plain_docs, plain_refs] = open_project(path);
    EXPECT_EQ(plain_docs.size(), 2u);
    EXPECT_EQ(plain_refs.size(), 1u);
}

// The version number decides, not the presence of the member: in a version 1 file a well-formed
// categories member is passed over and reported as no fault.
TEST(LineCategoriesInProjects, OlderVersionsOpenAndPassOverCategories) {
    TempDir dir;
    const std::string version_1 = "{\"format\": \"Mirelda Tessarow 2\", \"version\": 1, " + TWO_TEXTS_DOCUMENTS;
    const std::string categories = ", \"categories\": {\"names\": [], \"lines\": [[0, 0, 5, 1]]}}";
    for (const auto& [name, json] : std::vector<std::pair<std::string, std::string>>{
             {"version 1", version_1 + "}"}, {"version 1 with categories it does not know", version_1 + categories}}) {
        const ProjectContents opened = read_project_file(dir.write("p.tessarow", json).string());
        EXPECT_EQ(opened.docs.size(), 2u) << name;
        EXPECT_TRUE(opened.categories.blank()) << name;
        EXPECT_EQ(opened.categories_fault, "") << name;
    }
}

TEST(LineCategoriesInProjects, DamagedCategoriesAreLeftOutWithASentenceAndTheCorporaOpen) {
    TempDir dir;
    // The path is fixed before anything is written because the expected sentence quotes it. Each
    // case then writes its file to this same place.
    const std::string path = (dir.path() / "p.tessarow").string();
    const std::string lead = "The line categories of the corpus project " + path + " are damaged and were left out: ";
    struct Case {
        const char* name;
        std::string categories;
        // Only the part of the sentence after the lead; the full stop is added in the comparison.
        // Entries and categories are counted from 1 in these messages, while the text numbers
        // inside a line count from 0.
        std::string fault;
    };
    // Each case has a single fault, so the sentence can only come from the check it is meant for.
    // The ten names, for instance, all differ and none is a bare number, which leaves their count
    // as the one thing wrong. For "past the text's end", 22 lies just beyond the 21 characters of
    // a.txt.
    const std::vector<Case> cases = {
        {"not an object", "[]", "\"categories\" is not an object"},
        {"names not a list", "{\"names\": \"x\"}", "\"names\" of \"categories\" is not a list"},
        {"a name not a text", "{\"names\": [\"a\", 2]}", "entry 2 of \"names\" is not a text"},
        {"ten names", "{\"names\": [\"1a\", \"2a\", \"3a\", \"4a\", \"5a\", \"6a\", \"7a\", \"8a\", \"9a\", \"10a\"]}",
         "\"names\" of \"categories\" holds more than nine names"},
        {"two names alike", "{\"names\": [\"sense\", \"sense\"]}",
         "category 2 of \"names\" has the name of another category"},
        {"a name that is another's number", "{\"names\": [\"2\"]}",
         "category 1 of \"names\" has the name of another category"},
        {"lines not a list", "{\"lines\": {}}", "\"lines\" of \"categories\" is not a list"},
        {"a line of three numbers", "{\"lines\": [[0, 0, 5, 1], [0, 12, 17]]}",
         "entry 2 of \"lines\" is not a list of a text, a start, an end and a category from 1 to 9"},
        {"category 0", "{\"lines\": [[0, 0, 5, 0]]}",
         "entry 1 of \"lines\" is not a list of a text, a start, an end and a category from 1 to 9"},
        {"category 10", "{\"lines\": [[0, 0, 5, 10]]}",
         "entry 1 of \"lines\" is not a list of a text, a start, an end and a category from 1 to 9"},
        {"a fraction", "{\"lines\": [[0, 0.5, 5, 1]]}",
         "entry 1 of \"lines\" is not a list of a text, a start, an end and a category from 1 to 9"},
        {"a negative start", "{\"lines\": [[0, -1, 5, 1]]}",
         "entry 1 of \"lines\" is not a list of a text, a start, an end and a category from 1 to 9"},
        {"a text given as text", "{\"lines\": [[\"0\", 0, 5, 1]]}",
         "entry 1 of \"lines\" is not a list of a text, a start, an end and a category from 1 to 9"},
        {"a line that is no list", "{\"lines\": [7]}",
         "entry 1 of \"lines\" is not a list of a text, a start, an end and a category from 1 to 9"},
        {"no such text", "{\"lines\": [[0, 0, 5, 1], [2, 0, 5, 1]]}",
         "entry 2 of \"lines\" names no text of \"documents\""},
        {"past the text's end", "{\"lines\": [[0, 17, 22, 1]]}", "entry 1 of \"lines\" lies outside its text"},
        {"end before start", "{\"lines\": [[1, 9, 4, 1]]}", "entry 1 of \"lines\" lies outside its text"},
        {"one line twice", "{\"lines\": [[1, 4, 9, 1], [0, 0, 5, 2], [1, 4, 9, 3]]}",
         "entry 3 of \"lines\" gives the line of entry 1 again"},
        {"an unknown member", "{\"names\": [], \"senses\": 3}", "\"categories\" holds an unknown member \"senses\""},
    };
    for (const Case& c : cases) {
        dir.write("p.tessarow", HEAD + TWO_TEXTS_DOCUMENTS + ", \"categories\": " + c.categories + "}");
        ProjectContents opened;
        // Opening must not fail, so an empty error message is demanded before the fault sentence
        // is looked at.
        ASSERT_EQ(testing_support::error_message([&] { opened = read_project_file(path); }), "") << c.name;
        EXPECT_EQ(opened.categories_fault, lead + c.fault + ".") << c.name;
        // One bad entry drops the whole member. In "no such text" the first line is valid, yet it
        // is left out too, so no half of the categories can be taken for the full set.
        EXPECT_TRUE(opened.categories.blank()) << c.name;
        ASSERT_EQ(opened.docs.size(), 2u) << c.name;
        EXPECT_EQ(opened.docs[1]->text, "the right to vote; turn right") << c.name;
    }
    // Lines in any order are no fault, and neither are fewer than nine names.
    dir.write("p.tessarow", HEAD + TWO_TEXTS_DOCUMENTS +
                                ", \"categories\": {\"lines\": [[1, 24, 29, 1], [0, 0, 5, 2], [1, 4, 9, 1]], "
                                "\"names\": [\"one\"]}}");
    const ProjectContents unordered = read_project_file(path);
    EXPECT_EQ(unordered.categories_fault, "");
    EXPECT_EQ(unordered.categories.size(), 3u);
    EXPECT_EQ(unordered.categories.name(1), "one");
    // A fault of the JSON itself is the whole file's, as anywhere else in it.
    dir.write("p.tessarow", HEAD + TWO_TEXTS_DOCUMENTS + ", \"categories\": {\"lines\": [[0, 0, 5, 1]}");
    EXPECT_TRUE(testing_support::error_message([&] {
                    read_project_file(path);
                }).starts_with(path + " is not a corpus project: "));
}

// One line of four has a category, the "right" at 4 to 9 of b.txt. It is the third hit, so it is
// printed in rows[3], behind the header in rows[0].
TEST(LineCategoriesOnTheCommandLine, APrintedLineWithACategoryBringsTheColumn) {
    TempDir dir;
    const Docs docs = two_texts();
    const std::string project = (dir.path() / "study.tessarow").string();
    save_project(project, docs, {}, LineCategories().with_lines({line(docs[1], 4, 9)}, 1).with_name(1, "entitlement"));
    const std::vector<std::string> search = {"search", "--project", project, "--query", "right", "--format", "tsv"};
    const auto run = cli(search);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = lines_of(run.out);
    ASSERT_EQ(rows.size(), 5u) << run.out;
    EXPECT_EQ(rows[0], "Rank\tLeft Context\tSearch Term\tRight Context\tSubcorpus\tFile\tCategory");
    EXPECT_TRUE(rows[3].ends_with("\tb.txt\tentitlement")) << rows[3];
    // The tab at the end is the empty category cell: once the column is there, rows without a
    // category have it too.
    EXPECT_TRUE(rows[1].ends_with("\ta.txt\t")) << rows[1];
    EXPECT_NE(run.err.find("1 line in 1 category; 3 without a category."), std::string::npos) << run.err;

    // The filter reads the column; a table whose printed lines have none is the table of today.
    auto filtered = search;
    // The filter leaves the header and the one entitled row. The pattern is tied to the end, where
    // the category stands as the last cell.
    filtered.insert(filtered.end(), {"--filter", "entitlement$"});
    EXPECT_EQ(lines_of(cli(filtered).out).size(), 2u);
    auto none = search;
    none.insert(none.end(), {"--filter", "a\\.txt"});
    const auto without = cli(none);
    // The comparison run searches the same text as a loose file without any project, so its header
    // shows what a table looks like when categories play no part.
    const auto plain = cli({"search", "--query", "right", "--format", "tsv", "--filter", "a\\.txt",
                            dir.write("a.txt", docs[0]->text).string()});
    ASSERT_EQ(without.status, 0) << without.err;
    EXPECT_EQ(lines_of(without.out).front(), lines_of(plain.out).front());
    EXPECT_EQ(lines_of(without.out).size(), 3u);
    // The line in b.txt still has its category in the project, but the filter removed it from the
    // printed rows. Column and count follow the printed rows, so neither may mention categories
    // here.
    EXPECT_EQ(without.err.find("categor"), std::string::npos) << without.err;

    // The CSV export form carries it too, and saving the project again keeps the categories.
    const std::string out = (dir.path() / "lines.csv").string();
    const std::string again = (dir.path() / "again.tessarow").string();
    auto exported = search;
    // Export and saving go through one run, so the same loaded categories must reach both files.
    exported.insert(exported.end(), {"--output", out, "--save-project", again});
    ASSERT_EQ(cli(exported).status, 0);
    EXPECT_NE(read_file(out).find(",File,Category\r\n"), std::string::npos);
    // The saved project must match the first one byte for byte, so a search run changes neither
    // the texts nor the lines and names stored with them.
    EXPECT_EQ(read_file(again), read_file(project));
}
