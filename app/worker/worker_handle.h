#pragma once
#include <sys/types.h>

#include <optional>
#include <set>
#include <string>

#include "messages.h"

class QThread;

namespace tess::worker {

// The window's side of the worker: the child process, the window's end of its channel, and the
// keys of the documents the worker holds (`worker_keys`). Owned by the window for its life; used
// from the interface thread only.
class WorkerHandle {
public:
    // `executable` is started with the private worker argument; by default the running program
    // itself, so the worker always speaks the same protocol as the window.
    explicit WorkerHandle(std::string executable = "/proc/self/exe");
    ~WorkerHandle();
    WorkerHandle(const WorkerHandle&) = delete;
    WorkerHandle& operator=(const WorkerHandle&) = delete;

    // Reuses a live worker (returns false) or stops a dead one and starts a new one (returns true:
    // the next exchange must first take the worker's "ready"). Throws tess::Error when the worker
    // cannot be started.
    bool ensure_started();

    // Whether there is a worker and its process is still running.
    bool alive();

    // The "analyze" request for these texts: a document travels only when the worker does not
    // hold its key, and from now on the worker is assumed to hold exactly the request's documents.
    // References travel only with "Keyword".
    Request build_request(const std::string& action, const Docs& docs, const Docs& refs, const AnalysisSettings& cfg);

    // Ends the worker by force and forgets it. `job` is the running job's thread, if any: it is
    // asked to stop, and once the process has ended it is waited for before the channel closes,
    // so no thread is still using the descriptor when it is released.
    void stop(QThread* job = nullptr);

    // Closes the window's end and waits for the worker to leave its loop on its own; returns the
    // worker's wait status (for a worker that ended normally, exited with status 0). -1 without a worker.
    int close_and_wait();

    const std::set<DocumentKey>& keys() const { return keys_; }
    int conn() const { return conn_; }  // -1 without a worker
    pid_t pid() const { return pid_; }  // -1 without a worker
    // The wait status of a worker found ended by alive(), until the next start or stop.
    std::optional<int> exit_status() const { return status_; }

private:
    void forget();
    std::string executable_;
    pid_t pid_ = -1;
    int conn_ = -1;
    bool reaped_ = false;
    std::optional<int> status_;
    std::set<DocumentKey> keys_;
};

}  // namespace tess::worker
