#pragma once
#include "engine/analysis/search_lines.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "engine/text/document.h"
#include "options.h"
#include "streamed_list.h"

namespace cli {

// Whether the options ask for a plain search that can run while the texts are read, a block at a
// time, dropping each block once its lines are written: a search of PATHs, with nothing that needs
// every text at once (a project, --subcorpora, --save-project, --reference) and a request that
// cannot fail (its query, filter and token pattern work), so that no failure comes later than the
// whole import would have let it come.
bool streams_search_by_block(const Options& o, const tess::AnalysisSettings& cfg);

// The rows of a plain search, written as they are found, so that one with millions of lines never
// holds them all: over `docs` when given, otherwise over the PATHs imported a block at a time (their
// error lines on standard error as each block is read). The headers wait for the first row, since a
// faulty request fails before any. Gives the table's headers and note; throws tess::Error as
// `analyze` would.
tess::ResultTable search_streamed(const Options& o, const tess::Docs* docs, const tess::AnalysisSettings& cfg,
                                  const tess::RowFormat& format, const HeadersWrite& headers,
                                  const tess::RowsWrite& write);

}  // namespace cli
