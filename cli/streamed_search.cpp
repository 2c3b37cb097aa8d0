#include "streamed_search.h"

#include "engine/analysis/analyze.h"
#include "engine/analysis/concordance.h"
#include "engine/analysis/concordance_lines.h"
#include "engine/records/errors.h"
#include "engine/text/expression.h"
#include "corpora.h"

namespace cli {

bool streams_search_by_block(const Options& o, const tess::AnalysisSettings& cfg) {
    if (o.action != "Search" || o.project || o.subcorpora || o.save_project || !o.reference_paths.empty() ||
        !tess::streams_rows(o.action, cfg))
        return false;
    try {
        // A faulty request is reported after the import's error lines, as the whole import does.
        if (cfg.get_mode() != "Word") return false;
        tess::check_token_pattern(cfg);
        tess::search_node(cfg);
        if (!cfg.get_filter().empty()) tess::rx(cfg.get_filter(), cfg.get_case());
    } catch (const tess::Error&) {
        return false;
    }
    return true;
}

tess::ResultTable search_streamed(const Options& o, const tess::Docs* docs, const tess::AnalysisSettings& cfg,
                                  const tess::RowFormat& format, const HeadersWrite& headers,
                                  const tess::RowsWrite& write) {
    bool started = false;
    const auto start = [&](const std::vector<std::string>& names) {
        if (!started) headers(names);
        started = true;
    };
    const std::vector<std::string> names = tess::concordance_frame().headers;
    tess::StreamedSearch search(cfg, format, [&](std::string_view text, size_t rows) {
        start(names);
        write(text, rows);
    });
    if (docs) {
        search.add(*docs);
    } else {
        // Each text is searched by the thread that read it, as soon as it is read, and each block
        // written and let go once taken.
        import_blocks(
            o, [&](tess::Docs& documents) { search.add(documents); }, [&](const tess::DocPtr& d) { search.ahead(*d); });
    }
    tess::ResultTable table = search.finish();
    start(table.headers);
    return table;
}

}  // namespace cli
