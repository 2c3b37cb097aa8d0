// The categories of concordance lines: the keys and the context menu that put the selected lines
// into categories, name them and hide lines, the "Category" column and its counts. Categories
// belong to the lines (a text and a hit), so they follow a line into every table that shows it; each
// change is a new value that the Back history shares until the next change.
#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QTableView>
#include <algorithm>

#include "app/results_view.h"
#include "engine/records/format.h"

namespace {

constexpr int COUNT = tess::LineCategories::COUNT;

QString menu_text(const QString& text) { return QString(text).replace('&', "&&"); }

QString name_of(const tess::LineCategories& categories, int category) {
    return QString::fromStdString(categories.name(category));
}

// How the item dialogs list a category: its number, and its name when it has one of its own.
QString listed(const tess::LineCategories& categories, int category) {
    const QString given = QString::fromStdString(categories.given_name(category));
    return given.isEmpty() ? QString::number(category) : QString("%1 \u00B7 %2").arg(category).arg(given);
}

// A typed name as a category takes it: white space of every script as spaces, runs of it as one.
std::string typed_name(const QString& typed) { return tess::category_name(typed.simplified().toStdString()); }

}  // namespace

void ResultsView::build_category_commands() {
    category_count_->setObjectName("category_counts");
    // Apart from the row count beside it, which it is no part of.
    category_count_->setContentsMargins(18, 0, 0, 0);
    category_count_->hide();
    categories_menu_ = new QMenu("Categories", view_);
    categories_entry_ = categories_menu_->menuAction();
    QObject::connect(categories_menu_, &QMenu::aboutToShow, host_.window,
                     host_.guarded([this] { fill_categories_menu(); }));
    hide_ = new QAction("Hide Line", view_);
    show_hidden_ = new QAction("Show Hidden Lines", view_);
    QObject::connect(hide_, &QAction::triggered, host_.window, host_.guarded([this] { hide_lines(); }));
    QObject::connect(show_hidden_, &QAction::triggered, host_.window, host_.guarded([this] { show_hidden_lines(); }));
    // The digits of the keyboard and of the keypad alike.
    const auto key = [this](Qt::Key pressed, int category) {
        for (const auto modifier : {Qt::NoModifier, Qt::KeypadModifier}) {
            auto* shortcut = new QShortcut(QKeySequence(QKeyCombination(modifier, pressed)), view_);
            shortcut->setContext(Qt::WidgetShortcut);
            QObject::connect(shortcut, &QShortcut::activated, host_.window,
                             host_.guarded([this, category] { categorise(category); }));
            category_keys_.push_back(shortcut);
        }
    };
    for (int c = 1; c <= COUNT; ++c) key(static_cast<Qt::Key>(Qt::Key_0 + c), c);
    key(Qt::Key_0, 0);
    key(Qt::Key_Delete, 0);
}

void ResultsView::add_line_commands(QMenu& menu) {
    if (!shows_lines()) return;
    menu.addSeparator();
    menu.addMenu(categories_menu_);
    menu.addAction(hide_);
    menu.addAction(show_hidden_);
}

std::shared_ptr<const tess::CategoryColumn> ResultsView::category_column() const {
    if (!shows_lines()) return nullptr;
    return std::make_shared<const tess::CategoryColumn>(output_.table, output_.docs, categories_);
}

void ResultsView::follow_categories() {
    follow_rows();
    const bool lines = shows_lines();
    categories_entry_->setVisible(lines);
    hide_->setVisible(lines);
    show_hidden_->setVisible(lines);
    show_hidden_->setEnabled(!hidden_->empty());
    for (auto* key : category_keys_) key->setEnabled(lines);
    const tess::CategoryColumn& column = model_.categories();
    category_count_->setVisible(column.shown());
    if (!column.shown()) return;
    const auto counts = column.counts(model_.rows());
    category_count_->setText(QString::fromStdString(tess::category_counts_text(counts)));
    // Each category's own count, in the categories' order, for a look without the chart.
    QStringList each;
    for (int c = 1; c <= COUNT; ++c)
        if (counts[static_cast<size_t>(c)] > 0)
            each << QString("%1: %2").arg(
                name_of(*categories_, c),
                QString::fromStdString(tess::with_thousands(static_cast<int64_t>(counts[static_cast<size_t>(c)]))));
    each << QString("without a category: %1")
                .arg(QString::fromStdString(tess::with_thousands(static_cast<int64_t>(counts[0]))));
    category_count_->setToolTip(each.join('\n'));
}

