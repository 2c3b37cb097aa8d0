// Row operations on the table as shown (filter, reset, resample, save, chart, copy) and the detail
// views (a row's extended context or fields, the user guide).
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <random>

#include "app/bars.h"
#include "app/chart_data.h"
#include "app/copy_text.h"
#include "app/dispersion_plot.h"
#include "app/detail_markup.h"
#include "app/resample.h"
#include "app/results.h"
#include "app/row_filter.h"
#include "app/shell_constants.h"
#include "app/user_guide.h"
#include "app/window.h"
#include "engine/files/export.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"
#include "engine/text/expression.h"
#include "engine/text/token_pattern.h"

namespace {

// The column prompt and the dialog title in chart() spell out 20 in their text, so a change here
// has to be made in both strings too.
constexpr size_t CHART_BARS = 20;
const QString NO_OUTPUT = "Run an analysis first.";

// Moves the view so that the first text drawn on the hit's highlight colour sits in its middle.
void show_highlight(QTextBrowser& browser) {
    // Matching is by exact colour, so hits are found only if the markup paints them with this same
    // constant. Text without a highlight, such as the guide's, runs through the loops and leaves
    // the view where it was.
    const QColor highlight(app::HIT_BACKGROUND);
    for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().background().color() != highlight) continue;
            QTextCursor at(browser.document());
            at.setPosition(fragment.position());
            browser.setTextCursor(at);
            QScrollBar* bar = browser.verticalScrollBar();
            // cursorRect() is measured from the top of the viewport, so it is added to the scroll
            // position and half the viewport height is taken off. With the bar at 1000, the hit
            // 350 down and a viewport 400 high, the bar moves to 1150 and the hit lands at 200.
            // The scroll bar clamps the value, so a hit near either end of the text stays off
            // centre.
            bar->setValue(bar->value() + browser.cursorRect().center().y() - browser.viewport()->height() / 2);
            return;
        }
    }
}

std::mt19937_64& sampling_random() {
    // Seeded once, on the first call; later draws continue the same sequence, so repeating a
    // resample does not restart it.
    static std::mt19937_64 random{std::random_device{}()};
    return random;
}

}  // namespace

// Filters the rows now shown, not the full output, so successive filters narrow the table further
// until reset_filter() brings all rows back.
void Window::apply_filter() {
    if (!output) return;
    remember();
    try {
        // The expression is built before show_rows() is called, so a pattern that throws leaves
        // the table as it was and only reports the error.
        const tess::RegexPtr expression = tess::rx(filter->text().toStdString(), case_sensitive->isChecked());
        show_rows(app::filtered_rows(model->rows, *expression, exclude->isChecked()));
    } catch (const tess::Error& e) {
        error(QString::fromStdString(e.what()));
    }
}

// Rebuilds the table from the stored output, which filtering and resampling leave alone. The
// parameter hides the method of the same name, hence the explicit this-> below.
void Window::reset_filter(bool remember) {
    if (!output) return;
    if (remember) this->remember();
    show_rows(all_rows(*output));
}

void Window::resample() {
    if (!output || model->rows.empty()) return;
    const std::optional<QString> text =
        dialogs.ask_text("Resample", "Enter a row count, or a fraction between 0 and 1 (0.2 = 20%):");
    if (!text) return;
    // The size is worked out from the rows shown at this moment, so a fraction typed after a
    // filter is a fraction of the filtered rows.
    const app::SampleSize size = app::sample_size(*text, static_cast<int64_t>(model->rows.size()));
    if (!size.refusal.isEmpty()) {
        error(size.refusal);
        return;
    }
    // Comes after the last early return, so a cancelled prompt or a refused size records nothing.
    remember();
    show_rows(app::draw_rows(model->rows, size.count, sampling_random()));
}

void Window::export_results() {
    if (!output) {
        info(NO_OUTPUT);
        return;
    }
    const QString path = dialogs.save_file("Export All Filtered Results",
                                           QString::fromStdString(output_action) + ".csv", "UTF-8 CSV (*.csv)");
    if (path.isEmpty()) return;
    try {
        // Writes the model's rows, so a filter or resample in force also limits the file.
        // encodeName() turns the path into the bytes the file system expects, which need not be
        // UTF-8.
        tess::export_csv_of(QFile::encodeName(path).toStdString(), model->headers(), model->rows);
    } catch (const tess::Error& e) {
        error(QString::fromStdString(e.what()));
        return;
    } catch (const std::bad_alloc&) {
        error("There was not enough memory to write the file.");
        return;
    }
    status->setText(QString::fromStdString("Exported " +
                                           tess::with_thousands(static_cast<int64_t>(model->rows.size())) + " rows: ") +
                    path);
}

