/*
 * Turns a request (action name, documents, settings) into one result table. Whole requests pass
 * through run, which checks them, lets search_route decide whether a search serves them, hands the
 * rest to the counting analyses, and adds the notes. StreamedSearch gives a search's table for
 * documents that come in runs: ahead is optional, add takes each run in order and finish comes
 * last, with counters carried between the add calls so that the note covers them all.
 */
#include "engine/analysis/analyze.h"

#include <algorithm>
#include <cassert>

#include "engine/analysis/batch_search.h"
#include "engine/analysis/collocation.h"
#include "engine/analysis/concordance.h"
#include "engine/analysis/concordance_lines.h"
#include "engine/analysis/concordance_source.h"
#include "engine/analysis/distribution.h"
#include "engine/analysis/keywords.h"
#include "engine/analysis/min_freq.h"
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

ResultTable run_analysis(std::string_view action, const Docs& docs, const Docs& refs, const AnalysisSettings& cfg,
                         TokenCache* cache, const ProgressReport& progress) {
    // The last return of this function takes whatever name no branch claimed, so an unknown name
    // has to stop here or it would come out as a distribution.
    if (std::find(ACTIONS.begin(), ACTIONS.end(), action) == ACTIONS.end())
        throw Error("\"" + std::string(action) + "\" is not an analysis this program knows.");
    if (action == "List") {
        ListCache fresh(0, ListCache::Memo::skipped);
        return fast_list(docs, cfg, fresh, {}, progress);
    }
    // A missing or faulty query, and what counts by tag without tags, are reported before any text
    // is tokenized.
    if (action == "Collocation" || action == "Distribution") search_node(cfg);
    if (action == "Collocation" || action == "Keyword") check_tagged(docs, cfg);
    // Only Keyword reads the reference texts, in counts.table below; untagged ones must not fail a
    // Collocation.
    if (action == "Keyword") check_tagged(refs, cfg);
    // These two read each document once, so they take the texts tokenized a block at a time.
    if (action == "Keyword") {
        KeywordCounts counts(cfg);
        prepare_by_block(docs, cfg, cache, progress, [&](const Prepared& block) { counts.add(block); });
        return counts.table(refs);
    }
    if (action == "Collocation") {
        Collocations counts(cfg);
        prepare_by_block(docs, cfg, cache, progress, [&](const Prepared& block) { counts.add(block); });
        return counts.table();
    }
    // Held whole, unlike the blocks above: the tokens of every document are in memory together
    // while the table is made.
    const Prepared prepared = prepare(docs, cfg, cache, progress);
    if (action == "Vocabulary Levels") return profile(prepared, cfg);
    return distribution(prepared, cfg);
}

ResultTable search_table(SearchRoute route, SearchOutput output, const Docs& docs, const AnalysisSettings& cfg,
                         TokenCache* cache, const ProgressReport& progress, const RowStream* stream) {
    if (route == SearchRoute::batch) return batch_search(docs, cfg, cache, progress);
    // An empty or faulty query fails before anything is tokenized.
    const SearchNode node = search_node(cfg);
    const HitFinder compiled = node.finder();
    if (output == SearchOutput::stream) {
        // Only search_streamed passes a stream; the other entry points leave it null and ask for
        // another output.
        assert(stream);
        stream_lines(docs, cfg, compiled, *stream);
        return concordance_frame();
    }
    if (output == SearchOutput::places) {
        std::vector<LinePlace> places;
        for_each_line_place(
            docs, cfg, route, compiled, cache, [&](const Document&, const LinePlace& p) { places.push_back(p); },
            progress);
        ResultTable table = concordance_frame();
        // The lines live in the source, not in table.rows, so filter_rows would find nothing to
        // test here; this output is for searches without a filter.
        table.source = std::make_shared<const ConcordanceSource>(docs, std::move(places), cfg.get_show_tags());
        return table;
    }
    ConcordanceLines lines(cfg);
    for_each_line_place(
        docs, cfg, route, compiled, cache, [&](const Document& d, const LinePlace& p) { lines.add_place(d, p); },
        progress);
    ResultTable table = lines.table();
    filter_rows(table, cfg.get_filter(), cfg.get_case(), cfg.get_exclude());
    return table;
}

// Every entry point's one road: the request checked, the route and output chosen, the note added.
ResultTable run(std::string_view action, const Docs& docs, const Docs& refs, const AnalysisSettings& cfg,
                TokenCache* cache, const ProgressReport& progress, SearchOutput wanted,
                const RowStream* stream = nullptr) {
    check_request(docs, cfg);
    ResultTable table;
    const auto route = search_route(action, cfg);
    if (route) {
        // `wanted` is a wish: search_output settles the form from the route and the settings, and
        // may answer with another one.
        table = search_table(*route, search_output(*route, cfg, wanted), docs, cfg, cache, progress, stream);
    } else {
        table = run_analysis(action, docs, refs, cfg, cache, progress);
        filter_rows(table, cfg.get_filter(), cfg.get_case(), cfg.get_exclude());
    }
    // The list adds these sentences itself, as the window runs it without this entry point.
    if (action != "List") {
        // Keyword tokenizes the reference texts too, so its note has to speak of both corpora.
        Docs analysed = docs;
        if (action == "Keyword") analysed.insert(analysed.end(), refs.begin(), refs.end());
        table.note += tokenization_notes(analysed, cfg);
        // A collocation served as a batch search has no frequencies to leave rows out by.
        if (!route && (action == "Keyword" || action == "Collocation")) table.note += min_freq_note(cfg);
    }
    return table;
}

}  // namespace

