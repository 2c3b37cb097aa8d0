// Work spread over threads: the same results whatever the thread count, failures and
// cancellation as a plain loop would meet them, and searches whose rows are cut from line places.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/analysis/analyze.h"
#include "engine/analysis/collocation.h"
#include "engine/analysis/concordance.h"
#include "engine/analysis/keywords.h"
#include "engine/analysis/search_lines.h"
#include "engine/analysis/wordlist.h"
#include "engine/counting/list_cache.h"
#include "engine/files/import.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/records/parallel.h"
#include "analysis_fixtures.h"
#include "test_support.h"

using namespace tess;
using testing_support::append_serialized;
using testing_support::TempDir;

namespace {

const int THREAD_COUNTS[] = {1, 2, 5};

// Fixes the thread count for one scope and gives the default back afterwards.
class Threads {
public:
    explicit Threads(int count) { set_thread_count(count); }
    ~Threads() { set_thread_count(0); }
};

Docs imported(const std::string& archive) {
    const auto path = testing_support::corpus(archive);
    return path.empty() ? Docs{} : import_paths({path.string()}).documents;
}

AnalysisSettings settings(std::string query, bool regex = false) {
    AnalysisSettings cfg;
    cfg.query = std::move(query);
    cfg.regex = regex;
    return cfg;
}

std::string serialized(const std::vector<Row>& rows) {
    std::string out;
    for (const Row& row : rows) append_serialized(out, row);
    return out;
}

struct Streamed {
    ResultTable frame;
    std::string text;  // the rows as written, serialized
    size_t rows = 0;
    size_t writes = 0;
};

Streamed streamed(const Docs& docs, const AnalysisSettings& cfg) {
    Streamed s;
    s.frame = search_streamed(
        docs, cfg, [](const Row& row, std::string& out) { append_serialized(out, row); },
        [&](std::string_view text, size_t rows) {
            s.text += text;
            s.rows += rows;
            ++s.writes;
        });
    return s;
}

}  // namespace

TEST(ParallelFor, RunsEveryIndexOnceAndRethrowsTheFirstFailureOfAPlainLoop) {
    for (int threads : THREAD_COUNTS) {
        SCOPED_TRACE(threads);
        Threads fixed(threads);
        std::vector<std::atomic<int>> runs(1000);
        EXPECT_TRUE(parallel_for(runs.size(), [&](size_t i) { ++runs[i]; }));
        for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << i;

        // Index 40 fails slowly, 700 at once: a plain loop meets 40 first, so 40 it is.
        for (int round = 0; round < 20; ++round) {
            try {
                parallel_for(1000, [](size_t i) {
                    if (i == 40) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                        throw std::runtime_error("40");
                    }
                    if (i == 700 || i == 900) throw std::runtime_error(std::to_string(i));
                });
                ADD_FAILURE() << "no failure rethrown";
            } catch (const std::runtime_error& e) {
                ASSERT_STREQ(e.what(), "40");
            }
        }
        EXPECT_NO_THROW(parallel_for(0, [](size_t) { throw std::runtime_error("never called"); }));
    }
}

