/*
 * Gathers per-document term counts and renders them as a List table. Each add turns a table's
 * terms into dictionary ids and then into row numbers, which index the totals, file counts and
 * label columns alike. Nothing is filtered or sorted until layout picks the rows under the
 * settings; frame and each_row then render headers and cells from that layout. Dispersion has to
 * be switched on before the first add, because a document's separate counts are not kept
 * otherwise.
 */
#include "engine/analysis/wordlist.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/analysis/item_text.h"
#include "engine/analysis/min_freq.h"
#include "engine/counting/term_index.h"
#include "engine/records/format.h"

namespace tess {

namespace {

// A zero total yields an integer 0 instead of a division by zero. For example, 3 of 2,000 N-grams
// is 1500 per million.
Cell rate(int64_t count, int64_t total) {
    if (total == 0) return int64_t{0};
    return round_half_even(static_cast<double>(count) * 1'000'000.0 / static_cast<double>(total), 3);
}

}  // namespace

// Grows order_, totals_ and files_ together so that one row number fits all three; add_count has
// already stretched row_ to cover `id`.
uint32_t ListTotals::new_row(uint32_t id) {
    const auto t = static_cast<uint32_t>(order_.size());
    row_[id] = t;
    order_.push_back(id);
    totals_.push_back(0);
    files_.push_back(0);
    return t;
}

// `id_at` may intern a new term and so enlarge the dictionary during the loop, which is why
// add_count checks the size of row_ each time.
template <class Table, class Id>
void ListTotals::add_table(const Document& d, const Table& table, int64_t ngrams, Id&& id_at) {
    auto& label = by_label_[d.group];
    if (!dispersion_) {
        for (size_t i = 0; i < table.size(); ++i) add_count(label, id_at(i), table.count_at(i));
        return;
    }
    // begin_text wants the text's size before its counts, so summing them takes a pass of its own.
    if (ngrams < 0) {
        ngrams = 0;
        for (size_t i = 0; i < table.size(); ++i) ngrams += table.count_at(i);
    }
    dispersion_->begin_text(ngrams);
    for (size_t i = 0; i < table.size(); ++i) {
        const int64_t count = table.count_at(i);
        // The tally is keyed by row number, the same index as totals_, which layout hands to
        // measures.
        dispersion_->add(add_count(label, id_at(i), count), count);
    }
}

void ListTotals::add(const Document& d, const CountTable& table, int64_t ngrams) {
    // These ids belong to own_, so this overload fits only totals made by the default constructor.
    add_table(d, table, ngrams, [&](size_t i) { return own_.intern(table.term(i)); });
}

void ListTotals::add(const Document& d, const TermCounts& table, int64_t ngrams) {
    add_table(d, table, ngrams, [&](size_t i) { return table.id_at(i); });
}

// An id past the end of row_ is a term no add has reached.
uint32_t ListTotals::row_of(std::string_view text) const {
    const uint32_t id = dictionary_->find(text);
    return id < row_.size() ? row_[id] : TermIndex::NONE;
}

ListTotals::Layout ListTotals::layout(const AnalysisSettings& cfg) const {
    const int64_t n = cfg.get_n();
    const bool with_items = cfg.has_user_items();
    const bool include = with_items && !cfg.get_user_exclude();

    Layout out;
    // With included items of mixed lengths only terms of n words count: for n = 2, "of the" does
    // and "of" does not. Otherwise all terms count, even those dropped from the rows below.
    for (uint32_t t = 0; t < totals_.size(); ++t)
        if (!include || static_cast<int64_t>(word_count(term(t))) == n) out.total += totals_[t];

    if (with_items)
        for (const auto& item : *cfg.user_items) out.items.intern(item_text(item, cfg));

    auto& rows = out.rows;
    if (include) {
        for (uint32_t i = 0; i < out.items.size(); ++i) rows.emplace_back(out.items.term(i), row_of(out.items.term(i)));
        // Item texts are distinct, so comparing them settles every tie and the order is fixed
        // without a stable sort.
        std::sort(rows.begin(), rows.end(), [&](const auto& x, const auto& y) {
            int64_t cx = count_of(x.second), cy = count_of(y.second);
            return cx != cy ? cx > cy : x.first < y.first;
        });
    } else {
        rows.reserve(order_.size());
        for (uint32_t t = 0; t < order_.size(); ++t)
            if (reaches_min_freq(totals_[t], cfg) && (!with_items || out.items.find(term(t)) == TermIndex::NONE))
                rows.emplace_back(term(t), t);
        // Stability keeps first-counted order among equals: counts 5, 9, 5 come out as rows 1, 0,
        // 2.
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const auto& x, const auto& y) { return count_of(x.second) > count_of(y.second); });
    }
    out.extra = cfg.get_extra_stats();
    if (out.extra) {
        if (!dispersion_) throw std::logic_error("A list's dispersion was not gathered.");
        // Measured for every accumulated term, so a row number still finds its entry after
        // filtering and sorting.
        out.spread = dispersion_->measures(totals_);
    }
    return out;
}

