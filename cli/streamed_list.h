#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/analysis/search_lines.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "options.h"

namespace cli {

// Whether the options ask for a list that can be counted while the texts are read, a block at a
// time, dropping each block once counted: a list of PATHs, with nothing that needs every text at
// once (a project, --subcorpora, --save-project, --reference) and a token pattern that works.
bool streams_list(const Options& o, const tess::AnalysisSettings& cfg);

// Writes a table's headers, once before any row.
using HeadersWrite = std::function<void(const std::vector<std::string>&)>;

// That list: the table `analyze` gives for "List" over the imported PATHs, filter included, with
// the same error lines on standard error in the same order, while peak memory stays near one
// block of texts and the list's own counts instead of every text. The rows are not gathered: each
// is formatted by `format` and the text handed to `write` a piece at a time, after the headers;
// the table returned holds the headers and the note. Throws tess::Error as `analyze` would,
// before the headers.
tess::ResultTable list_streamed(const Options& o, const tess::AnalysisSettings& cfg, const tess::RowFormat& format,
                                const HeadersWrite& headers, const tess::RowsWrite& write);

}  // namespace cli