TEST(ParallelFor, CancellationStopsTakingWork) {
    for (int threads : THREAD_COUNTS) {
        SCOPED_TRACE(threads);
        Threads fixed(threads);
        const auto caller = std::this_thread::get_id();
        std::atomic<size_t> done{0};
        std::atomic<int> asked{0};
        // The other threads hold their first index until the cancellation has been answered, so
        // that however the threads are scheduled they cannot finish the work before it. Between the
        // answer and the stop reaching them they may still take an item or two; each then takes a
        // millisecond, so only a stop that never came would let them get far.
        const bool finished = parallel_for(
            100000,
            [&](size_t) {
                if (std::this_thread::get_id() != caller) {
                    while (asked.load() < 4) std::this_thread::yield();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                ++done;
            },
            [&] { return ++asked > 3; });
        EXPECT_FALSE(finished);
        EXPECT_EQ(asked.load(), 4);
        // Three on the calling thread, the one each other thread held, and what they took before
        // the stop reached them: a handful, nowhere near the whole.
        EXPECT_GE(done.load(), 3u);
        EXPECT_LE(done.load(), static_cast<size_t>(3 + 20 * (threads - 1)));
    }
}

// The takes come in order, each after its own work, on the calling thread, and never more than
// the bounds allow are worked ahead of them; failures are those of a plain loop.
TEST(ParallelOrdered, TakesEveryIndexInOrderAfterItsWork) {
    struct Case {
        const char* label;
        OrderedAhead ahead;
        size_t weight;   // of each index
        bool by_weight;  // the weight, not the indexes, bounds the work ahead
    };
    const Case cases[] = {
        {"eight indexes ahead", {8, SIZE_MAX}, 1, false},
        {"one index ahead", {1, SIZE_MAX}, 1, false},
        {"each index weighs the whole bound", {64, 1000}, 1000, true},
    };
    for (const Case& c : cases) {
        for (int threads : THREAD_COUNTS) {
            SCOPED_TRACE(std::string(c.label) + ", threads " + std::to_string(threads));
            Threads fixed(threads);
            const auto caller = std::this_thread::get_id();
            std::vector<std::atomic<int>> worked(3000);
            std::vector<size_t> taken;
            std::atomic<size_t> next_take{0};
            std::atomic<size_t> most_ahead{0};
            bool elsewhere = false;
            const bool finished = parallel_ordered(
                worked.size(),
                [&](size_t i) {
                    // How far beyond the next take this index started (at most: the takes count
                    // themselves done before the run knows it).
                    const size_t beyond = i - std::min(i, next_take.load());
                    size_t seen = most_ahead.load();
                    while (beyond > seen && !most_ahead.compare_exchange_weak(seen, beyond)) {}
                    ++worked[i];
                    return c.weight;
                },
                [&](size_t i) {
                    elsewhere |= std::this_thread::get_id() != caller;
                    ASSERT_EQ(worked[i].load(), 1) << i;
                    taken.push_back(i);
                    next_take = i + 1;
                },
                {}, c.ahead);
            EXPECT_TRUE(finished);
            EXPECT_FALSE(elsewhere);
            ASSERT_EQ(taken.size(), worked.size());
            for (size_t i = 0; i < taken.size(); ++i) ASSERT_EQ(taken[i], i);
            for (size_t i = 0; i < worked.size(); ++i) ASSERT_EQ(worked[i].load(), 1) << i;
            EXPECT_LT(most_ahead.load(), c.ahead.indexes);
            // Once an index weighing the bound waits, only the next to take may start: the threads
            // had started one each at most before it finished.
            if (c.by_weight) {
                EXPECT_LT(most_ahead.load(), static_cast<size_t>(threads));
            }
        }
    }
    EXPECT_TRUE(parallel_ordered(
        0, [](size_t) -> size_t { throw std::runtime_error("never called"); },
        [](size_t) { throw std::runtime_error("never called"); }));
}

TEST(ParallelOrdered, FailuresAreThoseOfAPlainLoop) {
    struct Case {
        const char* label;
        size_t slow_work_failure;  // fails after a pause
        size_t quick_work_failure;
        size_t take_failure;
        const char* expected;
        size_t taken;  // the takes before the failure
    };
    const Case cases[] = {
        {"work fails at 40 slowly and at 45 at once", 40, 45, SIZE_MAX, "work 40", 40},
        {"a take fails before any work does", 300, 700, 25, "take 25", 25},
        {"work fails before the take that would", 10, SIZE_MAX, 25, "work 10", 10},
    };
    for (const Case& c : cases) {
        for (int threads : THREAD_COUNTS) {
            SCOPED_TRACE(std::string(c.label) + ", threads " + std::to_string(threads));
            Threads fixed(threads);
            for (int round = 0; round < 10; ++round) {
                size_t taken = 0;
                try {
                    parallel_ordered(
                        1000,
                        [&](size_t i) -> size_t {
                            if (i == c.slow_work_failure) {
                                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                throw std::runtime_error("work " + std::to_string(i));
                            }
                            if (i == c.quick_work_failure) throw std::runtime_error("work " + std::to_string(i));
                            return 1;
                        },
                        [&](size_t i) {
                            if (i == c.take_failure) throw std::runtime_error("take " + std::to_string(i));
                            ++taken;
                        },
                        {}, {16, SIZE_MAX});
                    ADD_FAILURE() << "no failure rethrown";
                } catch (const std::runtime_error& e) {
                    ASSERT_STREQ(e.what(), c.expected);
                }
                ASSERT_EQ(taken, c.taken);
            }
        }
    }
}

TEST(ParallelOrdered, CancellationStopsWorkAndTakes) {
    for (int threads : THREAD_COUNTS) {
        SCOPED_TRACE(threads);
        Threads fixed(threads);
        std::atomic<size_t> worked{0};
        size_t taken = 0;
        int asked = 0;
        const bool finished = parallel_ordered(
            100000,
            [&](size_t) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                ++worked;
                return size_t{1};
            },
            [&](size_t) { ++taken; }, [&] { return ++asked > 30; }, {64, SIZE_MAX});
        EXPECT_FALSE(finished);
        EXPECT_EQ(asked, 31);
        // No more was worked than the takes so far and the indexes allowed ahead of them.
        EXPECT_LE(taken, 30u);
        EXPECT_LE(worked.load(), taken + 64 + static_cast<size_t>(threads));
    }
}

