#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

namespace tess {

// How many threads share work that splits by document: what set_thread_count fixed, else the
// environment variable TESSAROW_THREADS when it holds a number from 1 to 64 (benchmarks compare one
// thread with two through it), else the cores this process may use (usable_cores: its affinity
// mask and CPU quota, as found at the first call). No result depends on it.
int thread_count();
// Fixes the count for this process (tests); 0 returns to the default.
void set_thread_count(int count);

// Calls work(i) once for every i below n, spread over up to thread_count() threads, indexes handed
// out in increasing order. Work for different indexes runs at the same time, so each call may write
// only what belongs to its own index. After a call throws, no further index is started; once every
// thread has stopped, the exception of the lowest index that threw is rethrown, which is the one a
// plain loop would have met first, whatever the timing. `cancelled`, when given, is asked on the
// calling thread only, before each index that thread takes; once it answers true no further index
// is started, and the result is false.
bool parallel_for(size_t n, const std::function<void(size_t)>& work, const std::function<bool()>& cancelled = {});

// How far the work of parallel_ordered may run ahead of what the calling thread has taken.
struct OrderedAhead {
    // No index is started this many indexes or more beyond the next one to take (at least 1).
    size_t indexes = 64;
    // Nor while the indexes worked and not yet taken weigh this much (by what work returned).
    size_t weight = SIZE_MAX;
};

// Calls work(i) once for every i below n, spread over up to thread_count() threads, indexes handed
// out in increasing order, and take(i) on the calling thread, in increasing order, each once
// work(i) has returned: take(i) may read what work(i) wrote, and a result built by the takes in
// order is the one a plain loop of work(i) then take(i) builds, whatever the thread count or the
// timing. The threads never wait for one another at fixed points: the calling thread takes each
// index as soon as it is ready and works on the next one meanwhile, so a take that costs a while
// (a block handed on) runs while the other threads work ahead. The next index to take is always
// started; any other waits while `ahead` says that enough is worked and not yet taken, so what
// waits between work and take stays bounded. An index in flight is at most `ahead.indexes` - 1
// beyond the next to take, so `i % ahead.indexes` names a slot that no other index in flight
// uses. work returns its index's weight (the bytes it left for take, say).
// After work(i) throws, no further index is started, the indexes below i are still taken (a take
// that throws in turn wins), and then work(i)'s exception is rethrown, once every thread has
// stopped; an exception of take(i) is rethrown as soon as every thread has stopped: in both cases
// the one a plain loop would have met first. `cancelled` is asked on the calling thread only,
// before each index it works or takes and at least every 20 ms while it waits for one; once it
// answers true nothing further is started or taken, and the result is false (the work under way
// runs to its end: work that is long watches a stop flag of its own).
bool parallel_ordered(size_t n, const std::function<size_t(size_t)>& work, const std::function<void(size_t)>& take,
                      const std::function<bool()>& cancelled = {}, OrderedAhead ahead = {});

}  // namespace tess
