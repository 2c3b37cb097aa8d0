#include <gtest/gtest.h>

#include <algorithm>

#include <unordered_map>

#include "analysis_fixtures.h"
#include "engine/analysis/wordlist.h"
#include "engine/counting/fast_count.h"
#include "engine/counting/list_cache.h"
#include "engine/counting/ngrams.h"
#include "engine/files/import.h"
#include "engine/records/errors.h"
#include "engine/text/casefold.h"
#include "error_message.h"
#include "test_support.h"

using namespace tess;
using testing_support::error_message;

namespace {

AnalysisSettings list_settings(int64_t n, bool case_sensitive = false) {
    AnalysisSettings cfg;
    cfg.n = n;
    cfg.case_sensitive = case_sensitive;
    return cfg;
}

// A count table as (term, count) pairs in first-counted order.
using Entries = std::vector<std::pair<std::string, int64_t>>;

Entries entries(const CountTable& t) {
    Entries out;
    for (size_t i = 0; i < t.size(); ++i) out.emplace_back(std::string(t.term(i)), t.count_at(i));
    return out;
}

// The unigram counts of a document built independently of the list code: the tokenizer's own
// token records, each valued by token_value, counted in first-seen order.
Entries reference_unigrams(const Document& d, const AnalysisSettings& cfg) {
    Entries out;
    std::unordered_map<std::string, size_t> at;
    for (const Token& t : _tokenize_pattern(d.text, document_pattern(d, cfg))) {
        std::string v = token_value(t, d.text, cfg);
        auto [it, fresh] = at.emplace(v, out.size());
        if (fresh) out.emplace_back(v, 0);
        ++out[it->second].second;
    }
    return out;
}

}  // namespace

TEST(Ngrams, WindowsStopAtBreaksFromTokensAndFromText) {
    struct Case {
        const char* text;
        int64_t n;
        bool case_sensitive;
        std::vector<std::string> expected;
        const char* token_pattern = "";
    };
    const Case cases[] = {
        // The full stop breaks the window, so "cat the" never forms.
        {"The cat. The cat", 2, false, {"the cat", "the cat"}},
        {"The cat. The cat", 2, true, {"The cat", "The cat"}},
        {"a b\nc d", 2, false, {"a b", "c d"}},
        {"a b\tc  d", 2, false, {"a b", "b c", "c d"}},
        {"a b c, d e f g", 3, false, {"a b c", "d e f", "e f g"}},
        // Breaks do nothing to unigrams.
        {"a, b. c", 1, false, {"a", "b", "c"}},
        // N larger than any run yields nothing, without reserving anything for N.
        {"a b c", 1000000, false, {}},
        // Full case folding, not just ASCII (a text classed Other takes the custom pattern).
        {"Straße STRASSE", 1, false, {"strasse", "strasse"}, "\\p{L}+"},
    };
    for (const auto& c : cases) {
        auto d = make_document("t", "", c.text);
        AnalysisSettings cfg = list_settings(c.n, c.case_sensitive);
        cfg.token_pattern = c.token_pattern;
        TokenVector tokens = _tokenize_pattern(d->text, document_pattern(*d, cfg));
        EXPECT_EQ(ngrams(tokens, d->text, cfg), c.expected) << c.text;
        EXPECT_EQ(document_ngrams(*d, cfg), c.expected) << c.text;
    }
}

TEST(Ngrams, RefusesOtherRepresentationsAndLengthsBelowOne) {
    auto d = make_document("t", "", "a b");
    AnalysisSettings cfg = list_settings(1);
    cfg.mode = "Stem";
    TokenVector tokens = _tokenize_pattern(d->text, Tokenizer::english());
    const std::string refused = "Count by takes Word, Lemma, POS or Word+POS, not \"Stem\".";
    EXPECT_EQ(error_message([&] { ngrams(tokens, d->text, cfg); }), refused);
    ListCache cache;
    EXPECT_EQ(error_message([&] { fast_list({d}, cfg, cache); }), refused);
    EXPECT_EQ(error_message([&] { document_ngrams(*d, list_settings(0)); }), "The N-gram length must be at least 1.");
}

