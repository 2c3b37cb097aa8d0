// Searching Chinese text: beside a Chinese character a word edge holds, so queries, batch items,
// collocation nodes and distributions find a word inside a run of Chinese characters, while English
// words keep their whole-word meaning and a drill-down finds the whole tokens its table counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_fixtures.h"
#include "engine/analysis/analyze.h"
#include "engine/analysis/concordance.h"
#include "engine/text/expression.h"
#include "engine/text/han.h"
#include "engine/text/token_cache.h"
#include "engine/text/utf8.h"
#include "test_support.h"

using namespace tess;

namespace {

using Strings = std::vector<std::string>;
using testing_support::documents_of;
using testing_support::text_column;

AnalysisSettings search_for(const std::string& q, bool regex = false) {
    AnalysisSettings cfg;
    cfg.query = q;
    cfg.regex = regex;
    return cfg;
}

int64_t integer(const ResultTable& t, size_t row, const std::string& header) {
    for (size_t c = 0; c < t.headers.size(); ++c)
        if (t.headers[c] == header) return std::get<int64_t>(t.rows.at(row).at(c));
    ADD_FAILURE() << "no column " << header;
    return -1;
}

// The terms of a drill-down from an N-gram row, which joins its tokens with spaces.
Strings words_of(const std::string& item) {
    Strings out;
    size_t from = 0;
    for (size_t at; (at = item.find(' ', from)) != std::string::npos; from = at + 1)
        out.push_back(item.substr(from, at - from));
    out.push_back(item.substr(from));
    return out;
}

}  // namespace

TEST(ChineseSearch, QueriesMatchAtCharacterBoundariesInsideRunsAndEnglishWordsStayWhole) {
    struct Case {
        const char* text;
        const char* query;
        bool regex;
        Strings hits;
    };
    const Case cases[] = {
        {"我们使用语料库分析中文。", "语料", false, {"语料"}},
        {"我们使用语料库分析中文。", "库分", false, {"库分"}},
        {"语料库帮助我们研究语言。", "语.库", true, {"语料库"}},
        {"人人享有言论自由", "人", false, {"人", "人"}},
        // A Latin word written against Chinese characters is a word of its own.
        {"Ostrevin欢迎你！", "Ostrevin", false, {"Ostrevin"}},
        {"Ostrevin欢迎你！", "vin", false, {}},
        {"中文abc和def", "abc", false, {"abc"}},
        {"中文abc和def", "ab", false, {}},
        // English keeps its whole words.
        {"corpora corpus corpus-based", "corpus", false, {"corpus", "corpus"}},
        {"a cat. concatenate", "cat", false, {"cat"}},
        // Japanese kanji are Chinese characters too, and kana, Thai, Lao, Khmer and Myanmar are written
        // without spaces as well: a query finds a word inside their runs.
        {"日本語のコーパス", "本", false, {"本"}},
        {"日本語のコーパス", "コー", false, {"コー"}},
        {"ปฏิญญาสากลว่าด้วยสิทธิมนุษยชน", "สิทธิ", false, {"สิทธิ"}},
        {"ສິດຂອງມະນຸດ", "ມະນຸດ", false, {"ມະນຸດ"}},
        {"សិទ្ធិមនុស្ស", "មនុស្ស", false, {"មនុស្ស"}},
    };
    for (const auto& c : cases) {
        const ResultTable t = analyze("Search", documents_of({c.text}), {}, search_for(c.query, c.regex));
        EXPECT_EQ(text_column(t, 2), c.hits) << c.text << " / " << c.query;
    }
}

