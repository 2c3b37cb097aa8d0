#include "worker_handle.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QThread>
#include <cerrno>

#include "worker_process.h"

namespace tess::worker {

namespace {

int wait_for_end(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

}  // namespace

WorkerHandle::WorkerHandle(std::string executable) : executable_(std::move(executable)) {}

WorkerHandle::~WorkerHandle() { stop(); }

bool WorkerHandle::ensure_started() {
    if (alive()) return false;
    stop();
    WorkerProcess p = spawn_worker(executable_);
    pid_ = p.pid;
    conn_ = p.conn;
    reaped_ = false;
    status_.reset();
    return true;
}

bool WorkerHandle::alive() {
    if (pid_ < 0 || reaped_) return false;
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == 0) return true;
    // Reaped now (or, should anything else have reaped it, gone all the same): the number may
    // belong to another process from here on, so it is never signalled again.
    reaped_ = true;
    if (r == pid_) status_ = status;
    return false;
}

Request WorkerHandle::build_request(const std::string& action, const Docs& docs, const Docs& refs,
                                    const AnalysisSettings& cfg) {
    AnalysisRequest r{action, entries(docs), action == "Keyword" ? entries(refs) : std::vector<DocumentEntry>{}, cfg};
    std::set<DocumentKey> held;
    for (auto* list : {&r.docs, &r.refs})
        for (auto& e : *list) {
            if (keys_.contains(e.key)) e.document.reset();
            // Keys mostly come in the order of their documents' identities: each goes where the
            // last went, without a search down the tree (the window asks this on its interface
            // thread, for corpora of hundreds of thousands of texts).
            held.emplace_hint(held.end(), e.key);
        }
    keys_ = std::move(held);
    return {"analyze", std::move(r)};
}

void WorkerHandle::stop(QThread* job) {
    if (job) job->requestInterruption();
    if (pid_ >= 0) {
        if (!reaped_) {
            ::kill(pid_, SIGKILL);
            status_ = wait_for_end(pid_);
            reaped_ = true;
        }
        // The closed channel frees an exchange that waits for a reply.
        if (job) job->wait();
        // Closed only after the job has ended, since its thread may still be using this
        // descriptor.
        forget();
    }
    keys_.clear();
}

// Closes the channel before waiting, so the wait does not hold this end open; returns the raw wait
// status, or -1 when none is known.
int WorkerHandle::close_and_wait() {
    if (pid_ < 0) return -1;
    ::close(conn_);
    conn_ = -1;
    int status = reaped_ ? status_.value_or(-1) : wait_for_end(pid_);
    reaped_ = true;
    status_ = status;
    forget();
    keys_.clear();
    return status;
}

void WorkerHandle::forget() {
    if (conn_ >= 0) ::close(conn_);
    conn_ = -1;
    pid_ = -1;
}

}  // namespace tess::worker
