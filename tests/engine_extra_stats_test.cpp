// The extra statistics (dispersion of list terms, p-values and effect sizes of keywords, logDice and
// a log ratio of collocates) and the minimum frequency: each measure against small cases worked out
// by hand, and, over real corpora, the guarantee that the tables made without them are unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "analysis_fixtures.h"
#include "engine/analysis/analyze.h"
#include "engine/analysis/dispersion.h"
#include "engine/analysis/explain.h"
#include "engine/analysis/g2.h"
#include "engine/analysis/keyword_scores.h"
#include "engine/analysis/wordlist.h"
#include "engine/counting/list_cache.h"
#include "engine/files/import.h"
#include "engine/records/format.h"
#include "test_support.h"

using namespace tess;
using testing_support::documents_of;

namespace {

const Cell NA = std::string("N/A");

AnalysisSettings extra(int64_t min_freq = 0) {
    AnalysisSettings cfg;
    cfg.extra_stats = true;
    if (min_freq) cfg.min_freq = min_freq;
    return cfg;
}

// Collocates of the node "a", one token on each side, with extra statistics.
AnalysisSettings node_a() {
    AnalysisSettings cfg = extra();
    cfg.query = "a";
    cfg.left = 1;
    cfg.right = 1;
    return cfg;
}

size_t column(const ResultTable& t, const std::string& header) {
    for (size_t c = 0; c < t.headers.size(); ++c)
        if (t.headers[c] == header) return c;
    ADD_FAILURE() << "no column " << header;
    return 0;
}

// The row whose first text cell after the rank is `term`.
const Row& row_of(const ResultTable& t, const std::string& term) {
    for (const auto& row : t.rows)
        if (std::get<std::string>(row.at(1)) == term) return row;
    ADD_FAILURE() << "no row " << term;
    static const Row none;
    return none;
}

Cell cell(const ResultTable& t, const std::string& term, const std::string& header) {
    return row_of(t, term).at(column(t, header));
}

ResultTable list_of(const Docs& docs, const AnalysisSettings& cfg) {
    ListCache cache;
    return fast_list(docs, cfg, cache);
}

// Four texts of 3, 2, 0 and 5 N-grams: s = 0.3, 0.2, 0 and 0.5 (the third holds none).
Docs four_texts() { return documents_of({"a a b", "a c", "...", "b c c b c"}); }

// The table with the columns named taken out: what the same request gives without extra statistics.
ResultTable without(ResultTable t, const std::vector<std::string>& headers) {
    for (const auto& header : headers) {
        const size_t c = column(t, header);
        t.headers.erase(t.headers.begin() + static_cast<std::ptrdiff_t>(c));
        for (auto& row : t.rows) row.erase(row.begin() + static_cast<std::ptrdiff_t>(c));
    }
    return t;
}

// The rows of `t` whose column `header` reaches `min_freq`, ranked again from 1.
std::vector<Row> kept_rows(const ResultTable& t, const std::string& header, int64_t min_freq) {
    std::vector<Row> out;
    const size_t c = column(t, header);
    for (Row row : t.rows)
        if (std::get<int64_t>(row[c]) >= min_freq) {
            row[0] = static_cast<int64_t>(out.size() + 1);
            out.push_back(std::move(row));
        }
    return out;
}

}  // namespace