TEST(ChineseSearch, HitsInsideATokenGiveContextsThatReadAsTheText) {
    // Under the Chinese pattern each clause is one token: a hit inside one leaves the rest of its
    // token to the contexts, and the three cells together are the text they cover.
    struct Case {
        const char* text;
        const char* query;
        int64_t span;
        const char* left;
        const char* right;
        int64_t start;
    };
    const Case cases[] = {
        {"甲乙丙。丁戊己", "乙", 1, "甲", "丙。丁戊己", 1},
        {"一二 甲乙丙 三四", "乙", 1, "一二 甲", "丙 三四", 4},
        {"一二 甲乙丙 三四", "乙", 2, "一二 甲", "丙 三四", 4},
        {"一二 甲乙丙", "丙", 1, "一二 甲乙", "", 5},
        {"甲乙丙", "甲", 1, "", "乙丙", 0},
    };
    for (const auto& c : cases) {
        AnalysisSettings cfg = search_for(c.query);
        cfg.span = c.span;
        const Docs docs = documents_of({c.text});
        const ResultTable t = analyze("Search", docs, {}, cfg);
        ASSERT_EQ(t.rows.size(), 1u) << c.text;
        EXPECT_EQ(text_column(t, 1)[0], c.left) << c.text << " / " << c.query;
        EXPECT_EQ(text_column(t, 2)[0], c.query);
        EXPECT_EQ(text_column(t, 3)[0], c.right) << c.text << " / " << c.query;
        const ContextRef& ref = t.contexts.at(1);
        EXPECT_EQ(ref.start, c.start);
        EXPECT_EQ(docs[0]->slice(ref.start, ref.end), c.query);  // what the detail view shows as the hit
    }
}

TEST(ChineseSearch, BatchItemsMatchInsideRunsButNotAcrossTheirEndsWhileTermTokensMatchWholeTokens) {
    // A batch item is typed by the user and finds a word inside a clause as a query does; a
    // drill-down's term tokens come from a table that counted whole tokens and find only those.
    struct Case {
        const char* text;
        const char* item;
        Strings batch_hits;
        Strings term_hits;
    };
    const Case cases[] = {
        {"世界人权宣言", "人权", {"人权"}, {}},
        {"世界人权宣言", "世界人权宣言", {"世界人权宣言"}, {"世界人权宣言"}},
        // Several terms: the first may begin inside its token, the last end inside its token.
        {"世界人权 宣言书", "人权 宣言", {"人权 宣言"}, {}},
        {"世界人权 宣言书", "世界人权 宣言书", {"世界人权 宣言书"}, {"世界人权 宣言书"}},
        {"世界人权 宣言书", "世界 宣言", {}, {}},  // "世界" does not reach the end of its token
        {"人权。宣言", "人权 宣言", {}, {}},       // the full stop breaks the sequence
        // The Chinese pattern makes one token of the Latin word and the clause it leans on.
        {"Ostrevin欢迎你", "ostrevin", {"Ostrevin"}, {}},
        {"Ostrevin欢迎你", "ostrevin欢迎你", {"Ostrevin欢迎你"}, {"Ostrevin欢迎你"}},
        {"e-mail email", "mail", {}, {}},  // English terms stay whole tokens
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + std::string(" / ") + c.item);
        AnalysisSettings batch;
        batch.user_items = Strings{c.item};
        EXPECT_EQ(text_column(analyze("Search", documents_of({c.text}), {}, batch), 2), c.batch_hits);
        AnalysisSettings terms = search_for("x");
        terms.term_tokens = words_of(c.item);
        EXPECT_EQ(text_column(analyze("Search", documents_of({c.text}), {}, terms), 2), c.term_hits);
    }
    AnalysisSettings batch;
    batch.user_items = Strings{"人权", "宣言", "人"};
    const ResultTable t = analyze("Search", documents_of({"世界人权宣言，人人有权"}), {}, batch);
    EXPECT_EQ(text_column(t, 2), (Strings{"人", "人", "人", "人权", "宣言"}));
}

