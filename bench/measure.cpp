#include "measure.h"

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <iostream>

namespace bench {

static double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

double process_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

int64_t peak_rss_bytes() {
    // The high-water mark of this program's own memory (VmHWM). getrusage's maximum is not: it
    // keeps the resident size of the process this one was forked from, so a program started by
    // a large one (the comparison script) would report that size from its first line.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<int64_t>(u.ru_maxrss) * 1024;  // Linux reports kilobytes
}

static std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

void report(const std::string& op, int run, const Sample& s, int64_t text_bytes, const Facts& facts) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "\"run\": %d, \"wall\": %.6f, \"cpu\": %.6f, \"text_bytes\": %lld", run, s.wall,
                  s.cpu, static_cast<long long>(text_bytes));
    std::string line = "{\"op\": " + json_string(op) + ", " + buf;
    for (const auto& [k, v] : facts) line += ", " + json_string(k) + ": " + std::to_string(v);
    std::cout << line << "}" << std::endl;
}

}  // namespace bench
