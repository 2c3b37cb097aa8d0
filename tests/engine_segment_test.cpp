// Opt-in Chinese word segmentation: Chinese texts cut into dictionary words, carried through the
// pattern choice and the keys of both caches, and measured against a hand-segmented treebank.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_fixtures.h"
#include "bench/segment_score.h"
#include "engine/analysis/analyze.h"
#include "engine/analysis/wordlist.h"
#include "engine/counting/list_cache.h"
#include "engine/text/segment.h"
#include "engine/text/token_cache.h"
#include "test_support.h"

using namespace tess;

namespace {

using Strings = std::vector<std::string>;

AnalysisSettings segmented(bool on = true) {
    AnalysisSettings cfg;
    cfg.segment = on;
    return cfg;
}

Strings words(const std::string& text, const Tokenizer& rule) {
    Strings out;
    for (const auto& t : _tokenize_pattern(text, rule)) out.emplace_back(t.word(text));
    return out;
}

Strings terms(const ResultTable& t) { return testing_support::text_column(t, 1); }

}  // namespace

TEST(Segmentation, CutsRunsIntoWordsAndLeavesEverythingElseAsThePatternDoes) {
    const std::string text = "我们使用语料库分析中文。Ostrevin欢迎你！５０％的人 2008年";
    const auto tokens = _tokenize_pattern(text, Tokenizer::segmented_chinese());
    const Strings w = words(text, Tokenizer::segmented_chinese());
    for (const char* expected : {"我们", "使用", "分析", "中文", "Ostrevin", "欢迎", "你", "2008", "年"})
        EXPECT_NE(std::find(w.begin(), w.end(), expected), w.end()) << expected;
    // The words of each run, joined, are the runs of the Chinese pattern: nothing is added or lost.
    std::string joined_words, joined_runs;
    for (const auto& x : w) joined_words += x;
    for (const auto& x : words(text, Tokenizer::chinese())) joined_runs += x;
    EXPECT_EQ(joined_words, joined_runs);
    EXPECT_GT(w.size(), words(text, Tokenizer::chinese()).size());
    // Offsets are exact in code points and bytes; only a run's first word carries its break.
    const auto runs = _tokenize_pattern(text, Tokenizer::chinese());
    size_t run = 0;
    for (const auto& t : tokens) {
        while (runs[run].end <= t.start) ++run;
        const bool first = t.start == runs[run].start;
        EXPECT_EQ(t.break_before, first && runs[run].break_before) << t.word(text);
        EXPECT_EQ(std::string(t.word(text)), make_document("d", "", text)->slice(t.start, t.end));
    }
}

TEST(Segmentation, IsOptInAndOnlyForChineseTexts) {
    const auto zh = make_document("zh.txt", "", "我们研究语言。");
    const auto en = make_document("en.txt", "", "plain English words");
    const auto other = make_document("ru.txt", "", "Все люди");
    EXPECT_EQ(document_pattern(*zh, AnalysisSettings{}).key(), CHINESE_PATTERN);
    EXPECT_EQ(document_pattern(*zh, segmented()).key(), SEGMENTED_CHINESE);
    EXPECT_EQ(document_pattern(*zh, segmented(false)).key(), CHINESE_PATTERN);
    EXPECT_EQ(document_pattern(*en, segmented()).key(), ENGLISH_PATTERN);
    AnalysisSettings custom = segmented();
    custom.token_pattern = ANY_SCRIPT_PATTERN;
    EXPECT_EQ(document_pattern(*other, custom).key(), ANY_SCRIPT_PATTERN);
    EXPECT_EQ(tokenize("我们研究语言。", segmented()).size(), 3u);
    EXPECT_EQ(tokenize("我们研究语言。", AnalysisSettings{}).size(), 1u);
    EXPECT_EQ(token_counts({zh, en}, segmented()), (std::vector<int64_t>{3, 3}));
}

TEST(Segmentation, BothCachesKeepSegmentedAndUnsegmentedTokensApart) {
    const auto zh = make_document("zh.txt", "", "我们研究语言。我们分析中文。");
    TokenCache tokens;
    EXPECT_EQ(tokens.get(zh, AnalysisSettings{})->size(), 2u);
    EXPECT_EQ(tokens.get(zh, segmented())->size(), 6u);
    EXPECT_EQ(tokens.entry_count(), 2u);
    EXPECT_TRUE(tokens.contains(*zh, Tokenizer::segmented_chinese()));

    ListCache lists;
    const ResultTable runs = fast_list({zh}, AnalysisSettings{}, lists);
    const ResultTable words = fast_list({zh}, segmented(), lists);
    EXPECT_EQ(terms(runs), (Strings{"我们研究语言", "我们分析中文"}));
    EXPECT_EQ(terms(words).front(), "我们");
    EXPECT_EQ(std::get<int64_t>(words.rows.front().at(2)), 2);
    EXPECT_TRUE(lists.contains(*zh, Tokenizer::segmented_chinese(), 1, false));
    EXPECT_TRUE(lists.contains(*zh, Tokenizer::chinese(), 1, false));
    EXPECT_NE(list_key({zh}, segmented()), list_key({zh}, AnalysisSettings{}));
    // The remembered list answers only the same tokenization.
    EXPECT_EQ(terms(fast_list({zh}, AnalysisSettings{}, lists)), terms(runs));

    // Bigrams join words of one clause, never across the full stop.
    AnalysisSettings two = segmented();
    two.n = 2;
    const Strings bigrams = terms(analyze("List", {zh}, {}, two));
    EXPECT_EQ(bigrams, (Strings{"我们 研究", "研究 语言", "我们 分析", "分析 中文"}));
}

