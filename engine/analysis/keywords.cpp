/*
 * Compares N-gram frequencies of two corpora and builds one scored row per term. The working
 * corpus is counted block by block through add, so every block must be in before table is called;
 * the reference corpus is counted inside table. That method then scores, filters, sorts and
 * formats the rows without changing the working counts, so it can run again with other references.
 */
#include "engine/analysis/keywords.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/analysis/keyword_scores.h"
#include "engine/analysis/min_freq.h"
#include "engine/counting/count_table.h"
#include "engine/counting/ngrams.h"
#include "engine/counting/term_index.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/text/token_values.h"

namespace tess {

namespace {

struct KeywordRow {
    // A view, not a copy: the text behind it must live until the output row copies it.
    std::string_view term;
    KeywordCells counts;
    KeywordScores scores;
};

}  // namespace

ResultTable keywords(const Prepared& prepared, const Docs& refs, const AnalysisSettings& cfg) {
    KeywordCounts counts(cfg);
    counts.add(prepared);
    return counts.table(refs);
}

KeywordCounts::KeywordCounts(const AnalysisSettings& cfg) : cfg_(cfg) { check_mode(cfg); }

void KeywordCounts::add(const Prepared& block) {
    for (const auto& [doc, tokens] : block) {
        for_each_ngram(*tokens, *doc, cfg_, [&](std::string_view g) { working_.add(g); });
        // A document may carry no annotation, which adds nothing to the count.
        if (doc->annotation) untagged_ += doc->annotation->untagged;
    }
}

ResultTable KeywordCounts::table(const Docs& refs) const {
    const AnalysisSettings& cfg = cfg_;
    const CountTable& working = working_;
    CountTable reference;
    for (const auto& doc : refs) for_each_document_ngram(*doc, cfg, [&](std::string_view g) { reference.add(g); });
    const int64_t t1 = working.total(), t2 = reference.total();
    // Checked before any row is scored, since keyword_scores divides by both totals.
    if (t1 == 0 || t2 == 0) throw Error("Both working and reference corpora must contain tokens.");

    std::vector<KeywordRow> rows;
    rows.reserve(working.size() + reference.size());
    auto add = [&](std::string_view term, int64_t a, int64_t c) {
        // Rows under the minimum frequency are no tests of this table: Bonferroni's m leaves them out.
        if (!reaches_min_freq(a, cfg)) return;
        const KeywordCells counts{a, c, t1, t2};
        rows.push_back({term, counts, keyword_scores(counts)});
    };
    // Terms of the working corpus come first, including those the reference corpus lacks, which
    // get c = 0.
    for (size_t i = 0; i < working.size(); ++i)
        add(working.term(i), working.count_at(i), reference.count(working.term(i)));
    // Terms already added above are skipped, so no term gets two rows. The rest have a = 0, so a
    // minimum frequency of 1 or more drops them all, however common they are in the reference
    // corpus.
    for (size_t i = 0; i < reference.size(); ++i)
        if (working.count(reference.term(i)) == 0) add(reference.term(i), 0, reference.count_at(i));
    std::sort(rows.begin(), rows.end(), [](const KeywordRow& x, const KeywordRow& y) {
        const double gx = x.scores.signed_g2, gy = y.scores.signed_g2;
        // Scores are compared as rounded, so values that agree to 6 places fall back to the term.
        // Terms are unique, which makes the order complete although std::sort is not stable.
        return gx != gy ? gx > gy : x.term < y.term;
    });

    const bool extra = cfg.get_extra_stats();
    // Taken only once all rows are in, because each corrected p depends on the final number of
    // rows: p = 0.01 among 3 rows becomes 0.03.
    const auto tests = static_cast<int64_t>(rows.size());
    std::vector<Row> out;
    out.reserve(rows.size());
    for (const auto& [term, k, s] : rows) {
        Row& row = out.emplace_back(Row{std::string(term), k.a, k.c, s.signed_g2, s.chi2, s.log_ratio});
        if (extra) {
            row.emplace_back(s.p);
            row.emplace_back(bonferroni(s.p_exact, tests));
            row.push_back(s.percent_diff);
            row.emplace_back(s.bic);
        }
    }
    std::vector<std::string> headers{"Term",           "Frequency",    "Reference Frequency",
                                     "Signed G\u00B2", "\u03C7\u00B2", "Log ratio"};
    // These four must follow the order in which the extra cells were appended to each row.
    if (extra) headers.insert(headers.end(), {"p", "Bonferroni p", "%DIFF", "BIC"});
    std::string note = "Target N-grams=" + with_thousands(t1) + "; reference N-grams=" + with_thousands(t2) +
                       ". G\u00B2 uses the full 2\u00D72 table; negative values indicate underuse. Log ratio adds "
                       "0.5 to each cell.";
    note += count_by_note(untagged_ + untagged_tokens(refs), cfg);
    ResultTable table = result(std::move(headers), std::move(out), std::move(note));
    table.basis.totals = {{"T1", t1}, {"T2", t2}, {"m", tests}};
    return table;
}

}  // namespace tess
