#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One timed run and how it is reported: one JSON object per line on standard output, so the
// comparison script reads every run without parsing prose.
namespace bench {

struct Sample {
    double wall = 0;  // seconds
    double cpu = 0;   // user + system seconds of this process
};

double process_cpu_seconds();
// Peak resident set size of this process so far, in bytes.
int64_t peak_rss_bytes();

template <class F>
Sample time_once(F&& f) {
    double cpu0 = process_cpu_seconds();
    auto t0 = std::chrono::steady_clock::now();
    f();
    auto t1 = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(t1 - t0).count(), process_cpu_seconds() - cpu0};
}

// Extra facts of a run (counts that let the script check two programs found the same thing).
using Facts = std::vector<std::pair<std::string, int64_t>>;

void report(const std::string& op, int run, const Sample& s, int64_t text_bytes, const Facts& facts);

}  // namespace bench
