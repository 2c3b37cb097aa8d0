// What works on the rows as shown: filter, reset, resample, save, chart, plot, copy, and the
// detail views. Each works on the table it was asked about, even when a job brings another while
// its dialog is open.
#include <QClipboard>
#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <random>

#include "app/bars.h"
#include "app/chart_data.h"
#include "app/copy_text.h"
#include "app/coverage_chart.h"
#include "app/detail_markup.h"
#include "app/dispersion_plot.h"
#include "app/export_forms.h"
#include "app/picture_dialog.h"
#include "app/resample.h"
#include "app/results_view.h"
#include "app/row_filter.h"
#include "app/text_dialog.h"
#include "engine/files/export.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/text/expression.h"
#include "engine/text/token_pattern.h"

namespace {

constexpr size_t CHART_BARS = 20;
const QString NO_OUTPUT = "Run an analysis first.";
const QString LINES_PER_CATEGORY = "Lines per category";
// The chart of a coverage table as the column list offers it.
const QString COVERAGE_BARS = "Coverage by level (a stacked bar per text)";

std::mt19937_64& sampling_random() {
    static std::mt19937_64 random{std::random_device{}()};
    return random;
}

}  // namespace

void ResultsView::apply_filter() {
    if (!has_output()) return;
    const QString text = filter_->text();
    const bool exclude = exclude_->isChecked();
    std::vector<tess::RowRef> kept;
    std::shared_ptr<const std::vector<tess::RowRef>> hidden;
    try {
        // Refused before any step is taken: an expression that is no filter changes nothing.
        const tess::RegexPtr expression = tess::rx(text.toStdString(), matches_case && matches_case());
        const tess::RowCut cut = model_.categories().cut();
        kept = app::filtered_rows(model_.rows(), *expression, exclude, cut);
        // Hidden lines the filter would not keep are out of the table it leaves.
        hidden =
            std::make_shared<const std::vector<tess::RowRef>>(app::filtered_rows(*hidden_, *expression, exclude, cut));
    } catch (const tess::Error& e) {
        host_.error(QString::fromStdString(e.what()));
        return;
    }
    host_.remember();
    show_rows(std::move(kept));
    hidden_ = std::move(hidden);
    follow_categories();
    applied_ = {text, exclude};
}

void ResultsView::reset(bool remember) {
    if (!has_output()) return;
    if (remember) host_.remember();
    hidden_ = std::make_shared<const std::vector<tess::RowRef>>();
    show_rows(all_rows(*output_.table));
    clear_filter();
}

void ResultsView::resample() {
    if (!has_output() || model_.rows().empty()) return;
    const Shown asked = shown();
    const std::optional<QString> text =
        host_.dialogs->ask_text("Resample", "Enter a row count, or a fraction between 0 and 1 (0.2 = 20%):");
    // A sample of other rows than those the count was asked for would be no sample of anything.
    if (!text || !still_shown(asked)) return;
    const app::SampleSize size = app::sample_size(*text, static_cast<int64_t>(asked.rows->size()));
    if (!size.refusal.isEmpty()) {
        host_.error(size.refusal);
        return;
    }
    host_.remember();
    // A sample is a table of its own: the lines hidden from the one it was drawn from stay out.
    hidden_ = std::make_shared<const std::vector<tess::RowRef>>();
    show_rows(app::draw_rows(*asked.rows, size.count, sampling_random()));
}

void ResultsView::export_rows() {
    if (!has_output()) {
        host_.info(NO_OUTPUT);
        return;
    }
    const Shown asked = shown();
    const std::shared_ptr<const tess::CategoryColumn> categories = model_.shared_categories();
    const std::vector<std::string> headers = model_.headers();
    const SaveChoice chosen = host_.dialogs->save_as(
        "Export All Filtered Results", QString::fromStdString(asked.output.action) + ".csv", app::export_filters());
    const QString& path = chosen.path;
    if (path.isEmpty()) return;
    try {
        tess::export_table_of(QFile::encodeName(path).toStdString(), headers, *asked.rows,
                              app::export_form(chosen.filter), categories->cut());
    } catch (const tess::Error& e) {
        host_.error(QString::fromStdString(e.what()));
        return;
    } catch (const std::bad_alloc&) {
        host_.error("There was not enough memory to write the file.");
        return;
    }
    host_.status(QString::fromStdString("Exported " + tess::with_thousands(static_cast<int64_t>(asked.rows->size())) +
                                        " rows: ") +
                 path);
}

