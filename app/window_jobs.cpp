// Jobs: opening texts and running analyses off the interface thread, one job at a time, polled by
// the window's timer; stopping them, and the worker process with them.
#include <QCloseEvent>
#include <QFile>
#include <QSettings>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <set>
#include <utility>

#include "app/job_threads.h"
#include "app/results.h"
#include "app/shell_constants.h"
#include "app/window.h"
#include "app/worker/exchange.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"

namespace {

// Carries one piece of background work at a time from request to result. start() turns a payload
// into a thread and puts it in job, the single slot that marks the window as busy; the timer then
// drives poll(), which shows progress and, once the thread has ended, takes its reply, frees the
// slot through finish() and hands the reply to take_reply(). From there imported texts go to
// merge_import() and a table becomes the current output. List, imports and projects run in threads
// of this process, while other analyses go through the worker process. cancel() always stops the
// work before finish() clears the slot.
const QString BUSY = "Wait for the current task to finish or cancel it first.";
const QString CANCELLED = "Cancelled; previous results retained.";
const QString FAILED = "Task failed; check the settings.";
const QString NO_REFERENCE = QString::fromUtf8(
    "Keyword compares the checked texts with a reference corpus: load one with \u201cLoad Reference Corpus\u2026\u201d "
    "under Show Settings, then run Keyword again.");

// Paths as the file system takes them (the names the dialogs return are Unicode).
std::vector<std::string> native_paths(const QStringList& paths) {
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(paths.size()));
    for (const QString& p : paths) out.push_back(QFile::encodeName(p).toStdString());
    return out;
}

QString counted(int64_t count, const char* what) { return QString::fromStdString(tess::with_thousands(count) + what); }

}  // namespace

void Window::add_files() {
    const TextChoice chosen =
        dialogs.open_texts("Open Files", "Texts / Archives (*.txt *.tsv *.zip);;All Files (*)", false);
    open_paths(chosen.paths, chosen.encoding);
}

void Window::add_folder() {
    const TextChoice chosen = dialogs.open_texts("Open Folder (recursive TXT / TSV)", QString(), true);
    // At most one folder is passed on. After a dismissed dialog mid() gives an empty list, which
    // open_paths() ignores.
    open_paths(chosen.paths.mid(0, 1), chosen.encoding);
}

void Window::add_reference() {
    const TextChoice chosen = dialogs.open_texts("Load Reference Corpus (replace current reference)",
                                                 "Corpus (*.txt *.tsv *.zip);;All Files (*)", false);
    if (!chosen.paths.isEmpty()) import_into(chosen.paths, chosen.encoding, "reference");
}

void Window::open_paths(const QStringList& paths, const QString& encoding) {
    // The && chain sets the order: a project among the paths is tried first, and the import runs
    // only if open_project_among() returns false.
    if (!paths.isEmpty() && !open_project_among(paths, encoding)) import_into(paths, encoding, "target");
}

void Window::import_into(const QStringList& paths, const QString& encoding, const QString& purpose) {
    if (!job) remember();  // a refused import is no step to go back from
    // Called even while a job runs, because start() is what tells the user to wait.
    start("import", tess::worker::ImportRequest{native_paths(paths), encoding.toStdString(), {}}, purpose);
}

void Window::run() {
    if (job) return;
    // Read and cleared before the checks below, so a drill-down that stops at one of them cannot
    // keep a later run out of the history.
    const bool drilled = std::exchange(skip_history, false);  // the drill-down recorded this step
    const tess::Docs checked = selected_docs();
    if (checked.empty()) {
        info("Import and check at least one working corpus file first.");
        return;
    }
    if (current_action() == "Keyword" && refs.empty()) {
        info(NO_REFERENCE);
        return;
    }
    // Comes after the checks, so a refused run leaves no step behind.
    if (!drilled) remember();
    // The controls stay usable while the job runs, so the texts, action and settings it started
    // with are kept here. take_reply() stores them with the finished table.
    pending_docs = checked;
    pending_action = current_action().toStdString();
    pending_cfg = cfg();
    start("analyze", AnalysisJob{pending_action, checked, refs, pending_cfg}, "analysis");
}

