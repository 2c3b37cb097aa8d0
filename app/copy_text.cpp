#include "app/copy_text.h"

#include "engine/files/table_text.h"

namespace app {

QString tab_separated(const std::vector<std::string>& headers, const std::vector<tess::RowRef>& rows,
                      const tess::RowCut& cut) {
    // The tab-separated form Save and tessarow-cli write, so that a pasted row reads as a saved one.
    std::string out;
    tess::append_table_headers(out, headers, tess::TableForm::tsv);
    tess::Row scratch;
    for (const tess::RowRef& ref : rows)
        tess::append_table_row(out, cut ? cut(ref, scratch) : ref.cells(scratch), tess::TableForm::tsv);
    return QString::fromStdString(out);
}

}  // namespace app
