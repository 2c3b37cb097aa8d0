#pragma once
#include <string>
#include <utility>
#include <vector>

#include "app/worker/exchange.h"
#include "app/worker/messages.h"
#include "app/worker/worker_handle.h"

namespace worker_support {

// A channel whose two ends the test holds: [0] plays the window, [1] the worker.
struct SocketPair {
    SocketPair();
    ~SocketPair();
    int fd[2];
    void close_end(int i);
};

// Writes raw bytes, as a damaged or hostile peer would.
void write_raw(int fd, std::string_view bytes);

// One exchange with the handle's worker, started if needed, run to its end.
tess::worker::Reply exchange(tess::worker::WorkerHandle& handle, const tess::worker::Request& request);

// An analysis the way the window runs one: start or reuse the worker, build the request, exchange.
struct Sent {
    tess::worker::Request request;
    tess::worker::Reply reply;
};
Sent run_analysis(tess::worker::WorkerHandle& handle, const std::string& action, const tess::Docs& docs,
                  const tess::Docs& refs, const tess::AnalysisSettings& cfg);

// Every progress an exchange took, and whether any came after its answer.
struct Heard {
    std::vector<std::pair<uint64_t, uint64_t>> progress;
    bool after_answer = false;
};
// Runs `x` (not yet started) to its end, listening to its progress.
Heard run_listening(tess::worker::Exchange& x);

// Waits until the bytes sent on `fd` have left it for the other side's queue, so a frozen
// peer is known to hold the request.
void wait_until_sent(int fd);

// A handle that starts the test host as its worker.
tess::worker::WorkerHandle host_handle();

// Small English texts in which "cat" occurs a known number of times.
tess::Docs small_corpus();

tess::AnalysisSettings search_for(const std::string& query);

// Field by field, so a failure names the part that differs.
void expect_same_table(const tess::ResultTable& a, const tess::ResultTable& b);

// A table with every row held and every context listed, however it came: rows cut from the texts
// are cut here, so tables of either form compare cell by cell.
tess::ResultTable held(const tess::ResultTable& t);

// The table of an "ok" reply, its rows held; fails the test with the reply's message otherwise.
tess::ResultTable table_of(const tess::worker::Reply& r);

}  // namespace worker_support
