// The results view: showing an output's rows, the clicks on them, the header sort, and what Back
// keeps of them.
#include "app/results_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/cell_delegate.h"
#include "app/chart_data.h"
#include "engine/records/format.h"
#include "engine/text/direction.h"

ResultsView::ResultsView(Host& host)
    : host_(host),
      view_(new QTableView),
      filter_(new QLineEdit),
      exclude_(new QCheckBox("Exclude")),
      count_(new QLabel("Ready")),
      note_(new QLabel),
      hint_(new QLabel("Choose a tool under Tools on the left and press Run.")),
      save_(host.button("Save", [this] { export_rows(); })),
      chart_(host.button("Chart", [this] { chart(); })),
      plot_(host.button("Plot", [this] { plot(); })),
      filter_button_(host.button("Filter", [this] { apply_filter(); })),
      reset_(host.button("Reset Results", [this] { reset(true); })),
      resample_button_(host.button("Resample", [this] { resample(); })),
      copy_(new QAction("Copy", view_)),
      category_count_(new QLabel),
      click_timer_(new QTimer(this)) {
    plot_->setEnabled(false);  // until a concordance is shown
    filter_->setPlaceholderText("Filter current results with Regex; filters can be applied successively");
    view_->setAlternatingRowColors(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);  // Shift and Ctrl pick rows to copy
    view_->setWordWrap(false);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setDefaultSectionSize(24);
    view_->setItemDelegate(new CellDelegate(view_));
    view_->setModel(&model_);
    view_->setSortingEnabled(true);
    // Tab leaves the table for the next control, as everywhere else; arrows move between cells,
    // and Ctrl+Tab leaves it too.
    view_->setTabKeyNavigation(false);
    copy_->setShortcut(QKeySequence::Copy);
    copy_->setShortcutContext(Qt::WidgetShortcut);
    view_->addAction(copy_);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The hint stands in the empty table itself, where the rows will come, and lets clicks through.
    hint_->setObjectName("hint");
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* hint_place = new QVBoxLayout(view_->viewport());
    hint_place->addWidget(hint_, 0, Qt::AlignLeft | Qt::AlignTop);
    follow_rows();  // nothing to work on yet
    build_category_commands();
    note_->setObjectName("note");
    note_->setWordWrap(true);
    note_->hide();
    click_timer_->setSingleShot(true);
    // Only a drag (or a double-click on a section's edge) is the user's own width: the last
    // section stretches with the window, and the program sizes columns itself.
    view_->horizontalHeader()->viewport()->installEventFilter(this);
    QObject::connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (header_pressed_ && widths_of_) widths_by_user_ = true;
    });
    model_.sorter = [this](int column, Qt::SortOrder order) { return sort_elsewhere(column, order); };

    QObject::connect(filter_, &QLineEdit::returnPressed, host.window, host.guarded([this] { apply_filter(); }));
    QObject::connect(copy_, &QAction::triggered, host.window, host.guarded([this](bool) { copy_rows(); }));
    QObject::connect(view_, &QTableView::customContextMenuRequested, host.window,
                     host.guarded([this](const QPoint& at) {
                         const std::unique_ptr<QMenu> menu = row_menu(view_->indexAt(at));
                         menu->exec(view_->viewport()->mapToGlobal(at));
                     }));
    // A click with Shift or Ctrl extends the selection (to copy rows) instead of drilling down.
    QObject::connect(view_, &QTableView::clicked, host.window, host.guarded([this](const QModelIndex& index) {
        if (QGuiApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) return;
        pending_click_ = index;
        click_timer_->start(QApplication::doubleClickInterval());
    }));
    QObject::connect(click_timer_, &QTimer::timeout, host.window, host.guarded([this] {
        const QModelIndex index = std::exchange(pending_click_, QPersistentModelIndex());
        // A click on rows that have since been replaced drills down into nothing.
        if (index.isValid() && index.model() == &model_ && clicked) clicked(index);
    }));
    QObject::connect(view_, &QTableView::doubleClicked, host.window, host.guarded([this](const QModelIndex& index) {
        click_timer_->stop();
        pending_click_ = QPersistentModelIndex();
        context(index);
    }));
}

