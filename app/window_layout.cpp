// Builds the main window's widgets, in the order they appear on screen.
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include "app/cell_delegate.h"
#include "app/results.h"
#include "app/shell_constants.h"
#include "app/shell_paths.h"
#include "app/window.h"
#include "engine/text/token_pattern.h"

namespace {

QLabel* label(const QString& text, const QString& object_name = {}) {
    auto* l = new QLabel(text);
    if (!object_name.isEmpty()) l->setObjectName(object_name);
    return l;
}

QHBoxLayout* row(std::initializer_list<QWidget*> widgets, bool trailing_stretch = true) {
    auto* r = new QHBoxLayout;
    for (QWidget* w : widgets) r->addWidget(w);
    if (trailing_stretch) r->addStretch();
    return r;
}

}  // namespace

QPushButton* Window::button(const QString& text, std::function<void()> command) {
    auto* b = new QPushButton(text);
    connect(b, &QPushButton::clicked, this, guarded([command = std::move(command)] { command(); }));
    return b;
}

QSpinBox* Window::spin(int low, int high, int value) {
    auto* s = new QSpinBox;
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

void Window::build() {
    setWindowTitle(app::PRODUCT_NAME);
    setWindowIcon(app::make_icon());
    resize(1440, 940);

    // Side column: the texts and the tools.
    auto* side = new QWidget;
    side->setMaximumWidth(295);
    auto* side_layout = new QVBoxLayout(side);
    side_layout->setContentsMargins(0, 0, 12, 0);
    side_layout->addWidget(label("Texts", "section"));
    auto* open_files_btn = button("Open Files", [this] { add_files(); });
    auto* open_folder_btn = button("Open Folder", [this] { add_folder(); });
    side_layout->addLayout(row({open_files_btn, open_folder_btn}, false));
    corpus = new QListWidget;
    corpus->setSelectionMode(QAbstractItemView::ExtendedSelection);
    side_layout->addWidget(corpus, 1);
    side_layout->addLayout(
        row({button("Select All", [this] { select_docs(true); }),
             button("Deselect All", [this] { select_docs(false); }), button("Remove", [this] { remove_docs(); })},
            false));
    side_layout->addWidget(button("Set Subcorpora", [this] { set_group(); }));
    side_layout->addLayout(row({button(QString::fromUtf8("Open Project\u2026"), [this] { open_project(); }),
                                button(QString::fromUtf8("Save Project\u2026"), [this] { save_project(); })},
                               false));
    corpus_info = label("No corpus loaded");
    corpus_info->setWordWrap(true);
    side_layout->addWidget(corpus_info);
    tools_label = label("Tools", "section");
    side_layout->addWidget(tools_label);
    nav = new QTreeWidget;
    nav->setHeaderHidden(true);
    nav->setFixedHeight(230);
    // A double-click is two clicks: it opens a tool family like one click and never folds it.
    nav->setExpandsOnDoubleClick(false);
    const QList<QPair<QString, QStringList>> tree = {{"List", {"N-Gram", "Keyword"}},
                                                     {"Search", {"Concordance", "Collocation"}}};
    for (const auto& [top, children] : tree) {
        auto* item = new QTreeWidgetItem(nav, {top});
        nav_items.insert(top, item);
        for (const auto& child : children) nav_items.insert(child, new QTreeWidgetItem(item, {child}));
    }
    side_layout->addWidget(nav);
    run_btn = button("Run", [this] { run(); });
    run_btn->setObjectName("primary");
    side_layout->addWidget(run_btn);

    // Content column: heading, query, settings, run row, filter row, table.
    auto* content = new QWidget;
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(4, 0, 0, 0);
    content_layout->setSpacing(5);
    heading = label(QString(), "heading");
    auto* heading_row = new QHBoxLayout;
    heading_row->addWidget(heading);
    heading_row->addStretch();
    auto* help_btn = button("Help", [this] { help(); });
    heading_row->addWidget(help_btn);
    content_layout->addLayout(heading_row);
    desc = label(QString());
    desc->setWordWrap(false);
    content_layout->addWidget(desc);
    query = new QLineEdit;
    auto* query_row = new QHBoxLayout;
    query_row->addWidget(query, 1);
    content_layout->addLayout(query_row);

    options = new QGroupBox("Settings");
    auto* options_layout = new QVBoxLayout(options);
    regex = new QCheckBox("Regex");
    case_sensitive = new QCheckBox("Case");
    options_layout->addLayout(row({regex, case_sensitive}));
    token_pattern = new QLineEdit(QString::fromStdString(tess::ENGLISH_PATTERN));
    token_pattern->setPlaceholderText("Custom tokenization regex");
    pattern_choices = new QPushButton("Ready Patterns");
    auto* choices = new QMenu(pattern_choices);
    choices->addAction("Follow the corpus", this, [this] { choose_token_pattern({}); });
    for (const auto& choice : tess::token_pattern_choices())
        choices->addAction(QString::fromStdString(choice.label), this,
                           [this, pattern = choice.pattern] { choose_token_pattern(pattern); });
    pattern_choices->setMenu(choices);
    auto* token_row = new QHBoxLayout;
    token_row->addWidget(label("Tokenization"));
    token_row->addWidget(token_pattern, 1);
    token_row->addWidget(pattern_choices);
    options_layout->addLayout(token_row);
    segment = new QCheckBox("Segment Chinese into words");
    segment->setToolTip(
        "Cut Chinese texts into dictionary words instead of taking each run of Chinese "
        "characters as one token.");
    options_layout->addLayout(row({segment}));

    advanced = new QWidget;
    auto* advanced_layout = new QVBoxLayout(advanced);
    advanced_layout->setContentsMargins(0, 0, 0, 0);
    n = spin(1, 5, 1);
    span = spin(1, 100, 15);
    left = spin(0, 30, 5);
    right = spin(0, 30, 5);
    advanced_layout->addLayout(
        row({label("N-gram"), n, label("KWIC Span"), span, label("Collocate L"), left, label("R"), right}));
    ref_btn = button(QString::fromUtf8("Load Reference Corpus\u2026"), [this] { add_reference(); });
    level_btn = button("Load Vocabulary Lists", [this] { add_levels(); });
    advanced_layout->addLayout(row({ref_btn, level_btn}));
    resources = label(QString());
    advanced_layout->addWidget(resources);
    user_btn = button("Load User Defined List(s)", [this] { add_user_lists(); });
    user_exclude = new QCheckBox("Exclude");
    clear_user_btn = button("Clear", [this] { clear_user_lists(); });
    advanced_layout->addLayout(row({user_btn, user_exclude, clear_user_btn}));
    user_info = label(QString());
    advanced_layout->addWidget(user_info);
    clear_levels_btn = button("Clear Vocabulary Lists", [this] { clear_levels(); });
    auto* clear_levels_row = new QHBoxLayout;
    clear_levels_row->addStretch();
    clear_levels_row->addWidget(clear_levels_btn);
    advanced_layout->addLayout(clear_levels_row);
    options_layout->addWidget(advanced);

    list_tools = new QWidget;
    auto* list_tools_layout = new QHBoxLayout(list_tools);
    list_tools_layout->setContentsMargins(0, 0, 0, 0);
    list_mode = new QComboBox;
    list_mode->addItems({"N-gram", "Vocabulary Levels"});
    list_tools_layout->addWidget(label("List Mode"));
    list_tools_layout->addWidget(list_mode);
    list_tools_layout->addStretch();
    options_layout->addWidget(list_tools);
    content_layout->addWidget(options);

    options_btn = button("Show Settings", [this] { toggle_options(); });
    cancel_btn = button("Back", [this] { back(); });
    cancel_btn->setEnabled(false);
    progress = new QProgressBar;
    progress->setRange(0, 0);
    progress->setMaximumWidth(170);
    progress->hide();
    count = label("Ready");
    auto* run_row = row({options_btn, cancel_btn, progress, count});
    auto* save_btn = button("Save", [this] { export_results(); });
    run_row->addWidget(save_btn);
    run_row->addWidget(button("Chart", [this] { chart(); }));
    plot_btn = button("Plot", [this] { plot(); });
    plot_btn->setEnabled(false);  // until a concordance is shown
    run_row->addWidget(plot_btn);
    content_layout->addLayout(run_row);

    filter = new QLineEdit;
    filter->setPlaceholderText("Filter current results with Regex; filters can be applied successively");
    exclude = new QCheckBox("Exclude");
    auto* filter_row = new QHBoxLayout;
    filter_row->addWidget(filter, 1);
    filter_row->addWidget(exclude);
    filter_row->addWidget(button("Filter", [this] { apply_filter(); }));
    filter_row->addWidget(button("Reset Results", [this] { reset_filter(true); }));
    filter_row->addWidget(button("Resample", [this] { resample(); }));
    content_layout->addLayout(filter_row);

    table = new QTableView;
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);  // Shift and Ctrl pick rows to copy
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(24);
    table->setItemDelegate(new CellDelegate(table));
    model = new Results({}, {}, this);
    table->setModel(model);
    table->setSortingEnabled(true);
    copy_action = new QAction("Copy", table);
    copy_action->setShortcut(QKeySequence::Copy);
    copy_action->setShortcutContext(Qt::WidgetShortcut);
    table->addAction(copy_action);
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    content_layout->addWidget(table, 1);
    note = label(QString(), "note");
    note->setWordWrap(true);
    note->hide();
    content_layout->addWidget(note);

    splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(side);
    splitter->addWidget(content);
    splitter->setSizes({270, 1110});

    status = label(QString());
    status->setWordWrap(true);
    // A long line wraps into room of its own: two lines kept at the bottom, counted in the window's
    // smallest size, so that wrapping never squeezes the columns above into each other.
    status->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    status->setFixedHeight(2 * status->fontMetrics().lineSpacing() + 2);
    motto = label(app::MOTTO);
    motto->setWordWrap(false);
    motto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status, 1);
    bottom->addWidget(motto);

    auto* central = new QWidget;
    auto* central_layout = new QVBoxLayout(central);
    central_layout->setContentsMargins(8, 6, 8, 6);
    central_layout->setSpacing(6);
    central_layout->addWidget(splitter, 1);
    central_layout->addLayout(bottom);
    setCentralWidget(central);

    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), nav);
        shortcut->setContext(Qt::WidgetShortcut);
        run_shortcuts << shortcut;
    }
    back_shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    // Keys that work anywhere in the window; each control names its key in its tooltip.
    const auto key = [this](QKeyCombination keys, std::function<void()> command) {
        auto* shortcut = new QShortcut(QKeySequence(keys), this);
        connect(shortcut, &QShortcut::activated, this, guarded([command = std::move(command)] { command(); }));
        window_keys << shortcut;
        return shortcut->key().toString(QKeySequence::NativeText);
    };
    const auto tip = [](QWidget* control, const QString& text, const QString& keys) {
        control->setToolTip(QString("%1 (%2)").arg(text, keys));
    };
    tip(open_files_btn, "Add text files or ZIP archives of texts", key(Qt::CTRL | Qt::Key_O, [this] { add_files(); }));
    tip(open_folder_btn, "Add every text in a folder and its subfolders",
        key(Qt::CTRL | Qt::SHIFT | Qt::Key_O, [this] { add_folder(); }));
    tip(run_btn, "Run the current tool", key(Qt::CTRL | Qt::Key_Return, [this] { run(); }));
    key(Qt::CTRL | Qt::Key_Enter, [this] { run(); });  // the keypad's Enter, as Return
    tip(filter, "Keep only the rows that match a regular expression", key(Qt::CTRL | Qt::Key_F, [this] {
            filter->setFocus(Qt::ShortcutFocusReason);
            filter->selectAll();
        }));
    tip(save_btn, "Save the rows shown as a UTF-8 CSV file", key(Qt::CTRL | Qt::Key_S, [this] { export_results(); }));
    tip(help_btn, "Open the user guide", key(Qt::Key_F1, [this] { help(); }));
    // Cancels as Back does while a task runs, so that the cancelled task leaves no step behind; with
    // nothing running the key does nothing, above all it does not step back.
    const QString escape = key(Qt::Key_Escape, [this] {
        if (job) back();
    });
    cancel_btn->setToolTip(QString("Cancel the running task (%1), or return to the step before (%2)")
                               .arg(escape, back_shortcut->key().toString(QKeySequence::NativeText)));
    timer = new QTimer(this);
    timer->setInterval(100);
    click_timer = new QTimer(this);
    click_timer->setSingleShot(true);
}
