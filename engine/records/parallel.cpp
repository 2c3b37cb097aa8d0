#include "engine/records/parallel.h"

#include "engine/records/usable_cores.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tess {

namespace {

constexpr int MAX_THREADS = 64;
std::atomic<int> fixed_count{0};

int from_environment() {
    const char* value = std::getenv("TESSAROW_THREADS");
    if (!value) return 0;
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    return (end != value && *end == '\0' && n >= 1 && n <= MAX_THREADS) ? static_cast<int>(n) : 0;
}

}  // namespace

int thread_count() {
    if (const int n = fixed_count.load()) return n;
    if (const int n = from_environment()) return n;
    // Asked once: the mask and the quota are a few files, and a process keeps them.
    static const int cores = std::clamp(usable_cores(), 1, MAX_THREADS);
    return cores;
}

void set_thread_count(int count) { fixed_count = std::clamp(count, 0, MAX_THREADS); }

// Kept whole: the threads, the first failure and the stop request meet in one place.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
bool parallel_for(size_t n, const std::function<void(size_t)>& work, const std::function<bool()>& cancelled) {
    const auto threads = std::min(static_cast<size_t>(thread_count()), n);
    if (threads <= 1) {
        for (size_t i = 0; i < n; ++i) {
            if (cancelled && cancelled()) return false;
            work(i);
        }
        return true;
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> stopped{false};
    std::atomic<bool> was_cancelled{false};
    std::mutex guard;
    size_t failed_index = n;
    std::exception_ptr failure;
    auto run = [&](bool asks) {
        while (!stopped.load()) {
            if (asks && cancelled && cancelled()) {
                was_cancelled = true;
                stopped = true;
                break;
            }
            const size_t i = next.fetch_add(1);
            if (i >= n) break;
            try {
                work(i);
            } catch (...) {
                std::lock_guard lock(guard);
                if (i < failed_index) {
                    failed_index = i;
                    failure = std::current_exception();
                }
                stopped = true;
            }
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    try {
        for (size_t t = 1; t < threads; ++t) helpers.emplace_back(run, false);
    } catch (const std::system_error&) {
        // No thread to spare: the calling thread does all the work.
    }
    run(true);
    for (auto& h : helpers) h.join();
    if (failure) std::rethrow_exception(failure);
    return !was_cancelled;
}

}  // namespace tess
