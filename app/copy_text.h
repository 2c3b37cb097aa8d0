#pragma once
#include <QString>
#include <string>
#include <vector>

#include "engine/records/result.h"

namespace app {

// Rows as Copy puts them on the clipboard: the header line first, then one line per row, cells in
// their text form separated by tabs, every line ended by a line feed. Tabs and line breaks inside
// a cell become spaces, so that a spreadsheet pastes one row per line and one cell per column: the
// tab-separated form of tess::TableForm::tsv, which Save and tessarow-cli write too. The cells are
// those `cut` gives, or the row's own without it.
QString tab_separated(const std::vector<std::string>& headers, const std::vector<tess::RowRef>& rows,
                      const tess::RowCut& cut = {});

}  // namespace app
