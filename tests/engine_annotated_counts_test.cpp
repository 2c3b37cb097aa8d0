// Counting annotated texts by word, lemma, tag or word and tag: the fallbacks, the case rule (words
// and lemmas, never tags), the note on tokens left out, the refusal of plain texts by tag, the
// drill-downs that find exactly what a table counted, and plain texts left exactly as they were.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/analysis/analyze.h"
#include "engine/analysis/wordlist.h"
#include "engine/counting/list_cache.h"
#include "engine/files/import.h"
#include "engine/records/format.h"
#include "engine/text/annotation_formats.h"
#include "engine/text/words.h"
#include "error_message.h"
#include "test_support.h"

using namespace tess;
using testing_support::error_message;

namespace {

using Counts = std::vector<std::pair<std::string, int64_t>>;

DocPtr vertical(const std::string& name, const std::string& lines, const std::string& group = "g") {
    AnnotationChoice how;
    how.kind = AnnotationKind::vertical;
    return make_annotated_document(name, group, read_annotated(lines, how, name));
}

// Sentences "The Cats ran ." / "the cat runs" / "Cat", the last without a lemma.
DocPtr cats() {
    return vertical("a.vrt",
                    "The\tAT0\tthe\nCats\tNN2\tcat\nran\tVVD\trun\n.\tPUN\t.\n\nthe\tAT0\tthe\ncat\tNN1\tcat\n"
                    "runs\tVVZ\trun\n\nCat\tNP0\n");
}

// "big Hello world", the middle token without a tag.
DocPtr greeting() { return vertical("b.vrt", "big\tAJ0\tbig\nHello\nworld\tNN1\tworld\n", "h"); }

AnalysisSettings counted(const std::string& mode, bool case_sensitive = false, int64_t n = 1) {
    AnalysisSettings cfg;
    cfg.mode = mode;
    cfg.case_sensitive = case_sensitive;
    cfg.n = n;
    return cfg;
}

Counts term_counts(const ResultTable& t, const std::string& term = "Term", const std::string& count = "Frequency") {
    size_t tc = 0, cc = 0;
    for (size_t c = 0; c < t.headers.size(); ++c) {
        if (t.headers[c] == term) tc = c;
        if (t.headers[c] == count) cc = c;
    }
    Counts out;
    for (const auto& row : t.rows) out.emplace_back(std::get<std::string>(row[tc]), std::get<int64_t>(row[cc]));
    return out;
}

ResultTable list_of(const Docs& docs, const AnalysisSettings& cfg) {
    ListCache cache;
    return fast_list(docs, cfg, cache);
}

TEST(AnnotatedCounts, ListsByEachModeWithAndWithoutCase) {
    const Docs docs{cats()};
    const struct {
        const char* label;
        AnalysisSettings cfg;
        Counts rows;
    } cases[] = {
        {"words", counted("Word"), {{"the", 2}, {"cat", 2}, {"cats", 1}, {"ran", 1}, {".", 1}, {"runs", 1}}},
        {"words with case",
         counted("Word", true),
         {{"The", 1}, {"Cats", 1}, {"ran", 1}, {".", 1}, {"the", 1}, {"cat", 1}, {"runs", 1}, {"Cat", 1}}},
        {"lemmas, the word where none", counted("Lemma"), {{"cat", 3}, {"the", 2}, {"run", 2}, {".", 1}}},
        {"lemmas with case", counted("Lemma", true), {{"the", 2}, {"cat", 2}, {"run", 2}, {".", 1}, {"Cat", 1}}},
        {"tags, case or not",
         counted("POS"),
         {{"AT0", 2}, {"NN2", 1}, {"VVD", 1}, {"PUN", 1}, {"NN1", 1}, {"VVZ", 1}, {"NP0", 1}}},
        {"tags with case",
         counted("POS", true),
         {{"AT0", 2}, {"NN2", 1}, {"VVD", 1}, {"PUN", 1}, {"NN1", 1}, {"VVZ", 1}, {"NP0", 1}}},
        {"words and tags",
         counted("Word+POS"),
         {{"the_AT0", 2},
          {"cats_NN2", 1},
          {"ran_VVD", 1},
          {"._PUN", 1},
          {"cat_NN1", 1},
          {"runs_VVZ", 1},
          {"cat_NP0", 1}}},
        {"words and tags with case",
         counted("Word+POS", true),
         {{"The_AT0", 1},
          {"Cats_NN2", 1},
          {"ran_VVD", 1},
          {"._PUN", 1},
          {"the_AT0", 1},
          {"cat_NN1", 1},
          {"runs_VVZ", 1},
          {"Cat_NP0", 1}}},
        // Sentence ends and the full stop break N-grams: no "run ." and no "run cat".
        {"lemma bigrams", counted("Lemma", false, 2), {{"the cat", 2}, {"cat run", 2}}},
        {"tag bigrams", counted("POS", false, 2), {{"AT0 NN2", 1}, {"NN2 VVD", 1}, {"AT0 NN1", 1}, {"NN1 VVZ", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(term_counts(list_of(docs, c.cfg)), c.rows);
        // The entry point counts the same, in a fresh cache each time.
        EXPECT_EQ(term_counts(analyze("List", docs, {}, c.cfg)), c.rows);
    }
}

TEST(AnnotatedCounts, TagsLeaveOutUntaggedTokensAndSaySoWhileBreakingAcrossThem) {
    const Docs docs{greeting()};
    const ResultTable unigrams = list_of(docs, counted("POS"));
    EXPECT_EQ(term_counts(unigrams), (Counts{{"AJ0", 1}, {"NN1", 1}}));
    EXPECT_TRUE(unigrams.note.ends_with(" 1 token without a tag is left out.")) << unigrams.note;
    EXPECT_TRUE(unigrams.note.starts_with("1-gram; 2 N-grams, 2 types.")) << unigrams.note;
    // The untagged token between them breaks the bigram.
    EXPECT_TRUE(list_of(docs, counted("POS", false, 2)).rows.empty());
    // By word it is a token like any other, and the note says nothing of tags.
    const ResultTable words = list_of(docs, counted("Word", false, 2));
    EXPECT_EQ(term_counts(words), (Counts{{"big hello", 1}, {"hello world", 1}}));
    EXPECT_EQ(words.note.find("tag"), std::string::npos);
    // Word and tag: the untagged token is its word alone.
    EXPECT_EQ(term_counts(list_of(docs, counted("Word+POS"))),
              (Counts{{"big_AJ0", 1}, {"hello", 1}, {"world_NN1", 1}}));
    const ResultTable two = list_of({greeting(), cats(), greeting()}, counted("POS"));
    EXPECT_TRUE(two.note.ends_with(" 2 tokens without a tag are left out.")) << two.note;
}

TEST(AnnotatedCounts, PlainTextsCountByTheirWordsAndAreRefusedByTag) {
    const DocPtr plain = make_document("plain.txt", "p", "The cat. The cats");
    const Docs mixed{cats(), plain};
    // A plain text has no lemmas and no tags: by lemma and by word and tag its tokens are words.
    for (const std::string mode : {"Lemma", "Word+POS"}) {
        SCOPED_TRACE(mode);
        for (const auto& action : {"List", "Keyword", "Collocation", "Search"}) {
            AnalysisSettings words = counted("Word", false, 1);
            words.query = "cat";
            AnalysisSettings other = words;
            other.mode = mode;
            EXPECT_EQ(analyze(action, {plain}, {plain}, other).rows, analyze(action, {plain}, {plain}, words).rows)
                << action;
        }
    }
    const std::string refused =
        "Count by \"POS\" needs tagged texts, but \"plain.txt\" was opened without an annotation; open it again "
        "with an annotation, or count by Word.";
    AnalysisSettings pos = counted("POS");
    pos.query = "cat";
    for (const auto& action : {"List", "Keyword", "Collocation"})
        EXPECT_EQ(error_message([&] { analyze(action, mixed, {cats()}, pos); }), refused) << action;
    EXPECT_EQ(error_message([&] { analyze("Keyword", {cats()}, {plain}, pos); }), refused);
    EXPECT_EQ(error_message([&] { list_of(mixed, pos); }), refused);
    // A search reads words whatever the mode.
    EXPECT_EQ(analyze("Search", mixed, {}, pos).rows.size(), 3u);
}

TEST(AnnotatedCounts, KeywordsAndCollocationsCountByTheMode) {
    AnalysisSettings lemmas = counted("Lemma");
    const ResultTable keywords = analyze("Keyword", {cats()}, {greeting()}, lemmas);
    EXPECT_EQ(term_counts(keywords),
              (Counts{{"cat", 3}, {"run", 2}, {"the", 2}, {".", 1}, {"big", 0}, {"hello", 0}, {"world", 0}}));
    AnalysisSettings tags = counted("POS");
    const ResultTable by_tag = analyze("Keyword", {cats()}, {greeting()}, tags);
    EXPECT_TRUE(by_tag.note.starts_with("Target N-grams=8; reference N-grams=2.")) << by_tag.note;
    EXPECT_TRUE(by_tag.note.ends_with(" 1 token without a tag is left out.")) << by_tag.note;

    AnalysisSettings around = counted("POS");
    around.query = "cat";
    around.left = 1;
    around.right = 1;
    // "cat" and "Cat" are hits ("Cats" is not); their neighbours' tags are the collocates, across
    // the sentence end as windows always are.
    const ResultTable collocates = analyze("Collocation", {cats()}, {}, around);
    const Counts found = term_counts(collocates, "Collocate", "Co-occurrence Frequency");
    EXPECT_EQ((std::map<std::string, int64_t>(found.begin(), found.end())),
              (std::map<std::string, int64_t>{{"AT0", 1}, {"VVZ", 2}}));
    EXPECT_TRUE(collocates.note.starts_with("Node hits: 2; valid window positions: 3.")) << collocates.note;
    // An untagged neighbour fills no slot.
    AnalysisSettings hello = around;
    hello.query = "big";
    const ResultTable past = analyze("Collocation", {greeting()}, {}, hello);
    EXPECT_TRUE(past.rows.empty());
    EXPECT_TRUE(past.note.starts_with("Node hits: 1; valid window positions: 0.")) << past.note;
}

// Every row of a table, drilled down as the window does (its term as term tokens, the same mode
// and case), gives as many lines as the row's frequency.
void expect_drill_downs_find_what_was_counted(const Docs& docs, const AnalysisSettings& cfg) {
    const ResultTable table = list_of(docs, cfg);
    ASSERT_FALSE(table.rows.empty());
    for (const auto& [term, frequency] : term_counts(table)) {
        AnalysisSettings drill = cfg;
        drill.query = term;
        drill.regex = false;
        drill.term_tokens = split_at_whitespace(term);
        EXPECT_EQ(static_cast<int64_t>(analyze("Search", docs, {}, drill).rows.size()), frequency)
            << cfg.get_mode() << " " << cfg.get_n() << " " << term;
    }
}

TEST(AnnotatedCounts, DrillDownsFindExactlyTheTokensCounted) {
    const Docs docs{cats(), greeting(), make_document("plain.txt", "p", "The cats run. Cat!")};
    for (const std::string mode : {"Word", "Lemma", "Word+POS"})
        for (bool case_sensitive : {false, true})
            for (int64_t n : {1, 2}) expect_drill_downs_find_what_was_counted(docs, counted(mode, case_sensitive, n));
    const Docs tagged{cats(), greeting()};
    for (bool case_sensitive : {false, true})
        for (int64_t n : {1, 2}) expect_drill_downs_find_what_was_counted(tagged, counted("POS", case_sensitive, n));

    // A collocate drill-down by tag keeps the lines whose window holds that tag.
    AnalysisSettings lines = counted("POS");
    lines.query = "cat";
    lines.left = 0;
    lines.right = 1;
    lines.collocate = "VVZ";
    const ResultTable found = analyze("Search", {cats()}, {}, lines);
    ASSERT_EQ(found.rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(found.rows[0][3]), " runs Cat");
}

TEST(AnnotatedCounts, UserItemsAreComparedAsTheModeValuesThem) {
    AnalysisSettings cfg = counted("Word+POS");
    cfg.user_items = std::vector<std::string>{"Cat_NP0", "THE_AT0", "dog_NN1"};
    EXPECT_EQ(term_counts(list_of({cats()}, cfg)), (Counts{{"the_AT0", 2}, {"cat_NP0", 1}, {"dog_NN1", 0}}));
    AnalysisSettings tags = counted("POS");
    tags.user_items = std::vector<std::string>{"AT0", "at0"};  // tags keep their case
    EXPECT_EQ(term_counts(list_of({cats()}, tags)), (Counts{{"AT0", 2}, {"at0", 0}}));
}

TEST(AnnotatedCounts, ShowTagsCutsContextsAndHitsAsWordAndTag) {
    AnalysisSettings cfg;
    cfg.query = "cat";
    cfg.span = 2;
    cfg.show_tags = true;
    const Docs docs{cats(), make_document("plain.txt", "p", "a cat, NN1_x")};
    for (const ResultTable& t : {analyze("Search", docs, {}, cfg), analyze_with_places("Search", docs, {}, cfg)}) {
        ASSERT_EQ(row_count(t), 3u);
        const auto line = [&](size_t i) {
            Row row = row_at(t, i).cells();
            return std::get<std::string>(row[1]) + "|" + std::get<std::string>(row[2]) + "|" +
                   std::get<std::string>(row[3]);
        };
        EXPECT_EQ(line(0), "._PUN the_AT0 |cat_NN1| runs_VVZ Cat_NP0");
        EXPECT_EQ(line(1), "cat_NN1 runs_VVZ |Cat_NP0|");
        EXPECT_EQ(line(2), "a |cat|, NN1_x");  // a plain text is shown as it is
    }
}

TEST(AnnotatedImport, FoldersAndArchivesYieldTaggedFormsOnlyWithAnAnnotation) {
    testing_support::TempDir dir;
    dir.write("c/a.txt", "one_CRD");
    dir.write("c/b.tsv", "two_CRD");
    dir.write("c/d.vrt", "three\tCRD\n");
    dir.write("c/e.conllu", "1\tfour\t_\tNUM\t_\t_\t0\troot\t_\t_\n");
    dir.write("c/sub/f.vrt", "<s>\nfive\tCRD\n");
    const auto names = [](const ImportResult& r) {
        std::vector<std::string> out;
        for (const auto& d : r.documents) out.push_back(d->name + (d->annotation ? "+" : ""));
        return out;
    };
    const std::string folder = (dir.path() / "c").string();
    EXPECT_EQ(names(import_paths({folder})), (std::vector<std::string>{"a.txt", "b.tsv"}));
    AnnotationChoice none;
    EXPECT_EQ(names(import_paths({folder}, "Auto", none)), (std::vector<std::string>{"a.txt", "b.tsv"}));
    AnnotationChoice how;
    how.kind = AnnotationKind::vertical;
    const ImportResult vertical = import_paths({folder}, "Auto", how);
    // One choice reads every text: the CoNLL-U text, read as vertical, has its ID as its word.
    EXPECT_EQ(names(vertical), (std::vector<std::string>{"a.txt+", "b.tsv+", "d.vrt+", "f.vrt+", "e.conllu+"}));
    ASSERT_EQ(vertical.errors.size(), 0u);
    EXPECT_EQ(vertical.documents[4]->text, "1");
    how.kind = AnnotationKind::conllu;
    const ImportResult conllu = import_paths({folder}, "Auto", how);
    EXPECT_EQ(names(conllu), (std::vector<std::string>{"e.conllu+"}));
    EXPECT_EQ(conllu.errors, (std::vector<std::string>{
                                 "a.txt: line 1 has 1 column; a CoNLL-U token line has 10, separated by tabs.",
                                 "b.tsv: line 1 has 1 column; a CoNLL-U token line has 10, separated by tabs.",
                                 "d.vrt: line 1 has 2 columns; a CoNLL-U token line has 10, separated by tabs.",
                                 "sub/f.vrt: line 1 has 1 column; a CoNLL-U token line has 10, separated by tabs."}));
    EXPECT_EQ(conllu.documents[0]->text, "four");
    EXPECT_EQ(conllu.documents[0]->annotation->pos(0), "NUM");

    AnnotationChoice bad;
    bad.kind = AnnotationKind::inline_tags;
    bad.tag_separator = "";
    EXPECT_EQ(error_message([&] { import_paths({folder}, "Auto", bad); }),
              "The tag separator must be one character that is not white space, such as \"_\" or \"/\".");
}

}  // namespace
