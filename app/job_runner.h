#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/host.h"
#include "app/job_activity.h"
#include "app/jobs.h"
#include "app/worker/job_thread.h"
#include "app/worker/worker_handle.h"
#include "engine/counting/list_cache.h"

class QProgressBar;
class QTimer;

// Runs the window's jobs, at most one at a time: it chooses each job's thread by the job's type
// (texts and projects in this process, "List" with the window's one ListCache, every other
// analysis through an exchange with the worker process), polls it every 100 ms, shows how far it
// has come in the busy indicator and the status line, and turns the finished thread's reply into
// the job's typed outcome. It owns the worker process, the list cache and the running job, with
// the request it was started for. Everything here runs on the interface thread.
class JobRunner {
public:
    explicit JobRunner(Host& host);
    ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    QProgressBar* indicator() const { return indicator_; }

    bool busy() const { return running_.has_value(); }
    // Whether the running job talks to the worker process, and whether it saves a project (which
    // Back stops without undoing a step).
    bool in_worker() const;
    bool saving_project() const;
    // The running job's thread; none while idle.
    const QThread* thread() const;
    // Whether the timer that polls the running job ticks.
    bool polling() const;

    // Starts the job on its thread; refused with the information box while another runs. False
    // when it did not start (refused, or the worker could not be started: then the user was told).
    bool start(JobRequest request);
    // Takes a finished job's reply (to `finished`), or cancels a worker job whose process died.
    void poll();
    // Stops the job and the worker, forgets the job and says so in the status line; the job's
    // reply is never read.
    void cancel();
    // Asks the job to stop, waits for an in-process thread, and ends the worker by force.
    void stop_worker();
    // The indicator and the timer follow whether a job runs again (after a command failed midway).
    void follow_state();

    tess::ListCache& list_cache() { return cache_; }
    tess::worker::WorkerHandle& worker() { return *worker_; }
    // Another worker program from now on (tests start the real program or a broken one).
    void use_worker(std::unique_ptr<tess::worker::WorkerHandle> worker);

    // A finished job's outcome, on the interface thread, after the job has ended.
    std::function<void(JobOutcome)> finished;
    // After every start and every end of a job.
    std::function<void()> changed;
    // A job ended without an outcome: cancelled, or its worker died.
    std::function<void()> came_to_nothing;
    // Hands `outcome` over as a finished job would (tests bring imports that cannot be made).
    void deliver(JobOutcome outcome);

private:
    struct Running {
        std::unique_ptr<tess::worker::JobThread> thread;
        JobRequest asked;  // what the job was started for; its payload went to the thread
        bool in_worker = false;
        JobActivity activity;  // what the status line says of it
    };
    std::optional<Running> launch(JobRequest& request);
    void show_progress();
    void end();
    JobOutcome outcome_of(JobRequest asked, tess::worker::Reply reply);

    Host& host_;
    QProgressBar* indicator_;
    QTimer* timer_;
    std::unique_ptr<tess::worker::WorkerHandle> worker_ = std::make_unique<tess::worker::WorkerHandle>();
    tess::ListCache cache_;
    std::optional<Running> running_;
};
