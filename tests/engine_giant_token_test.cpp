// A list over a giant token (a text without spaces, megabytes long) holds the token once: the list's
// dictionary keeps a view into the document's own text while anything may still look it up, the
// memo of the last list does not keep a second copy of a table that large, and the document stays
// alive exactly as long as the dictionary needs it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <string>

#include "engine/analysis/wordlist.h"
#include "engine/counting/fast_count.h"
#include "engine/counting/list_cache.h"
#include "engine/counting/term_counts.h"
#include "engine/records/parallel.h"

using namespace tess;

namespace {

// Longer than a chunk of the fast count, so that it stretches its chunk.
const std::string GIANT(static_cast<size_t>(LIST_CHUNK) * 2 + 4096, 'q');

bool inside(std::string_view part, std::string_view whole) {
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

std::string many_words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "w" + std::to_string(i) + " ";
    return text;
}

}  // namespace

TEST(GiantToken, ListDictionaryKeepsAViewIntoTheText) {
    ListCache cache;
    const DocPtr d = make_document("one.txt", "g", "Before " + GIANT + " after, before.");
    const ResultTable table = fast_list({d}, AnalysisSettings{}, cache);
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(std::get<std::string>(table.rows[0][1]), "before");
    EXPECT_EQ(std::get<int64_t>(table.rows[0][2]), 2);
    EXPECT_EQ(std::get<std::string>(table.rows[1][1]), GIANT);
    EXPECT_EQ(std::get<int64_t>(table.rows[1][2]), 1);

    const uint32_t id = cache.dictionary().find(GIANT);
    ASSERT_NE(id, TermIndex::NONE);
    EXPECT_TRUE(inside(cache.dictionary().term(id), d->text));
    EXPECT_LT(cache.dictionary().memory_bytes(), DenseCounter::GIANT);
    // A list this small is still remembered.
    EXPECT_NE(cache.recall(list_key({d}, AnalysisSettings{})), nullptr);
}

TEST(GiantToken, FoldedOrCaseSensitiveItIsCountedAlike) {
    const std::string capital = "Q" + GIANT.substr(1);
    const DocPtr d = make_document("one.txt", "g", capital + " " + GIANT + "\n" + capital);
    for (const bool case_sensitive : {false, true}) {
        ListCache cache;
        AnalysisSettings cfg;
        cfg.case_sensitive = case_sensitive;
        const ResultTable table = fast_list({d}, cfg, cache);
        if (case_sensitive) {
            ASSERT_EQ(table.rows.size(), 2u);
            EXPECT_EQ(std::get<std::string>(table.rows[0][1]), capital);
            EXPECT_EQ(std::get<int64_t>(table.rows[0][2]), 2);
            EXPECT_TRUE(inside(cache.dictionary().term(cache.dictionary().find(capital)), d->text));
        } else {
            // The folded form is in no text: the dictionary holds it as its own.
            ASSERT_EQ(table.rows.size(), 1u);
            EXPECT_EQ(std::get<std::string>(table.rows[0][1]), GIANT);
            EXPECT_EQ(std::get<int64_t>(table.rows[0][2]), 3);
        }
    }
}

TEST(GiantToken, AListTooLargeToKeepTwiceIsNotRemembered) {
    ListCache cache;
    const DocPtr d = make_document("big.txt", "g", std::string(ListCache::MEMO_BYTES + 1, 'z') + " small");
    const ResultTable table = fast_list({d}, AnalysisSettings{}, cache);
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(cache.recall(list_key({d}, AnalysisSettings{})), nullptr);
    // Asked again, the list is merged anew from the cached counts, alike.
    EXPECT_EQ(fast_list({d}, AnalysisSettings{}, cache).rows, table.rows);
}

TEST(GiantToken, TheTextLivesAsLongAsTheDictionaryLooksAtIt) {
    ListCache cache(4);  // room for the giant text's table only
    std::weak_ptr<Document> watched;
    {
        const DocPtr d = make_document("giant.txt", "g", GIANT + " x");
        watched = d;
        fast_list({d}, AnalysisSettings{}, cache);
    }
    // Four other types evict the giant text's table; its term stays in the dictionary and the
    // text with it, so looking the term up again reads live bytes.
    fast_list({make_document("four.txt", "g", "a b c d")}, AnalysisSettings{}, cache);
    EXPECT_FALSE(watched.expired());
    const DocPtr again = make_document("again.txt", "g", std::string(GIANT) + " y");
    const ResultTable table = fast_list({again}, AnalysisSettings{}, cache);
    EXPECT_EQ(std::get<std::string>(table.rows[0][1]), GIANT);
    EXPECT_EQ(std::get<int64_t>(table.rows[0][2]), 1);

    // Once no cached table has the term and the dictionary is rebuilt from the cached tables, no
    // text is held for it.
    fast_list({make_document("four more.txt", "g", "e f g h")}, AnalysisSettings{}, cache);
    EXPECT_FALSE(watched.expired());
    fast_list({make_document("many.txt", "g", many_words(ListCache::DICTIONARY_FLOOR + 10))}, AnalysisSettings{},
              cache);
    fast_list({make_document("last.txt", "g", "i")}, AnalysisSettings{}, cache);
    EXPECT_TRUE(watched.expired());
}

// Texts counted together on several threads hold each giant term once too: the dictionary keeps
// it as a view into the first text in list order that has it, whichever thread counted which, and
// that text stays alive with the dictionary after its table has left the cache.
TEST(GiantToken, TextsCountedTogetherOnSeveralThreadsHoldItOnce) {
    const std::string other(GIANT.size(), 'r');
    for (const int threads : {1, 2, 5}) {
        SCOPED_TRACE(threads);
        set_thread_count(threads);
        Docs docs;
        for (int i = 0; i < 12; ++i) {
            const std::string words = "a b c" + std::to_string(i);
            docs.push_back(make_document("t" + std::to_string(i), "g",
                                         i % 4 == 1   ? GIANT + " " + words
                                         : i % 4 == 3 ? words + " " + other
                                                      : words));
        }
        DocumentCounts one_by_one;
        for (const auto& d : docs)
            one_by_one.emplace_back(d, std::make_shared<const CountTable>(count_document(*d, AnalysisSettings{})));
        const std::weak_ptr<Document> first_giant = docs[1], first_other = docs[3];

        ListCache cache(8);  // too small for most tables, so the texts' tables leave it
        EXPECT_EQ(fast_list(docs, AnalysisSettings{}, cache).rows,
                  wordlist_counts(one_by_one, AnalysisSettings{}).rows);
        one_by_one.clear();
        docs.clear();
        EXPECT_FALSE(first_giant.expired());
        EXPECT_FALSE(first_other.expired());
        const uint32_t giant = cache.dictionary().find(GIANT), rs = cache.dictionary().find(other);
        ASSERT_NE(giant, TermIndex::NONE);
        ASSERT_NE(rs, TermIndex::NONE);
        EXPECT_TRUE(inside(cache.dictionary().term(giant), first_giant.lock()->text));
        EXPECT_TRUE(inside(cache.dictionary().term(rs), first_other.lock()->text));
        EXPECT_LT(cache.dictionary().memory_bytes(), DenseCounter::GIANT);
    }
    set_thread_count(0);
}
