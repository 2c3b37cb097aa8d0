#pragma once
// What the benchmarks that drive a real worker process share: one request answered, and a
// process's peak memory.
#include <sys/types.h>

#include <fstream>
#include <string>
#include <variant>

#include "app/worker/exchange.h"
#include "app/worker/worker_handle.h"

namespace bench {

// Sends `q` to the worker of `h` (starting it first when `starting`) with the texts `documents`
// refers to, and waits for the answer; a worker that gives none answers "no reply".
inline tess::worker::Reply run(tess::worker::WorkerHandle& h, const tess::worker::Request& q, bool starting,
                               const tess::Docs& documents = {}) {
    tess::worker::Exchange x(h.conn(), q, starting);
    x.documents = documents;
    x.start();
    x.wait();
    return x.reply ? *x.reply : tess::worker::Reply::error("no reply");
}

// The peak resident memory of a running process in bytes, from /proc (VmHWM); 0 when unknown.
inline long long peak_of(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return 0;
}

}  // namespace bench