// DP = 0.5 Σ |f_i/f − s_i|, DPnorm = DP / (1 − min s_i), Juilland D = 1 − V/√(n − 1), with the
// text of no N-grams at s = 0 and outside Juilland's n = 3 texts.
TEST(Dispersion, MeasuresOfSmallCasesWorkedByHand) {
    const ResultTable t = list_of(four_texts(), extra());
    EXPECT_EQ(t.headers, (std::vector<std::string>{"Rank", "Term", "Frequency", "Per Million Frequency", "Files", "",
                                                   "DP", "DPnorm", "Juilland D"}));
    const struct {
        const char* term;
        Dispersion expected;
    } cases[] = {
        // a: f = (2, 1, 0, 0); Σ = |2/3 − .3| + |1/3 − .2| + 0 + .5 = 1, DP = 0.5, DPnorm = .5/.8.
        // Rates 2/3, 1/2, 0 about μ = 7/18: σ² = 78/972, V = 0.728432, D = 1 − V/√2 = 0.484921.
        {"a", {0.5, 0.625, 0.4849}},
        // b: f = (1, 0, 0, 2); Σ = 1/30 + .2 + 1/6 = .4; rates 1/3, 0, 2/5: D = 0.493840.
        {"b", {0.2, 0.25, 0.4938}},
        // c: f = (0, 1, 0, 3); Σ = .3 + .05 + .25 = .6; rates 0, 1/2, 3/5: D = 0.493840.
        {"c", {0.3, 0.375, 0.4938}},
    };
    for (const auto& c : cases) {
        const Dispersion got{cell(t, c.term, "DP"), cell(t, c.term, "DPnorm"), cell(t, c.term, "Juilland D")};
        EXPECT_EQ(got, c.expected) << c.term;
        // The measures of one term alone agree with the list's.
        const std::vector<int64_t> sizes{3, 2, 0, 5};
        std::vector<int64_t> counts;
        for (const auto& text : {"a a b", "a c", "...", "b c c b c"}) {
            int64_t n = 0;
            for (const char ch : std::string(text)) n += ch == c.term[0];
            counts.push_back(n);
        }
        EXPECT_EQ(dispersion(counts, sizes), c.expected) << c.term;
    }
}

TEST(Dispersion, NotAvailableWhereTheMeasuresAreUndefined) {
    const struct {
        const char* what;
        std::vector<int64_t> counts, sizes;
        Dispersion expected;
    } cases[] = {
        // One text: the term is spread exactly as the text is, and DPnorm and D have no second text.
        {"a single text", {2}, {3}, {0.0, NA, NA}},
        {"a single text with N-grams beside texts of none", {0, 2, 0}, {0, 3, 0}, {0.0, NA, NA}},
        {"a term counted nowhere", {0, 0}, {3, 2}, {NA, NA, NA}},
        {"no text with N-grams", {1, 0}, {0, 0}, {NA, NA, NA}},
        // Counted only where the texts hold no N-gram of the list's length (an item of another length):
        // every rate is 0.
        {"every rate 0", {1, 0, 0}, {0, 2, 2}, {1.0, 1.0, NA}},
        // All of it in one of several equal texts: the ends of the ranges, never −0.0.
        {"one text of three", {4, 0, 0}, {5, 5, 5}, {0.6667, 1.0, 0.0}},
        {"spread as the texts are", {2, 4, 6}, {10, 20, 30}, {0.0, 0.0, 1.0}},
    };
    for (const auto& c : cases) {
        const Dispersion got = dispersion(c.counts, c.sizes);
        EXPECT_EQ(got, c.expected) << c.what;
        for (const Cell* x : {&got.dp, &got.dp_norm, &got.juilland_d})
            if (const double* v = std::get_if<double>(x)) {
                EXPECT_FALSE(std::signbit(*v)) << c.what;
            }
    }

    // A user item with count 0 gets "N/A" in all three; one of another length is counted as the
    // list counts it, its shares those of the list's own N-grams.
    AnalysisSettings cfg = extra();
    cfg.user_items = std::vector<std::string>{"a", "zzz", "a b"};
    const ResultTable t = list_of(four_texts(), cfg);
    EXPECT_EQ(cell(t, "zzz", "Frequency"), Cell{int64_t{0}});
    for (const char* header : {"DP", "DPnorm", "Juilland D"}) EXPECT_EQ(cell(t, "zzz", header), NA) << header;
    EXPECT_EQ(cell(t, "a", "DP"), Cell{0.5});
    // "a b" once, in the first text: DP = 0.5 (|1 − .3| + .2 + .5) = 0.7, DPnorm = .7/.8.
    EXPECT_EQ(cell(t, "a b", "DP"), Cell{0.7});
    EXPECT_EQ(cell(t, "a b", "DPnorm"), Cell{0.875});
}

