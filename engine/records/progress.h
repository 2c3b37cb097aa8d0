#pragma once
#include <cstdint>
#include <functional>
#include <mutex>

namespace tess {

// Told how many of a long computation's `total` steps (files, texts, the members of an archive)
// are done. `total` stays the same through one computation and `done` never goes down; it is called between files or texts,
// never per token, so a plain store is all it may cost.
using ProgressReport = std::function<void(uint64_t done, uint64_t total)>;

inline void report(const ProgressReport& progress, uint64_t done, uint64_t total) {
    if (progress) progress(done, total);
}

// Counts steps finished on several threads at once. Each step is counted and reported under one
// lock, so the reported count never goes down whatever order the threads finish in; a step is a
// file or a text, so the lock costs nothing measurable.
class ProgressCount {
public:
    // Reports 0 of `total` at once.
    ProgressCount(const ProgressReport& progress, uint64_t total) : progress_(progress), total_(total) {
        report(progress_, 0, total_);
    }
    void step(uint64_t steps = 1) {
        if (!progress_ || steps == 0) return;
        const std::lock_guard<std::mutex> hold(mutex_);
        done_ += steps;
        report(progress_, done_, total_);
    }

private:
    const ProgressReport& progress_;
    const uint64_t total_;
    uint64_t done_ = 0;
    std::mutex mutex_;
};

}  // namespace tess