TEST(WordList, TableCountsRatesFilesAndSubcorpusColumns) {
    // "the": 2 in B; "cat": 1 in B and 1 in A; 7 N-grams in all.
    Docs docs{make_document("one.txt", "B", "the cat sat. The dog"), make_document("two.txt", "A", "a cat"),
              make_document("empty.txt", "C", "...")};
    ListCache cache;
    ResultTable t = fast_list(docs, list_settings(1), cache);
    EXPECT_EQ(t.headers,
              (std::vector<std::string>{"Rank", "Term", "Frequency", "Per Million Frequency", "Files", "A", "B", "C"}));
    // 2 / 7 * 1e6 = 285714.2857... and 1 / 7 * 1e6 = 142857.1428...; equal counts keep first-counted order.
    const std::vector<Row> expected{
        {int64_t{1}, std::string("the"), int64_t{2}, 285714.286, int64_t{1}, int64_t{0}, int64_t{2}, int64_t{0}},
        {int64_t{2}, std::string("cat"), int64_t{2}, 285714.286, int64_t{2}, int64_t{1}, int64_t{1}, int64_t{0}},
        {int64_t{3}, std::string("sat"), int64_t{1}, 142857.143, int64_t{1}, int64_t{0}, int64_t{1}, int64_t{0}},
        {int64_t{4}, std::string("dog"), int64_t{1}, 142857.143, int64_t{1}, int64_t{0}, int64_t{1}, int64_t{0}},
        {int64_t{5}, std::string("a"), int64_t{1}, 142857.143, int64_t{1}, int64_t{1}, int64_t{0}, int64_t{0}},
    };
    EXPECT_EQ(t.rows, expected);
    EXPECT_EQ(
        t.note,
        "1-gram; 7 N-grams, 5 types. N-grams do not span punctuation marks or line breaks and stay within files.");
}

TEST(WordList, MergeOverEvictedDocumentsKeepsFilesAndSubcorpusCounts) {
    // A cache of three types evicts nearly every table before the list ends (the repeated "two.txt"
    // is counted again), and label A has no document after "yellow" is first counted.
    auto one = make_document("one.txt", "A", "red blue red");
    auto two = make_document("two.txt", "B", "green red");
    auto three = make_document("three.txt", "A", "blue");
    auto four = make_document("four.txt", "C", "yellow green green");
    const Docs docs{one, two, three, four, two};
    ListCache cache(3);
    const AnalysisSettings cfg = list_settings(1);
    ResultTable t = fast_list(docs, cfg, cache);
    EXPECT_LE(cache.size(), 3);
    EXPECT_FALSE(cache.contains(*four, Tokenizer::english(), 1, false));
    // red 2+1+1, green 1+2+1, blue 1+1, yellow 1: 11 N-grams; red and green tie in first-counted order.
    const std::vector<Row> expected{
        {int64_t{1}, std::string("red"), int64_t{4}, 363636.364, int64_t{3}, int64_t{2}, int64_t{2}, int64_t{0}},
        {int64_t{2}, std::string("green"), int64_t{4}, 363636.364, int64_t{3}, int64_t{0}, int64_t{2}, int64_t{2}},
        {int64_t{3}, std::string("blue"), int64_t{2}, 181818.182, int64_t{2}, int64_t{2}, int64_t{0}, int64_t{0}},
        {int64_t{4}, std::string("yellow"), int64_t{1}, 90909.091, int64_t{1}, int64_t{0}, int64_t{0}, int64_t{1}},
    };
    EXPECT_EQ(t.headers,
              (std::vector<std::string>{"Rank", "Term", "Frequency", "Per Million Frequency", "Files", "A", "B", "C"}));
    EXPECT_EQ(t.rows, expected);
    EXPECT_EQ(
        t.note,
        "1-gram; 11 N-grams, 4 types. N-grams do not span punctuation marks or line breaks and stay within files.");
    // The table from all the documents' counts held at once is the same.
    DocumentCounts counts;
    for (const auto& d : docs) counts.emplace_back(d, std::make_shared<const CountTable>(count_document(*d, cfg)));
    EXPECT_EQ(wordlist_counts(counts, cfg).rows, expected);
}

