// The explanation of a List row's dispersion, from the counts per text in the list cache.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/analysis/dispersion.h"
#include "engine/analysis/explain.h"
#include "engine/analysis/explain_text.h"
#include "engine/analysis/item_text.h"
#include "engine/records/errors.h"

namespace tess {

namespace {

// An upper limit: texts without the term never get a row of their own, even when fewer than this
// many hold it.
constexpr size_t TEXTS_SHOWN = 20;
// Cancellation is asked before each block, and a block's count tables are let go before the next
// is fetched, so this bounds both the wait and the tables held here.
constexpr size_t TEXTS_PER_BLOCK = 256;

// The settings under which the row's term is counted: an included user item of another length
// than N is counted among the N-grams of its own length, as the list counted it.
AnalysisSettings counted_as(const AnalysisSettings& cfg, std::string_view term) {
    // Works on a copy in which at most n changes, so the other settings that shape the counting
    // stay those of the list. Excluded user items leave the length at N.
    AnalysisSettings out = cfg;
    if (!cfg.has_user_items() || cfg.get_user_exclude()) return out;
    const auto length = static_cast<int64_t>(word_count(term));
    if (length == cfg.get_n() || length == 0) return out;
    for (const auto& item : *cfg.user_items)
        if (item_text(item, cfg) == term) {
            // Set only once the term proves to be one of the user items. A term of another length
            // that matches none keeps N.
            out.n = length;
            break;
        }
    return out;
}

// The term's count and the N-grams of every text of the request, in request order. What the cache
// lacks is counted on every core, a block of texts at a time.
struct CountsPerText {
    // Parallel to the request's texts: index i is the same text in both. Sizes are always at the
    // list's own N, even when the counts are of a user item of another length.
    std::vector<int64_t> counts, sizes;
    int64_t f = 0, total = 0;  // their sums

