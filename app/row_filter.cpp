#include "app/row_filter.h"

#include <string>

#include "engine/records/format.h"

namespace app {

std::vector<const tess::Row*> filtered_rows(const std::vector<const tess::Row*>& rows, const tess::Regex& expression,
                                            bool exclude) {
    std::vector<const tess::Row*> kept;
    std::string joined;  // one buffer for every row
    for (const tess::Row* row : rows) {
        joined.clear();
        tess::append_row_text(joined, *row);
        if (expression.search(joined) != exclude) kept.push_back(row);
    }
    return kept;
}

}  // namespace app