// The χ² upper tail with one degree of freedom keeps its significant digits far into the tail,
// where 1 − P would have none left; the values are the exact ones to 12 digits.
TEST(Significance, ChiSquareUpperTailKeepsTinyProbabilities) {
    const struct {
        double x;
        double expected;
    } cases[] = {
        {0.0, 1.0},
        {3.841458820694124, 0.05000000000000006},
        {10.82756617, 0.001000000000357937},
        {100.0, 1.5239706048321052e-23},
        {1000.0, 1.7958327848007262e-219},
        {1400.0, 2.101014516264217e-306},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(chi_square_upper_tail(c.x) / c.expected, 1.0, 1e-12) << c.x;
        EXPECT_EQ(chi_square_upper_tail(-c.x), chi_square_upper_tail(c.x)) << c.x;
    }
    EXPECT_EQ(round_significant(1.5239706048321052e-23, 6), 1.52397e-23);
    EXPECT_EQ(format_real(round_significant(1.7958327848007262e-219, 6)), "1.79583e-219");
    EXPECT_EQ(round_significant(0.0010000000003579, 6), 0.001);
    EXPECT_EQ(round_significant(123456.5, 6), 123456.0);  // the tie goes to the even digit
    EXPECT_EQ(round_significant(123457.5, 6), 123458.0);
    EXPECT_EQ(round_significant(0.0, 6), 0.0);
}

// Working text "a b a", reference "a b b b": T1 = 3, T2 = 4, G² = 1.2429473 for both rows.
// p = erfc(√(G²/2)) = 0.2649038; m = 2 rows, so Bonferroni p = 0.5298076; BIC = G² − ln 7.
TEST(Significance, KeywordColumnsWorkedByHand) {
    Docs docs{make_document("w.txt", "", "a b a")};
    Docs refs{make_document("r.txt", "", "a b b b")};
    const ResultTable t = analyze("Keyword", docs, refs, extra());
    EXPECT_EQ(t.headers, (std::vector<std::string>{"Rank", "Term", "Frequency", "Reference Frequency", "Signed G\u00B2",
                                                   "\u03C7\u00B2", "Log ratio", "p", "Bonferroni p", "%DIFF", "BIC"}));
    const std::vector<Row> expected{
        // %DIFF = (2/3 − 1/4) × 100 / (1/4) = 166.6667; (1/3 − 3/4) × 100 / (3/4) = −55.5556.
        {int64_t{1}, std::string("a"), int64_t{2}, int64_t{1}, 1.242947, 1.215278, 1.058894, 0.264904, 0.529808,
         166.6667, -0.702963},
        {int64_t{2}, std::string("b"), int64_t{1}, int64_t{3}, -1.242947, 1.215278, -0.900464, 0.264904, 0.529808,
         -55.5556, -0.702963},
    };
    EXPECT_EQ(t.rows, expected);
    EXPECT_EQ(t.basis.totals, (std::vector<std::pair<std::string, int64_t>>{{"T1", 3}, {"T2", 4}, {"m", 2}}));

    // A term missing from the reference has no %DIFF; one missing from the working corpus is −100.
    // Bonferroni p stops at 1.
    const ResultTable apart =
        analyze("Keyword", {make_document("w.txt", "", "x y")}, {make_document("r.txt", "", "y z z")}, extra());
    EXPECT_EQ(cell(apart, "x", "%DIFF"), NA);
    EXPECT_EQ(cell(apart, "z", "%DIFF"), Cell{-100.0});
    for (const auto& row : apart.rows) EXPECT_LE(std::get<double>(row[column(apart, "Bonferroni p")]), 1.0);
    EXPECT_EQ(bonferroni(0.6, 3), 1.0);
    EXPECT_EQ(bonferroni(1e-300, 1000), 1e-297);
}

// "a b a b" with the node a and one token on each side: o(b) = 3, f(b) = 2, 2 node hits; the union
// holds positions 1 and 3, so a = 2, b = 0, c = 0, d = 2.
TEST(Significance, CollocationColumnsWorkedByHand) {
    const AnalysisSettings cfg = node_a();
    const ResultTable t = analyze("Collocation", documents_of({"a b a b"}), {}, cfg);
    const std::vector<std::string> first{"Rank",
                                         "Collocate",
                                         "Log Likelihood",
                                         "Delta P",
                                         "MI",
                                         "MI3",
                                         "T-score",
                                         "Z-score",
                                         "logDice",
                                         "Log Ratio",
                                         "Corpus Frequency",
                                         "Co-occurrence Frequency",
                                         "L1",
                                         "R1",
                                         ""};
    EXPECT_EQ(t.headers, first);
    // logDice = 14 + log2(2·3 / (2 + 2)) = 14.5849625; Log Ratio = log2((2.5/3) / (0.5/3)) = log2 5.
    EXPECT_EQ(cell(t, "b", "logDice"), Cell{14.58496});
    EXPECT_EQ(cell(t, "b", "Log Ratio"), Cell{2.32193});
    EXPECT_EQ(t.basis.per_row, std::vector<int64_t>{2});
    EXPECT_EQ(t.basis.total("U"), 2);

    // "a a b": the windows cover every token, so c + d = 0 and the log ratio has no value;
    // logDice = 14 + log2(4/4) for a and 14 + log2(2/3) for b.
    const ResultTable all = analyze("Collocation", documents_of({"a a b"}), {}, cfg);
    EXPECT_EQ(cell(all, "a", "Log Ratio"), NA);
    EXPECT_EQ(cell(all, "a", "logDice"), Cell{14.0});
    EXPECT_EQ(cell(all, "b", "logDice"), Cell{13.41504});
}

