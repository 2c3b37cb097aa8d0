#include "engine/records/parallel.h"

#include "engine/records/usable_cores.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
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

// Gives 0 for text it cannot use, so thread_count moves on to the hardware: "8" gives 8, while
// "8x", "0" and "65" give 0.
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

namespace {

// The helper threads of every parallel call, kept for the life of the process: a call offers its
// body to up to thread_count() - 1 of them and runs it itself as well, so calls that come
// thousands of times (a block of texts each) start no thread. There are as many helpers as the
// most that one call asked for. A call never waits for its offer to be taken, only for the
// helpers that took it, so a call from inside another, or beside one on another thread, runs
// with whatever helpers are idle, on its own thread alone if none is: the threads at work stay
// within the count plus the callers, and no call can wait for one that waits for it.
class Pool {
public:
    // One call's offer: its body, for up to `wanted` helpers more.
    struct Offer {
        const std::function<void()>* body = nullptr;
        size_t wanted = 0;
        size_t running = 0;  // helpers inside the body
        std::condition_variable finished;
    };

    static Pool& shared() {
        // Never destroyed: its threads wait for work until the process ends, and a static
        // destructor would have to wait for a call that another thread may still be making.
        static Pool* const pool = new Pool;
        return *pool;
    }

    // Offers `offer.body` to `helpers` threads, starting threads up to that many if fewer are idle.
    void offer(Offer& offer, size_t helpers) {
        const std::lock_guard lock(guard_);
        offer.wanted = helpers;
        offers_.push_back(&offer);
        while (threads_ < helpers) {
            try {
                std::thread([this] { serve(); }).detach();
            } catch (const std::system_error&) {
                break;  // no thread to spare: the caller does the work
            }
            ++threads_;
        }
        waiting_.notify_all();
    }

    // Takes back what no helper took of `offer`, and waits for the helpers that did.
    void withdraw(Offer& offer) {
        std::unique_lock lock(guard_);
        if (offer.wanted > 0) {
            offer.wanted = 0;
            offers_.erase(std::find(offers_.begin(), offers_.end(), &offer));
        }
        offer.finished.wait(lock, [&] { return offer.running == 0; });
    }

private:
    void serve() {
        std::unique_lock lock(guard_);
        for (;;) {
            waiting_.wait(lock, [&] { return !offers_.empty(); });
            Offer& offer = *offers_.front();
            if (--offer.wanted == 0) offers_.erase(offers_.begin());
            ++offer.running;
            lock.unlock();
            (*offer.body)();  // never throws: the bodies catch what their work throws
            lock.lock();
            if (--offer.running == 0) offer.finished.notify_all();
        }
    }

    std::mutex guard_;
    std::condition_variable waiting_;
    std::vector<Offer*> offers_;  // in the order offered; an offer leaves once fully taken
    size_t threads_ = 0;
};

// The helpers of one call: offered on construction, withdrawn (and waited for) on destruction.
class Helpers {
public:
    Helpers(const std::function<void()>& body, size_t count) {
        offer_.body = &body;
        Pool::shared().offer(offer_, count);
    }
    ~Helpers() { Pool::shared().withdraw(offer_); }
    Helpers(const Helpers&) = delete;
    Helpers& operator=(const Helpers&) = delete;

private:
    Pool::Offer offer_;
};

}  // namespace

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
    {
        const std::function<void()> help = [&] { run(false); };
        const Helpers helpers(help, threads - 1);
        run(true);
    }
    if (failure) std::rethrow_exception(failure);
    return !was_cancelled;
}

namespace {

// What the threads of one parallel_ordered share, under `guard_`. Indexes in flight (started, not
// yet taken) lie in [next_take_, next_take_ + ahead_.indexes), so their flags live in a ring of
// that size.
class Ordered {
public:
    Ordered(size_t n, OrderedAhead ahead, const std::function<size_t(size_t)>& work)
        : n_(n),
          ahead_{std::min(ahead.indexes, n), ahead.weight},
          work_(work),
          done_(ahead_.indexes, 0),
          weights_(ahead_.indexes, 0) {}

    // A helper: works on indexes while any may start, until every index is started or the run stops.
    void help() {
        std::unique_lock lock(guard_);
        for (;;) {
            opened_.wait(lock, [&] { return stopped_ || next_start_ >= n_ || may_start(); });
            if (stopped_ || next_start_ >= n_) return;
            run(next_start_++, lock);
        }
    }

