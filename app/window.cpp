// The main window's navigation, settings panel, settings record, corpus list and messages.
#include "app/window.h"

#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <utility>

#include "app/path_drop.h"
#include "app/results.h"
#include "app/shell_constants.h"
#include "app/shell_paths.h"
#include "engine/records/format.h"
#include "engine/text/token_pattern.h"

namespace {

bool has_chinese(const tess::Docs& docs) {
    return std::any_of(docs.begin(), docs.end(), [](const tess::DocPtr& d) { return d->language() == "Chinese"; });
}

// The last component of a document name; names from archives and folders use "/".
QString short_name(const std::string& name) {
#if defined(Q_OS_WIN)
    const auto cut = name.find_last_of("/\\");
#else
    const auto cut = name.find_last_of('/');
#endif
    return QString::fromStdString(cut == std::string::npos ? name : name.substr(cut + 1));
}

}  // namespace

Window::Window(QWidget* parent)
    : QMainWindow(parent), dialogs(native_dialogs(this, &folders)), resource_folder(app::resource_dir()) {
    build();
    wire();
    nav->setCurrentItem(nav_items.value("List"));
    change_action("List");
}

// A window that goes away takes its job and its worker with it; no thread outlives its documents.
Window::~Window() { cancel(); }

void Window::wire() {
    connect(nav, &QTreeWidget::currentItemChanged, this, guarded(&Window::navigate));
    // A click opens a tool family; it never folds one away.
    connect(nav, &QTreeWidget::itemClicked, this, guarded([](QTreeWidgetItem* item, int) {
                if (item->childCount() > 0) item->setExpanded(true);
            }));
    connect(list_mode, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                if (auto* item = nav->currentItem()) change_action(item->text(0));
            }));
    for (auto* shortcut : run_shortcuts) connect(shortcut, &QShortcut::activated, this, guarded(&Window::run));
    connect(query, &QLineEdit::returnPressed, this, guarded(&Window::run));
    connect(filter, &QLineEdit::returnPressed, this, guarded(&Window::apply_filter));
    // Only the user's edits forget a drilled-down term; texts the program sets do not.
    connect(query, &QLineEdit::textEdited, this, guarded([this](const QString&) {
                term_tokens.reset();
                collocate.reset();
            }));
    connect(regex, &QCheckBox::toggled, this, guarded([this](bool) { term_tokens.reset(); }));
    connect(token_pattern, &QLineEdit::textEdited, this, guarded([this](const QString&) {
                pattern_auto = false;
                term_tokens.reset();
                update_token_controls();
            }));
    // A click with Shift or Ctrl extends the selection (to copy rows) instead of drilling down.
    connect(table, &QTableView::clicked, this, guarded([this](const QModelIndex& index) {
                if (QGuiApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) return;
                pending_click = index;
                click_timer->start(QApplication::doubleClickInterval());
            }));
    connect(click_timer, &QTimer::timeout, this, guarded([this] {
                const QModelIndex index = std::exchange(pending_click, QPersistentModelIndex());
                // A click on a table that has since been replaced drills down into nothing.
                if (index.isValid() && index.model() == model) search_from_list(index);
            }));
    connect(table, &QTableView::doubleClicked, this, guarded([this](const QModelIndex& index) {
                click_timer->stop();
                pending_click = QPersistentModelIndex();
                context(index);
            }));
    connect(timer, &QTimer::timeout, this, guarded(&Window::poll));
    connect(copy_action, &QAction::triggered, this, guarded(&Window::copy_rows));
    // Back's own key works exactly when the button does.
    connect(back_shortcut, &QShortcut::activated, this, guarded([this] {
                if (cancel_btn->isEnabled()) back();
            }));
    accept_path_drops(corpus, guarded([this](const QStringList& paths) { open_paths(paths); }));
}

QString Window::current_action() const {
    const QTreeWidgetItem* item = nav->currentItem();
    const QString label = item ? item->text(0) : QStringLiteral("List");
    if (label == "N-Gram") return list_mode->currentIndex() == 1 ? "Vocabulary Levels" : "List";
    if (label == "Concordance") return "Search";
    return label;
}

void Window::change_action(const QString& label) {
    list_tools->setVisible(label == "N-Gram");
    const QString action = current_action();
    heading->setText(action == "List" ? "N-Gram" : action == "Search" ? "Concordance" : action);
    desc->setText(app::description(action));
    desc->setVisible(action != "Search");
    options->setVisible(settings_expanded);
    advanced->setVisible(settings_expanded);
    options_btn->setText(settings_expanded ? "Hide Settings" : "Show Settings");

    const bool list = action == "List", search = action == "Search", keyword = action == "Keyword";
    const bool colloc = action == "Collocation", vocab = action == "Vocabulary Levels";
    query->setVisible(search || colloc);
    query->setEnabled(search || colloc);
    query->setPlaceholderText(search ? "A word or phrase to find, such as freedom (a regular expression when Regex is "
                                       "ticked in the settings)"
                              : colloc ? "The node word whose company to find, such as freedom"
                                       : QString());
    n->setEnabled(list || keyword);
    span->setEnabled(search);
    left->setEnabled(colloc);
    right->setEnabled(colloc);
    ref_btn->setVisible(keyword);
    level_btn->setVisible(vocab);
    clear_levels_btn->setVisible(vocab);
    resources->setVisible(keyword || vocab);
    for (QWidget* w :
         {static_cast<QWidget*>(user_btn), static_cast<QWidget*>(clear_user_btn), static_cast<QWidget*>(user_info)})
        w->setVisible(list || search || colloc);
    user_exclude->setVisible(list);

    refresh_resources();
    if (output)
        status->setText(
            QString("Showing previous %1 results; run analysis to update.").arg(QString::fromStdString(output_action)));
}

