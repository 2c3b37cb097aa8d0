// The main window: it makes the parts, wires them to each other, and shows the tool the user is
// on; failures of commands end here.
#include "app/window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <exception>
#include <new>

#include "app/first_steps.h"
#include "app/path_drop.h"
#include "app/query_chips.h"
#include "app/shell_constants.h"
#include "app/shell_paths.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"

Window::Window(QWidget* parent)
    : QMainWindow(parent),
      dialogs(native_dialogs(this, &folders_)),
      resource_folder_(app::resource_dir()),
      host_(make_host()),
      tools_(host_),
      settings_(host_),
      corpus_(host_),
      results_(host_),
      jobs_(host_) {
    build();
    wire();
    show_tool("List");
    // Rows whose controls the first tool hides before the window is ever shown keep the sizes they
    // had with them in their layouts' caches, which would widen the first window by a whole row.
    for (QLayout* layout : findChildren<QLayout*>()) layout->invalidate();
}

// A window that goes away takes its job and its worker with it; no thread outlives its documents.
Window::~Window() { cancel(); }

Host Window::make_host() {
    Host host;
    host.window = this;
    host.dialogs = &dialogs;
    host.guard = [this](const std::function<void()>& command) { guard(command); };
    host.remember = [this] { remember(); };
    host.forget_step = [this] { drop_step(history_.size() - 1); };
    host.busy = [this] { return jobs_.busy(); };
    host.status = [this](const QString& text) { status(text); };
    return host;
}

WindowParts Window::parts() {
    return {tools_, settings_, corpus_, results_, jobs_, history_, project_, folders_, resource_folder_, frame_};
}

void Window::wire() {
    tools_.leaving = [this](const QString& previous) { remember(previous); };
    tools_.moved_by_user = [this] { settings_.set_expanded(false); };
    tools_.show = [this](const QString& label) { show_tool(label); };
    corpus_.listed = [this] {
        settings_.follow_corpus(corpus_.texts());
        show_project();
        show_start_page();
    };
    // New user items make the next search a batch over them, not a drilled-down collocate's.
    corpus_.items_loaded = [this] {
        settings_.forget_collocate();
        show_query_state();
    };
    frame_.chips->clear = [this](QueryChips::Kind kind) {
        guard([&] {
            if (kind == QueryChips::items) clear_user_lists();  // a step, as "Clear" is
            if (kind == QueryChips::collocate) settings_.forget_collocate();
            if (kind == QueryChips::term) settings_.forget_term();
            if (kind == QueryChips::aside) take_user_lists_back();
            show_query_state();
            // The button that had the focus is gone: the query box, which the next run reads, takes it.
            if (QLineEdit* query = settings_.text("query"); query && query->isVisible())
                query->setFocus(Qt::OtherFocusReason);
        });
    };
    results_.output_changed = [this] { show_start_page(); };
    corpus_.open_references = [this] { add_reference(); };
    corpus_.resource_folder = [this] { return resource_folder_; };
    results_.clicked = [this](const QModelIndex& index) { search_from_list(index); };
    results_.categories_changed = [this] { show_project(); };
    results_.in_one_text = [this](const QModelIndex& index) { search_in_text(index); };
    results_.list_cache = [this]() -> tess::ListCache& { return jobs_.list_cache(); };
    results_.matches_case = [this] {
        const QCheckBox* box = settings_.box("case");
        return box && box->isChecked();
    };
    jobs_.finished = [this](JobOutcome outcome) { take(std::move(outcome)); };
    // A job cancelled (by Remove) or whose worker died changed nothing: its step goes. Back,
    // which cancels too, takes the step back itself.
    jobs_.came_to_nothing = [this] {
        if (const auto step = std::exchange(job_step_, std::nullopt)) drop_step(*step);
    };
    jobs_.changed = [this] { show_job_state(); };

    for (auto* key : frame_.run_keys) connect(key, &QShortcut::activated, this, guarded(&Window::run));
    if (QLineEdit* query = settings_.text("query"))
        connect(query, &QLineEdit::returnPressed, this, guarded(&Window::run));
    // Back's own key works exactly when the button does.
    connect(frame_.back_key, &QShortcut::activated, this, guarded([this] {
                if (frame_.back->isEnabled()) back();
            }));
    accept_path_drops(corpus_.list(), guarded([this](const QStringList& paths) { open_paths(paths); }));
}

