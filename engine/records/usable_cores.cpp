/*
 * Works out a thread count from the affinity mask and the CPU quotas of the process's control
 * group. The group is found by joining two /proc files: one gives its path in the hierarchy, the
 * other where that hierarchy is mounted. From that folder the walk goes up to the mount, and the
 * lowest quota met caps the count from the mask. The parsers take text and answer nullopt for what
 * they cannot read, so a missing file or an odd line means no limit rather than an error.
 */
#include "engine/records/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

namespace tess {

namespace {

// The whole text must be one decimal number once trailing spaces and line feeds are gone: "-1\n"
// gives -1, while "max", "12x" and an empty text give none.
std::optional<int64_t> number(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

// Whole cores for a quota of `quota` microseconds per `period`, rounded up.
std::optional<int> cores_of(int64_t quota, int64_t period) {
    // A v1 quota of -1 ends here as "no limit"; a period of 0 must not reach the division.
    if (quota <= 0 || period <= 0) return std::nullopt;
    // 150000 per 100000 gives 249999 / 100000 = 2 cores; the clamp then keeps the result within an
    // int.
    const int64_t cores = (quota + period - 1) / period;
    return static_cast<int>(std::clamp<int64_t>(cores, 1, 1 << 16));
}

// Runs of spaces give no empty fields. The results are views into `line`, which must outlive them.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < line.size()) {
        const size_t end = std::min(line.find(' ', at), line.size());
        if (end > at) out.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// mountinfo writes a space, tab, newline or backslash in a path as three octal digits.
std::string unescaped(std::string_view path) {
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '\\' && path.size() - i >= 4) {
            int value = 0;
            const auto [end, error] = std::from_chars(path.data() + i + 1, path.data() + i + 4, value, 8);
            // All three characters must be octal digits, so "\040" becomes a space but "\04x" is
            // copied as it stands.
            if (error == std::errc() && end == path.data() + i + 4) {
                out.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.push_back(path[i]);
    }
    return out;
}

// Compares whole items, so "cpu" is found in "cpu,cpuacct" but not in "cpuset".
bool lists(std::string_view comma_separated, std::string_view word) {
    size_t at = 0;
    while (at <= comma_separated.size()) {
        const size_t end = std::min(comma_separated.find(',', at), comma_separated.size());
        if (comma_separated.substr(at, end - at) == word) return true;
        at = end + 1;
    }
    return false;
}

// The group's folder below a mount of the hierarchy whose root is `root`: the part of `path`
// below the root, or the mount itself when the path lies outside it (another namespace's view).
std::string folder_below(const std::string& mount, std::string_view root, std::string_view path) {
    // With the root "/" made empty, a path like "/a/b" is appended whole to the mount.
    if (root == "/") root = "";
    // The character after the root must be a slash, or root "/a" would wrongly take in the path
    // "/ab".
    if (!path.starts_with(root) || (path.size() > root.size() && path[root.size()] != '/' && !root.empty()))
        return mount;
    std::string_view rest = path.substr(root.size());
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    return mount + std::string(rest);
}

// A file that cannot be opened gives an empty text, which the parsers read as no quota. Reading
// runs to the end of the stream because files under /proc do not report their length.
std::string file_text(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string parent_of(const std::string& folder) {
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : folder.substr(0, slash);
}

// Returns 0 when the mask cannot be had, which tells usable_cores to ask the standard library
// instead.
int affinity_cores() {
    // Masks of more than 1,024 processors need a larger set; grow until the kernel takes it.
    for (int size = 1024; size <= (1 << 16); size *= 4) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (!set) break;
        const size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        const bool got = ::sched_getaffinity(0, bytes, set) == 0;
        const int count = got ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (got) return std::max(1, count);
        // EINVAL is the kernel's answer to a set smaller than its own mask; a larger set would not
        // help with other errors.
        if (errno != EINVAL) break;
    }
    return 0;
}

}  // namespace

// A group is held by its ancestors' quotas too: with 4 cores of its own and 2 for its parent it
// gets 2. A folder without a readable quota is passed over and the walk goes on.
std::optional<int> group_quota_cores(const CpuGroup& group) {
    std::optional<int> lowest;
    for (std::string folder = group.folder;; folder = parent_of(folder)) {
        const std::optional<int> here =
            group.v2 ? cores_of_cpu_max(file_text(folder + "/cpu.max"))
                     : cores_of_cfs(file_text(folder + "/cpu.cfs_quota_us"), file_text(folder + "/cpu.cfs_period_us"));
        if (here && (!lowest || *here < *lowest)) lowest = here;
        // Comparing lengths is enough because the folder starts as the top or lies below it and
        // each step shortens it. The test for "/" is needed since parent_of("/") is "/" again.
        if (folder.size() <= group.top.size() || folder == "/") break;
    }
    return lowest;
}

std::optional<int> cores_of_cpu_max(std::string_view cpu_max) {
    const auto parts = fields(cpu_max.substr(0, cpu_max.find('\n')));
    if (parts.size() != 2 || parts[0] == "max") return std::nullopt;
    const auto quota = number(parts[0]), period = number(parts[1]);
    if (!quota || !period) return std::nullopt;
    return cores_of(*quota, *period);
}

std::optional<int> cores_of_cfs(std::string_view quota, std::string_view period) {
    const auto q = number(quota), p = number(period);
    if (!q || !p) return std::nullopt;
    return cores_of(*q, *p);
}

std::optional<CpuGroup> cpu_group(std::string_view proc_self_cgroup, std::string_view mountinfo) {
    // "ID:CONTROLLERS:PATH" per hierarchy; v2's single hierarchy has ID 0 and no controllers.
    std::optional<std::string> v1_path, v2_path;
    std::istringstream groups{std::string(proc_self_cgroup)};
    for (std::string line; std::getline(groups, line);) {
        const size_t first = line.find(':');
        // Only the first two colons separate fields, so a path may hold colons of its own.
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string_view controllers = std::string_view(line).substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (line.compare(0, first, "0") == 0 && controllers.empty())
            v2_path = path;
        else if (lists(controllers, "cpu"))
            v1_path = path;
    }
    std::istringstream mounts{std::string(mountinfo)};
    for (std::string line; std::getline(mounts, line);) {
        const auto f = fields(line);
        // The number of optional fields before the dash varies, so what follows is counted from
        // the dash and not from the start of the line.
        const auto dash = std::find(f.begin(), f.end(), "-");
        if (f.size() < 5 || dash == f.end() || std::distance(dash, f.end()) < 3) continue;
        const std::string_view type = *(dash + 1), options = *(dash + 3);
        // Undone only after the line is split, as a space restored earlier would cut the path in
        // two.
        const std::string mount = unescaped(f[4]);
        const std::string root = unescaped(f[3]);
        // A v1 controller wins where both are mounted: v2 then holds no CPU controller.
        if (type == "cgroup" && v1_path && lists(options, "cpu"))
            return CpuGroup{folder_below(mount, root, *v1_path), mount, false};
        if (type == "cgroup2" && v2_path && !v1_path) return CpuGroup{folder_below(mount, root, *v2_path), mount, true};
    }
    return std::nullopt;
}

int usable_cores() {
    int cores = affinity_cores();
    // hardware_concurrency() may itself return 0 when it does not know; the last line turns that
    // into 1.
    if (cores == 0) cores = static_cast<int>(std::thread::hardware_concurrency());
    // The quota can only lower the count: 8 processors in the mask and a quota of 1.5 cores give
    // 2.
    if (const auto group = cpu_group(file_text("/proc/self/cgroup"), file_text("/proc/self/mountinfo")))
        if (const auto quota = group_quota_cores(*group)) cores = std::min(cores, *quota);
    return std::max(1, cores);
}

}  // namespace tess
