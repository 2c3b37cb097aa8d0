// The byte scan behind literal search queries must find exactly the matches that the expression
// library finds on its own: these tests walk the same queries both ways and compare.
#include <zip.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/concordance.h"
#include "engine/records/errors.h"
#include "engine/text/expression.h"
#include "engine/text/literal_scan.h"
#include "engine/text/utf8_check.h"
#include "test_support.h"

namespace {

using Matches = std::vector<std::pair<size_t, size_t>>;

// The library's own walk, written out here without any scan, as the reference.
Matches library_walk(const std::string& pattern, bool case_sensitive, const std::string& text) {
    // PCRE2 takes settings such as these only at the very start of a pattern, so they are put in
    // front of it. UTF makes caseless matching follow Unicode, which is how k can match the KELVIN
    // SIGN, and UCP makes word characters and boundaries go by Unicode properties, so that the é
    // in "caféthe" counts as a letter before "the".
    std::string full = "(*UTF)(*UCP)(*LIMIT_MATCH=1000000)(*LIMIT_DEPTH=1000)" + pattern;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(full.data()), full.size(),
                                     case_sensitive ? 0 : PCRE2_CASELESS, &error, &offset, nullptr);
    EXPECT_NE(code, nullptr) << pattern;
    // One pair of offsets is enough because only the whole match is read. The pattern must not
    // capture groups: when a captured group does not fit, pcre2_match returns 0, which the loop
    // below takes for the end of the matches.
    pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
    Matches out;
    size_t from = 0;
    while (from <= text.size() &&
           pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, 0, data, nullptr) > 0) {
        // The offsets count bytes from the start of the whole text, not from the place where this
        // search began, so they can be stored as they are.
        const PCRE2_SIZE* o = pcre2_get_ovector_pointer(data);
        out.emplace_back(o[0], o[1]);
        // The next search starts where this match ended but still gets the whole text, so a word
        // boundary there can look at the byte before it. In "the the" the first match is (0, 3),
        // the search from 3 gives (4, 7), and the one from 7 finds nothing.
        from = o[1] > o[0] ? o[1] : o[1] + 1;  // queries here never match empty
    }
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    return out;
}

// Collects the engine's matches as the same half-open byte ranges that library_walk returns, in
// the order they are reported, so that the two lists can be compared directly.
Matches engine_walk(const tess::Regex& compiled, const std::string& text) {
    Matches out;
    compiled.for_each_match(text, [&](size_t a, size_t b) {
        out.emplace_back(a, b);
        return true;
    });
    return out;
}

// Goes through tess::query, as a search does, because only expressions made there get a scan;
// tess::rx gives none even for a plain word.
tess::RegexPtr literal_query(const std::string& q, bool case_sensitive) {
    tess::AnalysisSettings cfg;
    cfg.query = q;
    cfg.regex = false;
    cfg.case_sensitive = case_sensitive;
    return tess::query(cfg);
}

// Every .txt member of a shared corpus archive whose name contains `part` (all when empty).
std::vector<std::string> archive_texts(const std::string& path, const std::string& part = "") {
    std::vector<std::string> texts;
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    // An archive that cannot be opened gives an empty list rather than a failure, so a caller has
    // to check that it received texts.
    if (!z) return texts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, i, 0, &st) != 0) continue;
        std::string name = st.name;
        // An empty part is found at position 0 of every name and so filters nothing out.
        if (!name.ends_with(".txt") || name.find(part) == std::string::npos) continue;
        std::string bytes(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, i, 0);
        // A member is kept only if it was read to its full unpacked size and is valid UTF-8, since
        // the engine throws on malformed text. A failed or short read leaves it out.
        if (f && zip_fread(f, bytes.data(), st.size) == static_cast<zip_int64_t>(st.size) && tess::is_valid_utf8(bytes))
            texts.push_back(std::move(bytes));
        if (f) zip_fclose(f);
    }
    zip_close(z);
    return texts;
}

