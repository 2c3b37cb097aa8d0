#include "engine/analysis/analyze.h"

#include <algorithm>

#include "engine/analysis/batch_search.h"
#include "engine/analysis/collocation.h"
#include "engine/analysis/concordance.h"
#include "engine/analysis/concordance_lines.h"
#include "engine/analysis/concordance_source.h"
#include "engine/analysis/distribution.h"
#include "engine/analysis/keywords.h"
#include "engine/analysis/pattern_note.h"
#include "engine/analysis/profile.h"
#include "engine/analysis/search_lines.h"
#include "engine/analysis/wordlist.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/text/expression.h"
#include "engine/text/token_values.h"

namespace tess {

const std::vector<std::string> ACTIONS = {"Search",      "List", "Collocation", "Keyword", "Vocabulary Levels",
                                          "Distribution"};

namespace {

// One search of the query per document spares the tokenization of every document without a
// hit; such a document makes no line but still counts in the document indexes.
ResultTable search_with_prefilter(const Docs& docs, const AnalysisSettings& cfg, TokenCache* cache,
                                  const ProgressReport& progress) {
    ConcordanceLines lines(cfg);
    for_each_line_place(
        docs, cfg, lines.compiled(), cache,
        [&](const Document& d, const LinePlace& place) { lines.add_place(d, place); }, progress);
    return lines.table();
}

ResultTable run_analysis(std::string_view action, const Docs& docs, const Docs& refs, const AnalysisSettings& cfg,
                         TokenCache* cache, const ProgressReport& progress) {
    if (std::find(ACTIONS.begin(), ACTIONS.end(), action) == ACTIONS.end())
        throw Error("\"" + std::string(action) + "\" is not an analysis this program knows.");
    if (action == "List") {
        ListCache fresh(0, ListCache::Memo::skipped);
        return fast_list(docs, cfg, fresh, {}, progress);
    }
    if (action == "Search" && !cfg.has_term_tokens()) return search_with_prefilter(docs, cfg, cache, progress);
    // What counts by tag needs tags: checked before any text is tokenized.
    if (action == "Collocation") check_tagged(docs, cfg);
    if (action == "Keyword") {
        check_tagged(docs, cfg);
        check_tagged(refs, cfg);
    }
    // A missing or faulty query is reported before any text is tokenized.
    if (action == "Search" || action == "Collocation" || action == "Distribution") query(cfg);
    const Prepared prepared = prepare(docs, cfg, cache, progress);
    if (action == "Search") return concordance(prepared, cfg);
    if (action == "Keyword") return keywords(prepared, refs, cfg);
    if (action == "Collocation") return collocations(prepared, cfg);
    if (action == "Vocabulary Levels") return profile(prepared, cfg);
    return distribution(prepared, cfg);
}

// The places of a search's lines, in the order `concordance` numbers them.
std::vector<LinePlace> search_places(const Docs& docs, const AnalysisSettings& cfg, TokenCache* cache,
                                     const ProgressReport& progress) {
    ConcordanceLines lines(cfg);  // compiles the query before anything is tokenized
    std::vector<LinePlace> places;
    if (!cfg.has_term_tokens()) {
        for_each_line_place(
            docs, cfg, lines.compiled(), cache, [&](const Document&, const LinePlace& p) { places.push_back(p); },
            progress);
        return places;
    }
    for_each_prepared_place(prepare(docs, cfg, cache, progress), cfg, lines.compiled(),
                            [&](const Document&, const LinePlace& p) { places.push_back(p); });
    return places;
}

}  // namespace

void check_request(const Docs& docs, const AnalysisSettings& cfg) {
    if (docs.empty()) throw Error("Import and select a working corpus first.");
    check_mode(cfg);
    check_token_pattern(cfg);
}

ResultTable analyze_with_places(std::string_view action, const Docs& docs, const Docs& refs,
                                const AnalysisSettings& cfg, TokenCache* cache, const ProgressReport& progress) {
    if (action != "Search" || cfg.has_user_items() || !cfg.get_filter().empty())
        return analyze(action, docs, refs, cfg, cache, progress);
    check_request(docs, cfg);
    ResultTable table = concordance_frame();
    table.source =
        std::make_shared<const ConcordanceSource>(docs, search_places(docs, cfg, cache, progress), cfg.get_show_tags());
    table.note += english_pattern_note(docs, cfg);
    return table;
}

ResultTable analyze(std::string_view action, const Docs& docs, const Docs& refs, const AnalysisSettings& cfg,
                    TokenCache* cache, const ProgressReport& progress) {
    check_request(docs, cfg);
    if ((action == "Search" || action == "Collocation") && cfg.has_user_items()) {
        ResultTable table = batch_search(docs, cfg, cache, progress);
        table.note += english_pattern_note(docs, cfg);
        return table;
    }
    ResultTable table = run_analysis(action, docs, refs, cfg, cache, progress);
    filter_rows(table, cfg.get_filter(), cfg.get_case(), cfg.get_exclude());
    // The list adds this sentence itself, as the window runs it without this entry point.
    if (action != "List") {
        Docs analysed = docs;
        if (action == "Keyword") analysed.insert(analysed.end(), refs.begin(), refs.end());
        table.note += english_pattern_note(analysed, cfg);
    }
    return table;
}

void filter_rows(ResultTable& table, const std::string& filter, bool case_sensitive, bool exclude) {
    if (filter.empty()) return;
    const RegexPtr compiled = rx(filter, case_sensitive);
    std::vector<Row> kept;
    std::string joined;
    for (auto& row : table.rows)
        if (row_kept(*compiled, row, exclude, joined)) kept.push_back(std::move(row));
    table.rows = std::move(kept);
}

bool row_kept(const Regex& filter, const Row& row, bool exclude, std::string& scratch) {
    scratch.clear();
    append_row_text(scratch, row);
    return filter.search(scratch) != exclude;
}

}  // namespace tess