void Window::status(const QString& text) {
    if (frame_.status) frame_.status->setText(text);
}

QString Window::current_action() const { return tools_.current_action(); }

void Window::show_tool(const QString& label) {
    tools_.show_tool(label);
    const QString action = tools_.current_action();
    settings_.show_tool(action);
    corpus_.show_tool(action);
    show_query_state();
    if (results_.has_output())
        status(QString("Showing previous %1 results; run analysis to update.")
                   .arg(QString::fromStdString(results_.output().action)));
}

void Window::select_action(const QString& action) {
    settings_.set_expanded(false);
    tools_.select(action);
}

void Window::toggle_options() { settings_.toggle(); }

tess::AnalysisSettings Window::cfg() const {
    tess::AnalysisSettings s = settings_.record();
    corpus_.add_resources(s);
    return s;
}

void Window::refresh_corpus() { corpus_.rebuild_list(); }

void Window::info(const QString& text) { host_.info(text); }

void Window::error(const QString& text) { host_.error(text); }

void Window::show_job_state() {
    results_.show_working(jobs_.busy());
    set_run_enabled(!jobs_.busy());
    frame_.back->setEnabled(jobs_.busy() || !history_.empty());
}

void Window::set_run_enabled(bool enabled) {
    if (enabled == frame_.run->isEnabled()) return;
    // A disabled button gives its focus to the next control, here the Help button, where a key
    // pressed after the run would land: once the run is over the focus comes back to Run, unless
    // the user has moved it meanwhile.
    const bool had_focus = frame_.run->hasFocus();
    frame_.run->setEnabled(enabled);
    if (!enabled) {
        focus_away_from_run_ = had_focus ? QApplication::focusWidget() : nullptr;
        return;
    }
    if (focus_away_from_run_ && QApplication::focusWidget() == focus_away_from_run_)
        frame_.run->setFocus(Qt::OtherFocusReason);
    focus_away_from_run_ = nullptr;
}

void Window::guard(const std::function<void()>& command) {
    QString failure;
    try {
        command();
        // Whatever the command changed of what narrows a search shows under the query.
        show_query_state();
        return;
    } catch (const tess::Error& e) {
        failure = QString::fromStdString(e.what());
    } catch (const std::bad_alloc&) {
        failure = "There was not enough memory to finish this command.";
    } catch (const std::exception& e) {
        failure =
            QString("This command failed because of an internal fault (%1).").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        failure = "This command failed because of an unknown internal fault.";
    }
    // The command may have stopped between two steps: the controls follow the job again, so the
    // user can run, or stop, whatever is or is not running now.
    set_run_enabled(!jobs_.busy());
    jobs_.follow_state();
    try {
        error(failure);
    } catch (...) {
        // Showing the message failed too (no memory left for a dialog): the window goes on.
    }
}

// Forwarded commands: each belongs to one part.
void Window::select_docs(bool on) { corpus_.select_all(on); }
void Window::set_group() { corpus_.set_subcorpora(); }
void Window::add_levels() { corpus_.add_levels(); }
void Window::add_builtin_levels() { corpus_.add_builtin_levels(); }
void Window::clear_levels() { corpus_.clear_levels(); }
void Window::clear_user_lists() {
    corpus_.clear_user_lists();
    show_query_state();
}
void Window::take_user_lists_back() {
    corpus_.take_items_back();
    // A batch over the items is the whole search: the drilled-down term and collocate go, as they
    // do when new items load.
    settings_.forget_term();
    settings_.forget_collocate();
    show_query_state();
}
void Window::export_results() { results_.export_rows(); }
void Window::chart() { results_.chart(); }
void Window::plot() { results_.plot(); }
void Window::apply_filter() { results_.apply_filter(); }
void Window::reset_filter(bool remember) { results_.reset(remember); }
void Window::resample() { results_.resample(); }
void Window::context(const QModelIndex& index) { results_.context(index); }
void Window::copy_rows() { results_.copy_rows(); }
void Window::cancel() { jobs_.cancel(); }

