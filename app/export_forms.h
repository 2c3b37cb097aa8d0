#pragma once
#include <QString>
#include <QStringList>

#include "engine/files/export.h"

// The forms "Save" offers for a table, as the filters of its dialog, in this order: the UTF-8 CSV
// that spreadsheet programs open safely, the CSV that tessarow-cli prints (every cell exactly as
// shown), and the tab-separated text it prints.
namespace app {

const QStringList& export_filters();

// The form a filter of export_filters() names; the spreadsheet form for any other text.
tess::ExportForm export_form(const QString& filter);

}  // namespace app
