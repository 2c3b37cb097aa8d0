#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/records/errors.h"
#include "error_message.h"
#include "engine/text/expression.h"

using namespace tess;
using testing::HasSubstr;
using testing_support::error_message;

namespace {

using Triple = std::tuple<int64_t, int64_t, std::string>;

std::vector<Triple> spans_of(const std::string& pattern, const std::string& text, bool case_sensitive = true) {
    std::vector<Triple> out;
    for (const Span& s : iter_spans(*rx(pattern, case_sensitive), text))
        out.emplace_back(s.start, s.end, std::string(s.text));
    return out;
}

}  // namespace

TEST(IterSpans, PositionsCountCodePointsAndEmptyMatchesMakeProgress) {
    struct Case {
        const char* pattern;
        std::string text;
        std::vector<Triple> expected;
    };
    const Case cases[] = {
        // Each empty match once, the non-empty run once, and the empty match at the very end.
        {"a*", "baac", {{0, 0, ""}, {1, 3, "aa"}, {3, 3, ""}, {4, 4, ""}}},
        // An empty pattern steps over whole characters, not bytes.
        {"", "a\xC3\xA9", {{0, 0, ""}, {1, 1, ""}, {2, 2, ""}}},
        {"\\b", "ab cd", {{0, 0, ""}, {2, 2, ""}, {3, 3, ""}, {5, 5, ""}}},
        // A supplementary character takes four bytes yet counts one position.
        {"\\p{L}+", "\xF0\xA0\x80\x80 ab", {{0, 1, "\xF0\xA0\x80\x80"}, {2, 4, "ab"}}},
        {"\\w+", "\xC3\xA9t\xC3\xA9 caf\xC3\xA9!", {{0, 3, "\xC3\xA9t\xC3\xA9"}, {4, 8, "caf\xC3\xA9"}}},
        // With CRLF as newline, an empty walk never stops between the two halves of the pair.
        {"(*CRLF)", "a\r\nb", {{0, 0, ""}, {1, 1, ""}, {3, 3, ""}, {4, 4, ""}}},
        // Lookbehind sees the text before the position where the search resumes.
        {"(?<=a)b", "abab", {{1, 2, "b"}, {3, 4, "b"}}},
        {"x", "", {}},
        {"$", "", {{0, 0, ""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(spans_of(c.pattern, c.text), c.expected) << c.pattern;
}

TEST(IterSpans, CallbackCanStopTheWalk) {
    std::vector<int64_t> starts;
    for_each_span(*rx("\\w+"), "one two three", [&](const Span& s) {
        starts.push_back(s.start);
        return starts.size() < 2;
    });
    EXPECT_EQ(starts, (std::vector<int64_t>{0, 4}));
}

TEST(Regex, SearchMatchAtAndEmptyText) {
    EXPECT_TRUE(rx("b")->search("abc"));
    EXPECT_FALSE(rx("d")->search("abc"));
    EXPECT_TRUE(rx("b")->match_at("abc", 1));
    EXPECT_FALSE(rx("b")->match_at("abc", 0));  // anchored: no search forward
    EXPECT_FALSE(rx("b")->match_at("abc", 4));  // past the end
    EXPECT_TRUE(rx("$")->match_at("abc", 3));

    struct Case {
        const char* pattern;
        bool empty;
    };
    const Case cases[] = {{"\\w*", true}, {"$", true}, {"(?<=a)", false}, {"a", false}, {"a?", true}};
    for (const auto& c : cases) EXPECT_EQ(rx(c.pattern)->matches_empty(), c.empty) << c.pattern;
}

TEST(Regex, UnicodeClassesAndCaseRules) {
    struct Case {
        const char* pattern;
        bool case_sensitive;
        const char* text;
        bool found;
    };
    const Case cases[] = {
        {"^\\w$", true, "\xC3\xA9", true},      // é is a word character
        {"^\\d$", true, "\xD9\xA3", true},      // Arabic-Indic three is a digit
        {"^\\s$", true, "\xE3\x80\x80", true},  // ideographic space
        {"a", true, "A", false},                // case-sensitive by default
        {"a", false, "A", true},
        {"\xC3\xA9", false, "\xC3\x89", true},  // é caseless matches É
        // Caseless matching inside expressions is simple folding: ß is not ss.
        {"strasse", false,
         "Stra\xC3\x9F"
         "e",
         false},
        {"STRASSE", false, "strasse", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rx(c.pattern, c.case_sensitive)->search(c.text), c.found) << c.pattern << " / " << c.text;
}

TEST(Regex, RunawayAndInvalidInputFailWithASentence) {
    const std::string tail = "b";
    // Catastrophic backtracking hits the match limit; a long alternation loop hits the depth limit.
    std::string message = error_message([&] { rx("(a+)+$")->search(std::string(40, 'a') + tail); });
    EXPECT_THAT(message, HasSubstr("match limit exceeded"));
    message = error_message([&] { iter_spans(*rx("(?:(a)|b)*$"), std::string(20000, 'a') + "z"); });
    EXPECT_THAT(message, HasSubstr("depth limit exceeded"));
    // A pattern cannot lift the fixed limits: the lower setting wins.
    message = error_message([&] { rx("(*LIMIT_MATCH=100000000)(a+)+$")->search(std::string(40, 'a') + tail); });
    EXPECT_THAT(message, HasSubstr("match limit exceeded"));
    EXPECT_EQ(message.back(), '.');

    // Invalid UTF-8 is reported, never read past.
    EXPECT_THAT(error_message([] { rx("a")->search("a\xFF"); }), HasSubstr("UTF-8 error"));
    EXPECT_THAT(error_message([] { iter_spans(*rx("a"), "a\xE2\x82"); }), HasSubstr("UTF-8 error"));
    // \C can end a match inside a character; the walk refuses instead of resuming there.
    EXPECT_THAT(error_message([] { iter_spans(*rx("\\C"), "\xC3\xA9"); }), HasSubstr("part of a character"));
}

TEST(Regex, CompileErrorsNameTheLibraryMessageAndPosition) {
    EXPECT_EQ(error_message([] { rx("ab("); }),
              "The regular expression is not valid at its end: missing closing parenthesis.");
    // Positions count the characters of the user's own pattern from 1, not the prefix or bytes.
    EXPECT_EQ(error_message([] { rx("a)b"); }),
              "The regular expression is not valid at position 2: unmatched closing parenthesis.");
    EXPECT_THAT(error_message([] { rx("\xC3\xA9\xC3\xA9)x", false); }), HasSubstr("at position 3:"));
    EXPECT_THAT(error_message([] { rx("\xC3\xA9\xC3\xA9[", false); }), HasSubstr("at its end:"));
    EXPECT_THAT(error_message([] { rx("\\u0041"); }), HasSubstr("not valid"));
    // A failed compile is not cached: it fails again.
    EXPECT_THROW(rx("ab("), Error);
}

TEST(ExpressionCache, SameObjectPerKeyAndLeastRecentlyUsedEviction) {
    RegexPtr first = rx("cache-first");
    EXPECT_EQ(rx("cache-first"), first);
    EXPECT_NE(rx("cache-first", false), first);
    EXPECT_FALSE(rx("cache-first", false)->case_sensitive());

    // From here on the cache holds exactly these 128 entries, whatever earlier tests compiled.
    EXPECT_EQ(rx("cache-first"), first);
    RegexPtr second = rx("cache-second");
    for (int i = 0; i < 126; ++i) rx("cache-filler-" + std::to_string(i));
    EXPECT_EQ(rx("cache-first"), first);  // touched: now most recently used
    rx("cache-one-more");                 // full: the least recently used entry leaves
    EXPECT_EQ(rx("cache-first"), first);
    EXPECT_NE(rx("cache-second"), second);
}

TEST(ExpressionCache, ConcurrentCompileAndMatch) {
    // More patterns than the cache holds, so threads evict each other's entries while matching.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 600; ++i) {
                int k = (i * 7 + t * 31) % 300;
                std::string word = "w" + std::to_string(k);
                RegexPtr r = rx("\\b" + word + "\\b", (i & 1) != 0);
                std::string text = "x " + word + " y W" + std::to_string(k);
                auto spans = iter_spans(*r, text);
                size_t expected = (i & 1) ? 1 : 2;
                if (spans.size() != expected || spans[0].start != 2 || r->pattern() != "\\b" + word + "\\b") ++wrong;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(WordBoundary, AgreesWithTheLibraryAtEveryPosition) {
    const std::string text =
        "ab \xC3\xA9t\xC3\xA9 x_y a-b 3\xD9\xA3 \xE4\xB8\xAD\xE6\x96\x87, \xF0\xA0\x80\x80z 'q' \xE2\x80\x94"
        "end";
    std::vector<bool> by_walk(text.size() + 1, false);
    for (const Span& s : iter_spans(*rx(word_edge()), text))
        by_walk[static_cast<size_t>(s.text.data() - text.data())] = true;
    int boundaries = 0;
    for (size_t pos = 0; pos <= text.size(); ++pos) {
        bool starts_char = pos == text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80;
        EXPECT_EQ(word_boundary_at(text, pos), starts_char && by_walk[pos]) << "at byte " << pos;
        boundaries += word_boundary_at(text, pos);
    }
    EXPECT_GT(boundaries, 10);
    // Letters of other scripts are word characters; the hyphen and the dash are not. Beside a
    // Chinese character every position is an edge.
    EXPECT_TRUE(word_boundary_at(text, text.find("\xE6\x96\x87")));
    EXPECT_FALSE(word_boundary_at("a\xC3\xA9", 1));
    EXPECT_TRUE(word_boundary_at("a-b", 1));
    EXPECT_FALSE(word_boundary_at("ab", 3));
}