    // Both ratios fall back to 0 on a zero sum, so the grid can be built before the caller checks
    // for f = 0 or T = 0.
    double share(int64_t size) const {
        return total > 0 ? static_cast<double>(size) / static_cast<double>(total) : 0.0;
    }
    double proportion(int64_t count) const { return f > 0 ? static_cast<double>(count) / static_cast<double>(f) : 0.0; }
    // A text shorter than N words has size 0. It still takes part in DP's sum but not in this
    // number, which decides whether DPnorm and Juilland D exist and is the n of the latter.
    int64_t texts_with_ngrams() const {
        return std::count_if(sizes.begin(), sizes.end(), [](int64_t s) { return s > 0; });
    }
};

// Fetches the tables block by block and reads two numbers from each text: its N-gram total from
// the first configuration's table and the term's count from the last one's. With a single
// configuration both come from the same table.
CountsPerText count_per_text(const Docs& docs, const AnalysisSettings& cfg, ListCache& cache, std::string_view term,
                             const CancelTest& cancelled) {
    const AnalysisSettings counted = counted_as(cfg, term);
    std::vector<AnalysisSettings> configs{cfg};
    // The second configuration is added only when the length differs, so the usual case asks for
    // one table per text.
    if (counted.get_n() != cfg.get_n()) configs.push_back(counted);
    CountsPerText out;
    out.counts.reserve(docs.size());
    out.sizes.reserve(docs.size());
    WorkerCounters workers;
    for (size_t begin = 0; begin < docs.size(); begin += TEXTS_PER_BLOCK) {
        if (cancelled && cancelled()) throw Cancelled();
        const size_t end = std::min(docs.size(), begin + TEXTS_PER_BLOCK);
        const Docs block(docs.begin() + static_cast<std::ptrdiff_t>(begin),
                         docs.begin() + static_cast<std::ptrdiff_t>(end));
        const std::vector<TermCountsPtr> tables = cache.get_block(block, configs, workers, cancelled);
        // Looked up after the block's tables are there, and again for every block, so that a term
        // entering the dictionary only while this block is counted is still found.
        const uint32_t id = cache.dictionary().find(term);
        for (size_t i = 0; i < block.size(); ++i) {
            // The tables lie text by text, with the configurations side by side. With two
            // configurations, text 3 of the block has its size in table 6 and its count in table
            // 7.
            out.sizes.push_back(tables[i * configs.size()]->total());
            out.counts.push_back(id == TermIndex::NONE ? 0
                                                       : tables[i * configs.size() + configs.size() - 1]->count_of(id));
        }
    }
    // The typed zero makes the summing run in 64 bits; a plain 0 would sum in int.
    out.f = std::accumulate(out.counts.begin(), out.counts.end(), int64_t{0});
    out.total = std::accumulate(out.sizes.begin(), out.sizes.end(), int64_t{0});
    return out;
}

// The texts with the most occurrences first (the first TEXTS_SHOWN), the rest summed, then all.
ExplanationPart texts_part(const Docs& docs, const CountsPerText& c, std::string_view term) {
    std::vector<size_t> order(docs.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Sorts indices rather than texts, so counts, sizes and names stay aligned; stability keeps
    // ties in request order.
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return c.counts[x] > c.counts[y]; });
    ExplanationPart texts{
        "Counts per text: f_i of “" + std::string(term) + "”, the text's N-grams and its share s_i", {}, {}};
    texts.grid.push_back({"Text", "f_i", "f_i / f", "N-grams", "s_i", "f_i / N-grams"});
    size_t shown = 0;
    // The counts are in falling order, so the first 0 ends the loop. With the term in 7 of 25
    // texts, 7 rows are written and the last 18 texts are summed.
    for (; shown < order.size() && shown < TEXTS_SHOWN && c.counts[order[shown]] > 0; ++shown) {
        const size_t i = order[shown];
        const int64_t count = c.counts[i], size = c.sizes[i];
        texts.grid.push_back(
            {docs[i]->name, plain(count), significant(c.proportion(count)), plain(size), significant(c.share(size)),
             size > 0 ? significant(static_cast<double>(count) / static_cast<double>(size)) : std::string("N/A")});
    }
    // Skipped when every text has its own row. The rate column stays empty here and in the last
    // row, as the measures use the rate of each text and not a pooled one.
    if (shown < order.size()) {
        int64_t rest_count = 0, rest_size = 0;
        for (size_t k = shown; k < order.size(); ++k) {
            rest_count += c.counts[order[k]];
            rest_size += c.sizes[order[k]];
        }
        const size_t rest = order.size() - shown;
        texts.grid.push_back({"The other " + plain(static_cast<int64_t>(rest)) + (rest == 1 ? " text" : " texts"),
                              plain(rest_count), significant(c.proportion(rest_count)), plain(rest_size),
                              significant(c.share(rest_size)), ""});
    }
    texts.grid.push_back({"All texts", plain(c.f), c.f > 0 ? "1.0" : "", plain(c.total), c.total > 0 ? "1.0" : "", ""});
    return texts;
}

// DP and DPnorm, with the row's numbers put in.
void deviation_lines(const CountsPerText& c, const Dispersion& measured, std::vector<std::string>& lines) {
    // Works out the intermediate numbers only; the final values come from `measured`, so they
    // agree with the measures as rounded there. The caller has ruled out f = 0 and T = 0. Counts 3
    // and 1 in texts of 100 and 300 N-grams give proportions 0.75 and 0.25 against shares 0.25 and
    // 0.75: the sum is 1, DP is 0.5 and DPnorm is 0.5 / 0.75 = 0.6667.
    double deviation = 0, smallest = 1;
    for (size_t i = 0; i < c.counts.size(); ++i) {
        deviation += std::fabs(c.proportion(c.counts[i]) - c.share(c.sizes[i]));
        // A text without N-grams has share 0 and would make the minimum 0, turning DPnorm into
        // plain DP. Starting from 1 is enough, as no share exceeds it.
        if (c.sizes[i] > 0) smallest = std::min(smallest, c.share(c.sizes[i]));
    }
    const double dp = 0.5 * deviation;
    lines.push_back("DP = 0.5 × Σ |f_i / f − s_i| over all " + plain(static_cast<int64_t>(c.counts.size())) +
                    " texts = 0.5 × " + significant(deviation) + " = " + cell_text(measured.dp));
    // A lone text with N-grams has share 1, which would make the divisor 0.
    if (c.texts_with_ngrams() < 2)
        lines.push_back("DPnorm = DP / (1 − min s_i) = N/A, as fewer than two texts hold N-grams");
    else
        lines.push_back("DPnorm = DP / (1 − min s_i) = " + significant(dp) + " / (1 − " + significant(smallest) +
                        ") = " + cell_text(measured.dp_norm));
}

// Juilland's D, with the row's numbers put in.
std::string juilland_line(const CountsPerText& c, const Dispersion& measured) {
    const int64_t with_ngrams = c.texts_with_ngrams();
    double rate_sum = 0;
    for (size_t i = 0; i < c.counts.size(); ++i)
        if (c.sizes[i] > 0) rate_sum += static_cast<double>(c.counts[i]) / static_cast<double>(c.sizes[i]);
    if (with_ngrams < 2) return "Juilland D = N/A, as fewer than two texts hold N-grams";
    // This can happen although f is above 0: a one-word user item may occur only in texts too
    // short to hold an N-gram of the list's length. Returning here also keeps the mean from being
    // a zero divisor.
    if (rate_sum <= 0) return "Juilland D = N/A, as the term's rate is 0 in every text with N-grams";
    const double n = static_cast<double>(with_ngrams);
    const double mean = rate_sum / n;
    double squares = 0;
    for (size_t i = 0; i < c.counts.size(); ++i)
        if (c.sizes[i] > 0) {
            const double distance = static_cast<double>(c.counts[i]) / static_cast<double>(c.sizes[i]) - mean;
            squares += distance * distance;
        }
    // Divides by n, not n − 1, for the population deviation. Counts 3 and 1 in sizes 100 and 300
    // give rates 0.03 and 0.00333, mean 0.016667, σ 0.013333 and V 0.8, so D = 1 − 0.8 / √1 = 0.2.
    const double sd = std::sqrt(squares / n), variation = sd / mean;
    return "Juilland D = 1 − V / √(n − 1), over the n = " + plain(with_ngrams) +
           " texts with N-grams: mean rate μ = " + significant(mean) + ", population σ = " + significant(sd) +
           ", V = σ / μ = " + significant(variation) + "; 1 − " + significant(variation) + " / √" +
           plain(with_ngrams - 1) + " = " + cell_text(measured.juilland_d);
}

}  // namespace

