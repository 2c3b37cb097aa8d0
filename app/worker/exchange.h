#pragma once
#include <functional>
#include <string>

#include "job_thread.h"
#include "messages.h"

namespace tess::worker {

// What every failed exchange's message begins with; a closed channel adds nothing to it.
inline constexpr const char* STOPPED_PREFIX = "The background task stopped: ";

// One job's conversation with the worker: (if `starting`) take its "ready", send one request,
// wait for its one reply. `reply` stays empty when the job was interrupted before the request went
// out; `progress` is what the worker's progress records said last.
class Exchange : public JobThread {
public:
    Exchange(int conn, std::string task, Payload payload, bool starting, QObject* parent = nullptr);
    Exchange(int conn, Request request, bool starting, QObject* parent = nullptr);

    const int conn;  // the window's end of the channel; owned by the WorkerHandle
    const std::string task;
    const Payload payload;
    const bool starting;
    // The texts of an analysis request in its order, as this side holds them: a table of line
    // places refers to them. Set before start.
    Docs documents;
    // Told of every progress record taken, on this thread, before the answer; set before start.
    std::function<void(uint64_t done, uint64_t total)> on_progress;

protected:
    void run() override;

private:
    bool take_ready();  // false when interrupted while waiting
    void take_progress(std::string_view record);
    // Takes the progress records before the answer, and the answer.
    Reply receive_answer();
};

}  // namespace tess::worker