// Rows below the minimum are left out before ranks are given; a row exactly at it stays, equal
// counts keep their order, included user items stay whatever their count, and the note ends with
// the sentence that says so (after the sentence on other scripts, which comes before it).
TEST(MinimumFrequency, LeavesOutRowsBelowItBeforeRanking) {
    AnalysisSettings cfg;
    cfg.min_freq = 3;
    // a 3, b 3, c 4: the ties at the threshold stay, in their first-counted order.
    ResultTable t = list_of(four_texts(), cfg);
    EXPECT_EQ(testing_support::text_column(t, 1), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(t.rows[1][0], Cell{int64_t{2}});
    EXPECT_TRUE(t.note.ends_with(". Rows below frequency 3 are left out.")) << t.note;
    cfg.min_freq = 4;
    t = list_of(four_texts(), cfg);
    EXPECT_EQ(testing_support::text_column(t, 1), std::vector<std::string>{"c"});
    EXPECT_EQ(t.rows[0][0], Cell{int64_t{1}});

    cfg.user_items = std::vector<std::string>{"zzz", "a"};
    t = list_of(four_texts(), cfg);
    EXPECT_EQ(testing_support::text_column(t, 1), (std::vector<std::string>{"a", "zzz"}));
    cfg.user_exclude = true;
    t = list_of(four_texts(), cfg);
    EXPECT_EQ(testing_support::text_column(t, 1), std::vector<std::string>{"c"});

    // Keyword by "Frequency", the working corpus's count; Bonferroni's m counts the rows kept.
    AnalysisSettings k = extra(2);
    const ResultTable kw =
        analyze("Keyword", {make_document("w.txt", "", "a b a c c")}, {make_document("r.txt", "", "a b b d")}, k);
    EXPECT_EQ(kw.rows.size(), 2u);
    for (const auto& row : kw.rows) EXPECT_GE(std::get<int64_t>(row[2]), 2);
    EXPECT_EQ(kw.basis.total("m"), 2);
    EXPECT_TRUE(kw.note.ends_with("cell. Rows below frequency 2 are left out.")) << kw.note;

    // Collocation by "Co-occurrence Frequency".
    AnalysisSettings c = node_a();
    c.extra_stats.reset();
    c.min_freq = 2;
    const ResultTable co = analyze("Collocation", documents_of({"a a b"}), {}, c);
    EXPECT_EQ(testing_support::text_column(co, 1), std::vector<std::string>{"a"});
    EXPECT_EQ(co.basis.per_row.size(), 1u);
    EXPECT_TRUE(co.note.ends_with("lines. Rows below frequency 2 are left out.")) << co.note;

    // The sentence on letters the English pattern left out comes first.
    AnalysisSettings russian;
    russian.min_freq = 1;
    const ResultTable other = list_of({make_document("r.txt", "", "мир и war")}, russian);
    EXPECT_TRUE(other.note.ends_with(" Rows below frequency 1 are left out.")) << other.note;
}

// A list remembered without the extra columns never answers a request with them, nor one with
// another minimum, and back again.
TEST(MinimumFrequency, ListsDifferInTheirKeys) {
    ListCache cache;
    const Docs docs = four_texts();
    AnalysisSettings plain;
    const ResultTable first = fast_list(docs, plain, cache);
    const ResultTable with = fast_list(docs, extra(), cache);
    EXPECT_EQ(with.headers.size(), first.headers.size() + 3);
    const ResultTable fewer = fast_list(docs, extra(4), cache);
    EXPECT_EQ(fewer.rows.size(), 1u);
    EXPECT_EQ(fast_list(docs, plain, cache).headers, first.headers);
    EXPECT_NE(list_key(docs, extra()), list_key(docs, plain));
    EXPECT_NE(list_key(docs, extra(4)), list_key(docs, extra()));
}

namespace {

Docs corpus_docs(const std::filesystem::path& archive) { return import_paths({archive.string()}).documents; }

// DP, DPnorm and Juilland D straight from their definitions, in reals, from counts per text
// found by tokenizing each text afresh.
struct NaiveDispersion {
    double dp, dp_norm, d;
};
NaiveDispersion naive_dispersion(const std::vector<int64_t>& f, const std::vector<int64_t>& size) {
    double total = 0, count = 0;
    for (size_t i = 0; i < f.size(); ++i) total += static_cast<double>(size[i]), count += static_cast<double>(f[i]);
    double deviation = 0, smallest = 1, mean = 0, n = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        const double s = static_cast<double>(size[i]) / total;
        deviation += std::fabs(static_cast<double>(f[i]) / count - s);
        if (size[i] > 0) {
            smallest = std::min(smallest, s);
            mean += static_cast<double>(f[i]) / static_cast<double>(size[i]);
            ++n;
        }
    }
    mean /= n;
    double squares = 0;
    for (size_t i = 0; i < f.size(); ++i)
        if (size[i] > 0) squares += std::pow(static_cast<double>(f[i]) / static_cast<double>(size[i]) - mean, 2);
    const double dp = deviation / 2;
    return {dp, dp / (1 - smallest), 1 - std::sqrt(squares / n) / mean / std::sqrt(n - 1)};
}

}  // namespace