// A call made while another runs, from its work, runs whole and gives its own result.
TEST(ParallelOrdered, CallsInsideOtherCallsRun) {
    for (int threads : THREAD_COUNTS) {
        SCOPED_TRACE(threads);
        Threads fixed(threads);
        std::vector<size_t> sums(200, 0);
        std::vector<size_t> order;
        parallel_ordered(
            sums.size(),
            [&](size_t i) {
                std::vector<size_t> parts(50, 0);
                parallel_for(parts.size(), [&](size_t k) { parts[k] = i * k; });
                for (size_t p : parts) sums[i] += p;
                return size_t{1};
            },
            [&](size_t i) {
                // A take that spreads work of its own.
                std::atomic<size_t> inner{0};
                parallel_for(10, [&](size_t) { ++inner; });
                ASSERT_EQ(inner.load(), 10u);
                order.push_back(i);
            });
        for (size_t i = 0; i < sums.size(); ++i) ASSERT_EQ(sums[i], i * 49 * 50 / 2) << i;
        ASSERT_EQ(order.size(), sums.size());
        for (size_t i = 0; i < order.size(); ++i) ASSERT_EQ(order[i], i);
    }
}

TEST(ParallelResults, TablesAreTheSameWhateverTheThreadCount) {
    Docs docs = imported("inaugural.zip");
    if (docs.empty()) GTEST_SKIP() << "shared corpus inaugural.zip is not present";
    const std::string chinese = testing_support::udhr_text("cmn_hans.txt");
    if (!chinese.empty()) docs.push_back(make_document("cmn_hans.txt", "zh", chinese));

    AnalysisSettings collocated = settings("the");
    collocated.collocate = "people";
    AnalysisSettings filtered = settings("freedom");
    filtered.filter = "liberty|peace";
    AnalysisSettings segmented = settings("权利");
    segmented.segment = true;
    AnalysisSettings terms = settings("of the");
    terms.term_tokens = std::vector<std::string>{"of", "the"};
    AnalysisSettings trigrams;
    trigrams.n = 3;
    struct Case {
        const char* action;
        AnalysisSettings cfg;
    };
    const std::vector<Case> cases = {
        {"Search", settings("the")},
        {"Search", settings("\\w+ness", true)},
        {"Search", collocated},
        {"Search", filtered},
        {"Search", segmented},
        {"Search", terms},
        {"Collocation", settings("nation")},
        {"Distribution", settings("we")},
        {"List", {}},
        {"List", trigrams},
        {"Collocation", segmented},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.cfg.get_query());
        std::vector<ResultTable> tables;
        std::vector<ResultTable> cached;
        for (int threads : THREAD_COUNTS) {
            Threads fixed(threads);
            tables.push_back(analyze(c.action, docs, {}, c.cfg));
            TokenCache cache(200'000);  // small, so that lists are evicted while the request runs
            analyze(c.action, docs, {}, c.cfg, &cache);
            cached.push_back(analyze(c.action, docs, {}, c.cfg, &cache));
        }
        ASSERT_FALSE(tables[0].rows.empty());
        for (size_t k = 1; k < tables.size(); ++k) {
            EXPECT_EQ(tables[k].rows, tables[0].rows) << THREAD_COUNTS[k] << " threads";
            EXPECT_EQ(tables[k].contexts, tables[0].contexts);
            EXPECT_EQ(tables[k].note, tables[0].note);
        }
        for (const auto& t : cached) EXPECT_EQ(t.rows, tables[0].rows);
    }
}

