#include "streamed_list.h"

#include "engine/analysis/analyze.h"
#include "engine/analysis/wordlist.h"
#include "engine/counting/list_cache.h"
#include "engine/records/errors.h"
#include "engine/text/expression.h"
#include "engine/text/tokenize.h"
#include "corpora.h"

namespace cli {

bool streams_list(const Options& o, const tess::AnalysisSettings& cfg) {
    if (o.action != "List" || o.project || o.subcorpora || o.save_project || !o.reference_paths.empty()) return false;
    try {
        // A faulty pattern is reported after the import's error lines, as the whole import does.
        tess::check_token_pattern(cfg);
    } catch (const tess::Error&) {
        return false;
    }
    return true;
}

tess::ResultTable list_streamed(const Options& o, const tess::AnalysisSettings& cfg, const tess::RowFormat& format,
                                const HeadersWrite& headers, const tess::RowsWrite& write) {
    // Nothing is cached for a later list, nothing remembered: the run ends with this table.
    tess::ListCache cache(0, tess::ListCache::Memo::skipped);
    tess::ListRun run(cfg, cache);
    // Each text is counted by the thread that read it, as soon as it is read.
    import_blocks(
        o, [&](tess::Docs& documents) { run.add(documents); }, [&](const tess::DocPtr& d) { run.count_ahead(*d); });
    if (run.documents() == 0) tess::check_request({}, cfg);  // says that there is no corpus
    tess::ResultTable frame = run.frame();
    const std::string& filter = cfg.get_filter();
    const tess::RegexPtr kept = filter.empty() ? nullptr : tess::rx(filter, cfg.get_case());
    headers(frame.headers);
    constexpr size_t PIECE = size_t{64} * 1024;
    std::string text, scratch;
    size_t rows = 0;
    run.each_row([&](tess::Row& row) {
        if (kept && !tess::row_kept(*kept, row, cfg.get_exclude(), scratch)) return;
        format(row, text);
        ++rows;
        if (text.size() < PIECE) return;
        write(text, rows);
        text.clear();
        rows = 0;
    });
    if (rows) write(text, rows);
    return frame;
}

}  // namespace cli