TEST(ChineseSearch, ADrillDownFromAListOfClausesShowsAsManyLinesAsTheListCounted) {
    const std::string text = testing_support::udhr_text("cmn_hans.txt");
    if (text.empty()) GTEST_SKIP() << "shared corpus udhr2.zip is not present";
    const Docs docs = {make_document("cmn_hans.txt", "", text)};
    TokenCache cache;
    const ResultTable list = analyze("List", docs, {}, AnalysisSettings{}, &cache);
    const Strings terms = text_column(list, 1);
    ASSERT_GT(terms.size(), 40u);
    bool found_inside_other_clauses = false;
    for (size_t row = 0; row < terms.size(); row += 1 + row / 10) {
        SCOPED_TRACE(terms[row]);
        AnalysisSettings drill = search_for(terms[row]);
        drill.term_tokens = Strings{terms[row]};
        EXPECT_EQ(static_cast<int64_t>(analyze("Search", docs, {}, drill, &cache).rows.size()),
                  integer(list, row, "Frequency"));
        // The typed query finds the clause inside longer ones as well, which is why the two differ.
        found_inside_other_clauses =
            found_inside_other_clauses ||
            static_cast<int64_t>(analyze("Search", docs, {}, search_for(terms[row]), &cache).rows.size()) >
                integer(list, row, "Frequency");
    }
    EXPECT_TRUE(found_inside_other_clauses);
}

TEST(ChineseSearch, CollocationNodesAndDistributionCountHitsInsideRuns) {
    AnalysisSettings cfg = search_for("乙");
    cfg.left = 1;
    cfg.right = 1;
    // The node lies inside the token 甲乙丙, which is never its own collocate.
    const Docs docs = documents_of({"丁 甲乙丙 戊"});
    const ResultTable colloc = analyze("Collocation", docs, {}, cfg);
    EXPECT_EQ(text_column(colloc, 1), (Strings{"丁", "戊"}));
    EXPECT_TRUE(colloc.note.starts_with("Node hits: 1; valid window positions: 2."));
    const ResultTable dist = analyze("Distribution", docs, {}, cfg);
    EXPECT_EQ(integer(dist, 0, "Hits"), 1);
    EXPECT_EQ(integer(dist, 0, "Tokens"), 3);
}

TEST(ChineseSearch, TheDeclarationOfHumanRightsInSimplifiedChinese) {
    const std::string text = testing_support::udhr_text("cmn_hans.txt");
    if (text.empty()) GTEST_SKIP() << "shared corpus udhr2.zip is not present";
    const Docs docs = {make_document("cmn_hans.txt", "", text)};
    TokenCache cache;
    for (const auto& [word, count] : {std::pair<std::string, size_t>{"人", 104}, {"权利", 30}}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(analyze("Search", docs, {}, search_for(word), &cache).rows.size(), count);
        EXPECT_EQ(analyze("Search", docs, {}, search_for(word, true), &cache).rows.size(), count);
        AnalysisSettings batch;
        batch.user_items = Strings{word};
        EXPECT_EQ(analyze("Search", docs, {}, batch, &cache).rows.size(), count);
        EXPECT_TRUE(analyze("Collocation", docs, {}, search_for(word), &cache)
                        .note.starts_with("Node hits: " + std::to_string(count) + ";"));
        EXPECT_EQ(integer(analyze("Distribution", docs, {}, search_for(word), &cache), 0, "Hits"),
                  static_cast<int64_t>(count));
    }
}

TEST(ChineseSearch, WordEdgesAgreeBetweenCodeAndExpressions) {
    // is_unspaced (used by the term matcher) and UNSPACED_CLASS (inside every query) name one set.
    const RegexPtr han = rx(std::string(UNSPACED_CLASS));
    std::string buf;
    int mismatches = 0;
    for (char32_t c = 0x0D00; c <= 0x30000; c += (c < 0xFB00 ? 1 : 17)) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        buf.clear();
        utf8::append(buf, c);
        if (han->match_at(buf, 0) != is_unspaced(c)) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
    // Beside a Chinese character a word edge holds; between Latin letters it does not.
    EXPECT_TRUE(word_boundary_at("中文", 3));
    EXPECT_TRUE(word_boundary_at("ab中", 2));
    EXPECT_FALSE(word_boundary_at("abc", 1));
    EXPECT_FALSE(word_boundary_at("é中", 1));  // inside a character
}