TEST(WordList, ACacheForOneListGivesTheSameListAndKeepsNothing) {
    // The command line's one-off lists: nothing may stay behind, not even the finished list.
    auto one = make_document("one.txt", "A", "red blue red");
    auto two = make_document("two.txt", "B", "green red blue");
    const Docs docs{one, two};
    for (const int64_t n : {1, 2}) {
        SCOPED_TRACE(n);
        const AnalysisSettings cfg = list_settings(n);
        ListCache kept;
        ListCache none(0, ListCache::Memo::skipped);
        const ResultTable expected = fast_list(docs, cfg, kept);
        const ResultTable t = fast_list(docs, cfg, none);
        EXPECT_EQ(t.rows, expected.rows);
        EXPECT_EQ(t.note, expected.note);
        EXPECT_EQ(none.entry_count(), 0u);
        EXPECT_EQ(none.size(), 0);
        EXPECT_EQ(none.recall(list_key(docs, cfg)), nullptr);
        EXPECT_NE(kept.recall(list_key(docs, cfg)), nullptr);
    }
}

TEST(WordList, UserItemsIncludeEveryItemAndExcludeKeepsTheTotal) {
    Docs docs{make_document("one.txt", "", "I like green tea. Green tea and a cat"),
              make_document("two.txt", "", "cat")};
    AnalysisSettings cfg = list_settings(1);
    cfg.user_items = std::vector<std::string>{"Nowhere", "green tea", "cat", "CAT"};
    ListCache cache;
    ResultTable t = fast_list(docs, cfg, cache);
    // Unigram total 10 (9 + 1); "green tea" counts as a bigram (2, in one file) but stays out of
    // the total. Equal frequencies fall back to code-point order.
    const std::vector<Row> expected{
        {int64_t{1}, std::string("cat"), int64_t{2}, 200000.0, int64_t{2}, int64_t{2}},
        {int64_t{2}, std::string("green tea"), int64_t{2}, 200000.0, int64_t{1}, int64_t{2}},
        {int64_t{3}, std::string("nowhere"), int64_t{0}, 0.0, int64_t{0}, int64_t{0}},
    };
    EXPECT_EQ(t.rows, expected);
    // Seven distinct unigrams plus the bigram item that occurs.
    EXPECT_EQ(t.note.substr(0, 32), "1-gram; 10 N-grams, 8 types. N-g");

    cfg.user_items = std::vector<std::string>{"The", "cat"};
    cfg.user_exclude = true;
    Docs three{make_document("x.txt", "", "the cat the end")};
    t = fast_list(three, cfg, cache);
    // The excluded terms still count in the total of 4.
    const std::vector<Row> kept{{int64_t{1}, std::string("end"), int64_t{1}, 250000.0, int64_t{1}, int64_t{1}}};
    EXPECT_EQ(t.rows, kept);
}

TEST(WordList, NoNgramsGivesAnEmptyTableButIncludedItemsStayListed) {
    Docs docs{make_document("x.txt", "g", "a b")};
    ListCache cache;
    ResultTable t = fast_list(docs, list_settings(3), cache);
    EXPECT_TRUE(t.rows.empty());
    EXPECT_EQ(t.headers.back(), "g");
    EXPECT_EQ(t.note.substr(0, 29), "3-gram; 0 N-grams, 0 types. N");

    AnalysisSettings cfg = list_settings(3);
    cfg.user_items = std::vector<std::string>{"a b"};
    t = fast_list(docs, cfg, cache);
    // The item occurs as a bigram, but with no trigram at all the rate is the integer 0.
    const std::vector<Row> expected{{int64_t{1}, std::string("a b"), int64_t{1}, int64_t{0}, int64_t{1}, int64_t{1}}};
    EXPECT_EQ(t.rows, expected);
}

