#pragma once
#include <atomic>
#include <cstdint>

namespace tess::worker {

// How far a running job has come: written by its thread, read by the window's timer. Only the two
// counts are shared, so a report costs two stores and the window samples it as often as it draws.
struct JobProgress {
    std::atomic<uint64_t> done{0};
    std::atomic<uint64_t> total{0};  // 0 while unknown
    // Whether the job's answer is arriving: a big table takes a while to come over from the
    // worker once it has been made.
    std::atomic<bool> receiving{false};

    void set(uint64_t done_now, uint64_t total_now) {
        total.store(total_now, std::memory_order_relaxed);
        done.store(done_now, std::memory_order_relaxed);
    }
};

}  // namespace tess::worker
