/*
 * Merges per-document term counts and turns them into the rows of a frequency list. Merging gives
 * each term one number, which indexes the totals, the file counts and the label columns alike. The
 * overall total is summed before the rows are built, because each rate divides by it; user items
 * then decide which terms become rows.
 */
#include "wordlist.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <string>

#include "format.h"
#include "term_index.h"
#include "item_text.h"

namespace tess {

namespace {

// Per term over all documents: total count, number of files, count per subcorpus label.
struct Accumulated {
    TermIndex terms;
    std::vector<int64_t> totals;
    std::vector<int64_t> files;
    std::map<std::string, std::vector<int64_t>> by_label;  // std::string orders by code point
};

Accumulated accumulate(const DocumentCounts& counts) {
    Accumulated acc;
    for (const auto& [doc, table] : counts) {
        auto& label = acc.by_label[doc->group];
        for (size_t i = 0; i < table->size(); ++i) {
            uint32_t t = acc.terms.intern(table->term(i));
            // Relies on new terms being numbered consecutively from 0: a number equal to the size
            // is a new term, and both vectors grow together.
            if (t == acc.totals.size()) {
                acc.totals.push_back(0);
                acc.files.push_back(0);
            }
            // A column grows only when a document of its label holds a term past its end, so it
            // may stay shorter than the term index for now.
            if (t >= label.size()) label.resize(acc.terms.size(), 0);
            acc.totals[t] += table->count_at(i);
            acc.files[t] += 1;
            label[t] += table->count_at(i);
        }
    }
    // Pads the columns that missed later terms, so that the row loop can index each of them by any
    // term number.
    for (auto& [name, column] : acc.by_label) column.resize(acc.terms.size(), 0);
    return acc;
}

Cell rate(int64_t count, int64_t total) {
    // An empty total gives a rate of 0 instead of a division by zero; otherwise a count of 1 in 3
    // gives 333333.333.
    if (total == 0) return int64_t{0};
    return round_half_even(static_cast<double>(count) * 1'000'000.0 / static_cast<double>(total), 3);
}

}  // namespace

ResultTable wordlist_counts(const DocumentCounts& counts, const AnalysisSettings& cfg) {
    const int64_t n = cfg.get_n();
    const bool case_sensitive = cfg.get_case();
    const bool with_items = cfg.has_user_items();
    const bool include = with_items && !cfg.get_user_exclude();
    const Accumulated acc = accumulate(counts);

    int64_t total = 0;
    // When items select the rows, only terms of exactly n words enter the total that the rates
    // divide by.
    for (uint32_t t = 0; t < acc.totals.size(); ++t)
        if (!include || static_cast<int64_t>(word_count(acc.terms.term(t))) == n) total += acc.totals[t];

    TermIndex items;  // distinct item texts, first occurrence first
    // Items that become the same text, such as two that differ only in spacing, share one entry
    // and so give one row.
    if (with_items)
        for (const auto& item : *cfg.user_items) items.intern(item_text(item, case_sensitive));

    // Rows as (term, index into the accumulated terms or NONE for an item that occurs nowhere).
    std::vector<std::pair<std::string_view, uint32_t>> rows;
    auto count_of = [&](uint32_t t) { return t == TermIndex::NONE ? int64_t{0} : acc.totals[t]; };
    if (include) {
        for (uint32_t i = 0; i < items.size(); ++i) rows.emplace_back(items.term(i), acc.terms.find(items.term(i)));
        std::sort(rows.begin(), rows.end(), [&](const auto& x, const auto& y) {
            int64_t cx = count_of(x.second), cy = count_of(y.second);
            return cx != cy ? cx > cy : x.first < y.first;
        });
    } else {
        for (uint32_t t = 0; t < acc.terms.size(); ++t)
            if (!with_items || items.find(acc.terms.term(t)) == TermIndex::NONE) rows.emplace_back(acc.terms.term(t), t);
        // The sort must be stable: rows enter in term-number order, and equal counts have to keep
        // it.
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const auto& x, const auto& y) { return count_of(x.second) > count_of(y.second); });
    }

    std::vector<std::string> headers{"Term", "Frequency", "Per Million Frequency", "Files"};
    for (const auto& [label, column] : acc.by_label) headers.push_back(label);
    std::vector<Row> out;
    out.reserve(rows.size());
    for (const auto& [term, t] : rows) {
        Row row;
        row.reserve(headers.size());
        // Copies the term, since the view points into an index that is local to this function.
        row.emplace_back(std::string(term));
        row.emplace_back(count_of(t));
        row.push_back(rate(count_of(t), total));
        row.emplace_back(t == TermIndex::NONE ? int64_t{0} : acc.files[t]);
        for (const auto& [label, column] : acc.by_label) row.emplace_back(t == TermIndex::NONE ? int64_t{0} : column[t]);
        out.push_back(std::move(row));
    }
    std::string note = std::to_string(n) + "-gram; " + with_thousands(total) + " N-grams, " +
                       with_thousands(static_cast<int64_t>(acc.terms.size())) +
                       " types. N-grams do not span punctuation marks or line breaks and stay within files.";
    return result(std::move(headers), std::move(out), std::move(note));
}

}  // namespace tess
