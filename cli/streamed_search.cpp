#include "streamed_search.h"

#include <iostream>

#include "engine/analysis/analyze.h"
#include "engine/analysis/concordance.h"
#include "engine/analysis/concordance_lines.h"
#include "engine/files/import.h"
#include "engine/records/errors.h"
#include "engine/text/expression.h"
#include "engine/text/shown_text.h"

namespace cli {

bool streams_search_by_block(const Options& o, const tess::AnalysisSettings& cfg) {
    if (o.action != "Search" || o.project || o.subcorpora || o.save_project || !o.reference_paths.empty() ||
        !tess::streams_rows(o.action, cfg))
        return false;
    try {
        // A faulty request is reported after the import's error lines, as the whole import does.
        if (cfg.get_mode() != "Word") return false;
        tess::check_token_pattern(cfg);
        tess::query(cfg);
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
    } else if (!o.paths.empty()) {
        // Blocks of the import are searched a few at a time, so each round of the threads has work
        // enough to outweigh its start.
        constexpr size_t SEARCH_BYTES = size_t{32} << 20;
        tess::Docs held;
        size_t bytes = 0;
        tess::import_paths_by_block(o.paths, {o.encoding, tess::EncodingChooser::CommandLine}, o.annotation, {}, 0, {},
                                    [&](tess::ImportResult& block) {
                                        for (const auto& line : block.errors)
                                            std::cerr << tess::shown_text(line) << '\n';
                                        for (const auto& line : block.notices)
                                            std::cerr << tess::shown_text(line) << '\n';
                                        for (auto& d : block.documents) {
                                            bytes += d->text.size();
                                            held.push_back(std::move(d));
                                        }
                                        if (bytes < SEARCH_BYTES) return;
                                        search.add(held);
                                        held.clear();
                                        bytes = 0;
                                    });
        search.add(held);
    }
    tess::ResultTable table = search.finish();
    start(table.headers);
    return table;
}

}  // namespace cli