ResultTable ListTotals::frame(const AnalysisSettings& cfg) const { return frame(cfg, layout(cfg)); }

ResultTable ListTotals::frame(const AnalysisSettings& cfg, const Layout& layout) const {
    // The rows carry their own rank in front ("No." becomes "Rank" in result()), so no row has to
    // make room for it afterwards.
    std::vector<std::string> headers{"No.", "Term", "Frequency", "Per Million Frequency", "Files"};
    // each_row walks the same map, which keeps cells under their headers.
    for (const auto& [label, column] : by_label_) headers.push_back(label);
    if (cfg.get_extra_stats()) headers.insert(headers.end(), {"DP", "DPnorm", "Juilland D"});
    std::string note = std::to_string(cfg.get_n()) + "-gram; " + with_thousands(layout.total) + " N-grams, " +
                       with_thousands(static_cast<int64_t>(order_.size())) +
                       " types. N-grams do not span punctuation marks or line breaks and stay within files.";
    return result(std::move(headers), {}, std::move(note));
}

void ListTotals::each_row(const Layout& layout, const std::function<void(Row&)>& take) const {
    // A label column is only as long as the terms seen up to that label's last document.
    auto label_count = [](const std::vector<int64_t>& column, uint32_t t) {
        return t < column.size() ? column[t] : int64_t{0};
    };
    const bool extra = layout.extra;
    const Dispersion absent{std::string("N/A"), std::string("N/A"), std::string("N/A")};
    Row row;
    int64_t rank = 1;
    for (const auto& [term, t] : layout.rows) {
        // `take` may have moved the row away, so it is emptied and given room again: with two
        // labels, 5 + 2 + 3 cells.
        row.clear();
        row.reserve(5 + by_label_.size() + 3);
        row.emplace_back(rank++);
        row.emplace_back(std::string(term));
        row.emplace_back(count_of(t));
        row.push_back(rate(count_of(t), layout.total));
        row.emplace_back(t == TermIndex::NONE ? int64_t{0} : files_[t]);
        for (const auto& [label, column] : by_label_) row.emplace_back(label_count(column, t));
        if (extra) {
            const Dispersion& d = t == TermIndex::NONE ? absent : layout.spread[t];
            row.push_back(d.dp);
            row.push_back(d.dp_norm);
            row.push_back(d.juilland_d);
        }
        take(row);
    }
}

void ListTotals::each_row(const AnalysisSettings& cfg, const std::function<void(Row&)>& take) const {
    each_row(layout(cfg), take);
}

ResultTable ListTotals::table(const AnalysisSettings& cfg) const {
    // One layout serves both frame and rows, so selecting and sorting happen once.
    const Layout rows = layout(cfg);
    ResultTable table = frame(cfg, rows);
    table.rows.reserve(rows.rows.size());
    each_row(rows, [&](Row& row) { table.rows.push_back(std::move(row)); });
    return table;
}

ResultTable wordlist_counts(const DocumentCounts& counts, const AnalysisSettings& cfg) {
    ListTotals totals;
    if (cfg.get_extra_stats()) totals.gather_dispersion();
    const bool include = cfg.has_user_items() && !cfg.get_user_exclude();
    for (const auto& [doc, table] : counts) {
        // Combined tables hold the included items of other lengths too, which are no N-grams of
        // the list's length.
        int64_t ngrams = -1;
        // If "of the" occurs 3 times and "of" 7 times, n = 2 gives 3.
        if (include) {
            ngrams = 0;
            for (size_t i = 0; i < table->size(); ++i)
                if (static_cast<int64_t>(word_count(table->term(i))) == cfg.get_n()) ngrams += table->count_at(i);
        }
        totals.add(*doc, *table, ngrams);
    }
    return totals.table(cfg);
}

}  // namespace tess
