// The cores a process may use: its affinity mask and the CPU quota of its control group, read
// from the files the kernel writes.
#include <gtest/gtest.h>
#include <sched.h>

#include <optional>
#include <string>

#include "engine/records/usable_cores.h"
#include "test_support.h"

using namespace tess;
using testing_support::TempDir;

// The expected count is quota divided by period, rounded up: 150000 / 100000 is 1.5 and gives 2,
// and 50000 / 100000 gives 1, so a small quota never turns into zero cores. Text that yields no
// usable ratio gives nullopt, which means no limit is known.
TEST(UsableCores, QuotaFilesGiveWholeCoresRoundedUp) {
    struct Case {
        const char* label;
        const char* text;
        std::optional<int> cores;
    };
    const Case v2[] = {
        {"no limit", "max 100000\n", std::nullopt},  {"two cores", "200000 100000\n", 2},
        {"one and a half", "150000 100000\n", 2},    {"half a core", "50000 100000\n", 1},
        {"empty (no file)", "", std::nullopt},       {"damaged", "lots\n", std::nullopt},
        {"zero period", "100000 0\n", std::nullopt},
    };
    for (const auto& c : v2) EXPECT_EQ(cores_of_cpu_max(c.text), c.cores) << c.label;
    // In v1 the quota and the period come from separate files, and a quota of -1 stands for no
    // limit.
    EXPECT_EQ(cores_of_cfs("-1\n", "100000\n"), std::nullopt) << "v1 without a quota";
    EXPECT_EQ(cores_of_cfs("300000\n", "100000\n"), 3) << "v1 three cores";
    EXPECT_EQ(cores_of_cfs("", ""), std::nullopt) << "v1 without files";
}

TEST(UsableCores, FindsTheGroupOfTheCpuController) {
    struct Case {
        const char* label;
        const char* cgroup;
        const char* mountinfo;
        // When this is nullopt no group is expected, and top and v2 are not compared.
        std::optional<std::string> folder;
        std::string top;
        bool v2;
    };
    // The fourth field is the mount's root inside the hierarchy, the fifth is the mount point, and
    // the filesystem type follows the lone hyphen.
    const char* v2_mount = "30 25 0:26 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw,nsdelegate\n";
    // The folder is the mount point plus the group's path with the mount's root taken off:
    // /docker/abc under root /docker/abc leaves the mount point itself, while /jobs/a under root /
    // is appended whole. A v1 line naming cpu wins over the "0::" line, and cpuacct, though listed
    // first, must not pass for cpu.
    const Case cases[] = {
        {"v2, a nested group", "0::/user.slice/app.scope\n", v2_mount, "/sys/fs/cgroup/user.slice/app.scope",
         "/sys/fs/cgroup", true},
        {"v2, a container's own root", "0::/\n", v2_mount, "/sys/fs/cgroup", "/sys/fs/cgroup", true},
        {"v1, a container that sees its group as the mount's root", "5:cpu,cpuacct:/docker/abc\n0::/\n",
         "40 30 0:31 /docker/abc /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n"
         "46 30 0:42 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n",
         "/sys/fs/cgroup/cpu,cpuacct", "/sys/fs/cgroup/cpu,cpuacct", false},
        {"v1 beside an empty v2 hierarchy", "2:cpuacct:/\n1:cpu:/jobs/a\n0::/\n",
         "37 36 0:33 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
         "38 36 0:34 / /sys/fs/cgroup/cpuacct rw,relatime - cgroup cgroup rw,cpuacct\n"
         "46 36 0:42 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n",
         "/sys/fs/cgroup/cpu/jobs/a", "/sys/fs/cgroup/cpu", false},
        {"a mount path with an escaped space", "0::/a\n",
         "30 25 0:26 / /mnt/my\\040groups rw shared:4 - cgroup2 cgroup2 rw\n", "/mnt/my groups/a", "/mnt/my groups",
         true},
        {"no controller mounted", "0::/a\n", "22 1 8:1 / / rw - ext4 /dev/vda rw\n", std::nullopt, "", false},
    };
    for (const auto& c : cases) {
        const auto group = cpu_group(c.cgroup, c.mountinfo);
        // Stops the test on a mismatch, so *c.folder below is read only when it holds a value.
        ASSERT_EQ(group.has_value(), c.folder.has_value()) << c.label;
        if (!group) continue;
        EXPECT_EQ(group->folder, *c.folder) << c.label;
        EXPECT_EQ(group->top, c.top) << c.label;
        EXPECT_EQ(group->v2, c.v2) << c.label;
    }
}

// A group is bound by its ancestors' quotas too, so the result is the minimum from the folder up
// to top, both included: own allows 8 cores and outer 3, which gives 3.
TEST(UsableCores, TheLowestQuotaOnTheWayUpHolds) {
    TempDir dir;
    dir.write("cpu.max", "max 100000\n");
    dir.write("outer/cpu.max", "300000 100000\n");
    dir.write("outer/inner/cpu.max", "max 100000\n");
    dir.write("outer/inner/own/cpu.max", "800000 100000\n");
    const std::string top = dir.path().string();
    EXPECT_EQ(group_quota_cores({top + "/outer/inner/own", top, true}), 3) << "a parent's quota is lower";
    EXPECT_EQ(group_quota_cores({top + "/outer", top, true}), 3) << "the group's own quota";
    EXPECT_EQ(group_quota_cores({top, top, true}), std::nullopt) << "no quota at the top";

    TempDir v1;
    v1.write("jobs/cpu.cfs_quota_us", "100000\n");
    v1.write("jobs/cpu.cfs_period_us", "100000\n");
    // The group itself is unlimited, so the 1 expected below can come only from its parent, 100000
    // / 100000.
    v1.write("jobs/a/cpu.cfs_quota_us", "-1\n");
    v1.write("jobs/a/cpu.cfs_period_us", "100000\n");
    EXPECT_EQ(group_quota_cores({v1.path().string() + "/jobs/a", v1.path().string(), false}), 1) << "v1 parent";
}

TEST(UsableCores, FollowsTheAffinityMask) {
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    const int allowed = CPU_COUNT(&before);
    // Only an upper bound, since a CPU quota on the machine running the test may lower the result
    // further.
    EXPECT_LE(usable_cores(), allowed);
    EXPECT_GE(usable_cores(), 1);
    // Processor 0 may be outside the mask, so the first permitted one is searched for.
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int narrowed = usable_cores();
    // The old mask is put back before the result is checked, so the rest of the run is not left on
    // one processor.
    sched_setaffinity(0, sizeof before, &before);
    EXPECT_EQ(narrowed, 1) << "one processor in the mask";
    if (allowed >= 2) {
        cpu_set_t two;
        CPU_ZERO(&two);
        int taken = 0;
        // Ends because at least two bits are set; a mask of 3, 5 and 7 gives 3 and 5.
        for (int c = 0; taken < 2; ++c)
            if (CPU_ISSET(c, &before)) {
                CPU_SET(c, &two);
                ++taken;
            }
        ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
        const int pair = usable_cores();
        sched_setaffinity(0, sizeof before, &before);
        // A range rather than exactly 2, because a quota of one core or less would give 1.
        EXPECT_LE(pair, 2) << "two processors in the mask";
        EXPECT_GE(pair, 1);
    }
}