    // How the calling thread's part ended.
    struct Outcome {
        bool cancelled = false;
        std::exception_ptr take_failure;
    };

    // The calling thread: takes every index in order, working on others while the next is not ready.
    // Kept whole: taking, working and waiting, and each way the run ends, decided in one place.
    // NOLINTNEXTLINE(readability-function-cognitive-complexity)
    Outcome lead(const std::function<void(size_t)>& take, const std::function<bool()>& cancelled) {
        Outcome out;
        for (;;) {
            if (cancelled && cancelled()) {
                out.cancelled = true;
                break;
            }
            std::unique_lock lock(guard_);
            if (next_take_ >= n_ || failed_ == next_take_) break;
            const size_t slot = next_take_ % ahead_.indexes;
            if (done_[slot]) {
                done_[slot] = 0;
                held_ -= weights_[slot];
                lock.unlock();
                try {
                    take(next_take_);
                } catch (...) {
                    out.take_failure = std::current_exception();
                    break;
                }
                lock.lock();
                ++next_take_;
                opened_.notify_all();
                continue;
            }
            if (!stopped_ && next_start_ < n_ && may_start()) {
                run(next_start_++, lock);
                continue;
            }
            // The next index is under way on another thread.
            const auto ready = [&] { return done_[slot] || failed_ == next_take_; };
            if (cancelled)
                finished_.wait_for(lock, std::chrono::milliseconds(20), ready);
            else
                finished_.wait(lock, ready);
        }
        halt();
        return out;
    }

    // Starts nothing more.
    void halt() {
        {
            const std::lock_guard lock(guard_);
            stopped_ = true;
        }
        opened_.notify_all();
    }

    // The result once every helper has stopped: a take's failure, else the cancel, else work's.
    bool result(const Outcome& out) const {
        if (out.take_failure) std::rethrow_exception(out.take_failure);
        if (out.cancelled) return false;
        if (failure_) std::rethrow_exception(failure_);
        return true;
    }

private:
    bool may_start() const {
        return next_start_ == next_take_ || (next_start_ - next_take_ < ahead_.indexes && held_ < ahead_.weight);
    }

    // Works on index i with the lock released, then records what came of it.
    void run(size_t i, std::unique_lock<std::mutex>& lock) {
        lock.unlock();
        size_t weight = 0;
        std::exception_ptr failed;
        try {
            weight = work_(i);
        } catch (...) {
            failed = std::current_exception();
        }
        lock.lock();
        if (failed) {
            if (i < failed_) {
                failed_ = i;
                failure_ = failed;
            }
            stopped_ = true;
            opened_.notify_all();
        } else {
            const size_t slot = i % ahead_.indexes;
            done_[slot] = 1;
            weights_[slot] = weight;
            held_ += weight;
        }
        finished_.notify_all();
    }

    const size_t n_;
    const OrderedAhead ahead_;
    const std::function<size_t(size_t)>& work_;
    std::mutex guard_;
    std::condition_variable opened_;    // an index may start, or the run stopped
    std::condition_variable finished_;  // an index was worked
    size_t next_start_ = 0;
    size_t next_take_ = 0;
    size_t held_ = 0;  // the weight of the indexes worked and not yet taken
    std::vector<char> done_;
    std::vector<size_t> weights_;
    bool stopped_ = false;
    size_t failed_ = SIZE_MAX;  // the lowest index whose work threw
    std::exception_ptr failure_;
};

}  // namespace

bool parallel_ordered(size_t n, const std::function<size_t(size_t)>& work, const std::function<void(size_t)>& take,
                      const std::function<bool()>& cancelled, OrderedAhead ahead) {
    ahead.indexes = std::max<size_t>(ahead.indexes, 1);
    const auto threads = std::min(static_cast<size_t>(thread_count()), n);
    if (threads <= 1) {
        for (size_t i = 0; i < n; ++i) {
            if (cancelled && cancelled()) return false;
            work(i);
            if (cancelled && cancelled()) return false;
            take(i);
        }
        return true;
    }
    Ordered run(n, ahead, work);
    Ordered::Outcome out;
    {
        const std::function<void()> help = [&run] { run.help(); };
        const Helpers helpers(help, threads - 1);
        try {
            out = run.lead(take, cancelled);
        } catch (...) {
            // `cancelled` itself failed: the helpers stop before the failure goes on.
            run.halt();
            throw;
        }
    }
    return run.result(out);
}

}  // namespace tess
