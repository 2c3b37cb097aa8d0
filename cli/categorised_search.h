#pragma once
#include <string>

#include "corpora.h"
#include "engine/analysis/search_lines.h"
#include "engine/records/result.h"
#include "engine/records/settings.h"
#include "streamed_list.h"

namespace cli {

// Whether `action` under `cfg` is a search over a project whose lines have categories: then its
// table takes the "Category" column.
bool categorised_search_wanted(const std::string& action, const tess::AnalysisSettings& cfg, const Corpora& corpora);

// That search: the table `analyze` gives, with each line's category (its name, or an empty text)
// in a "Category" column after the others when any printed line has one, and exactly the table
// `analyze` gives when none has. The row filter reads the category too, as the window's filter
// reads the column it shows (a batch search filters nothing, as ever). The lines are held as their
// places in the texts, 28 bytes a line, and cut again as they are written, since the column is
// known to be wanted only once every line has been looked at. Rows are formatted by `format` and
// handed to `write` a piece at a time after the headers; the table returned holds the headers and
// the note, which ends with the counts of the lines printed in each category.
tess::ResultTable categorised_search(const std::string& action, const Corpora& corpora, tess::AnalysisSettings cfg,
                                     const tess::RowFormat& format, const HeadersWrite& headers,
                                     const tess::RowsWrite& write);

}  // namespace cli
