// The user's own expressions are checked as typed, before any text is tokenized: a faulty query
// is refused with a position in the user's text, the word edges around a query never change what
// it means, and a custom token pattern is checked whatever the texts' languages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/analyze.h"
#include "engine/analysis/wordlist.h"
#include "engine/counting/list_cache.h"
#include "engine/text/token_cache.h"
#include "error_message.h"

using namespace tess;
using testing_support::error_message;

namespace {

using Strings = std::vector<std::string>;

AnalysisSettings regex_query(const std::string& q) {
    AnalysisSettings cfg;
    cfg.query = q;
    cfg.regex = true;
    return cfg;
}

Docs english(const std::string& text = "free freedom zzz and more words") { return {make_document("e.txt", "", text)}; }

}  // namespace

TEST(QueryCheck, FaultyExpressionsAreRefusedAsTypedWithPositionsInTheUsersText) {
    struct Case {
        const char* query;
        const char* message;
    };
    const Case cases[] = {
        {"free(dom", "The regular expression is not valid at its end: missing closing parenthesis."},
        // Inside the word edges these would close the edges' own group and run as something else.
        {"a)(", "The regular expression is not valid at position 2: unmatched closing parenthesis."},
        {"zzz)|(", "The regular expression is not valid at position 4: unmatched closing parenthesis."},
        {"\xC3\xA9\xC3\xA9[",
         "The regular expression is not valid at its end: missing terminating ] for "
         "character class."},
    };
    for (const auto& c : cases)
        for (const char* action : {"Search", "Collocation", "Distribution"})
            EXPECT_EQ(error_message([&] { analyze(action, english(), {}, regex_query(c.query)); }), c.message)
                << c.query << " in " << action;
}

TEST(QueryCheck, TheWordEdgesNeverChangeWhatAnExpressionMeans) {
    auto hits = [](const std::string& q, const std::string& text) {
        Strings out;
        for (const auto& row : analyze("Search", english(text), {}, regex_query(q)).rows)
            out.push_back(std::get<std::string>(row.at(2)));
        return out;
    };
    // A quotation left open quotes to the end of the expression, not into the edges.
    EXPECT_EQ(hits("\\Qa+b", "a+b aab"), Strings{"a+b"});
    EXPECT_EQ(hits("free|freedom", "free freedom"), (Strings{"free", "freedom"}));
    // An expression whose options would swallow the closing edge is refused with a sentence, not
    // with a position that points past what the user typed.
    const std::string message = error_message([&] { hits("(?x)free # a comment", "free"); });
    EXPECT_TRUE(message.starts_with("The regular expression cannot be searched between word boundaries: ")) << message;
    EXPECT_EQ(message.back(), '.');
}

TEST(QueryCheck, AMissingQueryFailsBeforeAnyTextIsTokenized) {
    for (const char* action : {"Collocation", "Distribution", "Search"}) {
        TokenCache cache;
        AnalysisSettings cfg;
        if (std::string(action) == "Search") cfg.term_tokens = Strings{"free"};
        EXPECT_EQ(error_message([&] { analyze(action, english(), {}, cfg, &cache); }), "Enter a search query.")
            << action;
        EXPECT_EQ(cache.entry_count(), 0u) << action;
        cfg.query = "(";
        cfg.regex = true;
        EXPECT_FALSE(error_message([&] { analyze(action, english(), {}, cfg, &cache); }).empty());
        EXPECT_EQ(cache.entry_count(), 0u) << action;
    }
}

TEST(QueryCheck, ACustomTokenPatternIsCheckedAlsoWhenEveryTextIsEnglish) {
    struct Case {
        const char* pattern;
        bool auto_pattern;
        const char* message;  // empty: the analysis runs
    };
    const Case cases[] = {
        {"(", false, "The regular expression is not valid at its end: missing closing parenthesis."},
        {"\\w*", false, "The tokenization regex must not match an empty string."},
        {"\\w+", false, ""},
        {"", false, ""},  // empty means the English pattern
        // While the pattern follows the corpus the box's text is not a user's pattern.
        {"(", true, ""},
    };
    for (const auto& c : cases) {
        AnalysisSettings cfg = regex_query("free");
        cfg.token_pattern = c.pattern;
        cfg.auto_pattern = c.auto_pattern;
        for (const char* action : {"Search", "List", "Keyword"}) {
            EXPECT_EQ(error_message([&] { analyze(action, english(), english(), cfg); }), c.message)
                << c.pattern << " in " << action;
        }
        ListCache cache;
        EXPECT_EQ(error_message([&] { fast_list(english(), cfg, cache); }), c.message) << c.pattern;
    }
}