TEST(FastPath, EqualsTokenByTokenCountingOverRealCorpora) {
    REQUIRE_CORPUS(inaugural, "inaugural.zip");
    REQUIRE_CORPUS(state_union, "state_union.zip");
    REQUIRE_CORPUS(genesis, "genesis.zip");
    REQUIRE_CORPUS(udhr2, "udhr2.zip");
    REQUIRE_CORPUS(sinica, "sinica_treebank.zip");
    ImportResult imported = import_paths({inaugural.string(), state_union.string(), genesis.string()});
    Docs docs = imported.documents;
    ASSERT_GT(docs.size(), 100u);
    // Whole texts several chunks long, ASCII and not, under both built-in patterns.
    std::string all_inaugural, all_genesis;
    for (const auto& d : docs) {
        if (d->source.find("inaugural") != std::string::npos) all_inaugural += d->text + "\n";
        if (d->source.find("genesis") != std::string::npos) all_genesis += d->text + "\n";
    }
    docs.push_back(make_document("inaugural", "", all_inaugural));
    docs.push_back(make_document("genesis", "", all_genesis));
    docs.push_back(
        make_document("cmn_hans", "", testing_support::zip_member_text(udhr2.string(), "udhr2/cmn_hans.txt")));
    docs.push_back(
        make_document("sinica", "", testing_support::zip_member_text(sinica.string(), "sinica_treebank/raw")));
    ASSERT_EQ(docs.back()->language(), "Chinese");
    ASSERT_GT(docs.back()->length(), LIST_CHUNK);
    ASSERT_FALSE(docs[docs.size() - 3]->is_ascii());
    for (bool case_sensitive : {false, true}) {
        AnalysisSettings cfg = list_settings(1, case_sensitive);
        for (const auto& d : docs) {
            const auto builtin = document_pattern(*d, cfg).builtin();
            ASSERT_TRUE(builtin);
            CountTable fast = count_builtin_unigrams(*d, *builtin, case_sensitive, {});
            ASSERT_EQ(entries(fast), reference_unigrams(*d, cfg)) << d->name << " case " << case_sensitive;
        }
    }
}

TEST(FastPath, TokenStraddlingAChunkBoundaryCountsOnceWhole) {
    struct Case {
        std::string filler;  // one code point per repetition before the straddling token
        std::string token;
    };
    const Case cases[] = {
        {" ", "Straddling"},
        {"\xC3\xA9", "Straddling"},                                // é: two bytes per code point before the token
        {"\xE3\x80\x82", "\xE8\xAF\xAD\xE6\x96\x99\xEF\xBC\xA1"},  // 。 then 语料Ａ under the Chinese pattern
    };
    for (const auto& c : cases) {
        std::string text;
        for (int64_t i = 0; i < LIST_CHUNK - 3; ++i) text += c.filler;
        text += " " + c.token + " tail";
        auto d = make_document("long", "", text);
        AnalysisSettings cfg = list_settings(1);
        const auto builtin = document_pattern(*d, cfg).builtin();
        ASSERT_TRUE(builtin);
        for (bool case_sensitive : {false, true}) {
            cfg.case_sensitive = case_sensitive;
            CountTable fast = count_builtin_unigrams(*d, *builtin, case_sensitive, {});
            EXPECT_EQ(entries(fast), reference_unigrams(*d, cfg)) << c.token;
            EXPECT_EQ(fast.count(normalized(c.token, case_sensitive)), 1) << c.token;
        }
    }
}

TEST(Cancellation, FastPathStopsWithinOneChunk) {
    std::string text;
    while (static_cast<int64_t>(text.size()) < 3 * LIST_CHUNK) text += "word ";
    auto d = make_document("long", "", text);
    // The first test passes; the stop request then comes true and must be seen at the next chunk.
    int calls = 0;
    CancelTest cancelled = [&] { return ++calls > 1; };
    EXPECT_EQ(error_message([&] { count_builtin_unigrams(*d, BuiltinPattern::English, false, cancelled); }),
              "Returned to previous step");
    EXPECT_EQ(calls, 2);
    EXPECT_THROW(count_builtin_unigrams(*d, BuiltinPattern::English, false, [] { return true; }), Cancelled);
}