void ResultsView::change_categories(std::shared_ptr<const tess::LineCategories> categories) {
    categories_ = std::move(categories);
    model_.set_categories(category_column());
    if (model_.categories().shown()) {
        // A column that has just come gets its width as every column does.
        const int section = model_.category_section();
        view_->setColumnWidth(section, std::max(column_width(tess::CATEGORY_HEADER),
                                                view_->horizontalHeader()->sectionSizeHint(section)));
    }
    follow_categories();
    if (categories_changed) categories_changed();
}

void ResultsView::set_categories(std::shared_ptr<const tess::LineCategories> categories) {
    change_categories(categories ? std::move(categories) : std::make_shared<const tess::LineCategories>());
}

std::vector<int> ResultsView::selected_rows() const {
    std::vector<int> rows;
    const int count = static_cast<int>(model_.rows().size());
    if (QItemSelectionModel* selection = view_->selectionModel()) {
        for (const QModelIndex& ix : selection->selectedRows())
            if (ix.row() < count) rows.push_back(ix.row());
        if (rows.empty() && selection->currentIndex().isValid() && selection->currentIndex().row() < count)
            rows.push_back(selection->currentIndex().row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<tess::LineKey> ResultsView::selected_lines() const {
    // Looked up over the column of the table shown, whether or not it shows yet.
    const tess::CategoryColumn column(output_.table, output_.docs, categories_);
    std::vector<tess::LineKey> lines;
    for (const int row : selected_rows())
        if (const auto line = column.line(model_.rows()[static_cast<size_t>(row)])) lines.push_back(*line);
    return lines;
}

void ResultsView::categorise(int category) {
    if (!shows_lines() || category < 0 || category > COUNT) return;
    const std::vector<int> rows = selected_rows();
    const std::vector<tess::LineKey> lines = selected_lines();
    if (lines.empty()) return;
    const bool changes = std::any_of(lines.begin(), lines.end(),
                                     [&](const tess::LineKey& l) { return categories_->category(l) != category; });
    // A key that confirms a line's category is no step, but it moves on as any other does.
    if (changes) {
        host_.remember();
        change_categories(std::make_shared<const tess::LineCategories>(categories_->with_lines(lines, category)));
        const QString lines_text = QString::fromStdString(tess::with_thousands(static_cast<int64_t>(lines.size()))) +
                                   (lines.size() == 1 ? " line" : " lines");
        host_.status(
            category ? QString("%1 put into category \u201c%2\u201d").arg(lines_text, name_of(*categories_, category))
                     : QString("%1 taken out of their category").arg(lines_text));
    }
    // One line at a time, the next one follows, so that a user reads and sorts line after line.
    if (rows.size() == 1 && rows.front() + 1 < static_cast<int>(model_.rows().size())) {
        const QModelIndex next = model_.index(rows.front() + 1, std::max(0, view_->currentIndex().column()));
        view_->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view_->scrollTo(next);
    }
}

bool ResultsView::name_category(int category, const QString& typed) {
    if (category < 1 || category > COUNT) return false;
    const std::string name = typed_name(typed);
    if (const auto refusal = tess::name_refusal(*categories_, category, name)) {
        host_.error(QString::fromStdString(*refusal));
        return false;
    }
    if (name == categories_->given_name(category)) return true;
    host_.remember();
    change_categories(std::make_shared<const tess::LineCategories>(categories_->with_name(category, name)));
    return true;
}

void ResultsView::rename_category() {
    if (!shows_lines()) return;
    QStringList items;
    for (int c = 1; c <= COUNT; ++c) items << listed(*categories_, c);
    const std::optional<QString> chosen = host_.dialogs->ask_item("Rename Category", "Category to rename:", items);
    if (!chosen) return;
    const auto at = items.indexOf(*chosen);
    if (at < 0) return;
    const int category = static_cast<int>(at) + 1;
    // The box starts empty, so the question says what the category is called now.
    const QString now = QString::fromStdString(categories_->given_name(category));
    const std::optional<QString> typed = host_.dialogs->ask_text(
        "Rename Category",
        now.isEmpty() ? QString("New name of category %1:").arg(category)
                      : QString("New name of category %1, now \u201c%2\u201d (leave it empty to call it %1 again):")
                            .arg(category)
                            .arg(now));
    if (typed) name_category(category, *typed);
}

void ResultsView::new_category() {
    if (!shows_lines()) return;
    const auto counts = categories_->counts();
    int free = 0;
    for (int c = COUNT; c >= 1; --c)
        if (categories_->given_name(c).empty() && counts[static_cast<size_t>(c)] == 0) free = c;
    if (!free) {
        host_.info("All nine categories are in use: rename one, or take its lines out of it first.");
        return;
    }
    const std::optional<QString> typed =
        host_.dialogs->ask_text("New Category", QString("Name of category %1:").arg(free));
    if (!typed) return;
    const std::string name = typed_name(*typed);
    if (const auto refusal = tess::name_refusal(*categories_, free, name)) {
        host_.error(QString::fromStdString(*refusal));
        return;
    }
    // Naming it and putting the selected lines into it are one step.
    host_.remember();
    const std::vector<tess::LineKey> lines = selected_lines();
    change_categories(
        std::make_shared<const tess::LineCategories>(categories_->with_name(free, name).with_lines(lines, free)));
}

void ResultsView::fill_categories_menu() {
    categories_menu_->clear();
    const bool any = !selected_rows().empty();
    for (int c = 1; c <= COUNT; ++c) {
        // The text after a tab is the key the menu shows; the table's own keys do the work.
        const QString given = QString::fromStdString(categories_->given_name(c));
        QAction* pick = categories_menu_->addAction(
            (given.isEmpty() ? QString("Category %1").arg(c) : menu_text(given)) + "\t" + QString::number(c));
        pick->setEnabled(any);
        QObject::connect(pick, &QAction::triggered, host_.window, host_.guarded([this, c] { categorise(c); }));
    }
    categories_menu_->addSeparator();
    QAction* clear = categories_menu_->addAction("Clear Category\t0");
    clear->setEnabled(any);
    QObject::connect(clear, &QAction::triggered, host_.window, host_.guarded([this] { categorise(0); }));
    categories_menu_->addSeparator();
    QObject::connect(categories_menu_->addAction("New Category\u2026"), &QAction::triggered, host_.window,
                     host_.guarded([this] { new_category(); }));
    QObject::connect(categories_menu_->addAction("Rename Category\u2026"), &QAction::triggered, host_.window,
                     host_.guarded([this] { rename_category(); }));
}

void ResultsView::hide_lines() {
    if (!shows_lines()) return;
    const std::vector<int> rows = selected_rows();
    if (rows.empty()) return;
    host_.remember();
    const std::vector<tess::RowRef>& shown = model_.rows();
    auto hidden = std::make_shared<std::vector<tess::RowRef>>(*hidden_);
    std::vector<tess::RowRef> kept;
    kept.reserve(shown.size() - rows.size());
    size_t next = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (next < rows.size() && static_cast<size_t>(rows[next]) == i) {
            hidden->push_back(shown[i]);
            ++next;
        } else {
            kept.push_back(shown[i]);
        }
    }
    // The rows keep their order, and so does the header that shows it.
    const int column = sorted_column_;
    const Qt::SortOrder order = sorted_order_;
    show_rows(std::move(kept));
    hidden_ = std::move(hidden);
    if (column >= 0 && column < model_.columnCount()) {
        const QSignalBlocker quiet(view_->horizontalHeader());
        view_->horizontalHeader()->setSortIndicator(column, order);
        sorted_column_ = column;
        sorted_order_ = order;
    }
    follow_categories();
    host_.status(QString("%1 hidden; \u201cShow Hidden Lines\u201d brings them back")
                     .arg(QString::fromStdString(tess::with_thousands(static_cast<int64_t>(rows.size()))) +
                          (rows.size() == 1 ? " line" : " lines")));
}

std::vector<tess::RowRef> ResultsView::with_hidden(const std::vector<tess::RowRef>& rows) const {
    // Rows of one table compare by their place in it: a table in the analysis's order (filtered or
    // not) takes each hidden line back where it was; a table in another order takes them at its end.
    std::vector<tess::RowRef> back = *hidden_;
    std::sort(back.begin(), back.end());
    std::vector<tess::RowRef> out;
    out.reserve(rows.size() + back.size());
    if (std::is_sorted(rows.begin(), rows.end())) {
        std::merge(rows.begin(), rows.end(), back.begin(), back.end(), std::back_inserter(out));
    } else {
        out = rows;
        out.insert(out.end(), back.begin(), back.end());
    }
    return out;
}

void ResultsView::show_hidden_lines() {
    if (!shows_lines() || hidden_->empty()) return;
    host_.remember();
    const int column = sorted_column_;
    const Qt::SortOrder order = sorted_order_;
    show_rows(with_hidden(model_.rows()));
    hidden_ = std::make_shared<const std::vector<tess::RowRef>>();
    // A sorted table sorts them in among the others.
    if (column >= 0 && column < model_.columnCount()) view_->sortByColumn(column, order);
    follow_categories();
    host_.status("Hidden lines shown again");
}