// KELVIN SIGN and LONG S stand in for k and s in caseless matching; the scan must not miss them.
const std::string FIXTURE =
    "The \xE2\x84\xAA"
    "elvin scale; KELVIN, kelvin. A gla\xC5\xBF"
    "s of water, GLASS, glass-blower, "
    "\xC5\xBF"
    "ask ask. e.g. e.g.x U.S. us, a.b axb a.b; New York, new  york, new\nyork, \"new york\". "
    "self-evident SELF-EVIDENT 1945 19450 x1945 caf\xC3\xA9the the_the th\xC3\xA9 the\xCC\x81 the. Stra\xC3\x9F"
    "e "
    "strasse \xC3\xA9t\xC3\xA9 \xC3\xA9T\xC3\xA9 k s K S \xE2\x84\xAA \xC5\xBF "
    "\xE8\xAF\xAD\xE8\xA8\x80\xE5\xAD\xA6 x\xE8\xAF\xAD\xE8\xA8\x80 \xE8\xAF\xAD\xE8\xA8\x80"
    "abc";  // 语言学 x语言 语言abc

// Queries absent from the fixture, such as "freedom", belong here too: the scan must then report
// nothing, just as the library does.
const std::vector<std::string> QUERIES = {
    "the",
    "kelvin",
    "glass",
    "ask",
    "k",
    "s",
    "e.g",
    "e.g.",
    "a.b",
    "U.S",
    "new york",
    "self-evident",
    "1945",
    "freedom",
    "Freedom",
    "THE",
    "-",
    "x1945",
    "sks",
    "\xE8\xAF\xAD\xE8\xA8\x80",
    "\xE8\xAF\xAD",
};

TEST(LiteralScan, OnlyQueriesOfPlainTextsAreScanned) {
    struct Case {
        const char* label;
        std::string query;
        bool regex;
        bool case_sensitive;
        std::string scanned;  // the scan's literal, empty for none
    };
    const std::vector<Case> cases = {
        {"literal word", "freedom", false, false, "freedom"},
        {"literal with a special character", "a.b", false, false, "a.b"},
        {"literal with a space", "new york", false, false, "new york"},
        {"caseless literal folded to lower case", "FREEdom", false, false, "freedom"},
        {"literal parentheses", "(x)", false, false, "(x)"},
        {"expression that is a plain word", "freedom", true, false, "freedom"},
        {"expression with escaped characters", "a\\.b", true, false, "a.b"},
        {"expression with an escaped space", "new\\ york", true, false, "new york"},
        {"alternation", "a|b", true, false, ""},
        {"any character", "a.b", true, false, ""},
        {"class escape", "\\d+", true, false, ""},
        {"caseless non-ASCII letter: left to the library", "caf\xC3\xA9", false, false, ""},
        {"case-sensitive non-ASCII letter", "caf\xC3\xA9", false, true, "caf\xC3\xA9"},
        {"Chinese has no case", "\xE8\xAF\xAD\xE6\x96\x99", false, false, "\xE8\xAF\xAD\xE6\x96\x99"},
    };
    for (const auto& c : cases) {
        tess::AnalysisSettings cfg;
        cfg.query = c.query;
        cfg.regex = c.regex;
        cfg.case_sensitive = c.case_sensitive;
        const tess::RegexPtr compiled = tess::query(cfg);
        // A null scan means that the library searches alone; the table writes that as an empty
        // literal.
        const tess::LiteralScan* scan = compiled->literal_scan();
        EXPECT_EQ(scan ? scan->literal() : "", c.scanned) << c.label;
    }
    // Expressions that are not search queries are never scanned, whatever their text.
    for (const std::string& pattern : {std::string("freedom"), std::string("\\b(?:freedom)\\b"),
                                       tess::bounded("freedom"), tess::bounded("x") + "|y"})
        EXPECT_EQ(tess::rx(pattern, false)->literal_scan(), nullptr) << pattern;
}

// The counts are of whole words in FIXTURE. Caseless "k" is found as k, K and the KELVIN SIGN,
// which makes 3; caseless "s" is found as s, S, LONG S and the S of "U.S.", which makes 4. With
// case kept, "s" is found once.
TEST(LiteralScan, KelvinSignAndLongSMatchCaselessOnly) {
    const std::vector<std::tuple<std::string, bool, size_t>> cases = {
        {"kelvin", false, 3}, {"kelvin", true, 1}, {"glass", false, 3}, {"sask", false, 1},
        {"sask", true, 0},    {"k", false, 3},     {"s", false, 4},     {"s", true, 1},
    };
    for (const auto& [q, case_sensitive, expected] : cases) {
        auto compiled = literal_query(q, case_sensitive);
        // Without a scan the counts below would test only the library, so its presence is required
        // first.
        ASSERT_TRUE(compiled->literal_scan()) << q;
        EXPECT_EQ(engine_walk(*compiled, FIXTURE).size(), expected) << q << " case " << case_sensitive;
    }
}

