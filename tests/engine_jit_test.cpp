// Expressions run on the library's JIT where it can, and on its interpreter where an attempt needs
// more than the JIT's share: both must give the same hits, the same tokens, the same kept rows and
// the same failures. Each case runs both ways over real texts and compares.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/analyze.h"
#include "engine/analysis/concordance.h"
#include "engine/records/errors.h"
#include "engine/text/expression.h"
#include "engine/text/search_bound.h"
#include "engine/text/tokenize.h"
#include "analysis_fixtures.h"
#include "error_message.h"
#include "test_support.h"

using namespace tess;
using testing_support::error_message;

namespace {

// Matching on the interpreter alone for one scope.
class Interpreted {
public:
    // The switch takes no expression as its argument, so one compiled expression can be walked on
    // both engines. The destructor sets it to true rather than back to an earlier value, so two of
    // these scopes must not nest: the end of the inner one would turn the JIT on for the rest of
    // the outer one.
    Interpreted() { set_jit_matching(false); }
    ~Interpreted() { set_jit_matching(true); }
};

using Matches = std::vector<std::pair<size_t, size_t>>;

// Collects the hits as offset pairs in the order they are reported. The callback returns true to
// go on to the next hit, so two walks over one text can be compared as whole vectors.
Matches walk(const Regex& compiled, const std::string& text) {
    Matches out;
    compiled.for_each_match(text, [&](size_t a, size_t b) {
        out.emplace_back(a, b);
        return true;
    });
    return out;
}

struct Text {
    std::string name;
    std::string text;
};

// The fixture text is there whatever is installed, and the corpora are added if their archives can
// be read. The tests see their absence by the size alone: fewer than three texts lowers the number
// of hits the first test asks for.
std::vector<Text> texts() {
    std::vector<Text> out = {{"fixture",
                              "Kindness, UNBELIEVABLE inevitable nation-station; \xE4\xBA\xBA\xE4\xBA\xBA"
                              "kindness \xE8\xAF\xAD\xE8\xA8\x80 2024 straSSe Stra\xC3\x9F"
                              "e\r\nline\n"}};
    for (const char* member : {"eng.txt", "rus.txt", "cmn_hans.txt", "deu.txt", "vie.txt", "arb.txt"}) {
        std::string text = testing_support::udhr_text(member);
        if (!text.empty()) out.push_back({member, std::move(text)});
    }
    const auto state_union = testing_support::corpus("state_union.zip");
    if (!state_union.empty()) {
        // The three speeches are joined without a separator, so a word may run across a seam. That
        // does no harm here, as both engines read the same joined text.
        std::string all;
        for (const char* member :
             {"state_union/1945-Truman.txt", "state_union/1964-Johnson.txt", "state_union/2006-GWBush.txt"})
            all += testing_support::zip_member_text(state_union.string(), member);
        out.push_back({"state_union", std::move(all)});
    }
    return out;
}

// The forms differ in what they ask of an engine: optional groups, script classes, a backreference
// that needs a doubled letter, lookaround on both sides, line anchors, and x*, which also matches
// the empty string.
const std::vector<std::string> EXPRESSIONS = {
    "\\w+ness",
    "[a-z]+tion\\b",
    "(?:un|in)\\w+able",
    "\\d+",
    "\\p{Han}+",
    "\\p{Cyrillic}{4,}",
    "(?i)strasse",
    "the",
    "\\bf\\w*m\\b",
    "(\\w)\\1",
    "(?<=\\s)\\w{3}(?=\\s)",
    "x*",
    "^\\w+",
    "(?m)\\w+$",
    ".",
};

}  // namespace

TEST(Jit, SameHitsAsTheInterpreterOnRealTexts) {
    const auto all = texts();
    if (all.size() < 3) std::cerr << "The shared corpora are absent: only the fixture text is compared.\n";
    size_t hits = 0;
    for (const std::string& e : EXPRESSIONS)
        for (bool case_sensitive : {false, true}) {
            // The expression alone, and as a search query between word edges with its twin.
            AnalysisSettings cfg;
            cfg.query = e;
            cfg.regex = true;
            cfg.case_sensitive = case_sensitive;
            // Both are compiled once, outside the loop over texts, and serve both engines, so a
            // difference in hits can come from the matching but not from the compilation.
            for (const RegexPtr& compiled : {rx(e, case_sensitive), query(cfg)}) {
                // Without this check an expression the JIT had turned down would be compared with
                // itself on the interpreter and pass.
                EXPECT_TRUE(compiled->jit_compiled()) << e;
                for (const Text& t : all) {
                    const Matches jit = walk(*compiled, t.text);
                    Matches interpreted;
                    bool found = false;
                    {
                        // The scope ends before the assertions, so the search in the comparison
                        // after it runs with the JIT on again, while found holds the interpreter's
                        // answer.
                        Interpreted off;
                        interpreted = walk(*compiled, t.text);
                        found = compiled->search(t.text);
                    }
                    ASSERT_EQ(jit, interpreted)
                        << compiled->pattern() << " in " << t.name << ", case " << case_sensitive;
                    EXPECT_EQ(compiled->search(t.text), found) << compiled->pattern() << " in " << t.name;
                    // Summed over both case settings, both forms of the expression and each text,
                    // for the check after the loops that the comparison was not made over next to
                    // nothing.
                    hits += jit.size();
                }
            }
        }
    // Enough hits that the comparison says something: fewer from the fixture text alone.
    EXPECT_GT(hits, all.size() < 3 ? 100u : 1000u);
}

