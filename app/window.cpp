// The main window: it makes the parts, wires them to each other, and shows the tool the user is
// on; failures of commands end here.
#include "app/window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <exception>
#include <new>

#include "app/path_drop.h"
#include "app/shell_constants.h"
#include "app/shell_paths.h"
#include "engine/records/errors.h"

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
    };
    corpus_.open_references = [this] { add_reference(); };
    corpus_.resource_folder = [this] { return resource_folder_; };
    results_.clicked = [this](const QModelIndex& index) { search_from_list(index); };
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
    frame_.run->setEnabled(!jobs_.busy());
    frame_.back->setEnabled(jobs_.busy() || !history_.empty());
}

void Window::guard(const std::function<void()>& command) {
    QString failure;
    try {
        command();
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
    frame_.run->setEnabled(!jobs_.busy());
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
void Window::clear_user_lists() { corpus_.clear_user_lists(); }
void Window::export_results() { results_.export_rows(); }
void Window::chart() { results_.chart(); }
void Window::plot() { results_.plot(); }
void Window::apply_filter() { results_.apply_filter(); }
void Window::reset_filter(bool remember) { results_.reset(remember); }
void Window::resample() { results_.resample(); }
void Window::context(const QModelIndex& index) { results_.context(index); }
void Window::copy_rows() { results_.copy_rows(); }
void Window::cancel() { jobs_.cancel(); }

// Loading user items forgets a drilled-down collocate: the next search is a batch over them.
void Window::add_user_lists() {
    if (corpus_.add_user_lists()) settings_.forget_collocate();
}