// A search with a token cache leaves the cache as a plain loop of `get` over the texts with hits
// would leave it; a text with more tokens than the cache holds, which the cache would hand back
// without keeping, is not tokenized for it at all, and its lines are the same.
TEST(ParallelResults, SearchLeavesTheTokenCacheAsAPlainLoopDoes) {
    const Docs docs = imported("inaugural.zip");
    if (docs.empty()) GTEST_SKIP() << "shared corpus inaugural.zip is not present";
    const int64_t bound = 5'000;
    for (const char* word : {"freedom", "the"}) {
        SCOPED_TRACE(word);
        const AnalysisSettings cfg = settings(word);
        TokenCache plain(bound);
        size_t longer = 0;
        const RegexPtr compiled = query(cfg);
        for (const auto& d : docs) {
            if (!compiled->search(d->text)) continue;
            const TokenList tokens = plain.get(d, cfg);
            if (static_cast<int64_t>(tokens->size()) > bound) ++longer;
        }
        ASSERT_GT(longer, 0u) << "some texts are longer than the cache";
        for (int threads : THREAD_COUNTS) {
            Threads fixed(threads);
            TokenCache cache(bound);
            const ResultTable t = analyze_with_places("Search", docs, {}, cfg, &cache);
            EXPECT_EQ(row_count(t), row_count(analyze_with_places("Search", docs, {}, cfg)));
            EXPECT_EQ(cache.size(), plain.size()) << threads << " threads";
            EXPECT_EQ(cache.entry_count(), plain.entry_count());
            for (const auto& d : docs) {
                const Tokenizer tokenizer = document_pattern(*d, cfg);
                EXPECT_EQ(cache.contains(*d, tokenizer), plain.contains(*d, tokenizer)) << d->name;
            }
        }
    }
}

// Collocation and keywords read the corpus tokenized a block at a time, so that it is never held
// tokenized whole; over a corpus of several blocks their tables are those of the whole prepared
// corpus, with a token cache and without.
TEST(ParallelResults, AnalysesTokenizedABlockAtATimeGiveTheWholeCorpusTables) {
    const Docs docs = imported("movie_reviews.zip");
    const Docs refs = imported("inaugural.zip");
    if (docs.empty() || refs.empty()) GTEST_SKIP() << "shared corpora movie_reviews.zip, inaugural.zip are not present";
    ASSERT_GT(docs.size(), 4 * 256u) << "several blocks of 256 texts";
    AnalysisSettings narrow = settings("freedom");
    narrow.left = 2;
    narrow.right = 3;
    AnalysisSettings bigrams;
    bigrams.n = 2;
    struct Case {
        const char* action;
        AnalysisSettings cfg;
    };
    const Case cases[] = {
        {"Collocation", settings("the")},
        {"Collocation", narrow},
        {"Keyword", {}},
        {"Keyword", bigrams},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.cfg.get_query());
        const Prepared whole = prepare(docs, c.cfg);
        const ResultTable expected =
            std::string(c.action) == "Keyword" ? keywords(whole, refs, c.cfg) : collocations(whole, c.cfg);
        ASSERT_FALSE(expected.rows.empty());
        TokenCache cache(200'000);
        for (TokenCache* through : {static_cast<TokenCache*>(nullptr), &cache}) {
            const ResultTable t = analyze(c.action, docs, refs, c.cfg, through);
            EXPECT_EQ(t.rows, expected.rows) << (through ? "with a cache" : "without");
            EXPECT_EQ(t.note, expected.note);
        }
    }
}

