#pragma once
#include <cstddef>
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

}  // namespace tess
