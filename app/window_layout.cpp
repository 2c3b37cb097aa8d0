// Lays the parts' widgets out in the window, in the order they appear on screen, with the window's
// own controls and keys around them.
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeWidget>

#include "app/first_steps.h"
#include "app/query_chips.h"
#include "app/shell_constants.h"
#include "app/shell_paths.h"
#include "app/window.h"

namespace {

// An object name lets a style sheet pick the label out by Qt's #name selector; with the empty
// default it stays unnamed. The label has no parent until a layout places it in a widget.
QLabel* label(const QString& text, const QString& object_name = {}) {
    auto* l = new QLabel(text);
    if (!object_name.isEmpty()) l->setObjectName(object_name);
    return l;
}

// The trailing stretch takes the spare width and keeps the widgets together at the left. Without
// it they share the full width, as the button rows of the side column do. The caller adds the row
// to a layout, which then owns it.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets, bool trailing_stretch = true) {
    auto* r = new QHBoxLayout;
    for (QWidget* w : widgets) r->addWidget(w);
    if (trailing_stretch) r->addStretch();
    return r;
}

// A row of a place of the settings: a text box takes the room left, or a stretch does.
QHBoxLayout* settings_row(const std::vector<QWidget*>& widgets, std::initializer_list<QWidget*> before = {},
                          std::initializer_list<QWidget*> after = {}) {
    auto* r = new QHBoxLayout;
    bool stretched = false;
    for (QWidget* w : before) r->addWidget(w);
    for (QWidget* w : widgets) {
        const bool text = qobject_cast<QLineEdit*>(w) != nullptr;
        r->addWidget(w, text ? 1 : 0);
        stretched |= text;
    }
    for (QWidget* w : after) r->addWidget(w);
    if (!stretched) r->addStretch();
    return r;
}

}  // namespace

