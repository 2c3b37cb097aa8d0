#include "engine/analysis/analyze.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "engine/analysis/collocation.h"
#include "engine/analysis/concordance.h"
#include "engine/analysis/concordance_lines.h"
#include "engine/analysis/distribution.h"
#include "engine/analysis/keywords.h"
#include "engine/analysis/profile.h"
#include "engine/analysis/wordlist.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/text/casefold.h"
#include "engine/text/expression.h"
#include "engine/text/words.h"

namespace tess {

const std::vector<std::string> ACTIONS = {"Search", "List", "Collocation", "Keyword", "Vocabulary Levels",
                                          "Distribution"};

namespace {

constexpr size_t HIT_COLUMN = 2;  // "Search Term" in a concordance row (after the number and left context)

// One search of the query per document spares the tokenization of every document without a
// hit; such a document makes no line but still counts in the document indexes. Without a cache the
// token lists are needed only while their lines are cut, so one vector serves every document.
ResultTable search_with_prefilter(const Docs& docs, const AnalysisSettings& cfg, TokenCache* cache) {
    ConcordanceLines lines(cfg);
    TokenVector scratch;
    for (size_t i = 0; i < docs.size(); ++i) {
        const DocPtr& d = docs[i];
        if (!lines.compiled().search(d->text)) continue;
        if (cache) {
            TokenList tokens = cache->get(d, cfg);  // released before the next document's
            lines.add(*d, static_cast<int64_t>(i), *tokens);
        } else {
            tokenize_into(d->text, document_pattern(*d, cfg), scratch);
            lines.add(*d, static_cast<int64_t>(i), scratch);
        }
    }
    return lines.table();
}

ResultTable batch_search(const Docs& docs, const AnalysisSettings& cfg, TokenCache* cache) {
    const Prepared prepared = prepare(docs, cfg, cache);
    std::vector<Row> rows;
    std::map<int64_t, ContextRef> contexts;
    std::set<std::string> seen;
    for (const auto& item : *cfg.user_items) {
        if (!seen.insert(item).second) continue;
        AnalysisSettings one = cfg;
        one.query = item;
        one.regex = false;
        one.term_tokens = split_at_whitespace(item);
        one.user_items = std::vector<std::string>{};
        ResultTable table = concordance(prepared, one);
        for (auto& row : table.rows) {
            const int64_t own = std::get<int64_t>(row.front());
            const auto number = static_cast<int64_t>(rows.size()) + 1;
            row.front() = Cell{number};
            contexts[number] = table.contexts.at(own);
            rows.push_back(std::move(row));
        }
    }
    struct Key {
        std::string folded;
        const std::string* hit;
        int64_t number;
    };
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (const auto& row : rows) {
        const auto& hit = std::get<std::string>(row[HIT_COLUMN]);
        keys.push_back({fold_case(hit), &hit, std::get<int64_t>(row.front())});
    }
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // UTF-8 byte order is code-point order, so plain string comparison serves for the second key.
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        const Key& a = keys[x];
        const Key& b = keys[y];
        if (a.folded != b.folded) return a.folded < b.folded;
        if (*a.hit != *b.hit) return *a.hit < *b.hit;
        return a.number < b.number;
    });
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    for (size_t i : order) sorted.push_back(std::move(rows[i]));
    return result({"No.", "Left Context", "Search Term", "Right Context", "Subcorpus", "File"}, std::move(sorted),
                  "Batch search; terms sorted alphabetically. Double-click a row for the original context.",
                  std::move(contexts));
}

ResultTable run_analysis(std::string_view action, const Docs& docs, const Docs& refs, const AnalysisSettings& cfg,
                         TokenCache* cache) {
    if (std::find(ACTIONS.begin(), ACTIONS.end(), action) == ACTIONS.end())
        throw Error("\"" + std::string(action) + "\" is not an analysis this program knows.");
    if (action == "List") {
        ListCache fresh;
        return fast_list(docs, cfg, fresh);
    }
    if (action == "Search" && !cfg.has_term_tokens()) return search_with_prefilter(docs, cfg, cache);
    const Prepared prepared = prepare(docs, cfg, cache);
    if (action == "Search") return concordance(prepared, cfg);
    if (action == "Keyword") return keywords(prepared, refs, cfg);
    if (action == "Collocation") return collocations(prepared, cfg);
    if (action == "Vocabulary Levels") return profile(prepared, cfg);
    return distribution(prepared, cfg);
}

}  // namespace

ResultTable analyze(std::string_view action, const Docs& docs, const Docs& refs, const AnalysisSettings& cfg,
                    TokenCache* cache) {
    if (docs.empty()) throw Error("Import and select a working corpus first.");
    if (cfg.get_mode() != "Word") throw Error("Only word representations are supported.");
    if ((action == "Search" || action == "Collocation") && cfg.has_user_items()) return batch_search(docs, cfg, cache);
    ResultTable table = run_analysis(action, docs, refs, cfg, cache);
    filter_rows(table, cfg.get_filter(), cfg.get_case(), cfg.get_exclude());
    return table;
}

void filter_rows(ResultTable& table, const std::string& filter, bool case_sensitive, bool exclude) {
    if (filter.empty()) return;
    const RegexPtr compiled = rx(filter, case_sensitive);
    std::vector<Row> kept;
    std::string joined;
    for (auto& row : table.rows) {
        joined.clear();
        append_row_text(joined, row);
        if (compiled->search(joined) != exclude) kept.push_back(std::move(row));
    }
    table.rows = std::move(kept);
}

}  // namespace tess
