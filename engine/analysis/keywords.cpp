#include "engine/analysis/keywords.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/analysis/g2.h"
#include "engine/counting/count_table.h"
#include "engine/counting/ngrams.h"
#include "engine/counting/term_index.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/text/token_values.h"

namespace tess {

namespace {

constexpr int PLACES = 6;

struct KeywordRow {
    std::string_view term;
    int64_t a, c;
    double signed_g2;
    Cell chi2;
    double log_ratio;
};

KeywordRow score(std::string_view term, int64_t a, int64_t c, int64_t t1, int64_t t2) {
    const int64_t b = t1 - a, d = t2 - c;
    // Real arithmetic throughout: the integer products overflow 64 bits for realistic corpora.
    const double da = static_cast<double>(a), db = static_cast<double>(b);
    const double dc = static_cast<double>(c), dd = static_cast<double>(d);
    const double dt1 = static_cast<double>(t1), dt2 = static_cast<double>(t2);
    const double direction = da / dt1 >= dc / dt2 ? 1.0 : -1.0;
    KeywordRow row{term, a, c, round_half_even(direction * g2({a, b, c, d}), PLACES), int64_t{0}, 0.0};
    const double denominator = (da + db) * (dc + dd) * (da + dc) * (db + dd);
    if (denominator != 0) {
        const double cross = da * dd - db * dc;
        row.chi2 = round_half_even((da + db + dc + dd) * cross * cross / denominator, PLACES);
    }
    row.log_ratio = round_half_even(std::log2(((da + 0.5) / (dt1 + 1)) / ((dc + 0.5) / (dt2 + 1))), PLACES);
    return row;
}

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
        if (doc->annotation) untagged_ += doc->annotation->untagged;
    }
}

ResultTable KeywordCounts::table(const Docs& refs) const {
    const AnalysisSettings& cfg = cfg_;
    const CountTable& working = working_;
    CountTable reference;
    for (const auto& doc : refs) for_each_document_ngram(*doc, cfg, [&](std::string_view g) { reference.add(g); });
    const int64_t t1 = working.total(), t2 = reference.total();
    if (t1 == 0 || t2 == 0) throw Error("Both working and reference corpora must contain tokens.");

    std::vector<KeywordRow> rows;
    rows.reserve(working.size() + reference.size());
    for (size_t i = 0; i < working.size(); ++i)
        rows.push_back(score(working.term(i), working.count_at(i), reference.count(working.term(i)), t1, t2));
    for (size_t i = 0; i < reference.size(); ++i)
        if (working.count(reference.term(i)) == 0)
            rows.push_back(score(reference.term(i), 0, reference.count_at(i), t1, t2));
    std::sort(rows.begin(), rows.end(), [](const KeywordRow& x, const KeywordRow& y) {
        return x.signed_g2 != y.signed_g2 ? x.signed_g2 > y.signed_g2 : x.term < y.term;
    });

    std::vector<Row> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(Row{std::string(r.term), r.a, r.c, r.signed_g2, r.chi2, r.log_ratio});
    std::string note = "Target N-grams=" + with_thousands(t1) + "; reference N-grams=" + with_thousands(t2) +
                       ". G\u00B2 uses the full 2\u00D72 table; negative values indicate underuse. Log ratio adds "
                       "0.5 to each cell.";
    note += untagged_note(untagged_ + untagged_tokens(refs), cfg);
    return result({"Term", "Frequency", "Reference Frequency", "Signed G\u00B2", "\u03C7\u00B2", "Log ratio"},
                  std::move(out), std::move(note));
}

}  // namespace tess