TEST(Segmentation, AgreesWithTheTreebanksHandSegmentedWords) {
    REQUIRE_CORPUS(archive, "sinica_treebank.zip");
    const std::string raw = testing_support::zip_member_text(archive.string(), "sinica_treebank/raw");
    ASSERT_FALSE(raw.empty());
    const auto sentences = segment_score::treebank_sentences(raw);
    ASSERT_GT(sentences.size(), 9000u);
    const auto words = segment_score::score(sentences, Tokenizer::segmented_chinese());
    const auto runs = segment_score::score(sentences, Tokenizer::chinese());
    RecordProperty("precision", std::to_string(words.precision()));
    RecordProperty("recall", std::to_string(words.recall()));
    RecordProperty("f1", std::to_string(words.f1()));
    EXPECT_GE(words.f1(), 0.74) << "precision " << words.precision() << ", recall " << words.recall();
    EXPECT_GT(words.recall(), 0.7);
    EXPECT_GT(words.precision(), 0.7);
    // Runs of the Chinese pattern are clauses: they agree with the words far less.
    EXPECT_LT(runs.f1(), words.f1() - 0.3);
}

TEST(Segmentation, DrillDownsAndBatchItemsFindTheWordsTheListCounted) {
    // Under segmentation the tokens are words: a term or batch item matches whole words, so a
    // drill-down from the list shows the places the list counted (有 counted as a word is not
    // found inside 享有 or 所有), while a typed query still finds a character inside any word.
    const std::string text = testing_support::udhr_text("cmn_hans.txt");
    if (text.empty()) GTEST_SKIP() << "shared corpus udhr2.zip is not present";
    const Docs docs = {make_document("cmn_hans.txt", "", text)};
    AnalysisSettings cfg = segmented();
    ListCache lists;
    const ResultTable list = fast_list(docs, cfg, lists);
    ASSERT_GT(list.rows.size(), 100u);
    TokenCache cache;
    size_t inside_words = 0;
    for (size_t r = 0; r < 40; ++r) {
        const std::string term = std::get<std::string>(list.rows[r][1]);
        const auto frequency = static_cast<size_t>(std::get<int64_t>(list.rows[r][2]));
        SCOPED_TRACE(term);
        AnalysisSettings drill = cfg;
        drill.query = term;
        drill.term_tokens = Strings{term};
        EXPECT_EQ(analyze("Search", docs, {}, drill, &cache).rows.size(), frequency);
        const ResultTable spread = analyze("Distribution", docs, {}, drill, &cache);
        EXPECT_EQ(std::get<int64_t>(spread.rows.at(0).at(4)), static_cast<int64_t>(frequency));
        AnalysisSettings batch = cfg;
        batch.user_items = Strings{term};
        EXPECT_EQ(analyze("Search", docs, {}, batch, &cache).rows.size(), frequency);
        // The typed query is a search of the text: it also finds the term inside longer words.
        AnalysisSettings typed = cfg;
        typed.query = term;
        const size_t found = analyze("Search", docs, {}, typed, &cache).rows.size();
        EXPECT_GE(found, frequency);
        inside_words += found - frequency;
    }
    EXPECT_GT(inside_words, 100u);
    // Items of two words are a sequence of whole words as well, and the list of items agrees.
    AnalysisSettings pair = cfg;
    pair.user_items = Strings{"\xE4\xBA\xBA\xE4\xBA\xBA \xE6\x9C\x89\xE6\x9D\x83"};  // 人人 有权
    AnalysisSettings listed = pair;
    const ResultTable counted = fast_list(docs, listed, lists);
    ASSERT_EQ(counted.rows.size(), 1u);
    EXPECT_GT(std::get<int64_t>(counted.rows[0][2]), 0);
    EXPECT_EQ(static_cast<int64_t>(analyze("Search", docs, {}, pair, &cache).rows.size()),
              std::get<int64_t>(counted.rows[0][2]));
}