// Over the inaugural addresses (and the State of the Union addresses as reference), the tables with
// extra statistics are the tables without them plus their columns, and a minimum frequency keeps
// exactly the rows at or above it; with the settings present but off, nothing changes at all.
TEST(ExtraStatistics, TablesWithoutThemStayAsTheyWereOverRealCorpora) {
    REQUIRE_CORPUS(inaugural, "inaugural.zip");
    REQUIRE_CORPUS(state_union, "state_union.zip");
    const Docs docs = corpus_docs(inaugural), refs = corpus_docs(state_union);
    ASSERT_GT(docs.size(), 50u);
    auto run = [&](const std::string& action, AnalysisSettings cfg, bool extra_stats, int64_t min_freq) {
        if (extra_stats) cfg.extra_stats = true;
        if (min_freq) cfg.min_freq = min_freq;
        return analyze(action, docs, refs, cfg);
    };
    auto same = [](const ResultTable& a, const ResultTable& b, const std::string& what) {
        EXPECT_EQ(a.headers, b.headers) << what;
        EXPECT_EQ(a.note, b.note) << what;
        EXPECT_TRUE(a.rows == b.rows) << what;
    };
    AnalysisSettings bigrams;
    bigrams.n = 2;
    AnalysisSettings node;
    node.query = "freedom";
    const struct {
        const char* action;
        AnalysisSettings cfg;
        std::vector<std::string> added;
        const char* counted;
    } cases[] = {
        {"List", {}, {"DP", "DPnorm", "Juilland D"}, "Frequency"},
        {"List", bigrams, {"DP", "DPnorm", "Juilland D"}, "Frequency"},
        {"Keyword", {}, {"p", "Bonferroni p", "%DIFF", "BIC"}, "Frequency"},
        {"Keyword", bigrams, {"p", "Bonferroni p", "%DIFF", "BIC"}, "Frequency"},
        {"Collocation", node, {"logDice", "Log Ratio"}, "Co-occurrence Frequency"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.action) + " N=" + std::to_string(c.cfg.get_n());
        const ResultTable plain = run(c.action, c.cfg, false, 0);
        ASSERT_GT(plain.rows.size(), 20u) << what;
        AnalysisSettings off = c.cfg;
        off.extra_stats = false;
        off.min_freq = 0;
        same(analyze(c.action, docs, refs, off), plain, what + ", settings present but off");

        const ResultTable with = run(c.action, c.cfg, true, 0);
        same(without(with, c.added), plain, what + ", extra columns taken out");
        EXPECT_EQ(with.headers.size(), plain.headers.size() + c.added.size()) << what;

        for (const int64_t min_freq : {2, 7}) {
            const ResultTable fewer = run(c.action, c.cfg, false, min_freq);
            EXPECT_TRUE(fewer.rows == kept_rows(plain, c.counted, min_freq)) << what << " min " << min_freq;
            EXPECT_LT(fewer.rows.size(), plain.rows.size()) << what;
            EXPECT_EQ(fewer.note, plain.note + " Rows below frequency " + std::to_string(min_freq) + " are left out.")
                << what;
        }
    }
}