// Lists over many texts with many equal counts, through the paths of the list cache: a cold cache
// too small for the whole corpus (so that tables are evicted while the list runs), a label change
// answered from the counts still cached, and a reordered subset. The rows (equal counts in their
// first-counted order), the note, the progress and what the cache keeps are the same whatever the
// thread count, and a plain list equals the one counted text by text without the cache.
TEST(ParallelResults, ListsAndTheirCacheAreTheSameWhateverTheThreadCount) {
    const Docs reviews = imported("movie_reviews.zip");
    if (reviews.empty()) GTEST_SKIP() << "shared corpus movie_reviews.zip is not present";
    Docs docs(reviews.begin(), reviews.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(reviews.size(), 700)));
    // The same text twice in one list (it is cached by its first place) and a text without a token.
    docs.push_back(docs[5]);
    docs.push_back(make_document("marks.txt", "", "... !!! ?"));
    Docs subset(docs.begin(), docs.begin() + 150);
    std::reverse(subset.begin(), subset.end());

    AnalysisSettings bigrams;
    bigrams.n = 2;
    bigrams.case_sensitive = true;
    AnalysisSettings included;
    included.user_items = std::vector<std::string>{"film", "of the", "one of the", "zzzz", "the"};
    AnalysisSettings excluded = included;
    excluded.user_exclude = true;
    excluded.n = 2;
    const struct {
        const char* what;
        AnalysisSettings cfg;
        bool plain;  // no user items: comparable with counting text by text
    } cases[] = {{"unigrams", {}, true},
                 {"bigrams", bigrams, true},
                 {"included", included, false},
                 {"excluded", excluded, false}};

    auto one_by_one = [](const Docs& in, const AnalysisSettings& cfg) {
        DocumentCounts counts;
        for (const auto& d : in) counts.emplace_back(d, std::make_shared<const CountTable>(count_document(*d, cfg)));
        return wordlist_counts(counts, cfg);
    };
    auto label = [&](int shift) {
        for (size_t i = 0; i < docs.size(); ++i)
            docs[i]->group = std::string(1, static_cast<char>('a' + (i + shift) % 3));
    };
    // Everything one round of lists leaves to compare: tables, notes, progress and cache state.
    struct Round {
        std::vector<std::vector<Row>> rows;
        std::vector<std::string> notes;
        std::vector<std::vector<uint64_t>> progress;
        std::vector<int64_t> sizes;
        std::vector<bool> cached;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Round> rounds;
        for (int threads : THREAD_COUNTS) {
            Threads fixed(threads);
            ListCache cache(40'000);
            Round r;
            auto list = [&](const Docs& in) {
                std::vector<uint64_t> done;
                const ResultTable t = fast_list(in, c.cfg, cache, {}, [&](uint64_t d, uint64_t) { done.push_back(d); });
                r.rows.push_back(t.rows);
                r.notes.push_back(t.note);
                r.progress.push_back(done);
                r.sizes.push_back(cache.size());
                for (const auto& d : docs)
                    r.cached.push_back(
                        cache.contains(*d, document_pattern(*d, c.cfg), c.cfg.get_n(), c.cfg.get_case()));
            };
            label(0);
            list(docs);
            if (c.plain && threads == THREAD_COUNTS[0]) {
                EXPECT_EQ(r.rows[0], one_by_one(docs, c.cfg).rows);
            }
            label(1);
            list(docs);
            list(subset);
            label(0);
            list(docs);
            for (size_t k = 0; k < r.progress.size(); ++k) {
                const uint64_t total = k == 2 ? subset.size() : docs.size();
                ASSERT_FALSE(r.progress[k].empty());
                EXPECT_TRUE(std::is_sorted(r.progress[k].begin(), r.progress[k].end())) << threads << " threads";
                EXPECT_EQ(r.progress[k].back(), total) << threads << " threads";
            }
            rounds.push_back(std::move(r));
        }
        label(0);
        ASSERT_FALSE(rounds[0].rows[0].empty());
        EXPECT_NE(rounds[0].rows[0], rounds[0].rows[1]);  // the label change shows in the columns
        // The cache was too small for the corpus, so the first list evicted tables it had stored.
        const auto first = rounds[0].cached.begin();
        const auto first_end = first + static_cast<std::ptrdiff_t>(docs.size());
        EXPECT_GT(std::count(first, first_end, false), 0);
        EXPECT_GT(std::count(first, first_end, true), 0);
        for (size_t k = 1; k < rounds.size(); ++k) {
            SCOPED_TRACE(std::to_string(THREAD_COUNTS[k]) + " threads");
            EXPECT_EQ(rounds[k].rows, rounds[0].rows);
            EXPECT_EQ(rounds[k].notes, rounds[0].notes);
            EXPECT_EQ(rounds[k].sizes, rounds[0].sizes);
            EXPECT_EQ(rounds[k].cached, rounds[0].cached);
        }
    }
}