void check_request(const Docs& docs, const AnalysisSettings& cfg) {
    // Tested first, so a missing corpus is reported ahead of faulty settings;
    // StreamedSearch::finish relies on this throw when it passes no documents.
    if (docs.empty()) throw Error("Import and select a working corpus first.");
    check_mode(cfg);
    check_token_pattern(cfg);
}

void check_token_queries(std::string_view action, const AnalysisSettings& cfg) {
    if (!cfg.get_token_query()) return;
    const auto route = search_route(action, cfg);
    if (route == SearchRoute::batch) {
        // The compiled queries are dropped: only the failure matters here. Blank and repeated
        // items are skipped, as in the batch search itself.
        item_token_queries(cfg);
        return;
    }
    // Any other search reads the one query, as do Collocation and Distribution. The remaining
    // actions have none, so a faulty query left in the settings does not stop them.
    if (route || action == "Collocation" || action == "Distribution") token_query_of(cfg);
}

ResultTable analyze(std::string_view action, const Docs& docs, const Docs& refs, const AnalysisSettings& cfg,
                    TokenCache* cache, const ProgressReport& progress) {
    return run(action, docs, refs, cfg, cache, progress, SearchOutput::rows);
}

ResultTable analyze_with_places(std::string_view action, const Docs& docs, const Docs& refs,
                                const AnalysisSettings& cfg, TokenCache* cache, const ProgressReport& progress) {
    return run(action, docs, refs, cfg, cache, progress, SearchOutput::places);
}

bool streams_rows(std::string_view action, const AnalysisSettings& cfg) {
    const auto route = search_route(action, cfg);
    // Puts the same question to search_output as run does, so this answer and the output run picks
    // agree.
    return route && search_output(*route, cfg, SearchOutput::stream) == SearchOutput::stream;
}

ResultTable search_streamed(const Docs& docs, const AnalysisSettings& cfg, const RowFormat& format,
                            const RowsWrite& write) {
    assert(streams_rows("Search", cfg));
    const RowStream stream{format, write};
    return run("Search", docs, {}, cfg, nullptr, {}, SearchOutput::stream, &stream);
}

StreamedSearch::StreamedSearch(const AnalysisSettings& cfg, const RowFormat& format, const RowsWrite& write)
    : cfg_(cfg), stream_{format, write} {
    assert(streams_rows("Search", cfg));
    // Made at once when the query and the filter compile, so that documents can be searched
    // ahead as they are read; otherwise the first add fails where analyze would.
    try {
        node_ = search_node(cfg_);
        lines_ = std::make_unique<LineStream>(cfg_, node_.finder(), stream_);
    } catch (const Error&) {
        // A null lines_ is the mark the other methods read: ahead then does nothing, and add
        // builds again and lets the error out. node_ is cleared too, as it may have been set
        // before a later step threw.
        node_ = {};
        lines_ = nullptr;
    }
}

StreamedSearch::~StreamedSearch() = default;

void StreamedSearch::ahead(const Document& d) {
    if (lines_) lines_->ahead(d);
}

void StreamedSearch::add(const Docs& docs) {
    // An empty run is no error by itself, though check_request would call it a missing corpus;
    // finish decides once all runs are in.
    if (docs.empty()) return;
    if (!checked_) {
        check_request(docs, cfg_);
        checked_ = true;
    }
    // Repeats the step that failed in the constructor, now uncaught. Coming after check_request,
    // it keeps the order of failures in run: corpus, representation, token pattern, then query.
    if (!lines_) {
        node_ = search_node(cfg_);
        lines_ = std::make_unique<LineStream>(cfg_, node_.finder(), stream_);
    }
    lines_->add(docs);
    documents_ += static_cast<int64_t>(docs.size());
    counts_ += tokenization_counts(docs, cfg_);
}

ResultTable StreamedSearch::finish() {
    if (documents_ == 0) check_request({}, cfg_);  // says that there is no corpus
    ResultTable table = concordance_frame();
    // Worded once from the summed counts; a note made in each add would repeat its sentences run
    // by run.
    table.note += tokenization_notes(counts_);
    return table;
}

void filter_rows(ResultTable& table, const std::string& filter, bool case_sensitive, bool exclude) {
    if (filter.empty()) return;
    const RegexPtr compiled = rx(filter, case_sensitive);
    std::vector<Row> kept;
    std::string joined;
    // Kept rows move over unchanged and in order: of rows numbered 1, 2 and 3, dropping the second
    // leaves 1 and 3.
    for (auto& row : table.rows)
        if (row_kept(*compiled, row, exclude, joined)) kept.push_back(std::move(row));
    table.rows = std::move(kept);
}

bool row_kept(const Regex& filter, const Row& row, bool exclude, std::string& scratch) {
    scratch.clear();
    append_row_text(scratch, row);
    // Found with exclude off gives true != false, kept; found with exclude on gives true != true,
    // dropped; not found with exclude on gives false != true, kept.
    return filter.search(scratch) != exclude;
}

}  // namespace tess