Explanation explain_list_row(const Docs& docs, const AnalysisSettings& cfg, ListCache& cache, std::string_view term,
                             const CancelTest& cancelled) {
    const CountsPerText c = count_per_text(docs, cfg, cache, term, cancelled);
    // Measured from the same counts and sizes that the lines spell out, so the steps and the
    // results cannot come from different data.
    const Dispersion measured = dispersion(c.counts, c.sizes);
    ExplanationPart texts = texts_part(docs, c, term);
    ExplanationPart measures{"Dispersion", {}, {}};
    auto& lines = measures.lines;
    const auto with_counts = std::count_if(c.counts.begin(), c.counts.end(), [](int64_t n) { return n > 0; });
    lines.push_back("f = " + plain(c.f) + " in " + plain(with_counts) + " of " +
                    plain(static_cast<int64_t>(docs.size())) + " texts; T = " + plain(c.total) +
                    " N-grams in all texts, " + plain(c.texts_with_ngrams()) +
                    " texts with N-grams; s_i = N-grams of text i / T");
    // The lines that follow divide by both sums, so this must come first. A count of 0 is tested
    // first and gives the reason when both are 0.
    if (c.f == 0 || c.total == 0) {
        lines.push_back(c.f == 0 ? "DP, DPnorm and Juilland D are N/A: the term occurs in no text."
                                 : "DP, DPnorm and Juilland D are N/A: no text holds an N-gram of this length.");
        return {std::move(texts), std::move(measures)};
    }
    deviation_lines(c, measured, lines);
    lines.push_back(juilland_line(c, measured));
    return {std::move(texts), std::move(measures)};
}

}  // namespace tess
