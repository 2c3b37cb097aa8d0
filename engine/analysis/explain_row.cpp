// The explanations of Keyword and Collocation rows, from the row's cells and the table's basis.
#include <array>
#include <cmath>
#include <optional>

#include "engine/analysis/collocation_scores.h"
#include "engine/analysis/explain.h"
#include "engine/analysis/explain_text.h"
#include "engine/analysis/keyword_scores.h"

namespace tess {

namespace {

// The row's cells by header, as far as the table has them.
struct Cells {
    // Both members are references, so a Cells must not outlive the table and row it was made from.
    const std::vector<std::string>& headers;
    const Row& row;

    // Matches the header exactly, case included: Keyword has "Log ratio" and Collocation "Log
    // Ratio". The search stops at the shorter of headers and row, so a short row yields null
    // instead of a read past its end.
    const Cell* at(std::string_view header) const {
        for (size_t c = 0; c < headers.size() && c < row.size(); ++c)
            if (headers[c] == header) return &row[c];
        return nullptr;
    }
    // Empty both for a missing column and for a cell of another type, so a count held as text or
    // as a real is refused rather than converted.
    std::optional<int64_t> integer(std::string_view header) const {
        const Cell* cell = at(header);
        if (!cell || !std::holds_alternative<int64_t>(*cell)) return std::nullopt;
        return std::get<int64_t>(*cell);
    }
    // Gives the cell as text, which ends each score's line, so the explanation shows the table's
    // value and not a second calculation. A column the table lacks gives nothing, and its line is
    // left out.
    std::optional<std::string> text(std::string_view header) const {
        const Cell* cell = at(header);
        if (!cell) return std::nullopt;
        return cell_text(*cell);
    }
};

// "E(a) = 3 × 20 / 491 = 0.122", for the four cells of a 2×2 table with the row and column totals
// they come from.
struct TwoByTwo {
    // Row by row, so cell i lies in row i / 2 and column i % 2; the totals, names and expected
    // values all rely on this order. The cells 3, 7, 17, 73 have row totals 10 and 90, column
    // totals 20 and 80 and n = 100.
    std::array<int64_t, 4> cells;  // a, b, c, d
    int64_t row(size_t r) const { return cells[2 * r] + cells[2 * r + 1]; }
    int64_t column(size_t c) const { return cells[c] + cells[2 + c]; }
    int64_t n() const { return row(0) + row(1); }
    // Multiplies as doubles, so large totals cannot overflow 64-bit integers. For the cells 3, 7,
    // 17, 73 cell 0 gives 10 × 20 / 100 = 2. The grand total must be above 0, which both callers
    // check beforehand.
    double expected(size_t i) const {
        return static_cast<double>(row(i / 2)) * static_cast<double>(column(i % 2)) / static_cast<double>(n());
    }
};

const char* const CELL_NAMES[4] = {"a", "b", "c", "d"};

// The 2×2 table with its totals, under the names of its rows and columns.
ExplanationPart table_part(std::string heading, const TwoByTwo& t, const std::array<std::string, 2>& rows,
                           const std::array<std::string, 2>& columns, const std::array<std::string, 3>& totals) {
    ExplanationPart part{std::move(heading), {}, {}};
    part.grid.push_back({"", columns[0], columns[1], "Total"});
    for (size_t r = 0; r < 2; ++r)
        part.grid.push_back({rows[r], std::string(CELL_NAMES[2 * r]) + " = " + plain(t.cells[2 * r]),
                             std::string(CELL_NAMES[2 * r + 1]) + " = " + plain(t.cells[2 * r + 1]),
                             totals[r] + " = " + plain(t.row(r))});
    // The grand total is summed from the cells themselves; totals[2] supplies only its name.
    part.grid.push_back({"Total", plain(t.column(0)), plain(t.column(1)), totals[2] + " = " + plain(t.n())});
    return part;
}

ExplanationPart expected_part(const TwoByTwo& t, const std::array<std::string, 2>& rows,
                              const std::array<std::string, 2>& columns) {
    // Takes the same row and column names as the observed table, so the two grids can be read cell
    // against cell.
    ExplanationPart part{"Expected values: row total × column total / grand total", {}, {}};
    part.grid.push_back({"", columns[0], columns[1]});
    for (size_t r = 0; r < 2; ++r) {
        std::vector<std::string> line{rows[r]};
        for (size_t c = 0; c < 2; ++c)
            line.push_back("E(" + std::string(CELL_NAMES[2 * r + c]) + ") = " + plain(t.row(r)) + " × " +
                           plain(t.column(c)) + " / " + plain(t.n()) + " = " + precise(t.expected(2 * r + c)));
        part.grid.push_back(std::move(line));
    }
    return part;
}

// "2 × (7184 × ln(7184 / 5679.79) + ...)": the cells with an observed and expected value above 0.
std::string g2_terms(const TwoByTwo& t) {
    // Builds text only and leaves out cells of 0, whose logarithm is undefined and whose share of
    // the sum is 0. For the cells 3, 7, 17, 73 the expected values are 2, 8, 18 and 72, and the
    // four terms add up to about 0.317, so G² is about 0.634.
    std::string sum;
    for (size_t i = 0; i < 4; ++i) {
        if (t.cells[i] <= 0 || t.expected(i) <= 0) continue;
        if (!sum.empty()) sum += " + ";
        sum += plain(t.cells[i]) + " × ln(" + plain(t.cells[i]) + " / " + precise(t.expected(i)) + ")";
    }
    return "2 × (" + (sum.empty() ? std::string("0") : sum) + ")";
}

// Reads a and c from the row and T1, T2 and m from the basis, rebuilds the table of counts and
// writes a line for each score column present. The steps use freshly computed scores, while the
// value closing a line is the cell's own text.
Explanation explain_keyword(const ResultTable& table, const Cells& cells) {
    const auto t1 = table.basis.total("T1"), t2 = table.basis.total("T2"), m = table.basis.total("m");
    const auto a = cells.integer("Frequency"), c = cells.integer("Reference Frequency");
    const auto term = cells.text("Term");
    if (!t1 || !t2 || !m || !a || !c || !term || *t1 <= 0 || *t2 <= 0) return {};
    // A count above its corpus total would make the other cell of that row negative. With T1 and
    // T2 above 0, the rates and expected values below have divisors above 0.
    if (*a < 0 || *c < 0 || *a > *t1 || *c > *t2 || *m < 0) return {};
    const KeywordCells k{*a, *c, *t1, *t2};
    const KeywordScores s = keyword_scores(k);
    const TwoByTwo t{{k.a, k.b(), k.c, k.d()}};
    const std::array<std::string, 2> rows{"Working corpus", "Reference corpus"};
    const std::array<std::string, 2> columns{"“" + *term + "”", "Other N-grams"};
    Explanation out;
    out.push_back(table_part("The 2×2 table: N-grams of the two corpora", t, rows, columns, {"T1", "T2", "N"}));
    out.push_back(expected_part(t, rows, columns));

    ExplanationPart measures{"Scores", {}, {}};
    auto& lines = measures.lines;
    const double rate1 = static_cast<double>(k.a) / static_cast<double>(k.t1);
    const double rate2 = static_cast<double>(k.c) / static_cast<double>(k.t2);
    const std::string a_s = plain(k.a), b_s = plain(k.b()), c_s = plain(k.c), d_s = plain(k.d());
    const std::string t1_s = plain(k.t1), t2_s = plain(k.t2);
    // G² itself carries no direction, so the sign is put in front from s.direction and the two
    // rates are printed as its reason.
    if (const auto v = cells.text("Signed G\u00B2"))
        lines.push_back("Signed G\u00B2 = ±2 × Σ O × ln(O / E) over the cells with O > 0 = " +
                        std::string(s.direction > 0 ? "+" : "−") + g2_terms(t) + " = " + *v + "; " +
                        (s.direction > 0
                             ? "positive, as a / T1 = " + precise(rate1) + " ≥ c / T2 = " + precise(rate2)
                             : "negative, as a / T1 = " + precise(rate1) + " < c / T2 = " + precise(rate2)));
    // With the cells 3, 7, 17, 73 this is 100 × (219 − 119)² / (10 × 90 × 20 × 80) = 0.694. T1 and
    // T2 stand in for the row totals a + b and c + d.
    if (const auto v = cells.text("\u03C7\u00B2"))
        lines.push_back("χ² = N × (a·d − b·c)² / ((a + b)(c + d)(a + c)(b + d)) = " + plain(t.n()) + " × (" + a_s +
                        " × " + d_s + " − " + b_s + " × " + c_s + ")² / (" + t1_s + " × " + t2_s + " × " +
                        plain(t.column(0)) + " × " + plain(t.column(1)) + ") = " + *v);
    // The added halves keep the logarithm finite when a or c is 0. For a = 3 of 10 and c = 17 of
    // 90 it is log₂((3.5 / 11) / (17.5 / 91)), about 0.726.
    if (const auto v = cells.text("Log ratio"))
        lines.push_back("Log ratio = log₂(((a + 0.5) / (T1 + 1)) / ((c + 0.5) / (T2 + 1))) = log₂((" + plain_half(k.a) +
                        " / " + plain(k.t1 + 1) + ") / (" + plain_half(k.c) + " / " + plain(k.t2 + 1) + ")) = " + *v);
    if (const auto v = cells.text("p"))
        lines.push_back("p = erfc(√(|G²| / 2)), the χ² upper tail with one degree of freedom = erfc(√(" +
                        precise(s.g2) + " / 2)) = " + *v);
    // Starts from s.p_exact rather than from the p column's text. The cap matters quickly: p =
    // 0.03 over 50 rows would be 1.5 and becomes 1.
    if (const auto v = cells.text("Bonferroni p"))
        lines.push_back("Bonferroni p = min(1, p × m), m = " + plain(*m) + " rows tested = min(1, " +
                        precise(s.p_exact) + " × " + plain(*m) + ") = " + *v);
    // With c = 0 the reference rate is the divisor and is 0, so the text says why there is no
    // value. Otherwise rates of 0.3 and 0.2 give 50.
    if (const auto v = cells.text("%DIFF"))
        lines.push_back(k.c == 0 ? "%DIFF = (a / T1 − c / T2) × 100 / (c / T2) = N/A, as c = 0"
                                 : "%DIFF = (a / T1 − c / T2) × 100 / (c / T2) = (" + precise(rate1) + " − " +
                                       precise(rate2) + ") × 100 / " + precise(rate2) + " = " + *v);
    // T1 + T2 is the grand total of the table: a G² of 0.634 over 100 N-grams gives 0.634 − 4.605
    // = −3.971.
    if (const auto v = cells.text("BIC"))
        lines.push_back("BIC = |G²| − ln(T1 + T2) = " + precise(s.g2) + " − ln(" + plain(k.t1 + k.t2) + ") = " + *v);
    out.push_back(std::move(measures));
    return out;
}

// Works from two different counts of the same windows. The first part uses window slots, where a
// token counts once for each window it is in; the 2×2 table uses token positions, each counted
// once. Mixing the two would give wrong expected values.
Explanation explain_collocation(const ResultTable& table, const Cells& cells) {
    const auto tokens = table.basis.total("T"), union_size = table.basis.total("U");
    const auto slots = table.basis.total("S"), hits = table.basis.total("hits");
    const auto o = cells.integer("Co-occurrence Frequency"), f = cells.integer("Corpus Frequency");
    // The row's rank finds its count in the basis, however the rows were sorted or filtered since.
    const int64_t rank =
        !cells.row.empty() && std::holds_alternative<int64_t>(cells.row[0]) ? std::get<int64_t>(cells.row[0]) : 0;
    const auto word = cells.text("Collocate");
    if (!tokens || !union_size || !slots || !hits || !o || !f || !word) return {};
    // Ranks start at 1 and the basis at 0, so rank 3 reads entry 2.
    if (rank < 1 || rank > static_cast<int64_t>(table.basis.per_row.size())) return {};
    // The formulas below need these above 0: o stands in a logarithm and under a root, T is a
    // divisor, and S and f make E positive.
    if (*tokens <= 0 || *slots <= 0 || *o <= 0 || *f <= 0) return {};
    const CollocationCounts k{
        *o, *f, *hits, *slots, *tokens, *union_size, table.basis.per_row[static_cast<size_t>(rank - 1)]};
    // Counts that no corpus can give (a damaged record) explain nothing.
    if (k.a() < 0 || k.b() < 0 || k.c() < 0 || k.d() < 0 || *hits < 0) return {};
    // Based on the slots S, not on the union U. With S = 200, f = 50 and T = 10,000, E is 1, the
    // value used in the examples below.
    const double e = k.expected();
    const std::string o_s = plain(k.o), e_s = precise(e);
    Explanation out;

    ExplanationPart window{
        "Window counts, every window of every hit (a token in several windows counts in each)", {}, {}};
    window.lines = {
        "o = " + o_s + " window slots held “" + *word + "” (Co-occurrence Frequency)",
        "f = " + plain(k.f) + " tokens of the corpus are “" + *word + "” (Corpus Frequency)",
        "S = " + plain(k.slots) + " window slots fell on a token; T = " + plain(k.tokens) +
            " tokens in the corpus; node hits = " + plain(k.hits),
        "E = S × f / T = " + plain(k.slots) + " × " + plain(k.f) + " / " + plain(k.tokens) + " = " + e_s,
    };
    // With o = 8 and E = 1 this is log₂ 8 = 3; MI3 cubes o alone and gives log₂ 512 = 9, which
    // favours frequent pairs.
    if (const auto v = cells.text("MI"))
        window.lines.push_back("MI = log₂(o / E) = log₂(" + o_s + " / " + e_s + ") = " + *v);
    if (const auto v = cells.text("MI3"))
        window.lines.push_back("MI3 = log₂(o³ / E) = log₂(" + o_s + "³ / " + e_s + ") = " + *v);
    // Differs from the Z-score only in the root it divides by: for o = 8 and E = 1 the T-score is
    // 7 / √8 = 2.475 and the Z-score 7 / √1 = 7.
    if (const auto v = cells.text("T-score"))
        window.lines.push_back("T-score = (o − E) / √o = (" + o_s + " − " + e_s + ") / √" + o_s + " = " + *v);
    if (const auto v = cells.text("Z-score"))
        window.lines.push_back("Z-score = (o − E) / √E = (" + o_s + " − " + e_s + ") / √" + e_s + " = " + *v);
    // Uses neither E nor the corpus size. With o = 8, 30 node hits and f = 50 it is 14 + log₂(16 /
    // 80) = 11.678.
    if (const auto v = cells.text("logDice"))
        window.lines.push_back("logDice = 14 + log₂(2·o / (node hits + f)) = 14 + log₂(2 × " + o_s + " / (" +
                               plain(k.hits) + " + " + plain(k.f) + ")) = " + *v);
    out.push_back(std::move(window));

    // Here a can be smaller than o: a token lying in two overlapping windows adds 2 to o but only
    // 1 to a.
    const TwoByTwo t{{k.a(), k.b(), k.c(), k.d()}};
    const std::array<std::string, 2> rows{"Inside the windows", "Outside the windows"};
    const std::array<std::string, 2> columns{"“" + *word + "”", "Other tokens"};
    out.push_back(table_part("The 2×2 table: token positions, each once (the union of the windows)", t, rows, columns,
                             {"U", "T − U", "T"}));
    out.push_back(expected_part(t, rows, columns));

    ExplanationPart measures{"Scores of the 2×2 table", {}, {}};
    const std::string a_s = plain(k.a()), b_s = plain(k.b()), c_s = plain(k.c()), d_s = plain(k.d());
    // False when the windows together cover the whole corpus. The second row is then empty and c /
    // (c + d) would be 0 / 0, so both measures that compare inside with outside give a reason
    // instead of numbers.
    const bool outside = k.c() + k.d() != 0;
    // For the cells 3, 7, 17, 73 this is 3 / 10 − 17 / 90 = 0.111: the word's share inside the
    // windows less its share outside.
    if (const auto v = cells.text("Delta P"))
        measures.lines.push_back(outside ? "Delta P = a / (a + b) − c / (c + d) = " + a_s + " / " + plain(t.row(0)) +
                                               " − " + c_s + " / " + plain(t.row(1)) + " = " + *v
                                         : "Delta P = a / (a + b) − c / (c + d) = N/A, as no token lies outside the "
                                           "windows (c + d = 0)");
    // Unlike the Keyword line it shows no sign, so the value alone does not tell whether the word
    // is more or less frequent than expected.
    if (const auto v = cells.text("Log Likelihood"))
        measures.lines.push_back(
            "Log Likelihood = G² = 2 × Σ O × ln(O / E) over the cells with O > 0 = " + g2_terms(t) + " = " + *v);
    // The same smoothing as in the Keyword table, with the row totals of the 2×2 table in place of
    // T1 and T2.
    if (const auto v = cells.text("Log Ratio"))
        measures.lines.push_back(outside ? "Log Ratio = log₂(((a + 0.5) / (a + b + 1)) / ((c + 0.5) / (c + d + 1))) = "
                                           "log₂((" +
                                               plain_half(k.a()) + " / " + plain(t.row(0) + 1) + ") / (" +
                                               plain_half(k.c()) + " / " + plain(t.row(1) + 1) + ")) = " + *v
                                         : "Log Ratio = N/A, as no token lies outside the windows (c + d = 0)");
    out.push_back(std::move(measures));
    return out;
}

}  // namespace

Explanation explain_row(std::string_view action, const ResultTable& table, const Row& row) {
    // Only refers to the caller's table and row, which is enough as the explanation is built
    // before this call returns.
    const Cells cells{table.headers, row};
    if (action == "Keyword") return explain_keyword(table, cells);
    if (action == "Collocation") return explain_collocation(table, cells);
    return {};
}

}  // namespace tess