bool ResultsView::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (watched == view_->horizontalHeader()->viewport()) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) header_pressed_ = true;
        if (type == QEvent::MouseButtonRelease) header_pressed_ = false;
    }
    return false;
}

// The sort's thread ends before the rows and the model it sorts for.
ResultsView::~ResultsView() { sort_.stop(); }

void ResultsView::show_output(Output output) {
    output_ = std::move(output);
    hidden_ = std::make_shared<const std::vector<tess::RowRef>>();
    show_rows(all_rows(*output_.table));
    clear_filter();  // the box shows the filter in force, and a new table has none
    if (output_changed) output_changed();
}

void ResultsView::clear_filter() {
    applied_ = {};
    filter_->clear();
}

bool ResultsView::reads_right_to_left(const Output& output) {
    if (!output.table) return false;
    const auto& headers = output.table->headers;
    if (std::find(headers.begin(), headers.end(), "Left Context") == headers.end()) return false;
    const tess::Docs& docs = *output.docs;
    return !docs.empty() && std::all_of(docs.begin(), docs.end(),
                                        [](const tess::DocPtr& d) { return tess::reads_right_to_left(d->text); });
}

void ResultsView::show_rows(std::vector<tess::RowRef> rows) {
    stop_sorting();
    // The lines of right-to-left texts are read from the right: the text before the hit (its left
    // context) then stands to its right, as their own lines have it.
    if (output_.table != direction_of_) {
        direction_of_ = output_.table;
        view_->setLayoutDirection(reads_right_to_left(output_) ? Qt::RightToLeft : Qt::LeftToRight);
    }
    view_->setSortingEnabled(false);
    model_.show(output_.table, std::make_shared<const std::vector<tess::RowRef>>(std::move(rows)), category_column());
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    sorted_column_ = -1;
    sorted_order_ = Qt::AscendingOrder;
    view_->setSortingEnabled(true);
    size_columns();
    view_->horizontalHeader()->setStretchLastSection(true);
    show_count();
    plot_->setEnabled(has_output() && output_.action == "Search");
    const QString text = has_output() ? QString::fromStdString(output_.table->note) : QString();
    note_->setText(text);
    note_->setVisible(!text.isEmpty());
    follow_categories();
}

void ResultsView::size_columns() {
    if (output_.table != widths_of_) {
        widths_of_ = output_.table;
        widths_by_user_ = false;
    } else if (widths_by_user_) {
        return;  // the user's own widths outlast a filter, a reset and a resample
    }
    const auto& headers = model_.headers();
    QHeaderView* header = view_->horizontalHeader();
    for (size_t c = 0; c < headers.size(); ++c) {
        const int column = static_cast<int>(c);
        // A header's text never gets clipped, whatever font and style draw it.
        int width = std::max(column_width(headers[c]), header->sectionSizeHint(column));
        // The view reads at most the header's precision of rows for a hint, however many there are.
        if (headers[c] == "Search Term") {
            view_->resizeColumnToContents(column);
            width = std::clamp(view_->columnWidth(column), width, std::max(width, view_->viewport()->width() / 3));
        }
        view_->setColumnWidth(column, width);
    }
}

void ResultsView::show_count() {
    count_->setText(QString::fromStdString(tess::with_thousands(static_cast<int64_t>(model_.rows().size())) + " rows"));
}

void ResultsView::show_working(bool working) {
    working_ = working;
    if (!has_output() && !sort_.running()) show_idle_count();
    follow_rows();
}

void ResultsView::show_idle_count() { count_->setText(working_ ? QString::fromUtf8("Working\u2026") : "Ready"); }

void ResultsView::empty_table() {
    stop_sorting();
    model_.show({}, {});
    direction_of_.reset();
    view_->setLayoutDirection(Qt::LeftToRight);
    plot_->setEnabled(false);
    hidden_ = std::make_shared<const std::vector<tess::RowRef>>();
    follow_categories();
}