void Window::chart() {
    if (!output || model->rows.empty()) {
        info(NO_OUTPUT);
        return;
    }
    const auto& headers = model->headers();
    const std::vector<size_t> columns = app::numeric_columns(headers, model->rows);
    if (columns.empty()) {
        info("The current table has no numeric columns.");
        return;
    }
    QStringList offered;
    for (size_t c : columns) offered << QString::fromStdString(headers[c]);
    const std::optional<QString> chosen = dialogs.ask_item("Chart", "Select a numeric column (top 20 values)", offered);
    if (!chosen) return;
    const std::string header = chosen->toStdString();
    // The prompt returns a header's text, so its position has to be looked up again. When nothing
    // matches, the result equals headers.size(), for example 5 for five headers, and the check
    // below stops there.
    const auto column = static_cast<size_t>(std::find(headers.begin(), headers.end(), header) - headers.begin());
    if (column >= headers.size()) return;  // not one of the offered headers

    const size_t labelled_by = app::label_column(headers, output_action);
    std::vector<tess::Cell> labels, values;
    tess::Row scratch;
    for (const tess::RowRef& ref : app::top_rows(model->rows, column, CHART_BARS)) {
        const tess::Row& row = ref.cells(scratch);
        // A row too short to hold the label column gets an empty label instead of being skipped,
        // which keeps labels and values paired by position.
        labels.push_back(labelled_by < row.size() ? row[labelled_by] : tess::Cell{std::string()});
        values.push_back(row[column]);
    }

    // The dialog lives on the stack and owns the widgets put into its layout, so they are
    // destroyed with it when the method returns.
    QDialog dialog(this);
    dialog.setWindowTitle(*chosen + QString::fromUtf8(" \u00B7 Top 20"));
    dialog.resize(900, 750);
    auto* layout = new QVBoxLayout(&dialog);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* bars = new Bars(std::move(labels), std::move(values));
    scroll->setWidget(bars);
    layout->addWidget(scroll);
    add_png_button(dialog, layout, bars, "Save Chart", "Chart.png", "chart");
    dialogs.run_dialog(dialog);
}

// Needs a Search output, because the drawing refers to concordance lines by number and
// line_context() accepts no other action.
void Window::plot() {
    if (!output || output_action != "Search" || model->rows.empty()) {
        info(NO_OUTPUT);
        return;
    }
    // Tokens are counted under the settings the concordance ran with, as its own analysis counts them.
    const std::shared_ptr<const tess::AnalysisSettings> settings = output_cfg;
    // token_counts() takes a list of texts, so each text is passed as a list of one and its single
    // result taken from the front.
    std::vector<app::PlotText> texts =
        app::plot_texts(*output, model->rows, display_docs,
                        [&settings](const tess::DocPtr& d) { return tess::token_counts({d}, *settings).front(); });
    QDialog dialog(this);
    dialog.setWindowTitle(QString::fromUtf8("Dispersion Plot \u00B7 %1 texts")
                              .arg(QString::fromStdString(tess::with_thousands(static_cast<int64_t>(texts.size())))));
    dialog.resize(900, 750);
    auto* layout = new QVBoxLayout(&dialog);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* drawing = new DispersionPlot(std::move(texts));
    // Opens the line's context on top of the plot, which stays open beneath it. The returned flag
    // is ignored, so a line that cannot be resolved simply opens nothing.
    drawing->open_line = [this](int64_t line) { guard([&] { line_context(line); }); };
    scroll->setWidget(drawing);
    layout->addWidget(scroll);
    add_png_button(dialog, layout, drawing, "Save Plot", "Plot.png", "plot");
    dialogs.run_dialog(dialog);
}