void Window::build() {
    setWindowTitle(app::PRODUCT_NAME);
    setWindowIcon(app::make_icon());
    resize(1440, 940);
    using app::Place;

    // Side column: the texts and the tools.
    auto* side = new QWidget;
    side->setMaximumWidth(295);
    auto* side_layout = new QVBoxLayout(side);
    side_layout->setContentsMargins(0, 0, 12, 0);
    side_layout->addWidget(label("Texts", "section"));
    auto* open_files_btn = host_.button("Open Files", [this] { add_files(); });
    auto* open_folder_btn = host_.button("Open Folder", [this] { add_folder(); });
    side_layout->addLayout(row({open_files_btn, open_folder_btn}, false));
    side_layout->addWidget(corpus_.list(), 1);
    auto* remove_btn = host_.button("Remove", [this] { remove_docs(); });
    side_layout->addLayout(row({corpus_.select_all_button(), corpus_.deselect_all_button(), remove_btn}, false));
    side_layout->addWidget(corpus_.subcorpora_button());
    auto* open_project_btn = host_.button(QString::fromUtf8("Open Project\u2026"), [this] { open_project(); });
    auto* save_project_btn = host_.button(QString::fromUtf8("Save Project\u2026"), [this] { save_project(); });
    side_layout->addLayout(row({open_project_btn, save_project_btn}, false));
    side_layout->addWidget(corpus_.count_line());
    side_layout->addWidget(tools_.label());
    side_layout->addWidget(tools_.tree());
    frame_.run = host_.button("Run", [this] { run(); });
    frame_.run->setObjectName("primary");
    side_layout->addWidget(frame_.run);

    // Content column: heading, query, settings, run row, filter row, table.
    auto* content = new QWidget;
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(4, 0, 0, 0);
    content_layout->setSpacing(5);
    auto* heading_row = new QHBoxLayout;
    heading_row->addWidget(tools_.heading());
    heading_row->addStretch();
    auto* help_btn = host_.button("Help", [this] { help(); });
    heading_row->addWidget(help_btn);
    content_layout->addLayout(heading_row);
    content_layout->addWidget(tools_.description());
    content_layout->addWidget(tools_.mode_row());
    content_layout->addLayout(settings_row(settings_.widgets_at(Place::query)));
    // What narrows the next search beyond the query typed, each with a control that clears it.
    frame_.chips = new QueryChips;
    content_layout->addWidget(frame_.chips);
    // What the tool reads, in sight without the settings: a teacher's first stop is the levels, a
    // batch search's its list of items.
    content_layout->addLayout(
        settings_row(settings_.widgets_at(Place::resources), {corpus_.references_button(), corpus_.page_items_button()},
                     {corpus_.levels_button(), corpus_.builtin_levels_button(), corpus_.clear_levels_button()}));
    // A line of its own, wrapped: many levels' names would otherwise widen the window past the screen.
    corpus_.resources_line()->setWordWrap(true);
    content_layout->addWidget(corpus_.resources_line());

    auto* options_layout = new QVBoxLayout(settings_.group());
    options_layout->addLayout(settings_row(settings_.widgets_at(Place::matching)));
    options_layout->addLayout(settings_row(settings_.widgets_at(Place::tokens)));
    options_layout->addLayout(settings_row(
        settings_.widgets_at(Place::segmentation), {},
        {settings_.dictionary_button(), settings_.dictionary_line(), settings_.clear_dictionary_button()}));
    auto* advanced_layout = new QVBoxLayout(settings_.advanced());
    advanced_layout->setContentsMargins(0, 0, 0, 0);
    advanced_layout->addLayout(settings_row(settings_.widgets_at(Place::numbers)));
    advanced_layout->addLayout(settings_row(settings_.widgets_at(Place::statistics)));
    advanced_layout->addLayout(settings_row(settings_.widgets_at(Place::user_items), {corpus_.items_button()},
                                            {corpus_.clear_items_button()}));
    advanced_layout->addWidget(corpus_.items_line());
    options_layout->addWidget(settings_.advanced());
    content_layout->addWidget(settings_.group());

    frame_.back = host_.button("Back", [this] { back(); });
    frame_.back->setEnabled(false);
    auto* run_row = row(
        {settings_.toggle_button(), frame_.back, jobs_.indicator(), results_.count_line(), results_.category_line()});
    run_row->addWidget(results_.save_button());
    run_row->addWidget(results_.chart_button());
    run_row->addWidget(results_.plot_button());
    content_layout->addLayout(run_row);

    auto* filter_row = new QHBoxLayout;
    filter_row->addWidget(results_.filter_box(), 1);
    filter_row->addWidget(results_.exclude_box());
    filter_row->addWidget(results_.filter_button());
    filter_row->addWidget(results_.reset_button());
    filter_row->addWidget(results_.resample_button());
    content_layout->addLayout(filter_row);
    // An empty window tells a newcomer where to start, where the table will stand.
    frame_.first_steps = new FirstSteps;
    connect(frame_.first_steps->files_button(), &QPushButton::clicked, this, guarded(&Window::add_files));
    connect(frame_.first_steps->folder_button(), &QPushButton::clicked, this, guarded(&Window::add_folder));
    connect(frame_.first_steps->sample_button(), &QPushButton::clicked, this, guarded(&Window::open_sample));
    frame_.table_area = new QStackedWidget;
    frame_.table_area->addWidget(results_.view());
    frame_.table_area->addWidget(frame_.first_steps);
    frame_.table_area->setCurrentWidget(frame_.first_steps);
    content_layout->addWidget(frame_.table_area, 1);
    content_layout->addWidget(results_.note_line());

    frame_.splitter = new QSplitter(Qt::Horizontal);
    frame_.splitter->addWidget(side);
    frame_.splitter->addWidget(content);
    frame_.splitter->setSizes({270, 1110});

    frame_.status = label(QString());
    frame_.status->setWordWrap(true);
    // A long line wraps into room of its own: two lines kept at the bottom, counted in the window's
    // smallest size, so that wrapping never squeezes the columns above into each other.
    frame_.status->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    frame_.status->setFixedHeight(2 * frame_.status->fontMetrics().lineSpacing() + 2);
    frame_.motto = label(app::MOTTO);
    frame_.motto->setWordWrap(false);
    frame_.motto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(frame_.status, 1);
    bottom->addWidget(frame_.motto);

    auto* central = new QWidget;
    auto* central_layout = new QVBoxLayout(central);
    central_layout->setContentsMargins(8, 6, 8, 6);
    central_layout->setSpacing(6);
    central_layout->addWidget(frame_.splitter, 1);
    central_layout->addLayout(bottom);
    setCentralWidget(central);

    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), tools_.tree());
        shortcut->setContext(Qt::WidgetShortcut);
        frame_.run_keys << shortcut;
    }
    frame_.back_key = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    // Keys that work anywhere in the window; each control names its key in its tooltip.
    const auto key = [this](QKeyCombination keys, std::function<void()> command) {
        auto* shortcut = new QShortcut(QKeySequence(keys), this);
        connect(shortcut, &QShortcut::activated, this, guarded([command = std::move(command)] { command(); }));
        frame_.keys << shortcut;
        return shortcut->key().toString(QKeySequence::NativeText);
    };
    const auto tip = [](QWidget* control, const QString& text, const QString& keys) {
        control->setToolTip(QString("%1 (%2)").arg(text, keys));
    };
    const QString open_files_key = key(Qt::CTRL | Qt::Key_O, [this] { add_files(); });
    const QString open_folder_key = key(Qt::CTRL | Qt::SHIFT | Qt::Key_O, [this] { add_folder(); });
    for (QPushButton* b : {open_files_btn, frame_.first_steps->files_button()})
        tip(b, "Add text files or ZIP archives of texts", open_files_key);
    for (QPushButton* b : {open_folder_btn, frame_.first_steps->folder_button()})
        tip(b, "Add every text in a folder and its subfolders", open_folder_key);
    frame_.first_steps->sample_button()->setToolTip(
        "Open the four inaugural addresses that come with the program, to try the tools on");
    tip(frame_.run, "Run the current tool", key(Qt::CTRL | Qt::Key_Return, [this] { run(); }));
    key(Qt::CTRL | Qt::Key_Enter, [this] { run(); });  // the keypad's Enter, as Return
    tip(results_.filter_box(), "Keep only the rows that match a regular expression", key(Qt::CTRL | Qt::Key_F, [this] {
            results_.filter_box()->setFocus(Qt::ShortcutFocusReason);
            results_.filter_box()->selectAll();
        }));
    tip(results_.save_button(), "Save the rows shown as CSV or tab-separated text",
        key(Qt::CTRL | Qt::Key_S, [this] { export_results(); }));
    tip(help_btn, "Open the user guide", key(Qt::Key_F1, [this] { help(); }));
    if (QLineEdit* query = settings_.text("query"))
        query->setToolTip("The word, phrase or expression to search for (" +
                          key(Qt::CTRL | Qt::Key_L,
                              [query] {
                                  if (!query->isVisible()) return;  // the tool has no query
                                  query->setFocus(Qt::ShortcutFocusReason);
                                  query->selectAll();
                              }) +
                          ")");
    tip(settings_.toggle_button(), "Show or hide the settings of the current tool",
        key(Qt::CTRL | Qt::Key_E, [this] { toggle_options(); }));
    tip(results_.reset_button(), "Show every row of the last analysis again",
        key(Qt::CTRL | Qt::Key_R, [this] { reset_filter(); }));
    // The table's own keys: Return does what a click does, Shift+Return what a double-click does.
    const auto table_key = [this](QKeyCombination keys, std::function<void(const QModelIndex&)> command) {
        auto* shortcut = new QShortcut(QKeySequence(keys), results_.view());
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, guarded([this, command = std::move(command)] {
                    // A table shown anew has no current row yet: the key takes the first, in sight.
                    QModelIndex at = results_.view()->currentIndex();
                    if (!at.isValid() && results_.model().rowCount() > 0) {
                        at = results_.model().index(0, 0);
                        results_.view()->setCurrentIndex(at);
                    }
                    if (at.isValid()) command(at);
                }));
        frame_.table_keys << shortcut;
    };
    for (const auto k : {Qt::Key_Return, Qt::Key_Enter}) {
        table_key(QKeyCombination(k), [this](const QModelIndex& at) { search_from_list(at); });
        table_key(Qt::SHIFT | k, [this](const QModelIndex& at) { context(at); });
    }
    // Cancels as Back does while a task runs, so that the cancelled task leaves no step behind, and
    // stops a sort of a big table; with nothing running the key does nothing, above all it does
    // not step back.
    const QString escape = key(Qt::Key_Escape, [this] {
        if (jobs_.busy())
            back();
        else
            results_.stop_sorting();
    });
    frame_.back->setToolTip(QString("Cancel the running task (%1), or return to the step before (%2)")
                                .arg(escape, frame_.back_key->key().toString(QKeySequence::NativeText)));

    // Tab goes through the controls as they stand on screen: down the side column, then down the
    // content column, each row from left to right. Hidden and disabled ones are passed over.
    std::vector<QWidget*> order = {open_files_btn,
                                   open_folder_btn,
                                   corpus_.list(),
                                   corpus_.select_all_button(),
                                   corpus_.deselect_all_button(),
                                   remove_btn,
                                   corpus_.subcorpora_button(),
                                   open_project_btn,
                                   save_project_btn,
                                   tools_.tree(),
                                   frame_.run,
                                   help_btn,
                                   tools_.mode()};
    const auto add = [&order](const std::vector<QWidget*>& widgets) {
        order.insert(order.end(), widgets.begin(), widgets.end());
    };
    add(settings_.widgets_at(Place::query));
    for (int k = 0; k < QueryChips::KINDS; ++k) order.push_back(frame_.chips->clear_button(QueryChips::Kind(k)));
    order.push_back(corpus_.references_button());
    order.push_back(corpus_.page_items_button());
    add(settings_.widgets_at(Place::resources));
    add({corpus_.levels_button(), corpus_.builtin_levels_button(), corpus_.clear_levels_button()});
    add(settings_.widgets_at(Place::matching));
    add(settings_.widgets_at(Place::tokens));
    add(settings_.widgets_at(Place::segmentation));
    add({settings_.dictionary_button(), settings_.clear_dictionary_button()});
    add(settings_.widgets_at(Place::numbers));
    add(settings_.widgets_at(Place::statistics));
    order.push_back(corpus_.items_button());
    add(settings_.widgets_at(Place::user_items));
    order.push_back(corpus_.clear_items_button());
    add({settings_.toggle_button(), frame_.back, results_.save_button(), results_.chart_button(),
         results_.plot_button(), results_.filter_box(), results_.exclude_box(), results_.filter_button(),
         results_.reset_button(), results_.resample_button(), results_.view(), frame_.first_steps->files_button(),
         frame_.first_steps->folder_button(), frame_.first_steps->sample_button()});
    QWidget* before = nullptr;
    for (QWidget* w : order) {
        if (!w || w->focusPolicy() == Qt::NoFocus) continue;  // labels
        if (before) setTabOrder(before, w);
        before = w;
    }
}
