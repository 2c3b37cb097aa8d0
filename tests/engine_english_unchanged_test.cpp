// English results must not move with what Chinese texts need: over the State of the Union addresses
// every query finds exactly what the same expression finds between plain word boundaries, and a
// Chinese character elsewhere in a text (which switches its searches to the word edges that also
// hold beside Chinese characters) changes no row of any table. The segmentation setting leaves
// English lists, keywords and concordances as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis_fixtures.h"
#include "engine/analysis/analyze.h"
#include "engine/analysis/wordlist.h"
#include "engine/counting/list_cache.h"
#include "engine/files/import.h"
#include "engine/records/format.h"
#include "engine/text/han.h"
#include "library_count.h"
#include "test_support.h"

using namespace tess;

namespace {

const std::string MARK = "\xE3\x90\x80";  // U+3400, a Chinese character outside the range that classes a text

// What the expression library alone finds for `inner` between plain word boundaries: the hits a
// query gave before Chinese characters had word edges of their own.
size_t plain_boundary_count(const std::string& inner, bool case_sensitive, const std::string& subject) {
    return testing_support::pcre2_count("\\b(?:" + inner + ")\\b", subject, case_sensitive);
}

// The literal form of a query as the engine searches it.
std::string quoted(const std::string& literal) {
    std::string out;
    for (char c : literal) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

// The table with the appended character (below) taken out of the last context of a text, and with
// the spaces at the ends of text cells left out, since the line break before the character turns the
// text's closing spaces into context.
ResultTable without_the_mark(ResultTable t) {
    for (auto& row : t.rows)
        for (auto& cell : row)
            if (auto* text = std::get_if<std::string>(&cell)) {
                if (text->ends_with(MARK)) text->erase(text->size() - MARK.size());
                while (!text->empty() && text->back() == ' ') text->pop_back();
            }
    return t;
}

// The first row where two tables differ, as readable text; empty when they are equal.
std::string first_difference(const ResultTable& a, const ResultTable& b) {
    auto line = [](const Row& row) {
        std::string out;
        for (const auto& cell : row) out += (out.empty() ? "" : " | ") + cell_text(cell);
        return out;
    };
    for (size_t i = 0; i < std::min(a.rows.size(), b.rows.size()); ++i)
        if (a.rows[i] != b.rows[i])
            return "row " + std::to_string(i + 1) + ": " + line(a.rows[i]) + "  vs  " + line(b.rows[i]);
    if (a.rows.size() != b.rows.size())
        return std::to_string(a.rows.size()) + " rows vs " + std::to_string(b.rows.size());
    return a.contexts == b.contexts ? "" : "contexts differ";
}

int64_t column_sum(const ResultTable& t, const std::string& header) {
    int64_t sum = 0;
    for (size_t c = 0; c < t.headers.size(); ++c)
        if (t.headers[c] == header)
            for (const auto& row : t.rows) sum += std::get<int64_t>(row[c]);
    return sum;
}

// The same texts with one Chinese character at the end: still tokenized by the English pattern,
// which never takes it, but searched with the word edges that hold beside Chinese characters.
Docs with_a_chinese_character(const Docs& docs) {
    Docs out;
    for (const auto& d : docs) out.push_back(make_document(d->name, d->group, d->text + "\n" + MARK, d->source));
    return out;
}

}  // namespace

TEST(EnglishUnchanged, StateOfTheUnionHitsEqualPlainWordBoundariesWithOrWithoutAChineseCharacter) {
    REQUIRE_CORPUS(archive, "state_union.zip");
    const Docs english = import_paths({archive.string()}).documents;
    ASSERT_GT(english.size(), 60u);
    const Docs marked = with_a_chinese_character(english);
    ASSERT_TRUE(holds_unspaced(marked[0]->text));
    ASSERT_FALSE(holds_unspaced(english[0]->text));

    struct Case {
        std::string query;
        bool regex;
        bool case_sensitive;
    };
    const Case cases[] = {
        {"freedom", false, false},         {"the", false, false},   {"United States", false, true},
        {"self-government", false, false}, {"U.S", false, false},   {"\\w+ness", true, false},
        {"free(dom|ly)?", true, false},    {"[0-9]+", true, false}, {"Americ\\w*", true, true},
        {"(?i)tax|tariffs?", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const std::string inner = c.regex ? c.query : quoted(c.query);
        size_t expected = 0;
        std::vector<int64_t> per_text;
        for (const auto& d : english) {
            per_text.push_back(static_cast<int64_t>(plain_boundary_count(inner, c.case_sensitive, d->text)));
            expected += static_cast<size_t>(per_text.back());
        }
        ASSERT_GT(expected, 0u);

        AnalysisSettings cfg;
        cfg.query = c.query;
        cfg.regex = c.regex;
        cfg.case_sensitive = c.case_sensitive;
        cfg.span = 4;
        const ResultTable lines = analyze("Search", english, {}, cfg);
        EXPECT_EQ(lines.rows.size(), expected);
        const ResultTable marked_lines = analyze("Search", marked, {}, cfg);
        EXPECT_EQ(first_difference(without_the_mark(marked_lines), without_the_mark(lines)), "");

        const ResultTable spread = analyze("Distribution", english, {}, cfg);
        ASSERT_EQ(spread.rows.size(), english.size());
        for (size_t i = 0; i < english.size(); ++i) EXPECT_EQ(std::get<int64_t>(spread.rows[i][4]), per_text[i]) << i;
        const ResultTable marked_spread = analyze("Distribution", marked, {}, cfg);
        EXPECT_EQ(marked_spread.rows.size(), spread.rows.size());
        EXPECT_EQ(column_sum(marked_spread, "Hits"), static_cast<int64_t>(expected));

        const ResultTable colloc = analyze("Collocation", english, {}, cfg);
        EXPECT_TRUE(colloc.note.starts_with("Node hits: " + std::to_string(expected) + ";")) << colloc.note;
        EXPECT_EQ(first_difference(analyze("Collocation", marked, {}, cfg), colloc), "");
    }
}

TEST(EnglishUnchanged, SegmentationLeavesEnglishListsKeywordsAndConcordancesAsTheyAre) {
    REQUIRE_CORPUS(archive, "state_union.zip");
    REQUIRE_CORPUS(reference, "inaugural.zip");
    const Docs english = import_paths({archive.string()}).documents;
    const Docs refs = import_paths({reference.string()}).documents;
    ASSERT_GT(english.size(), 60u);
    for (int64_t n : {1, 2}) {
        AnalysisSettings off;
        off.n = n;
        off.query = "freedom";
        AnalysisSettings on = off;
        on.segment = true;
        ListCache lists;
        const ResultTable list = fast_list(english, off, lists);
        ASSERT_GT(list.rows.size(), 1000u);
        ListCache fresh;
        EXPECT_EQ(first_difference(fast_list(english, on, fresh), list), "") << n;
        EXPECT_EQ(first_difference(fast_list(english, on, lists), list), "")
            << n;  // through the cache filled without it
        if (n == 1) {
            EXPECT_EQ(first_difference(analyze("Keyword", english, refs, on), analyze("Keyword", english, refs, off)),
                      "");
            EXPECT_EQ(first_difference(analyze("Search", english, {}, on), analyze("Search", english, {}, off)), "");
        }
    }
}