// A stop asked for while several threads count is answered at once: the list fails with the
// stop's message, the question is not asked again once answered, and the cache then gives the
// table a list without a stop gives. The question is only ever put on the calling thread (the
// window's stop request belongs to its list thread), also through a whole list that never stops.
TEST(ParallelResults, StoppedListIsPromptAndLeavesTheCacheSound) {
    const Docs reviews = imported("movie_reviews.zip");
    if (reviews.empty()) GTEST_SKIP() << "shared corpus movie_reviews.zip is not present";
    const Docs docs(reviews.begin(),
                    reviews.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(reviews.size(), 600)));
    AnalysisSettings cfg;
    cfg.n = 2;
    ListCache reference_cache;
    const ResultTable reference = fast_list(docs, cfg, reference_cache);
    const auto caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    for (int threads : THREAD_COUNTS) {
        SCOPED_TRACE(threads);
        Threads fixed(threads);
        for (int answer_at : {1, 2, 5, 0}) {
            ListCache cache(30'000);
            std::atomic<int> asked{0};
            const CancelTest cancelled = [&] {
                if (std::this_thread::get_id() != caller) ++elsewhere;
                return ++asked == answer_at;
            };
            if (answer_at == 0) {
                EXPECT_EQ(fast_list(docs, cfg, cache, cancelled).rows, reference.rows);
                EXPECT_GT(asked.load(), 0);
                continue;
            }
            EXPECT_THROW(fast_list(docs, cfg, cache, cancelled), Cancelled) << answer_at;
            EXPECT_EQ(asked.load(), answer_at);
            EXPECT_EQ(fast_list(docs, cfg, cache).rows, reference.rows) << answer_at;
        }
    }
    EXPECT_EQ(elsewhere.load(), 0);
}

TEST(ParallelResults, ImportKeepsTheOrderOfDocumentsAndErrors) {
    TempDir dir;
    // Good texts, an empty one, one not in the chosen encoding and a folder named like a text,
    // mixed so that failures fall between documents.
    std::vector<std::string> expected_names;
    for (int i = 0; i < 60; ++i) {
        const std::string name = "t" + std::to_string(100 + i) + ".txt";
        if (i % 7 == 3) {
            dir.write("corpus/" + name, std::string("caf\xE9 au lait ") + std::to_string(i));
        } else if (i % 11 == 5) {
            std::filesystem::create_directories(dir.path() / "corpus" / name);
        } else {
            dir.write("corpus/" + name, "text number " + std::to_string(i) + "\n");
        }
    }
    const std::string folder = (dir.path() / "corpus").string();
    std::vector<ImportResult> results;
    for (int threads : THREAD_COUNTS) {
        Threads fixed(threads);
        results.push_back(import_paths({folder}, "UTF-8"));
    }
    ASSERT_FALSE(results[0].documents.empty());
    ASSERT_FALSE(results[0].errors.empty());
    for (size_t k = 1; k < results.size(); ++k) {
        EXPECT_EQ(results[k].errors, results[0].errors);
        ASSERT_EQ(results[k].documents.size(), results[0].documents.size());
        for (size_t i = 0; i < results[0].documents.size(); ++i) {
            EXPECT_EQ(results[k].documents[i]->name, results[0].documents[i]->name);
            EXPECT_EQ(results[k].documents[i]->text, results[0].documents[i]->text);
        }
    }
    // The names come in the order the folder lists them, each once.
    for (size_t i = 1; i < results[0].documents.size(); ++i)
        EXPECT_LT(results[0].documents[i - 1]->name, results[0].documents[i]->name);
}