// The list's dispersion of inaugural terms agrees with the definitions applied to counts per text
// that are found without the list: each address tokenized and counted on its own.
TEST(ExtraStatistics, DispersionAgreesWithIndependentCountsOverRealTexts) {
    REQUIRE_CORPUS(inaugural, "inaugural.zip");
    const Docs docs = corpus_docs(inaugural);
    AnalysisSettings cfg = extra();
    const ResultTable t = list_of(docs, cfg);
    std::vector<std::map<std::string, int64_t>> per_text;
    std::vector<int64_t> sizes;
    for (const auto& d : docs) {
        auto& counts = per_text.emplace_back();
        const TokenVector tokens = _tokenize_pattern(d->text, document_pattern(*d, cfg));
        for (const Token& token : tokens) ++counts[token_value(token, d->text, cfg)];
        sizes.push_back(static_cast<int64_t>(tokens.size()));
    }
    size_t checked = 0;
    for (size_t r = 0; r < t.rows.size(); r += 37) {
        const std::string term = std::get<std::string>(t.rows[r][1]);
        std::vector<int64_t> f;
        for (const auto& counts : per_text) f.push_back(counts.contains(term) ? counts.at(term) : 0);
        const NaiveDispersion expected = naive_dispersion(f, sizes);
        // Rounded to 4 places: within half a unit of the fourth place, and a little for the reals.
        const double slack = 0.00005 + 1e-9;
        EXPECT_NEAR(std::get<double>(t.rows[r][column(t, "DP")]), expected.dp, slack) << term;
        EXPECT_NEAR(std::get<double>(t.rows[r][column(t, "DPnorm")]), expected.dp_norm, slack) << term;
        EXPECT_NEAR(std::get<double>(t.rows[r][column(t, "Juilland D")]), std::max(0.0, expected.d), slack) << term;
        ++checked;
    }
    EXPECT_GT(checked, 100u);
}