TEST(Cancellation, SlowPathStopsWithin4096Ngrams) {
    auto bigrams_text = [](int words) {
        std::string t;
        for (int i = 0; i < words; ++i) t += "w" + std::to_string(i % 7) + " ";
        return t;
    };
    AnalysisSettings cfg = list_settings(2);
    struct Case {
        int words;
        bool stops;
    };
    // Asked before the N-grams at positions 0, 4096, ...: with 4,096 bigrams it is asked once.
    for (const Case c : {Case{4097, false}, Case{4098, true}}) {
        auto d = make_document("t", "", bigrams_text(c.words));
        int calls = 0;
        CancelTest stop_after_first = [&] { return ++calls > 1; };
        std::string message = error_message([&] { count_document(*d, cfg, stop_after_first); });
        EXPECT_EQ(message, c.stops ? "Returned to previous step" : "") << c.words;
    }
}

// A list tells the texts it has counted, one by one up to all of them, on the fast and the slow
// path, with user items of other lengths, and when the remembered list answers at once.
TEST(WordList, ProgressCountsEveryTextUpToAll) {
    Docs docs;
    for (int i = 0; i < 12; ++i)
        docs.push_back(make_document("t" + std::to_string(i), "", "alpha beta gamma " + std::to_string(i)));
    AnalysisSettings items = list_settings(1);
    items.user_items = std::vector<std::string>{"alpha beta", "gamma"};
    const struct {
        const char* what;
        AnalysisSettings cfg;
    } cases[] = {{"unigrams", list_settings(1)},
                 {"bigrams", list_settings(2)},
                 {"items", items},
                 {"remembered", list_settings(2)}};
    ListCache cache;
    for (const auto& c : cases) {
        std::vector<uint64_t> done;
        fast_list(docs, c.cfg, cache, {}, [&](uint64_t d, uint64_t total) {
            EXPECT_EQ(total, docs.size()) << c.what;
            done.push_back(d);
        });
        ASSERT_FALSE(done.empty()) << c.what;
        EXPECT_EQ(done.back(), docs.size()) << c.what;
        EXPECT_TRUE(std::is_sorted(done.begin(), done.end())) << c.what;
    }
}

TEST(Cancellation, StoppedListKeepsTheRememberedList) {
    Docs first{make_document("a.txt", "", "alpha beta")};
    Docs second{make_document("b.txt", "", "gamma")};
    ListCache cache;
    ResultTable remembered = fast_list(first, list_settings(1), cache);
    int calls = 0;
    EXPECT_THROW(fast_list(second, list_settings(1), cache, [&] { return ++calls > 1; }), Cancelled);
    ASSERT_NE(cache.recall(list_key(first, list_settings(1))), nullptr);
    EXPECT_EQ(cache.recall(list_key(first, list_settings(1)))->rows, remembered.rows);
    // Without any stop the new list is made and remembered in place of the old one.
    fast_list(second, list_settings(1), cache);
    EXPECT_EQ(cache.recall(list_key(first, list_settings(1))), nullptr);
}