// Fifteen spaces put "the" at bytes 15 to 17, across the first block border; sixteen letters and a
// space put it at 17, just inside the second block. In "xthe" the bytes are there but the word
// boundary is not.
TEST(LiteralScan, SameMatchesAsTheLibraryOnFixtures) {
    // Candidates at both ends of the text and across the 16-byte blocks of the scan.
    std::vector<std::string> texts = {FIXTURE,
                                      "the",
                                      "the the",
                                      "xthe",
                                      std::string(15, ' ') + "the",
                                      std::string(16, 'a') + " the " + std::string(17, 'b'),
                                      ""};
    for (const auto& q : QUERIES)
        for (bool case_sensitive : {false, true}) {
            auto compiled = literal_query(q, case_sensitive);
            // The reference gets the pattern that the engine itself built for the query, so both
            // sides walk the same expression.
            for (const auto& text : texts)
                EXPECT_EQ(engine_walk(*compiled, text), library_walk(compiled->pattern(), case_sensitive, text))
                    << q << " case " << case_sensitive << " in " << text.substr(0, 40);
        }
}

TEST(LiteralScan, SameMatchesAsTheLibraryOnRealCorpora) {
    REQUIRE_CORPUS(state_union, "state_union.zip");
    REQUIRE_CORPUS(udhr, "udhr2.zip");
    auto texts = archive_texts(state_union.string());
    for (const char* member : {"udhr2/eng", "udhr2/deu", "udhr2/tur", "udhr2/rus", "udhr2/cmn_hans", "udhr2/vie"})
        for (auto& t : archive_texts(udhr.string(), member)) texts.push_back(std::move(t));
    // Guards against archives that opened badly or held too few texts, with which the comparisons
    // below would prove little.
    ASSERT_GT(texts.size(), 60u);
    for (const std::string q : {"the", "freedom", "s", "u.s"})
        for (bool case_sensitive : {false, true}) {
            auto compiled = literal_query(q, case_sensitive);
            size_t total = 0;
            for (const auto& text : texts) {
                auto ours = engine_walk(*compiled, text);
                ASSERT_EQ(ours, library_walk(compiled->pattern(), case_sensitive, text)) << q;
                // A search that only asks whether there is a match must agree with the full walk,
                // also for texts without one.
                EXPECT_EQ(compiled->search(text), !ours.empty()) << q;
                total += ours.size();
            }
            // Two empty lists are equal as well, so a large total for a common word shows that
            // real matches were compared, with case kept and without.
            if (q == std::string("the")) {
                EXPECT_GT(total, 10000u);
            }
        }
}

TEST(LiteralScan, MalformedTextIsLeftToTheLibrary) {
    auto compiled = literal_query("the", false);
    // The byte C3 opens a two-byte character, but a space follows it. A good "the" stands before
    // it, and still both calls must throw instead of reporting that match first.
    const std::string bad = "the \xC3 the";
    EXPECT_THROW(compiled->search(bad), tess::Error);
    EXPECT_THROW(engine_walk(*compiled, bad), tess::Error);
    // These bytes would decode to U+D800.
    EXPECT_FALSE(tess::is_valid_utf8("\xED\xA0\x80"));      // a surrogate
    // The two bytes carry the value 2F, which UTF-8 allows only as a single byte.
    EXPECT_FALSE(tess::is_valid_utf8("\xC0\xAF"));          // an overlong slash
    // The value would be 110000 in hexadecimal, one past the last code point.
    EXPECT_FALSE(tess::is_valid_utf8("\xF4\x90\x80\x80"));  // above U+10FFFF
    // The four-byte character is U+20000, so valid characters beyond the first 65536 must pass.
    EXPECT_TRUE(tess::is_valid_utf8("caf\xC3\xA9 \xF0\xA0\x80\x80"));
}

}  // namespace