void ResultsView::drop_output() {
    output_.table.reset();
    output_.action.clear();
    output_.docs = std::make_shared<const tess::Docs>();
    clear_filter();
    empty_table();
    show_idle_count();
    note_->clear();
    note_->hide();
    if (output_changed) output_changed();
}

void ResultsView::follow_rows() {
    hint_->setVisible(!has_output() && !working_);
    const bool rows = has_output() && !model_.rows().empty();
    save_->setEnabled(rows);
    filter_button_->setEnabled(rows);
    resample_button_->setEnabled(rows);
    chart_->setEnabled(
        rows && (model_.categories().shown() || !app::numeric_columns(output_.table->headers, model_.rows()).empty()));
}

bool ResultsView::still_shown(const Shown& asked) const {
    return asked.output.table == output_.table && asked.rows == model_.shared_rows();
}

bool ResultsView::sort_elsewhere(int column, Qt::SortOrder order) {
    // The categories sort by ten names, in no time for any number of rows.
    if (model_.rows().size() < BACKGROUND_SORT_ROWS || column == model_.category_section()) {
        sorted_column_ = column;
        sorted_order_ = order;
        return false;
    }
    // The header shows the order asked for at once; the rows follow when it has been found. The
    // same sort asked for again while it runs (a header set by the program sorts twice) goes on.
    if (sort_.running() && sorting_column_ == column && sorting_order_ == order) return true;
    sorting_column_ = column;
    sorting_order_ = order;
    const auto rows = model_.shared_rows();
    sort_.start(
        {model_.source(), rows, column, order == Qt::DescendingOrder,
         app::text_key_of(model_.headers()[static_cast<size_t>(column)])},
        [this, rows, column, order](std::vector<uint32_t> moved) {
            view_->viewport()->unsetCursor();
            if (rows != model_.shared_rows()) return;
            model_.reorder(moved);
            sorted_column_ = column;
            sorted_order_ = order;
            show_count();
            follow_rows();  // the first rows, which tell the numeric columns, may be others now
        },
        [this](const QString& failure) {
            settle_header();
            host_.error(failure);
        });
    view_->viewport()->setCursor(Qt::BusyCursor);
    count_->setText(
        QString::fromStdString("Sorting " + tess::with_thousands(static_cast<int64_t>(rows->size())) + " rows\u2026"));
    return true;
}

void ResultsView::stop_sorting() {
    if (!sort_.running()) return;
    sort_.stop();
    settle_header();
}

void ResultsView::settle_header() {
    view_->viewport()->unsetCursor();
    // The rows keep the order they had; so does the header.
    const QSignalBlocker quiet(view_->horizontalHeader());
    view_->horizontalHeader()->setSortIndicator(sorted_column_, sorted_order_);
    show_count();
}

ResultsView::State ResultsView::capture() const {
    return {output_, model_.shared_rows(), applied_.text, applied_.exclude, categories_,
            hidden_, sorted_column_,       sorted_order_};
}

void ResultsView::restore(const State& state) {
    const bool changed = state.categories && state.categories != categories_;
    if (state.categories) categories_ = state.categories;
    output_ = state.output;
    applied_ = {state.filter_text, state.exclude};
    filter_->setText(state.filter_text);
    exclude_->setChecked(state.exclude);
    if (has_output()) {
        show_rows(*state.rows);
        // The rows come back in the order they were shown in, so the header says which that was.
        if (state.sorted_column >= 0 && state.sorted_column < model_.columnCount()) {
            sorted_column_ = state.sorted_column;
            sorted_order_ = state.sorted_order;
            settle_header();
        }
    } else {
        empty_table();
        show_idle_count();
        note_->clear();
        note_->hide();
    }
    // After the rows, which a new display shows without any hidden.
    if (state.hidden) hidden_ = state.hidden;
    follow_categories();
    if (changed && categories_changed) categories_changed();
    if (output_changed) output_changed();
}