TEST(ParallelResults, ImportStopsPromptlyWhenCancelled) {
    TempDir dir;
    for (int i = 0; i < 400; ++i) dir.write("corpus/t" + std::to_string(1000 + i) + ".txt", "some words");
    for (int threads : THREAD_COUNTS) {
        SCOPED_TRACE(threads);
        Threads fixed(threads);
        int asked = 0;
        const ImportResult r = import_paths({(dir.path() / "corpus").string()}, "", [&] { return ++asked > 20; });
        EXPECT_TRUE(r.documents.empty());
        EXPECT_TRUE(r.errors.empty());
        // Once it answered true nothing more was started; one question per file at most besides.
        EXPECT_LE(asked, 22);
    }
}

TEST(StreamedSearch, RowsAreThoseOfTheTable) {
    Docs docs = imported("state_union.zip");
    if (docs.empty()) GTEST_SKIP() << "shared corpus state_union.zip is not present";
    const std::string chinese = testing_support::udhr_text("cmn_hans.txt");
    if (!chinese.empty()) docs.push_back(make_document("cmn_hans.txt", "zh", chinese));
    // A text without tokens under its pattern, a hit at the very start and one at the very end.
    docs.push_back(make_document("edges.txt", "x", "freedom\n\nand freedom"));
    docs.push_back(make_document("cyrillic.txt", "x", "свобода freedom свобода"));

    AnalysisSettings exclude = settings("the");
    exclude.filter = "a";
    exclude.exclude = true;
    AnalysisSettings narrow = settings("freedom");
    narrow.span = 0;
    AnalysisSettings segmented = settings("人人");
    segmented.segment = true;
    AnalysisSettings collocated = settings("freedom");
    collocated.collocate = "of";
    AnalysisSettings sensitive = settings("Freedom");
    sensitive.case_sensitive = true;
    const std::vector<AnalysisSettings> cases = {
        settings("the"), settings("\\w+ness", true), exclude, narrow, segmented, collocated,
        sensitive,       settings("nowhereword")};
    for (const auto& cfg : cases) {
        SCOPED_TRACE(cfg.get_query());
        const ResultTable table = analyze("Search", docs, {}, cfg);
        for (int threads : THREAD_COUNTS) {
            Threads fixed(threads);
            const Streamed s = streamed(docs, cfg);
            EXPECT_EQ(s.text, serialized(table.rows)) << threads << " threads";
            EXPECT_EQ(s.rows, table.rows.size());
            EXPECT_EQ(s.frame.headers, table.headers);
            EXPECT_EQ(s.frame.note, table.note);
            EXPECT_TRUE(s.frame.rows.empty());
        }
    }
}

TEST(StreamedSearch, FailsAsTheTableDoesBeforeAnyRow) {
    const Docs docs = testing_support::documents_of({"one text", "another text"});
    AnalysisSettings bad_filter = settings("text");
    bad_filter.filter = "(";
    AnalysisSettings bad_mode = settings("text");
    bad_mode.mode = "Stem";
    struct Case {
        Docs docs;
        AnalysisSettings cfg;
    };
    const std::vector<Case> cases = {{docs, settings("")},
                                     {docs, settings("a)(", true)},
                                     {{}, settings("text")},
                                     {docs, bad_mode},
                                     {docs, bad_filter}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cfg.get_query());
        std::string expected;
        try {
            analyze("Search", c.docs, {}, c.cfg);
            ADD_FAILURE() << "the table did not fail";
        } catch (const std::exception& e) {
            expected = e.what();
        }
        int emitted = 0;
        try {
            search_streamed(
                c.docs, c.cfg, [](const Row&, std::string&) {}, [&](std::string_view, size_t) { ++emitted; });
            ADD_FAILURE() << "the streamed search did not fail";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
        EXPECT_EQ(emitted, 0);
    }
}

TEST(StreamedSearch, OnlyPlainSearchesStream) {
    AnalysisSettings items;
    items.user_items = std::vector<std::string>{"a"};
    AnalysisSettings terms = settings("a");
    terms.term_tokens = std::vector<std::string>{"a"};
    EXPECT_TRUE(streams_rows("Search", settings("a")));
    EXPECT_FALSE(streams_rows("Search", items));
    EXPECT_FALSE(streams_rows("Search", terms));
    EXPECT_FALSE(streams_rows("List", settings("a")));
}