void Window::start(const QString& task, JobPayload payload, const QString& purpose) {
    if (job) {
        info(BUSY);
        return;
    }
    // Built up locally and moved into job only once its thread has started, so the early returns
    // below leave the window without a job.
    Job next;
    next.purpose = purpose;
    auto* request = std::get_if<tess::worker::ImportRequest>(&payload);
    if (task == "import" && request) {
        auto* thread = new ImportThread(std::move(*request));
        next.thread.reset(thread);
        // reply and progress point into the thread object and are valid only while next.thread
        // owns it. poll() therefore moves the reply out before finish() frees the thread.
        next.reply = &thread->reply;
        next.progress = &thread->progress;
        next.activity = QString::fromUtf8("Loading texts\u2026");
        next.unit = "files";
    } else if (auto* project_task = std::get_if<std::shared_ptr<ProjectTask>>(&payload);
               task == "project" && project_task) {
        auto* thread = new ProjectThread(std::move(*project_task));
        next.thread.reset(thread);
        // No progress pointer is set for project work, so show_progress() returns early and the
        // bar stays in its busy state.
        next.reply = &thread->reply;
        next.activity = QString::fromUtf8(thread->task->save ? "Saving project\u2026" : "Opening project\u2026");
    } else if (task != "analyze" || !std::holds_alternative<AnalysisJob>(payload)) {
        error(QString("The task \"%1\" does not fit what was asked of it.").arg(task));  // a slip of ours
        return;
    } else if (auto& analysis = std::get<AnalysisJob>(payload); analysis.action == "List") {
        auto* thread = new ListThread(std::move(analysis), list_cache);
        next.thread.reset(thread);
        next.reply = &thread->reply;
        next.progress = &thread->progress;
        next.activity = QString::fromUtf8("Generating List\u2026");
        next.unit = "texts";
    } else {
        bool starting = false;
        try {
            starting = worker->ensure_started();
        } catch (const tess::Error& e) {
            // job is still empty at this point, so only the worker process is stopped and there is
            // no thread to interrupt.
            stop_worker();
            error(QString::fromStdString(e.what()));
            status->setText(FAILED);
            return;
        }
        tess::worker::Request request =
            worker->build_request(analysis.action, analysis.docs, analysis.refs, analysis.settings);
        auto* thread = new tess::worker::Exchange(worker->conn(), std::move(request), starting);
        // Filled in before start() below, so the running thread never sees it change.
        thread->documents = analysis.docs;
        next.thread.reset(thread);
        next.reply = &thread->reply;
        next.progress = &thread->progress;
        // Tells poll() to watch the worker process, and stop_worker() to end that process instead
        // of waiting for the thread first.
        next.in_worker = true;
        next.activity = QString::fromUtf8("Processing locally\u2026 Back returns to the previous step");
        next.unit = "texts";
    }
    status->setText(next.activity);
    next.thread->start();
    // Moving the Job moves the owning pointer and not the thread object, so reply and progress
    // still point to the right place.
    job = std::move(next);
    run_btn->setEnabled(false);
    cancel_btn->setEnabled(true);
    progress->setRange(0, 0);  // busy until the job knows how much there is to do
    progress->show();
    timer->start();
}

void Window::show_progress() {
    if (!job || !job->progress) return;
    const uint64_t total = job->progress->total.load(std::memory_order_relaxed);
    // The two counters are loaded separately and without ordering between them, so done is capped
    // at total to keep the bar within its range.
    const uint64_t done = std::min(job->progress->done.load(std::memory_order_relaxed), total);
    // Zero means the amount of work is not known yet; the bar goes on showing that it is busy.
    if (total == 0) return;
    // A bar counts in int; a count beyond it is shown in thousandths instead.
    const bool scaled = total > uint64_t{std::numeric_limits<int>::max()};
    const int maximum = scaled ? 1000 : static_cast<int>(total);
    // For 3,000,000,000 of 4,000,000,000 the bar stands at 750 of 1000. Multiplying by 1000.0
    // works in floating point, so the product cannot overflow an integer.
    const int value = scaled ? static_cast<int>(done * 1000.0 / static_cast<double>(total)) : static_cast<int>(done);
    status->setText(QString("%1 (%2 of %3 %4)")
                        .arg(job->activity, QString::fromStdString(tess::with_thousands(static_cast<int64_t>(done))),
                             QString::fromStdString(tess::with_thousands(static_cast<int64_t>(total))), job->unit));
    // The first known total ends the busy display, which is the range 0 to 0. Later calls leave
    // the range alone unless the total changes.
    if (progress->maximum() != maximum) progress->setRange(0, maximum);
    progress->setValue(value);
}

void Window::poll() {
    if (!job) return;
    // Once more when the thread has finished, so the bar's last value is where the job ended.
    show_progress();
    if (job->thread->isFinished()) {
        // The reply and the purpose are taken out first, because finish() destroys the job and the
        // thread that holds the reply.
        std::optional<tess::worker::Reply> reply = std::move(*job->reply);
        const QString purpose = job->purpose;
        // Runs before the reply is handled: with the timer stopped and job empty, a message that
        // runs its own event loop cannot lead to the same job being polled again.
        finish();
        // A thread stops without a reply only when asked to, and only cancel asks; should one end
        // silently all the same, the user learns that nothing came of it.
        take_reply(reply ? std::move(*reply) : tess::worker::Reply::error("The task ended without a result."), purpose);
        return;
    }
    // The process is gone while its exchange is still running. cancel() closes the channel and
    // clears the job before the message appears.
    if (job->in_worker && !worker->alive()) {
        cancel();
        error("The background process exited without returning results.");
    }
}

