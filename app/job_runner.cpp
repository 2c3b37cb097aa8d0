#include "app/job_runner.h"

#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "app/job_threads.h"
#include "app/overloaded.h"
#include "app/worker/exchange.h"
#include "engine/records/errors.h"
#include "engine/records/format.h"

namespace {

const QString BUSY = "Wait for the current task to finish or cancel it first.";
const QString CANCELLED = "Cancelled; previous results retained.";
const QString FAILED = "Task failed; check the settings.";

}  // namespace

JobRunner::JobRunner(Host& host) : host_(host), indicator_(new QProgressBar), timer_(new QTimer(host.window)) {
    indicator_->setRange(0, 0);
    indicator_->setMaximumWidth(170);
    indicator_->hide();
    timer_->setInterval(100);
    QObject::connect(timer_, &QTimer::timeout, host.window, host.guarded([this] { poll(); }));
}

// A runner that goes away takes its job and its worker with it; no thread outlives its documents.
JobRunner::~JobRunner() {
    stop_worker();
    if (running_) running_->thread->wait();
}

bool JobRunner::in_worker() const { return running_ && running_->in_worker; }

bool JobRunner::saving_project() const {
    const auto* project = running_ ? std::get_if<ProjectJob>(&running_->asked) : nullptr;
    return project && project->task->save;
}

const QThread* JobRunner::thread() const { return running_ ? running_->thread.get() : nullptr; }

bool JobRunner::polling() const { return timer_->isActive(); }

void JobRunner::use_worker(std::unique_ptr<tess::worker::WorkerHandle> worker) { worker_ = std::move(worker); }

std::optional<JobRunner::Running> JobRunner::launch(JobRequest& request) {
    Running next;
    const bool made = std::visit(
        app::Overloaded{
            [&](OpenTexts& texts) {
                next.thread = std::make_unique<ImportThread>(texts.request);
                return true;
            },
            [&](ProjectJob& project) {
                next.thread = std::make_unique<ProjectThread>(project.task);
                return true;
            },
            [&](AnalysisJob& analysis) {
                if (analysis.action == "List") {
                    next.thread = std::make_unique<ListThread>(analysis, cache_);
                    return true;
                }
                bool starting = false;
                try {
                    starting = worker_->ensure_started();
                } catch (const tess::Error& e) {
                    stop_worker();
                    host_.status(FAILED);
                    host_.error(QString::fromStdString(e.what()));
                    return false;
                }
                auto exchange = std::make_unique<tess::worker::Exchange>(
                    worker_->conn(),
                    worker_->build_request(analysis.action, analysis.docs, analysis.refs, analysis.settings), starting);
                exchange->documents = analysis.docs;
                next.thread = std::move(exchange);
                next.in_worker = true;
                return true;
            },
        },
        request);
    if (!made) return std::nullopt;
    next.activity = activity_of(request);
    return next;
}

bool JobRunner::start(JobRequest request) {
    if (running_) {
        host_.info(BUSY);
        return false;
    }
    std::optional<Running> next = launch(request);
    if (!next) return false;
    next->asked = std::move(request);
    host_.status(next->activity.activity);
    next->thread->start();
    running_ = std::move(next);
    indicator_->setRange(0, 0);  // busy until the job knows how much there is to do
    indicator_->show();
    timer_->start();
    if (changed) changed();
    return true;
}

void JobRunner::show_progress() {
    if (!running_) return;
    const tess::worker::JobProgress& progress = running_->thread->progress;
    const uint64_t total = progress.total.load(std::memory_order_relaxed);
    const uint64_t done = std::min(progress.done.load(std::memory_order_relaxed), total);
    const bool ended = running_->thread->isFinished();
    // Past its count a job goes on with a step of its own, which the line names while the bar,
    // which cannot tell how far that step is, shows only that work goes on.
    const JobPhase phase = ended                                                              ? JobPhase::counting
                           : progress.receiving.load(std::memory_order_relaxed)               ? JobPhase::receiving
                           : total > 0 && done == total && !running_->activity.unit.isEmpty() ? JobPhase::finishing
                                                                                              : JobPhase::counting;
    if (phase == JobPhase::counting && (total == 0 || running_->activity.unit.isEmpty())) return;
    host_.status(progress_text(running_->activity, done, total, phase));
    if (phase != JobPhase::counting) {
        indicator_->setRange(0, 0);
        return;
    }
    // A bar counts in int; a count beyond it is shown in thousandths instead.
    const bool scaled = total > uint64_t{std::numeric_limits<int>::max()};
    const int maximum = scaled ? 1000 : static_cast<int>(total);
    const int value = scaled ? static_cast<int>(done * 1000.0 / static_cast<double>(total)) : static_cast<int>(done);
    if (indicator_->maximum() != maximum) indicator_->setRange(0, maximum);
    indicator_->setValue(value);
}

void JobRunner::poll() {
    if (!running_) return;
    // Once more when the thread has finished, so the bar's last value is where the job ended.
    show_progress();
    if (running_->thread->isFinished()) {
        std::optional<tess::worker::Reply> reply = std::move(running_->thread->reply);
        JobRequest asked = std::move(running_->asked);
        end();
        // A thread stops without a reply only when asked to, and only cancel asks; should one end
        // silently all the same, the user learns that nothing came of it.
        deliver(outcome_of(std::move(asked),
                           reply ? std::move(*reply) : tess::worker::Reply::error("The task ended without a result.")));
        return;
    }
    if (running_->in_worker && !worker_->alive()) {
        cancel();
        host_.error("The background process exited without returning results.");
    }
}

JobOutcome JobRunner::outcome_of(JobRequest asked, tess::worker::Reply reply) {
    if (reply.state != "ok") {
        stop_worker();  // a worker that failed once is not trusted with the next job
        return JobFailed{reply.message(), std::move(asked)};
    }
    const auto wrong_kind = [&] { return JobFailed{"The task returned a result of the wrong kind.", asked}; };
    return std::visit(app::Overloaded{
                          [&](OpenTexts& texts) -> JobOutcome {
                              auto* imported = std::get_if<tess::ImportResult>(&reply.data);
                              if (!imported) return wrong_kind();
                              return TextsOpened{std::move(*imported), texts.reference};
                          },
                          [&](AnalysisJob& analysis) -> JobOutcome {
                              auto* table = std::get_if<tess::ResultTable>(&reply.data);
                              if (!table) return wrong_kind();
                              return AnalysisDone{std::move(*table), std::move(analysis)};
                          },
                          [&](ProjectJob& project) -> JobOutcome { return ProjectDone{project.task}; },
                      },
                      asked);
}

void JobRunner::deliver(JobOutcome outcome) {
    if (finished) finished(std::move(outcome));
}

void JobRunner::end() {
    if (running_) running_->thread->wait();
    running_.reset();
    timer_->stop();
    indicator_->hide();
    if (changed) changed();
}

void JobRunner::stop_worker() {
    QThread* thread = running_ ? running_->thread.get() : nullptr;
    if (thread) thread->requestInterruption();
    if (running_ && !running_->in_worker) thread->wait();
    // Ending the process closes the channel, which frees an exchange that waits for its reply.
    worker_->stop(running_ && running_->in_worker ? thread : nullptr);
}

void JobRunner::cancel() {
    const bool ran = busy();
    stop_worker();
    end();
    host_.status(CANCELLED);
    if (ran && came_to_nothing) came_to_nothing();
}

void JobRunner::follow_state() {
    indicator_->setVisible(busy());
    if (busy() && !timer_->isActive()) timer_->start();
    if (!busy()) timer_->stop();
}