void Window::navigate(QTreeWidgetItem* item, QTreeWidgetItem* previous) {
    if (!item) return;
    if (!navigating && previous) remember(previous->text(0));
    const QString label = item->text(0);
    if (!navigating) {
        settings_expanded = false;
        if (label == "List" || label == "N-Gram") list_mode->setCurrentIndex(0);
    }
    change_action(label);
}

void Window::select_action(const QString& action) {
    navigating = true;
    settings_expanded = false;
    QTreeWidgetItem* target = nav_items.value(action == "Vocabulary Levels" ? "N-Gram" : action);
    if (!target) {  // not one of the window's tools: nothing to move to
        navigating = false;
        return;
    }
    list_mode->setCurrentIndex(action == "Vocabulary Levels" ? 1 : 0);
    nav->setCurrentItem(target);
    if (target->parent()) target->parent()->setExpanded(true);
    change_action(target->text(0));
    navigating = false;
}

void Window::toggle_options() {
    settings_expanded = !settings_expanded;
    options->setVisible(settings_expanded);
    advanced->setVisible(settings_expanded);
    options_btn->setText(settings_expanded ? "Hide Settings" : "Show Settings");
}

tess::AnalysisSettings Window::cfg() const {
    tess::AnalysisSettings s;
    s.query = query->text().toStdString();
    s.regex = regex->isChecked();
    s.case_sensitive = case_sensitive->isChecked();
    s.token_mode = "Custom Regex";
    s.token_pattern = token_pattern->text().toStdString();
    s.auto_pattern = pattern_auto;
    s.term_tokens = term_tokens;
    s.mode = "Word";
    s.segment = segment->isChecked();
    s.n = n->value();
    s.span = span->value();
    s.left = left->value();
    s.right = right->value();
    s.levels = levels;
    s.user_items = user_items;
    s.user_exclude = user_exclude->isChecked();
    s.collocate = collocate;
    return s;
}

tess::Docs Window::selected_docs() const {
    tess::Docs out;
    const int rows = std::min(corpus->count(), static_cast<int>(docs.size()));
    for (int i = 0; i < rows; ++i)
        if (corpus->item(i)->checkState() == Qt::Checked) out.push_back(docs[static_cast<size_t>(i)]);
    return out;
}

void Window::refresh_corpus() {
    // Chinese texts arriving make the box follow the corpus again and show their pattern; a pattern
    // chosen while they are listed is the user's choice for the other texts and stays.
    const bool chinese = has_chinese(docs);
    if (chinese && !chinese_listed) pattern_auto = true;
    chinese_listed = chinese;
    if (pattern_auto) token_pattern->setText(QString::fromStdString(tess::default_token_pattern(docs)));
    update_token_controls();

    {
        const QSignalBlocker quiet(corpus);
        corpus->clear();
        for (const auto& d : docs) {
            auto* item = new QListWidgetItem(short_name(d->name));
            item->setToolTip(QString::fromStdString(d->source));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
            corpus->addItem(item);
        }
    }
    corpus_info->setText(QString::fromStdString(tess::with_thousands(static_cast<int64_t>(docs.size())) + " files"));
    refresh_resources();
    show_project();
}

void Window::update_token_controls() {
    // The box stays editable with Chinese texts listed: their rule is fixed, but texts in other
    // scripts beside them still need a pattern of their own.
    QString tip;
    if (has_chinese(docs))
        tip = pattern_auto ? "Chinese texts always use this rule; other texts use the English default."
                           : "Chinese texts always use the Chinese rule and English texts the English one; this "
                             "pattern tokenizes the texts in other scripts.";
    token_pattern->setToolTip(tip);
}

void Window::choose_token_pattern(const std::string& pattern) {
    pattern_auto = pattern.empty();
    token_pattern->setText(QString::fromStdString(pattern_auto ? tess::default_token_pattern(docs) : pattern));
    term_tokens.reset();
    update_token_controls();
}

void Window::refresh_resources() {
    if (current_action() == "Keyword") {
        resources->setText(QString("Reference: %1 files").arg(refs.size()));
        return;
    }
    QStringList names;
    for (const auto& level : levels) names << QString::fromStdString(level.name);
    resources->setText("Vocabulary lists: " +
                       (names.isEmpty() ? QStringLiteral("Not loaded") : names.join(QString::fromUtf8(" \u2192 "))));
}

void Window::info(const QString& text) { dialogs.message(QMessageBox::Information, app::PRODUCT_NAME, text); }

void Window::error(const QString& text) { dialogs.message(QMessageBox::Warning, "Unable to Complete Action", text); }

void Window::show_rows(std::vector<tess::RowRef> rows) {
    table->setSortingEnabled(false);
    const auto shown = static_cast<int64_t>(rows.size());
    auto* fresh = new Results(output, std::move(rows), this);
    QItemSelectionModel* old_selection = table->selectionModel();
    table->setModel(fresh);
    delete old_selection;  // the view makes a new one and leaves the old one to us
    delete model;
    model = fresh;
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table->setSortingEnabled(true);
    const auto& headers = model->headers();
    // A header's text never gets clipped, whatever font and style draw it.
    for (size_t c = 0; c < headers.size(); ++c)
        table->setColumnWidth(
            static_cast<int>(c),
            std::max(column_width(headers[c]), table->horizontalHeader()->sectionSizeHint(static_cast<int>(c))));
    table->horizontalHeader()->setStretchLastSection(true);
    count->setText(QString::fromStdString(tess::with_thousands(shown) + " rows"));
    plot_btn->setEnabled(output && output_action == "Search");
    const QString text = output ? QString::fromStdString(output->note) : QString();
    note->setText(text);
    note->setVisible(!text.isEmpty());
}