TEST(ListCacheBounds, EvictsLeastRecentlyUsedByTypesAndSkipsOversizedTables) {
    auto words = [](int n, char prefix) {
        std::string t;
        for (int i = 0; i < n; ++i) t += std::string(1, prefix) + std::to_string(i) + " ";
        return t;
    };
    auto a = make_document("a", "", words(6, 'a'));
    auto b = make_document("b", "", words(4, 'b'));
    auto c = make_document("c", "", words(3, 'c'));
    auto big = make_document("big", "", words(11, 'x'));
    ListCache cache(10);
    AnalysisSettings cfg = list_settings(1);
    cache.get(a, cfg);
    cache.get(b, cfg);
    EXPECT_EQ(cache.size(), 10);
    cache.get(c, cfg);
    EXPECT_EQ(cache.size(), 7);
    EXPECT_FALSE(cache.contains(*a, Tokenizer::english(), 1, false));
    EXPECT_TRUE(cache.contains(*b, Tokenizer::english(), 1, false));
    cache.get(b, cfg);
    EXPECT_EQ(cache.get(big, cfg)->size(), 11u);
    EXPECT_EQ(cache.size(), 7);
    EXPECT_TRUE(cache.contains(*b, Tokenizer::english(), 1, false));
    EXPECT_TRUE(cache.contains(*c, Tokenizer::english(), 1, false));
    EXPECT_FALSE(cache.contains(*big, Tokenizer::english(), 1, false));
    // A document too large for the cache is still listed in full.
    ResultTable t = fast_list({big}, cfg, cache);
    EXPECT_EQ(t.rows.size(), 11u);
    EXPECT_EQ(cache.size(), 7);
    // The key holds N and case: another N is another entry; two equal texts are two documents.
    auto b_again = make_document("b", "", b->text);
    cache.get(b_again, cfg);
    EXPECT_TRUE(cache.contains(*b_again, Tokenizer::english(), 1, false));
    EXPECT_FALSE(cache.contains(*b, Tokenizer::english(), 2, false));
    cache.clear();
    EXPECT_EQ(cache.size(), 0);
    EXPECT_EQ(cache.entry_count(), 0u);
    EXPECT_EQ(cache.recall(list_key({big}, cfg)), nullptr);
}

TEST(ListCacheMemo, IdenticalRequestIsAnsweredAndALabelChangeRecomputesFromCachedCounts) {
    auto d = make_document("a.txt", "first", "one two two");
    ListCache cache;
    AnalysisSettings cfg = list_settings(1);
    ResultTable t = fast_list({d}, cfg, cache);
    // A repeat asks whether to stop only on entry, then answers from the memo.
    int calls = 0;
    ResultTable again = fast_list({d}, cfg, cache, [&] { return ++calls > 1; });
    EXPECT_EQ(again.rows, t.rows);
    EXPECT_EQ(calls, 1);
    d->group = "second";
    const int64_t size = cache.size();
    ResultTable relabelled = fast_list({d}, cfg, cache);
    EXPECT_EQ(relabelled.headers.back(), "second");
    EXPECT_EQ(cache.size(), size);
    EXPECT_EQ(cache.entry_count(), 1u);
}

// A cache made for one list (the command line's) keeps no copy of the finished table, yet counts
// and caches the texts as any other and gives the same table again.
TEST(ListCacheMemo, CacheWithoutMemoKeepsCountsButNoTable) {
    const Docs docs{make_document("a.txt", "x", "one two two"), make_document("b.txt", "y", "two three")};
    const AnalysisSettings cfg = list_settings(1);
    ListCache kept;
    ListCache skipped(ListCache::MAX_TYPES, ListCache::Memo::skipped);
    const ResultTable t = fast_list(docs, cfg, skipped);
    EXPECT_EQ(t.rows, fast_list(docs, cfg, kept).rows);
    EXPECT_NE(kept.recall(list_key(docs, cfg)), nullptr);
    EXPECT_EQ(skipped.recall(list_key(docs, cfg)), nullptr);
    EXPECT_EQ(skipped.entry_count(), 2u);
    EXPECT_EQ(skipped.size(), kept.size());
    // Asked again, the table is merged anew from the cached counts: nothing is counted twice.
    EXPECT_EQ(fast_list(docs, cfg, skipped).rows, t.rows);
    EXPECT_EQ(skipped.entry_count(), 2u);
    EXPECT_EQ(skipped.size(), kept.size());
}

TEST(WordList, CustomPatternMatchingEmptyFailsAndCachesNothing) {
    auto other = make_document("r.txt", "", "\xD0\xBA\xD0\xBE\xD1\x82 b");  // Cyrillic: classed Other
    AnalysisSettings cfg = list_settings(1);
    cfg.token_pattern = "x*";
    ListCache cache;
    EXPECT_EQ(error_message([&] { fast_list({other}, cfg, cache); }),
              "The tokenization regex must not match an empty string.");
    EXPECT_EQ(cache.entry_count(), 0u);
    EXPECT_EQ(cache.recall(list_key({other}, cfg)), nullptr);
    // A custom pattern that works goes by the slow path and lists the Cyrillic word.
    cfg.token_pattern = "\\p{L}+";
    ResultTable t = fast_list({other}, cfg, cache);
    EXPECT_EQ(std::get<std::string>(t.rows[0][1]), "\xD0\xBA\xD0\xBE\xD1\x82");
}

