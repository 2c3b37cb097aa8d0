#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tess {

// How many cores this process may run on: the processors of its affinity mask (what `taskset`
// or a container's cpuset leaves it), lowered to the CPU quota of its control group and of every
// group above it, rounded up (a quota of 1.5 cores gives two threads, which then share the
// time). At least 1. The system's count of online processors says nothing of either limit, and a
// thread beyond them only waits its turn and evicts another's caches.
// Reads the mask and the group files on every call (a few system calls and small files).
int usable_cores();

// The pieces, for tests: each reads one file's text as the kernel writes it.

// Cores allowed by a cgroup v2 `cpu.max` ("max 100000" or "150000 100000"): none when unlimited
// or unreadable.
std::optional<int> cores_of_cpu_max(std::string_view cpu_max);
// Cores allowed by a cgroup v1 quota and period (`cpu.cfs_quota_us`, `cpu.cfs_period_us`; a
// quota of -1 means none).
std::optional<int> cores_of_cfs(std::string_view quota, std::string_view period);

// Where this process's CPU controller lives, from /proc/self/cgroup and /proc/self/mountinfo:
// the folder of its own group, and the folder of the mount's root (the topmost group it can
// see). For v2 every folder from the first up to the second holds a `cpu.max` that limits it.
struct CpuGroup {
    std::string folder;
    std::string top;
    bool v2 = false;
};
std::optional<CpuGroup> cpu_group(std::string_view proc_self_cgroup, std::string_view mountinfo);
// The lowest quota in cores on the way from the group's folder up to its top; none when no group
// on the way has one.
std::optional<int> group_quota_cores(const CpuGroup& group);

}  // namespace tess
