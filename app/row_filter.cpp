#include "app/row_filter.h"

#include <algorithm>
#include <future>
#include <string>

#include "engine/records/format.h"
#include "engine/records/parallel.h"

namespace app {

namespace {

// Below this many rows a filter is quick enough on one thread.
constexpr size_t ROWS_PER_PART = 100'000;
constexpr size_t MAX_PARTS = 8;

std::vector<tess::RowRef> filter_part(const tess::RowRef* begin, const tess::RowRef* end, const tess::Regex& expression,
                                      bool exclude, const tess::RowCut* cut) {
    std::vector<tess::RowRef> kept;
    std::string joined;  // one buffer for every row
    tess::Row scratch;   // and one for every row cut from its text
    for (auto it = begin; it != end; ++it) {
        joined.clear();
        tess::append_row_text(joined, *cut ? (*cut)(*it, scratch) : it->cells(scratch));
        if (expression.search(joined) != exclude) kept.push_back(*it);
    }
    return kept;
}

}  // namespace

std::vector<tess::RowRef> filtered_rows(const std::vector<tess::RowRef>& rows, const tess::Regex& expression,
                                        bool exclude, const tess::RowCut& cut) {
    const auto cores = static_cast<size_t>(tess::thread_count());
    const size_t parts = std::min({cores, MAX_PARTS, rows.size() / ROWS_PER_PART + 1});
    if (parts == 1) return filter_part(rows.data(), rows.data() + rows.size(), expression, exclude, &cut);
    // A compiled expression is shared safely between threads: each match uses match data of its
    // own thread. The parts are joined back in order, and a part's failure reaches the caller.
    std::vector<std::future<std::vector<tess::RowRef>>> pending;
    const size_t step = (rows.size() + parts - 1) / parts;
    for (size_t from = step; from < rows.size(); from += step) {
        const auto* begin = rows.data() + from;
        const auto* end = rows.data() + std::min(rows.size(), from + step);
        pending.push_back(
            std::async(std::launch::async, filter_part, begin, end, std::cref(expression), exclude, &cut));
    }
    std::vector<tess::RowRef> kept =
        filter_part(rows.data(), rows.data() + std::min(rows.size(), step), expression, exclude, &cut);
    for (auto& part : pending) {
        std::vector<tess::RowRef> more = part.get();
        kept.insert(kept.end(), more.begin(), more.end());
    }
    return kept;
}

}  // namespace app
