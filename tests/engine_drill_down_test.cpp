// A drill-down from a row of a list finds exactly the tokens that the list counted, whether or not
// they are words: punctuation and digits between letters, parts of words a pattern cuts out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_fixtures.h"
#include "engine/analysis/analyze.h"
#include "engine/analysis/wordlist.h"
#include "engine/counting/list_cache.h"
#include "test_support.h"

using namespace tess;

namespace {

using Strings = std::vector<std::string>;

// The rows of the list whose drill-down (as the window makes it: the term as query and as term
// tokens, split at spaces) does not give as many lines as the row's frequency, each as
// "term: frequency -> lines"; at most `rows` rows are tried, from the top.
Strings mismatches(const Docs& docs, const AnalysisSettings& cfg, size_t rows = SIZE_MAX) {
    ListCache lists;
    TokenCache cache;
    const ResultTable list = fast_list(docs, cfg, lists);
    Strings wrong;
    for (size_t r = 0; r < list.rows.size() && r < rows; ++r) {
        const std::string term = std::get<std::string>(list.rows[r][1]);
        const auto frequency = std::get<int64_t>(list.rows[r][2]);
        AnalysisSettings drill = cfg;
        drill.n.reset();
        drill.query = term;
        Strings tokens;
        for (size_t from = 0;;) {
            const size_t space = term.find(' ', from);
            tokens.push_back(term.substr(from, space == std::string::npos ? space : space - from));
            if (space == std::string::npos) break;
            from = space + 1;
        }
        drill.term_tokens = tokens;
        const auto lines = static_cast<int64_t>(analyze("Search", docs, {}, drill, &cache).rows.size());
        if (lines != frequency)
            wrong.push_back(term + ": " + std::to_string(frequency) + " -> " + std::to_string(lines));
    }
    return wrong;
}

}  // namespace

TEST(DrillDown, EveryListRowFindsAsManyLinesAsItCounted) {
    // Lines as the treebank's raw text has them: numbers and marks around its words.
    const std::string treebank =
        "#1:1.[4257] \xE6\x88\x91\xE5\x80\x91 _11:\xE6\x98\xAF \xE9\x84\xB0\xE5\xB1\x85\r\n"
        "#2:2.[39028] \xE4\xBB\x96\xE5\x80\x91 _11:\xE6\x98\xAF 11\xE6\x9C\x88 3.5 \xE5\x90\x8C\xE7\x8F\xAD\r\n";
    struct Case {
        const char* label;
        std::string text;
        bool segment = false;
        std::string pattern;
    };
    const Case cases[] = {
        {"segmented Chinese", treebank, true, ""},
        {"Chinese runs", treebank, false, ""},
        {"letters the English pattern takes out of words", "caf\xC3\xA9 caf na\xC3\xAFve na co-op", false, ""},
        {"a pattern of single letters", "ab a \xC3\xA9 b-a", false, "[a-z]"},
        {"a pattern of marks", "a.b .. c!d", false, "[.!]"},
    };
    for (const auto& c : cases) {
        for (const int64_t n : {1, 2}) {
            SCOPED_TRACE(std::string(c.label) + ", N = " + std::to_string(n));
            AnalysisSettings cfg;
            cfg.segment = c.segment;
            if (!c.pattern.empty()) cfg.token_pattern = c.pattern;
            cfg.n = n;
            const Docs docs = {make_document("a.txt", "", c.text), make_document("b.txt", "", c.text + " " + c.text)};
            EXPECT_EQ(mismatches(docs, cfg), Strings{});
        }
    }
}

// In the treebank's own text, "." and "11" were counted 13,618 and 1,050 times and found 0 and 12 times.
TEST(DrillDown, TheTreebanksMarksAndNumbersFindAsManyLinesAsTheListCounted) {
    REQUIRE_CORPUS(archive, "sinica_treebank.zip");
    const std::string raw = testing_support::zip_member_text(archive.string(), "sinica_treebank/raw");
    ASSERT_FALSE(raw.empty());
    const Docs docs = {make_document("raw", "", raw)};
    AnalysisSettings cfg;
    cfg.segment = true;
    EXPECT_EQ(mismatches(docs, cfg, 60), Strings{});
}
