#include "app/copy_text.h"

#include "engine/records/format.h"

namespace app {

namespace {

void flatten_from(std::string& out, size_t from) {
    for (size_t i = from; i < out.size(); ++i)
        if (out[i] == '\t' || out[i] == '\n' || out[i] == '\r') out[i] = ' ';
}

}  // namespace

QString tab_separated(const std::vector<std::string>& headers, const std::vector<tess::RowRef>& rows,
                      const tess::RowCut& cut) {
    std::string out;
    auto line = [&out](size_t cells, auto&& append_cell) {
        for (size_t c = 0; c < cells; ++c) {
            if (c) out += '\t';
            const size_t from = out.size();
            append_cell(c);
            flatten_from(out, from);
        }
        out += '\n';
    };
    line(headers.size(), [&](size_t c) { out += headers[c]; });
    tess::Row scratch;
    for (const tess::RowRef& ref : rows) {
        const tess::Row& row = cut ? cut(ref, scratch) : ref.cells(scratch);
        line(row.size(), [&](size_t c) { tess::append_cell_text(out, row[c]); });
    }
    return QString::fromStdString(out);
}

}  // namespace app
