/*
 * Exercises the analyze entry point on tiny in-memory corpora and checks the resulting tables down
 * to ranks, cell text and character offsets. Each test builds documents and settings with the
 * helpers, runs an action by name, then compares rows, headers, notes or contexts with values
 * worked out by hand. A row's first cell is its rank, and the contexts map uses that same number
 * as its key, so a line can still be traced to its document after sorting or filtering. Some
 * searches also share a token cache, which shows which documents were tokenized.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/analyze.h"
#include "engine/records/errors.h"
#include "engine/text/token_cache.h"

using namespace tess;

namespace {

using Strings = std::vector<std::string>;

// A literal query with every other setting left at its default; tests change only the fields they
// are about.
AnalysisSettings search_for(const std::string& q) {
    AnalysisSettings cfg;
    cfg.query = q;
    cfg.regex = false;
    return cfg;
}

// Documents are named t0, t1 and so on in input order, with an empty group. That order is the
// document index the tests expect in a ContextRef.
Docs corpus_of(const Strings& texts) {
    Docs docs;
    for (size_t i = 0; i < texts.size(); ++i) docs.push_back(make_document("t" + std::to_string(i), "", texts[i]));
    return docs;
}

// Turns the outcome into a string so that success and failure can be compared in one table. Only
// Error is caught: an exception of another type leaves the helper and fails the calling test.
std::string failure_of(std::string_view action, const Docs& docs, const AnalysisSettings& cfg) {
    try {
        // The reference corpus is always empty here, which is what makes the Keyword case fail.
        analyze(action, docs, {}, cfg);
    } catch (const Error& e) {
        return e.what();
    }
    return "(no failure)";
}

// Reads the first cell of each row in table order, so the result shows both which rows remain and
// how they were sorted.
std::vector<int64_t> ranks(const ResultTable& t) {
    std::vector<int64_t> out;
    for (const auto& row : t.rows) out.push_back(std::get<int64_t>(row.front()));
    return out;
}

Strings column(const ResultTable& t, size_t c) {
    Strings out;
    for (const auto& row : t.rows) out.push_back(std::get<std::string>(row.at(c)));
    return out;
}

}  // namespace

TEST(Analyze, FailuresCarryTheirSentences) {
    const Docs docs = corpus_of({"some text"});
    AnalysisSettings lemma = search_for("text");
    lemma.mode = "Stem";
    AnalysisSettings empty_with_terms;
    // Term tokens do not stand in for a query: with the query left unset, the search is still
    // refused.
    empty_with_terms.term_tokens = Strings{"text"};
    AnalysisSettings broken = search_for("(");
    broken.regex = true;
    AnalysisSettings bad_filter = search_for("text");
    // An unclosed bracket is an invalid expression. Regex is off in these settings, so the failure
    // shows that the row filter is read as an expression regardless.
    bad_filter.filter = "[";
    AnalysisSettings no_ngram_length;
    no_ngram_length.n = 0;
    struct Case {
        std::string action;
        Docs docs;
        AnalysisSettings cfg;
        std::string message;
    };
    // The unknown action with no documents gets the corpus message, so the corpus is checked
    // before the action's name. The last case shows that names are case-sensitive.
    const Case cases[] = {
        {"Search", {}, search_for("text"), "Import and select a working corpus first."},
        {"Nonsense", {}, search_for("text"), "Import and select a working corpus first."},
        {"Search", docs, lemma, "Count by takes Word, Lemma, POS or Word+POS, not \"Stem\"."},
        {"Search", docs, AnalysisSettings{}, "Enter a search query."},
        {"Search", docs, empty_with_terms, "Enter a search query."},
        {"List", docs, no_ngram_length, "The N-gram length must be at least 1."},
        {"Collocation", docs, AnalysisSettings{}, "Enter a search query."},
        {"Keyword", docs, search_for("text"), "Both working and reference corpora must contain tokens."},
        {"Vocabulary Levels", docs, search_for("text"),
         "Load vocabulary lists (TXT, CSV or XLSX) first. The first column names the family; remaining columns "
         "contain its members."},
        {"Distribution", docs, AnalysisSettings{}, "Enter a search query."},
        {"search", docs, search_for("text"), "\"search\" is not an analysis this program knows."},
    };
    for (const auto& c : cases) EXPECT_EQ(failure_of(c.action, c.docs, c.cfg), c.message) << c.action;
    // The expression library words these; they must arrive as failures, not crashes.
    EXPECT_NE(failure_of("Search", docs, broken), "(no failure)");
    EXPECT_NE(failure_of("Search", docs, bad_filter), "(no failure)");
}

TEST(Analyze, ActionsAreTheSixNames) {
    // The comparison covers spelling and order, so adding, renaming or moving an action fails
    // here.
    EXPECT_EQ(ACTIONS, (Strings{"Search", "List", "Collocation", "Keyword", "Vocabulary Levels", "Distribution"}));
}

TEST(Analyze, SearchPrefilterLeavesDocumentsWithoutHitsUntokenized) {
    const Docs docs = corpus_of({"nothing to see", "the freedom of", "more nothing", "freedom"});
    TokenCache cache;
    auto t = analyze("Search", docs, {}, search_for("freedom"), &cache);
    ASSERT_EQ(t.rows.size(), 2u);
    // A ContextRef holds the document index, then the start and end offsets, the end exclusive: in
    // "the freedom of" the hit runs from 4 to 11.
    EXPECT_EQ(t.contexts.at(1), (ContextRef{1, 4, 11}));
    EXPECT_EQ(t.contexts.at(2), (ContextRef{3, 0, 7}));
    // Presence in the cache is the evidence of tokenizing: documents 0 and 2 hold no hit and must
    // be absent.
    EXPECT_FALSE(cache.contains(*docs[0], Tokenizer::english()));
    EXPECT_TRUE(cache.contains(*docs[1], Tokenizer::english()));
    EXPECT_FALSE(cache.contains(*docs[2], Tokenizer::english()));
    EXPECT_TRUE(cache.contains(*docs[3], Tokenizer::english()));

    // With term tokens every document is prepared, and the lines are the same.
    AnalysisSettings terms = search_for("freedom");
    terms.term_tokens = Strings{"freedom"};
    auto same = analyze("Search", docs, {}, terms, &cache);
    EXPECT_EQ(same.rows, t.rows);
    EXPECT_EQ(same.contexts, t.contexts);
    EXPECT_TRUE(cache.contains(*docs[0], Tokenizer::english()));
}

TEST(Analyze, SearchWithoutCacheCutsTheSameLinesAsWithCache) {
    // Without a cache one token vector serves document after document: a short text after a long
    // one must not see the long one's tokens, nor a text under another pattern.
    std::string long_text;
    for (int i = 0; i < 300; ++i) long_text += "word" + std::to_string(i) + " key ";
    const Docs docs = corpus_of({long_text, "key at the end: key", "\xE4\xB8\xAD key \xE4\xB8\xAD", "no hit", "key"});
    AnalysisSettings cfg = search_for("key");
    cfg.span = 2;
    TokenCache cache;
    const auto cached = analyze("Search", docs, {}, cfg, &cache);
    const auto uncached = analyze("Search", docs, {}, cfg);
    // 300 hits in the long text, two in the second, one between the Chinese characters, none in
    // "no hit" and one in the last make 304.
    ASSERT_EQ(cached.rows.size(), 304u);
    EXPECT_EQ(uncached.rows, cached.rows);
    EXPECT_EQ(uncached.contexts, cached.contexts);
    // Row index 301 is rank 302, the second "key" of the short text. Nothing follows it, so any
    // text on its right would have come from the long document's tokens.
    const Row& last_of_short = cached.rows[301];
    EXPECT_EQ(std::get<std::string>(last_of_short[1]), "the end: ");
    EXPECT_EQ(std::get<std::string>(last_of_short[3]), "");
    EXPECT_EQ(cached.contexts.at(304), (ContextRef{4, 0, 3}));
}

TEST(Analyze, BatchSearchSortsHitsByFoldingThenCodePointsThenNumber) {
    AnalysisSettings cfg = search_for("zzz");  // the query box and Regex play no part
    cfg.regex = true;
    cfg.user_items = Strings{"b", "A"};
    auto t = analyze("Search", corpus_of({"b A a"}), {}, cfg);
    // Hits are numbered before sorting: "b" is 1, and the item "A" finds "A" as 2 and "a" as 3.
    // Sorting puts the two that fold alike first, "A" before "a" by code point, and each row keeps
    // its number.
    EXPECT_EQ(ranks(t), (std::vector<int64_t>{2, 3, 1}));
    EXPECT_EQ(column(t, 2), (Strings{"A", "a", "b"}));
    EXPECT_EQ(t.headers.front(), "Rank");
    EXPECT_EQ(t.note, "Batch search; terms sorted alphabetically. Double-click a row for the original context.");
    EXPECT_EQ(t.contexts.at(1), (ContextRef{0, 0, 1}));
    EXPECT_EQ(t.contexts.at(2), (ContextRef{0, 2, 3}));
    EXPECT_EQ(t.contexts.at(3), (ContextRef{0, 4, 5}));
}

TEST(Analyze, BatchSearchRunsEachItemOnceAcrossDocumentsAndForCollocationToo) {
    AnalysisSettings cfg;
    // The first item is repeated and has two spaces, yet it is run once and finds the
    // single-spaced text.
    cfg.user_items = Strings{"free  state", "dom", "free  state", "Free"};
    cfg.filter = "nothing matches this";  // no row filter on a batch
    const Docs docs = corpus_of({"a free state, free", "Free State\nfree state"});
    auto search = analyze("Search", docs, {}, cfg);
    // Numbered by item, then document, then text order: "free state" finds 1 to 3, "dom" nothing,
    // "Free" 4 to 7; sorted, "Free" precedes "free" within one folding.
    EXPECT_EQ(column(search, 2), (Strings{"Free", "free", "free", "free", "Free State", "free state", "free state"}));
    EXPECT_EQ(ranks(search), (std::vector<int64_t>{6, 4, 5, 7, 2, 1, 3}));
    EXPECT_EQ(search.contexts.at(4), (ContextRef{0, 2, 6}));
    EXPECT_EQ(search.contexts.at(2), (ContextRef{1, 0, 10}));

    // With user items set, Collocation needs no query and returns the same batch table as Search.
    auto collocation = analyze("Collocation", docs, {}, cfg);
    EXPECT_EQ(collocation.headers, search.headers);
    EXPECT_EQ(collocation.rows, search.rows);
}

TEST(Analyze, RowFilterMatchesTheTabJoinedTextForms) {
    const Docs docs = corpus_of({"cat dog cat bird cat"});
    struct Case {
        std::string filter;
        bool case_sensitive;
        bool exclude;
        std::vector<int64_t> ranks;
    };
    // With a span of 1 the rows begin "1, empty, cat, dog", "2, dog, cat, bird" and "3, bird, cat,
    // empty", joined by tabs. So "cat\t bird" fits only the second, and "DOG" fits the first two
    // unless case counts. An empty filter drops nothing, even with exclude on.
    const Case cases[] = {
        {"^1\t", false, false, {1}},   {"^1\t", false, true, {2, 3}}, {"cat\t bird", false, false, {2}},
        {"DOG", false, false, {1, 2}}, {"DOG", true, false, {}},      {"", false, true, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        AnalysisSettings cfg = search_for("cat");
        cfg.span = 1;
        cfg.filter = c.filter;
        cfg.case_sensitive = c.case_sensitive;
        cfg.exclude = c.exclude;
        auto t = analyze("Search", docs, {}, cfg);
        EXPECT_EQ(ranks(t), c.ranks) << c.filter << " " << c.exclude;
        // Filtering removes rows but not contexts, so all three hits keep their entries even when
        // no row is left.
        EXPECT_EQ(t.contexts.size(), 3u) << "contexts stay keyed by rank";
    }
}

// A leading "No." column is renamed "Rank" and keeps its values, here 7. A table without one gets
// a new first column numbered from 1.
TEST(Result, RankRule) {
    auto numbered = result({"No.", "X"}, {{Cell{int64_t{7}}, Cell{std::string("a")}}});
    EXPECT_EQ(numbered.headers, (Strings{"Rank", "X"}));
    EXPECT_EQ(std::get<int64_t>(numbered.rows[0][0]), 7);
    auto ranked = result({"Term"}, {{Cell{std::string("a")}}, {Cell{std::string("b")}}});
    EXPECT_EQ(ranked.headers, (Strings{"Rank", "Term"}));
    EXPECT_EQ(ranks(ranked), (std::vector<int64_t>{1, 2}));
}