void ResultsView::chart() {
    if (!has_output() || model_.rows().empty()) {
        host_.info(NO_OUTPUT);
        return;
    }
    const Shown asked = shown();
    const std::vector<std::string>& headers = asked.output.table->headers;
    const std::vector<tess::RowRef>& rows = *asked.rows;
    const std::vector<size_t> columns = app::numeric_columns(headers, rows);
    const bool categorised = model_.categories().shown();
    if (columns.empty() && !categorised) {
        host_.info("The current table has no numeric columns.");
        return;
    }
    QStringList offered;
    // A coverage table is drawn whole first: each text's levels stacked in one bar.
    const bool coverage = asked.output.action == "Vocabulary Levels" && app::is_coverage_table(headers);
    if (coverage) offered << COVERAGE_BARS;
    for (size_t c : columns) offered << QString::fromStdString(headers[c]);
    if (categorised) offered << LINES_PER_CATEGORY;
    const std::optional<QString> chosen =
        host_.dialogs->ask_item("Chart",
                                categorised ? "Select a numeric column (top 20 values) or the lines per category"
                                            : "Select a numeric column (top 20 values)",
                                offered);
    if (!chosen) return;
    if (categorised && *chosen == LINES_PER_CATEGORY) {
        chart_categories(asked);
        return;
    }
    if (coverage && *chosen == COVERAGE_BARS) {
        coverage_chart(asked);
        return;
    }
    const std::string header = chosen->toStdString();
    const auto column = static_cast<size_t>(std::find(headers.begin(), headers.end(), header) - headers.begin());
    if (column >= headers.size()) return;  // not one of the offered headers

    const size_t labelled_by = app::label_column(headers, asked.output.action);
    std::vector<tess::Cell> labels, values;
    tess::Row scratch;
    for (const tess::RowRef& ref : app::top_rows(rows, column, CHART_BARS)) {
        const tess::Row& row = ref.cells(scratch);
        labels.push_back(labelled_by < row.size() ? row[labelled_by] : tess::Cell{std::string()});
        values.push_back(row[column]);
    }

    const QString title = *chosen + QString::fromUtf8(" \u00B7 Top 20");
    // The picture says what it shows: the title, and the headers of the label and value columns.
    const QString label_header =
        QString::fromStdString(labelled_by < headers.size() ? headers[labelled_by] : std::string());
    app::run_picture_dialog(
        host_, {title, new Bars(std::move(labels), std::move(values), BarCaption{title, label_header, *chosen}),
                "chart", "Chart.png"});
}

void ResultsView::chart_categories(const Shown& asked) {
    // The lines shown in each category, in the categories' order; one without any has no bar.
    const tess::CategoryColumn column(asked.output.table, asked.output.docs, categories_);
    const auto counts = column.counts(*asked.rows);
    std::vector<tess::Cell> labels, values;
    for (int c = 1; c <= tess::LineCategories::COUNT; ++c) {
        if (counts[static_cast<size_t>(c)] == 0) continue;
        labels.emplace_back(categories_->name(c));
        values.emplace_back(static_cast<int64_t>(counts[static_cast<size_t>(c)]));
    }
    app::run_picture_dialog(
        host_, {LINES_PER_CATEGORY,
                new Bars(std::move(labels), std::move(values), BarCaption{LINES_PER_CATEGORY, "Category", "Lines"}),
                "chart", "Chart.png", new QLabel(QString::fromStdString(tess::category_counts_text(counts)))});
}