void Window::add_png_button(QDialog& dialog, QLayout* layout, QWidget* drawing, const QString& title,
                            const QString& proposed, const QString& what) {
    auto* save = new QPushButton("Save PNG");
    layout->addWidget(save);
    // The strings are captured by value because the click comes after this method has returned and
    // its reference parameters may be gone. Using the dialog as context ends the connection along
    // with it.
    connect(save, &QPushButton::clicked, &dialog, guarded([this, drawing, title, proposed, what] {
                const QString path = dialogs.save_file(title, proposed, "PNG (*.png)");
                if (path.isEmpty()) return;
                // Takes the larger of current and minimum size in each direction, so the image
                // covers the whole drawing and not just the part scrolled into view. A drawing of
                // 880 by 600 with a minimum of 700 by 1200 gives 880 by 1200.
                QImage image(drawing->size().expandedTo(drawing->minimumSize()), QImage::Format_ARGB32);
                drawing->render(&image);
                // The extension names the format; a name without one is saved as the PNG the dialog offered.
                const QByteArray format = QFileInfo(path).suffix().isEmpty() ? QByteArray("PNG") : QByteArray();
                // A null format makes Qt choose by the file's suffix; a suffix it cannot write
                // makes save() return false and leads to the message below.
                if (!image.save(path, format.isEmpty() ? nullptr : format.constData()))
                    error("The " + what + " could not be saved as " + path + ".");
            }));
}

// Returns false without showing anything when the line has no context to open, which lets
// context() fall back to the plain field view.
bool Window::line_context(int64_t line) {
    if (job || !output || output_action != "Search") return false;
    const std::optional<tess::ContextRef> found = tess::context_of(*output, line);
    // The document index is signed, so it is checked at both ends before the cast; a negative
    // value would otherwise turn into a huge index.
    if (!found || found->doc < 0 || found->doc >= static_cast<int64_t>(display_docs.size())) return false;
    const tess::Document& doc = *display_docs[static_cast<size_t>(found->doc)];
    text_dialog(QString::fromStdString(doc.name) + QString::fromUtf8(" \u00B7 Extended Context"),
                app::context_markup(doc, found->start, found->end));
    return true;
}

void Window::context(const QModelIndex& index) {
    if (job || !output || !index.isValid() || index.row() >= static_cast<int>(model->rows.size())) return;
    const tess::RowRef& ref = model->rows[static_cast<size_t>(index.row())];
    // By the line's own number, so sorting, filtering and resampling never mix lines up.
    if (const auto line = ref.rank(); line && line_context(*line)) return;
    // Reached when the row carries no line number or line_context() declined it, as it does for
    // output of any action but Search.
    text_dialog("Result Details", app::details_markup(model->headers(), ref.cells()));
}

void Window::help() {
    QString guide;
    try {
        // Read before any dialog is built, so a failure shows just the error and no empty window.
        guide = app::read_guide(resource_folder);
    } catch (const tess::Error& e) {
        error(QString::fromStdString(e.what()));
        return;
    }
    text_dialog(app::PRODUCT_NAME + QString::fromUtf8(" \u00B7 User Guide"), guide);
}

void Window::text_dialog(const QString& title, const QString& markup) {
    QDialog dialog(this);
    dialog.setWindowTitle(title);
    dialog.resize(850, 620);
    auto* layout = new QVBoxLayout(&dialog);
    auto* browser = new QTextBrowser;
    // Links within the text move the view; every other link opens with the system's handler (the
    // browser would otherwise show a linked local file itself).
    browser->setOpenLinks(false);
    connect(browser, &QTextBrowser::anchorClicked, browser, [browser](const QUrl& url) {
        // A link such as "#filter" has no scheme and no path, so it scrolls; "notes.html#filter"
        // has a path and goes to the system.
        if (url.isRelative() && url.path().isEmpty() && url.hasFragment())
            browser->scrollToAnchor(url.fragment());
        else
            QDesktopServices::openUrl(url);
    });
    browser->setHtml(markup);
    // An extended context opens at its highlighted hit rather than 1,500 characters above it.
    QTimer::singleShot(0, browser, [browser] { show_highlight(*browser); });
    layout->addWidget(browser);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialogs.run_dialog(dialog);
}

void Window::copy_rows() {
    QModelIndexList selected = table->selectionModel() ? table->selectionModel()->selectedRows() : QModelIndexList();
    if (selected.isEmpty()) return;
    // The selection model promises no order, so the rows are sorted to be copied as they stand in
    // the table, not as they were clicked.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<tess::RowRef> rows;
    rows.reserve(static_cast<size_t>(selected.size()));
    // An index past the end of the model's rows is dropped rather than read.
    for (const QModelIndex& ix : selected)
        if (ix.row() < static_cast<int>(model->rows.size())) rows.push_back(model->rows[static_cast<size_t>(ix.row())]);
    QGuiApplication::clipboard()->setText(app::tab_separated(model->headers(), rows));
}
