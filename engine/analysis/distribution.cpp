/*
 * Finds the hits of one search query in each prepared document and turns them into one table row
 * per document. The search node is built once and shared by the parallel loop, where each task
 * writes just the slot of its own index, so the rows need no lock and keep the documents' order.
 * Positions are binned by character length, while the frequency is taken per token.
 */
#include "engine/analysis/distribution.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/analysis/concordance.h"
#include "engine/records/format.h"
#include "engine/records/parallel.h"

namespace tess {

ResultTable distribution(const Prepared& prepared, const AnalysisSettings& cfg) {
    const SearchNode node = search_node(cfg);
    std::vector<std::string> headers{"Subcorpus", "File", "Tokens", "Hits", "Per Million Tokens"};
    for (int lower = 0; lower < 100; lower += 10)
        headers.push_back(std::to_string(lower) + "\u2013" + std::to_string(lower + 10) + "%");

    std::vector<Row> rows(prepared.size());
    // Each document's row on its own: rows are made on every core, in their places.
    parallel_for(prepared.size(), [&](size_t i) {
        const auto& [doc, tokens] = prepared[i];
        const auto hits = hit_spans(*doc, *tokens, cfg, node.finder());
        // The floor of 1 keeps the division below defined for an empty document.
        const double length = static_cast<double>(std::max<int64_t>(1, doc->length()));
        std::array<int64_t, 10> tenths{};
        for (const Hit& h : hits) {
            // Quotient first, then the product, truncated: the rule the table's readers expect.
            const double share = static_cast<double>(h.start) / length;
            // In a text of length 1000 a hit starting at 250 gives 0.25, then 2.5, so it falls in
            // tenth 2; the cap keeps the index within the array.
            ++tenths[static_cast<size_t>(std::min(9.0, share * 10.0))];
        }
        const auto token_count = static_cast<int64_t>(tokens->size());
        const auto hit_count = static_cast<int64_t>(hits.size());
        Row row{doc->group, doc->name, token_count, hit_count};
        if (token_count > 0)
            row.emplace_back(
                round_half_even(static_cast<double>(hit_count) * 1'000'000.0 / static_cast<double>(token_count), 3));
        else
            row.emplace_back(int64_t{0});
        for (int64_t c : tenths) row.emplace_back(c);
        rows[i] = std::move(row);
    });
    return result(std::move(headers), std::move(rows),
                  "Files are split into 10 equal character ranges; frequency is normalized by token count.");
}

}  // namespace tess