void ResultsView::plot() {
    if (!has_output() || output_.action != "Search" || model_.rows().empty()) {
        host_.info(NO_OUTPUT);
        return;
    }
    const Shown asked = shown();
    // Tokens are counted under the settings the concordance ran with, as its own analysis counts them.
    const std::shared_ptr<const tess::AnalysisSettings> settings = asked.output.settings;
    std::vector<app::PlotText> texts =
        app::plot_texts(*asked.output.table, *asked.rows, *asked.output.docs,
                        [&settings](const tess::DocPtr& d) { return tess::token_counts({d}, *settings).front(); });
    const QString title =
        QString::fromUtf8(texts.size() == 1 ? "Dispersion Plot \u00B7 %1 text" : "Dispersion Plot \u00B7 %1 texts")
            .arg(QString::fromStdString(tess::with_thousands(static_cast<int64_t>(texts.size()))));
    auto* drawing = new DispersionPlot(std::move(texts));
    // A line of the plotted concordance, whatever the window shows by the time it is clicked.
    drawing->open_line = [this, output = asked.output](int64_t line) {
        host_.guard([&] { line_context_of(output, line); });
    };
    app::run_picture_dialog(host_, {title, drawing, "plot", "Plot.png"});
}

bool ResultsView::line_context(int64_t line) { return line_context_of(output_, line); }

bool ResultsView::line_context_of(const Output& of, int64_t line) {
    if (host_.busy() || !of.table || of.action != "Search") return false;
    const std::optional<tess::ContextRef> found = tess::context_of(*of.table, line);
    if (!found || found->doc < 0 || found->doc >= static_cast<int64_t>(of.docs->size())) return false;
    const tess::Document& doc = *(*of.docs)[static_cast<size_t>(found->doc)];
    // An annotated line lists its tokens with their tags and lemmas under the context.
    const int64_t span = of.settings ? of.settings->get_span() : tess::SPAN_SETTING.start;
    run_text_dialog(host_, QString::fromStdString(doc.name) + QString::fromUtf8(" \u00B7 Extended Context"),
                    app::context_markup(doc, found->start, found->end, of.settings && of.settings->get_show_tags()) +
                        app::words_markup(tess::annotated_words_around(doc, found->start, found->end, span)));
    return true;
}

void ResultsView::context(const QModelIndex& index) {
    if (host_.busy() || !has_output() || !index.isValid() || index.row() >= static_cast<int>(model_.rows().size()))
        return;
    const tess::RowRef ref = model_.rows()[static_cast<size_t>(index.row())];
    // By the line's own number, so sorting, filtering and resampling never mix lines up.
    if (const auto line = ref.rank(); line && line_context(*line)) return;
    const tess::Row cells = ref.cells();
    if (level_text(cells)) return;
    run_text_dialog(host_, "Result Details",
                    app::details_markup(model_.headers(), cells) + app::explanation_markup(explained(cells)));
}

tess::Explanation ResultsView::explained(const tess::Row& row) {
    const Output& of = output_;
    if (of.action == "Keyword" || of.action == "Collocation") return tess::explain_row(of.action, *of.table, row);
    // A list explains its dispersion when it shows one.
    const auto& headers = of.table->headers;
    if (of.action != "List" || !list_cache || std::find(headers.begin(), headers.end(), "DP") == headers.end() ||
        row.size() < 2 || !std::holds_alternative<std::string>(row[1]))
        return {};
    return tess::explain_list_row(*of.docs, *of.settings, list_cache(), std::get<std::string>(row[1]));
}

void ResultsView::copy_rows() {
    QModelIndexList selected = view_->selectionModel() ? view_->selectionModel()->selectedRows() : QModelIndexList();
    if (selected.isEmpty()) return;
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<tess::RowRef> rows;
    rows.reserve(static_cast<size_t>(selected.size()));
    for (const QModelIndex& ix : selected)
        if (ix.row() < static_cast<int>(model_.rows().size()))
            rows.push_back(model_.rows()[static_cast<size_t>(ix.row())]);
    QGuiApplication::clipboard()->setText(app::tab_separated(model_.headers(), rows, model_.categories().cut()));
}