void Window::add_user_lists() { corpus_.add_user_lists(); }

void Window::show_query_state() {
    if (!frame_.chips) return;  // not built yet
    const unsigned tool = app::tool_of(current_action());
    QueryChips& chips = *frame_.chips;

    // "5 items from items.txt".
    const auto items_from = [](size_t size, const QStringList& files) {
        const auto count = static_cast<int64_t>(size);
        const QString many = QString::fromStdString(tess::with_thousands(count)) + (count == 1 ? " item" : " items");
        return files.isEmpty() ? many : many + " from " + files.join(", ");
    };
    // User items turn a search into a batch over them, each matched as whole tokens (a typed query
    // finds a word inside another too), and a list into a list of them only.
    std::optional<QString> items;
    if (const size_t count = corpus_.user_items().size(); count > 0) {
        const QString many = items_from(count, corpus_.item_files());
        const QCheckBox* exclude = settings_.box("user_exclude");
        if (tool & (app::SEARCH | app::COLLOCATION))
            items = "Batch search over " + many + (count == 1 ? ", as whole tokens" : ", each as whole tokens");
        else if (tool & app::LIST)
            items = (exclude && exclude->isChecked() ? "List without " : "List of only ") + many;
    }
    chips.show_chip(QueryChips::items, items);

    // A drill-down searches for its term alone: the loaded list waits until it is taken back.
    std::optional<QString> aside;
    if (const size_t count = corpus_.items_aside().size();
        count > 0 && corpus_.user_items().empty() && (tool & (app::SEARCH | app::COLLOCATION | app::LIST)))
        aside = "User list of " + items_from(count, corpus_.item_files_aside()) + " set aside for this drill-down";
    chips.show_chip(QueryChips::aside, aside);

    // A collocate's drill-down keeps later searches to the lines that hold it.
    std::optional<QString> collocate;
    if (settings_.collocate() && (tool & app::SEARCH)) {
        const QSpinBox* left = settings_.number("left");
        const QSpinBox* right = settings_.number("right");
        const int l = left ? left->value() : 0, r = right ? right->value() : 0;
        const QString within = l == r   ? QString("within %1 tokens").arg(l)
                               : r == 0 ? QString("within %1 tokens before").arg(l)
                               : l == 0 ? QString("within %1 tokens after").arg(r)
                                        : QString("within %1 tokens before or %2 after").arg(l).arg(r);
        collocate = "Only lines with \"" + QString::fromStdString(*settings_.collocate()) + "\" " + within;
    }
    chips.show_chip(QueryChips::collocate, collocate);

    // A drill-down's term is matched as whole tokens, which the query typed is not.
    const bool term = settings_.term_tokens() && (tool & (app::SEARCH | app::COLLOCATION));
    chips.show_chip(QueryChips::term, term ? std::optional<QString>("Exact term from the list") : std::nullopt);
}

void Window::show_start_page() {
    if (!frame_.table_area) return;
    const bool empty = corpus_.texts().empty() && !results_.has_output();
    frame_.table_area->setCurrentWidget(empty ? static_cast<QWidget*>(frame_.first_steps)
                                              : static_cast<QWidget*>(results_.view()));
}

void Window::open_sample() {
    const QString folder = QDir(resource_folder_).filePath("sample");
    if (!QFileInfo(folder).isDir()) {
        error("The sample texts are not installed: the folder " + QDir::toNativeSeparators(folder) +
              " does not exist.");
        return;
    }
    open_paths({folder});
}
