// What the results offer on a vocabulary profile: a row's text marked by level, the stacked bars
// of a coverage table, and a Words row's concordance in its own text only.
#include <QAction>
#include <QMenu>
#include <QTableView>
#include <algorithm>

#include "app/coverage_chart.h"
#include "app/level_text.h"
#include "app/picture_dialog.h"
#include "app/results_view.h"
#include "engine/records/format.h"

namespace {

// Matches the whole header exactly and gives the first match, or -1. That -1 can go straight into
// text_at, which turns it into an empty string.
int column_of(const std::vector<std::string>& headers, const char* header) {
    const auto it = std::find(headers.begin(), headers.end(), header);
    return it == headers.end() ? -1 : static_cast<int>(it - headers.begin());
}

std::string text_at(const tess::Row& row, int column) {
    return column >= 0 && column < static_cast<int>(row.size()) ? tess::cell_text(row[static_cast<size_t>(column)])
                                                                : std::string();
}

QStringList level_names(const tess::AnalysisSettings& settings) {
    QStringList names;
    if (settings.levels)
        for (const auto& level : *settings.levels) names << QString::fromStdString(level.name);
    return names;
}

}  // namespace

// A row names its text only by cells, so the text is looked up by name among the output's own
// texts, and the Subcorpus cell tells apart texts that share a name. Null when there is no output,
// no File column or no text of that name.
tess::DocPtr ResultsView::text_of_row(const tess::Row& row) const {
    if (!has_output()) return nullptr;
    const auto& headers = output_.table->headers;
    const int file = column_of(headers, "File"), group = column_of(headers, "Subcorpus");
    if (file < 0) return nullptr;
    const std::string name = text_at(row, file), label = text_at(row, group);
    tess::DocPtr named;
    for (const auto& d : *output_.docs) {
        if (d->name != name) continue;
        // With two texts "a.txt" in groups X and Y, a row labelled Y passes over the first and
        // returns the second; a row labelled Z matches neither group and gets the first, kept in
        // `named`.
        if (group < 0 || d->group == label) return d;
        // Subcorpora set since the table was made relabel its texts in place.
        if (!named) named = d;
    }
    return named;
}

// False means that no dialog was opened, and `context` then falls back to the plain row details.
bool ResultsView::level_text(const tess::Row& row) {
    if (host_.busy() || !has_output() || output_.action != "Vocabulary Levels") return false;
    const tess::DocPtr doc = text_of_row(row);
    if (!doc || !output_.settings->levels || output_.settings->levels->empty()) return false;
    // A table without a Term column gives an empty focus here, not a refusal.
    const std::string focus = text_at(row, column_of(output_.table->headers, "Term"));
    app::run_level_text_dialog(host_, app::level_text(*doc, *output_.settings), QString::fromStdString(focus));
    return true;
}

void ResultsView::coverage_chart(const Shown& asked) {
    const QStringList levels = level_names(*asked.output.settings);
    std::vector<app::CoverageBar> bars = app::coverage_bars(asked.output.table->headers, *asked.rows, levels);
    // The bars are counted before the next statement moves them into the chart.
    const QString title = QString::fromUtf8("Coverage by Level \u00B7 %1 bars")
                              .arg(QString::fromStdString(tess::with_thousands(static_cast<int64_t>(bars.size()))));
    app::run_picture_dialog(host_, {title, new app::CoverageChart(std::move(bars), levels), "chart", "Coverage.png"});
}

// The caller owns the menu. `copy_` and the line commands are shared actions that outlive it,
// while an action made here from a text belongs to the menu and goes with it.
std::unique_ptr<QMenu> ResultsView::row_menu(const QModelIndex& index) {
    auto menu = std::make_unique<QMenu>(view_);
    menu->addAction(copy_);
    add_line_commands(*menu);
    if (!has_output() || output_.action != "Vocabulary Levels" || !index.isValid() ||
        index.row() >= static_cast<int>(model_.rows().size()))
        return menu;
    const auto& headers = output_.table->headers;
    if (column_of(headers, "Term") < 0) return menu;  // a coverage row names no word
    const tess::Row row = model_.rows()[static_cast<size_t>(index.row())].cells();
    const tess::DocPtr doc = text_of_row(row);
    if (!doc) return menu;
    QAction* only = menu->addAction("Show in this text only");
    only->setToolTip("The concordance of this row's word in " + QString::fromStdString(doc->name) +
                     " alone, instead of in every checked text");
    only->setEnabled(!host_.busy());
    // The menu may still be open when the table changes. A persistent index follows its row
    // through a sort and turns invalid when the model is reset, where a plain one would keep a
    // stale row number.
    const QPersistentModelIndex at(index);
    QObject::connect(only, &QAction::triggered, host_.window, host_.guarded([this, at] {
        // Rows that have since been replaced offer nothing.
        if (at.isValid() && at.model() == &model_ && in_one_text) in_one_text(at);
    }));
    return menu;
}