namespace {

// A cached table's (term, count) pairs, its ids read through the cache's dictionary.
Entries entries(const TermCounts& t, const ListCache& cache) {
    Entries out;
    for (size_t i = 0; i < t.size(); ++i)
        out.emplace_back(std::string(cache.dictionary().term(t.id_at(i))), t.count_at(i));
    return out;
}

}  // namespace

TEST(SharedTerms, CachedTablesEqualFreshCountsThroughEvictionsAndRecounts) {
    REQUIRE_CORPUS(inaugural, "inaugural.zip");
    REQUIRE_CORPUS(udhr2, "udhr2.zip");
    Docs docs = import_paths({inaugural.string()}).documents;
    docs.push_back(
        make_document("cmn_hans", "", testing_support::zip_member_text(udhr2.string(), "udhr2/cmn_hans.txt")));
    // A bound of a few documents' types: later documents evict earlier ones, the second pass
    // mixes cached tables and recounts into a dictionary that already holds their terms.
    ListCache cache(5'000);
    for (int64_t n : {1, 2})
        for (bool case_sensitive : {false, true}) {
            const AnalysisSettings cfg = list_settings(n, case_sensitive);
            for (int pass = 0; pass < 2; ++pass)
                for (const auto& d : docs)
                    ASSERT_EQ(entries(*cache.get(d, cfg), cache), entries(count_document(*d, cfg)))
                        << d->name << " N " << n << " case " << case_sensitive << " pass " << pass;
        }
}

TEST(SharedTerms, StoppedCountLeavesNothingForTheNextDocument) {
    std::string text;
    while (static_cast<int64_t>(text.size()) < 3 * LIST_CHUNK) text += "word ";
    auto stopped = make_document("long", "", text);
    ListCache cache;
    int calls = 0;
    EXPECT_THROW(cache.get(stopped, list_settings(1), [&] { return ++calls > 1; }), Cancelled);
    EXPECT_THROW(cache.get(make_document("bi", "", text), list_settings(2), [&] { return true; }), Cancelled);
    auto next = make_document("next", "", "alpha beta alpha");
    EXPECT_EQ(entries(*cache.get(next, list_settings(1)), cache), (Entries{{"alpha", 2}, {"beta", 1}}));
    EXPECT_EQ(entries(*cache.get(stopped, list_settings(1)), cache), (Entries{{"word", text.size() / 5}}));
}

TEST(SharedTerms, DictionaryStaysBoundedAcrossManyCorporaAndCachedTablesSurviveItsRebuilds) {
    constexpr int WORDS = 50;
    constexpr int64_t BOUND = 200;
    ListCache cache(BOUND);
    const AnalysisSettings cfg = list_settings(1);
    auto kept = make_document("kept.txt", "", "Kept words stay kept");
    size_t largest = 0;
    for (int i = 0; i < 3'000; ++i) {
        std::string text;
        for (int j = 0; j < WORDS; ++j) text += "t" + std::to_string(i) + "x" + std::to_string(j) + " ";
        fast_list({kept, make_document("d.txt", "", text)}, cfg, cache);
        largest = std::max(largest, cache.dictionary().size());
    }
    EXPECT_LE(largest,
              static_cast<size_t>(ListCache::DICTIONARY_SLACK * BOUND + ListCache::DICTIONARY_FLOOR + 2 * WORDS + 3));
    ASSERT_TRUE(cache.contains(*kept, Tokenizer::english(), 1, false));
    // A new label forces a merge from the cached table, whose ids went through the rebuilds.
    kept->group = "G";
    ListCache fresh;
    EXPECT_EQ(fast_list({kept}, cfg, cache).rows, fast_list({kept}, cfg, fresh).rows);
}