TEST(Jit, CustomTokensAndRowFiltersAreTheInterpreters) {
    const auto all = texts();
    for (const std::string pattern : {"\\p{L}+", "[\\p{L}\\p{M}\\p{N}]+", "\\w+(?:'\\w+)?", "\\S+"})
        for (const Text& t : all) {
            // The tokenizer is built anew for each engine, so here the switch covers building it
            // as well as matching with it.
            const TokenVector jit = _tokenize_pattern(t.text, Tokenizer::of_pattern(pattern));
            TokenVector interpreted;
            {
                Interpreted off;
                interpreted = _tokenize_pattern(t.text, Tokenizer::of_pattern(pattern));
            }
            // This must stop the test on a mismatch, because the loop after it indexes both
            // vectors up to the size of the first.
            ASSERT_EQ(jit.size(), interpreted.size()) << pattern << " in " << t.name;
            for (size_t i = 0; i < jit.size(); ++i)
                ASSERT_TRUE(jit[i].byte_start == interpreted[i].byte_start &&
                            jit[i].byte_end == interpreted[i].byte_end && jit[i].start == interpreted[i].start &&
                            jit[i].end == interpreted[i].end && jit[i].break_before == interpreted[i].break_before)
                    << pattern << " in " << t.name << ", token " << i;
        }
    Docs docs;
    for (const Text& t : all) docs.push_back(make_document(t.name, "g", t.text));
    AnalysisSettings cfg;
    cfg.query = "\\w+s";
    cfg.regex = true;
    for (const char* filter : {"\\t\\w+ness\\t", "(?:un|in)\\w+able", "^1\\d*\\t"})
        for (bool exclude : {false, true}) {
            // One settings object serves each round; the filter and its direction are both set
            // anew, so nothing carries over from the round before. Running with exclude off and on
            // compares the rows a filter keeps as well as those it drops.
            cfg.filter = filter;
            cfg.exclude = exclude;
            const ResultTable jit = analyze("Search", docs, {}, cfg);
            ResultTable interpreted;
            {
                Interpreted off;
                interpreted = analyze("Search", docs, {}, cfg);
            }
            EXPECT_EQ(jit.rows, interpreted.rows) << filter << (exclude ? " excluded" : "");
        }
}

TEST(Jit, LimitsFailAsOnTheInterpreter) {
    // An attempt past its limit, a backtracking stack past its depth. (A whole search past its bound
    // takes seconds each way; SearchBound.NearLimitWorkAtEveryPositionStopsWithASentence shows it,
    // with the JIT in use.)
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"(a+)+$", std::string(40, 'a') + "b"},
        {"(?:(a)|b)*$", std::string(20000, 'a') + "z"},
        {"(?:a|b)*$", std::string(600, 'a') + "z"},
        {"(?:a|b)*$", std::string(400, 'a') + "z"},  // within the depth limit: a match
        {"(a+)+$", "aaaaaaaaaaaaaaab aaa"},          // slow attempts within the bound: a match
    };
    // The text of 400 letters and a z shows what a match looks like here: no run of letters
    // reaches the end past the z, so the hit is the empty one at the end, written "401-401 ".
    for (const auto& c : cases) {
        const std::string& pattern = c.first;
        const std::string& text = c.second;
        const RegexPtr compiled = rx(pattern);
        // Turns the outcome into one string, so that hits from 3 to 5 and from 7 to 9 read "3-5
        // 7-9 ". A walk that fails throws instead, and its message takes the place of the hits.
        const auto run = [&] {
            std::string out;
            for (const auto& [a, b] : walk(*compiled, text)) out += std::to_string(a) + "-" + std::to_string(b) + " ";
            return out;
        };
        std::string interpreted;
        {
            Interpreted off;
            // An empty message means that nothing was thrown, and the second run then fetches the
            // hits. A failure on one engine and a match on the other therefore give different
            // strings, and two failures must agree in wording.
            interpreted = error_message(run);
            if (interpreted.empty()) interpreted = run();
        }
        std::string jit = error_message(run);
        if (jit.empty()) jit = run();
        EXPECT_EQ(jit, interpreted) << pattern << " over " << text.size() << " bytes";
    }
}