namespace {

// Every text of an explanation, grids and lines, in order.
std::string all_text(const Explanation& e) { return explanation_text(e); }

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// A keyword row's details give its 2×2 table with the totals, the expected values and every score
// the table shows with the row's numbers put in, each ending in the row's own cell.
TEST(Explanation, KeywordRowShowsItsTableAndEveryScore) {
    Docs docs{make_document("w.txt", "", "a b a")};
    Docs refs{make_document("r.txt", "", "a b b b")};
    const ResultTable t = analyze("Keyword", docs, refs, extra());
    const std::string text = all_text(explain_row("Keyword", t, t.rows[0]));
    for (const char* part :
         {"a = 2", "b = 1", "c = 1", "d = 3", "T1 = 3", "T2 = 4", "N = 7",
          // E(a) = (a + b)(a + c) / N = 3 × 3 / 7
          "E(a) = 3 × 3 / 7 = 1.285714286", "E(d) = 4 × 4 / 7 = 2.285714286",
          "Signed G² = ±2 × Σ O × ln(O / E) over the cells with O > 0 = +2 × (2 × ln(2 / 1.285714286)",
          "= 1.242947; positive", "(2 × 3 − 1 × 1)² / (3 × 4 × 3 × 4) = 1.215278",
          "log₂((2.5 / 4) / (1.5 / 5)) = 1.058894", "erfc(√(1.242947299 / 2)) = 0.264904",
          "min(1, 0.2649037926 × 2) = 0.529808", "(0.6666666667 − 0.25) × 100 / 0.25 = 166.6667",
          "1.242947299 − ln(7) = -0.702963"})
        EXPECT_TRUE(has(text, part)) << part << "\n" << text;
    const std::string second = all_text(explain_row("Keyword", t, t.rows[1]));
    EXPECT_TRUE(has(second, "negative, as a / T1 = 0.3333333333 < c / T2 = 0.75")) << second;

    // Without the extra columns the details explain the columns there are, and no others.
    const ResultTable plain = analyze("Keyword", docs, refs, {});
    const std::string fewer = all_text(explain_row("Keyword", plain, plain.rows[0]));
    EXPECT_TRUE(has(fewer, "= 1.058894")) << fewer;
    EXPECT_FALSE(has(fewer, "erfc")) << fewer;
    EXPECT_FALSE(has(fewer, "BIC")) << fewer;

    // A table without its basis (as an older worker sends it) or of another analysis explains nothing.
    ResultTable old = t;
    old.basis = {};
    EXPECT_TRUE(explain_row("Keyword", old, old.rows[0]).empty());
    EXPECT_TRUE(explain_row("List", t, t.rows[0]).empty());
}

TEST(Explanation, CollocationRowShowsWindowsAndTheUnionTable) {
    const AnalysisSettings cfg = node_a();
    const ResultTable t = analyze("Collocation", documents_of({"a b a b"}), {}, cfg);
    const std::string text = all_text(explain_row("Collocation", t, t.rows[0]));
    for (const char* part :
         {"o = 3 window slots held “b”", "f = 2 tokens", "node hits = 2", "E = S × f / T = 3 × 2 / 4 = 1.5",
          "MI = log₂(o / E) = log₂(3 / 1.5) = 1.0", "a = 2", "b = 0", "c = 0", "d = 2", "U = 2", "T − U = 2", "T = 4",
          "14 + log₂(2 × 3 / (2 + 2)) = 14.58496", "log₂((2.5 / 3) / (0.5 / 3)) = 2.32193",
          "Delta P = a / (a + b) − c / (c + d) = 2 / 2 − 0 / 2 = 1.0"})
        EXPECT_TRUE(has(text, part)) << part << "\n" << text;

    // Sorted or filtered rows still find their own counts, by their rank.
    const ResultTable all = analyze("Collocation", documents_of({"a a b"}), {}, cfg);
    ASSERT_EQ(all.rows.size(), 2u);
    const std::string b = all_text(explain_row("Collocation", all, all.rows[1]));
    EXPECT_TRUE(has(b, "o = 1 window slots held “b”")) << b;
    EXPECT_TRUE(has(b, "N/A, as no token lies outside the windows")) << b;
    Row stray = all.rows[1];
    stray[0] = int64_t{3};
    EXPECT_TRUE(explain_row("Collocation", all, stray).empty());
}

// A list row's details: the term's counts per text, the largest first and the rest summed, with
// each text's share, and the dispersion worked out with them.
TEST(Explanation, ListRowShowsCountsPerText) {
    ListCache cache;
    const AnalysisSettings cfg = extra();
    const Explanation a = explain_list_row(four_texts(), cfg, cache, "a");
    ASSERT_EQ(a.size(), 2u);
    const auto& grid = a[0].grid;
    ASSERT_EQ(grid.size(), 5u);
    EXPECT_EQ(grid[1], (std::vector<std::string>{"t0", "2", "0.666667", "3", "0.3", "0.666667"}));
    EXPECT_EQ(grid[2], (std::vector<std::string>{"t1", "1", "0.333333", "2", "0.2", "0.5"}));
    EXPECT_EQ(grid[3], (std::vector<std::string>{"The other 2 texts", "0", "0.0", "5", "0.5", ""}));
    EXPECT_EQ(grid[4], (std::vector<std::string>{"All texts", "3", "1.0", "10", "1.0", ""}));
    const std::string text = all_text(a);
    for (const char* part :
         {"= 0.5 × 1.0 = 0.5", "= 0.5 / (1 − 0.2) = 0.625", "n = 3 texts with N-grams", "/ √2 = 0.4849"})
        EXPECT_TRUE(has(text, part)) << part << "\n" << text;
    EXPECT_TRUE(has(all_text(explain_list_row(four_texts(), cfg, cache, "zzz")), "the term occurs in no text"));

    // Of 25 texts, the 20 with the largest counts are listed and the other 5 summed.
    std::vector<std::string> texts{""};
    for (int i = 1; i < 25; ++i) texts.push_back(texts.back() + "w ");
    texts.front() = "w";
    const Explanation many = explain_list_row(documents_of(texts), cfg, cache, "w");
    ASSERT_EQ(many[0].grid.size(), 23u);
    EXPECT_EQ(many[0].grid[1][0], "t24");
    EXPECT_EQ(many[0].grid[1][1], "24");
    EXPECT_EQ(many[0].grid[21],
              (std::vector<std::string>{"The other 5 texts", "11", "0.0365449", "11", "0.0365449", ""}));
}
