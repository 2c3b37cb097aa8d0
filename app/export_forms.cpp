/*
 * Ties each save filter to its export form by position, so the list's order and the indices tested
 * in export_form must change together; unknown text gives -1 and the default.
 */
#include "app/export_forms.h"

namespace app {

const QStringList& export_filters() {
    static const QStringList filters = {"UTF-8 CSV (*.csv)", "CSV with cells exactly as shown (*.csv)",
                                        "Tab-separated text (*.tsv *.txt)"};
    return filters;
}

tess::ExportForm export_form(const QString& filter) {
    const qsizetype at = export_filters().indexOf(filter);
    if (at == 1) return tess::ExportForm::csv;
    if (at == 2) return tess::ExportForm::tsv;
    return tess::ExportForm::spreadsheet_csv;
}

}  // namespace app