void Window::take_reply(tess::worker::Reply reply, const QString& purpose) {
    // These replies go on whole, failures included, so the error handling below does not apply to
    // them.
    if (purpose == "project" || purpose == "save") return take_project(std::move(reply), purpose);
    if (reply.state != "ok") {
        // A failed import or analysis also ends the worker process; the next analysis that needs
        // it calls ensure_started() again. The previous output is not touched.
        stop_worker();
        error(QString::fromStdString(reply.message()));
        status->setText(FAILED);
        return;
    }
    if (auto* imported = std::get_if<tess::ImportResult>(&reply.data)) {
        merge_import(std::move(*imported), purpose);
        return;
    }
    auto* table = std::get_if<tess::ResultTable>(&reply.data);
    if (!table || purpose != "analysis") {  // the threads answer nothing else; this keeps it so
        error("The task returned a result of the wrong kind.");
        status->setText(FAILED);
        return;
    }
    // Snapshots hold this same pointer, so a new result gets a new object and the old table stays
    // intact for Back. The same goes for output_cfg.
    output = std::make_shared<const tess::ResultTable>(std::move(*table));
    output_cfg = std::make_shared<const tess::AnalysisSettings>(pending_cfg);
    display_docs = pending_docs;
    // A collocation over a user list answers with a batch concordance.
    output_action = pending_action == "Collocation" && pending_cfg.has_user_items() ? "Search" : pending_action;
    reset_filter(false);
    settings_expanded = false;
    options->hide();
    advanced->hide();
    options_btn->setText("Show Settings");
    status->setText("Complete");
}

void Window::merge_import(tess::ImportResult imported, const QString& purpose) {
    int64_t loaded = 0;
    if (purpose == "reference") {
        // A reference import replaces the whole reference corpus, while the other branch adds to
        // the working corpus.
        refs = std::move(imported.documents);
        loaded = static_cast<int64_t>(refs.size());
    } else {
        // With a.txt loaded, importing a.txt and b.txt adds only b.txt. Texts with an empty source
        // are never taken for duplicates. The set holds only what was loaded before this import,
        // so texts arriving together are not compared with one another.
        std::set<std::string> known;
        for (const auto& d : docs)
            if (!d->source.empty()) known.insert(d->source);
        if (!imported.documents.empty()) pattern_auto = true;
        for (auto& d : imported.documents)
            if (d->source.empty() || !known.count(d->source)) docs.push_back(std::move(d));
        // The total after the import and not the number added: in the example of a.txt and b.txt
        // the status says 2.
        loaded = static_cast<int64_t>(docs.size());
    }
    refresh_corpus();
    if (!imported.errors.empty()) {
        // A damaged archive of many thousand members would otherwise give a box taller than any screen.
        constexpr size_t SHOWN = 30;
        QStringList lines;
        for (size_t i = 0; i < imported.errors.size() && i < SHOWN; ++i)
            lines << QString::fromStdString(imported.errors[i]);
        // With 45 errors the box lists 30 and ends with "… and 15 more files could not be
        // imported."
        if (imported.errors.size() > SHOWN)
            lines << counted(static_cast<int64_t>(imported.errors.size() - SHOWN), " more files could not be imported.")
                         .prepend(QString::fromUtf8("\u2026 and "));
        error("These files could not be imported: \n" + lines.join('\n'));
    }
    status->setText(counted(loaded, " texts loaded"));
}

void Window::finish() {
    // A QThread must not be destroyed while it runs, so its end is awaited before job is reset.
    // From poll() the thread has already finished and this returns at once.
    if (job) job->thread->wait();
    job.reset();
    timer->stop();
    run_btn->setEnabled(true);
    // Back stays usable after the job only if there is a step to return to.
    cancel_btn->setEnabled(!history.empty());
    progress->hide();
}

void Window::stop_worker() {
    QThread* thread = job ? job->thread.get() : nullptr;
    // This only asks: the thread ends when its own code notices the request. job stays in place,
    // and clearing it is left to finish().
    if (thread) thread->requestInterruption();
    // Threads of this process are awaited here. An exchange is not, because it may be blocked on a
    // reply until the process is ended below.
    if (job && !job->in_worker) thread->wait();
    // Ending the process closes the channel, which frees an exchange that waits for its reply.
    worker->stop(job && job->in_worker ? thread : nullptr);
}

void Window::cancel() {
    // The order matters: finish() waits for the thread, and an exchange may not end until
    // stop_worker() has closed its channel. Without a job both calls still work and merely reset
    // the controls.
    stop_worker();
    finish();
    status->setText(CANCELLED);
}

void Window::closeEvent(QCloseEvent* event) {
    // A failure while asking stays in the window, which stays open: closing must never lose work.
    bool leave = false;
    guard([&] {
        // Set before the steps that follow, so if may_close() throws, the window stays open, while
        // a failure in saving the settings is reported and the window still closes.
        leave = may_close();
        // Ends a running job and the worker process before the close is accepted, so neither
        // outlasts the window.
        if (leave) cancel();
        if (leave && keeps_settings) {
            QSettings stored(app::SETTINGS_ORGANIZATION, app::SETTINGS_APPLICATION);
            save_settings(stored);
        }
    });
    if (!leave) {
        event->ignore();
        return;
    }
    event->accept();
}
