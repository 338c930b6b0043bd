// The CPUs a process may use: its affinity, and the quota of its control
// group read from the files the kernel shows (here a tree of them the test
// writes, laid out as a container's or a desktop session's).
#include "platform/usable_cpus.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace orvessa::platform {
namespace {

namespace fs = std::filesystem;

// A forked child narrows its affinity to the first `n` of its CPUs and
// answers with what it may use then.
TEST(UsableCpus, FollowTheAffinityOfTheProcess) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &allowed)) cpus.push_back(c);
  // A quota below the affinity bounds every answer too.
  const unsigned before = usable_cpus();
  ASSERT_GE(before, 1u);
  for (size_t n : {size_t{1}, size_t{2}, size_t{3}}) {
    if (n > cpus.size()) break;
    const test::ChildResult child = test::run_in_child([&] {
      cpu_set_t narrow;
      CPU_ZERO(&narrow);
      for (size_t i = 0; i < n; ++i) CPU_SET(cpus[i], &narrow);
      if (sched_setaffinity(0, sizeof narrow, &narrow) != 0) return std::string("refused");
      return std::to_string(usable_cpus());
    });
    EXPECT_EQ(child.text, std::to_string(std::min<unsigned>(static_cast<unsigned>(n), before))) << n << " CPUs";
  }
}

// Control-group files under a test folder: `files` maps paths below it to
// their text. The mountinfo lines name mount points below it too.
struct CgroupTree {
  test::TempDir dir;
  std::string root = dir.path().string();

  void write(const std::string& path, const std::string& text) const {
    fs::create_directories(fs::path(root + path).parent_path());
    test::write_text(root + path, text);
  }
  // One mountinfo line for a hierarchy mounted at `at` (below the folder),
  // showing its group `mount_root` as its top.
  std::string mount(const std::string& at, const std::string& mount_root, const std::string& type,
                    const std::string& options) const {
    std::string point = root + at;
    for (size_t i = 0; (i = point.find(' ', i)) != std::string::npos;) point.replace(i, 1, "\\040");
    return "41 31 0:38 " + mount_root + " " + point + " rw,relatime shared:9 - " + type + " cgroup " + options +
           "\n";
  }
};

TEST(UsableCpus, TheSmallestQuotaAlongTheGroupRoundedUp) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string self_cgroup;
    // Hierarchies: mount point, the group the mount shows as its top, type, options.
    std::vector<std::array<std::string, 4>> mounts;
    std::optional<unsigned> limit;
  };
  const std::string v2 = "/sys/fs/cgroup";
  const Case cases[] = {
      {"v2, a CPU and a half",
       {{v2 + "/app.slice/cpu.max", "150000 100000\n"}},
       "0::/app.slice\n",
       {{v2, "/", "cgroup2", "rw"}},
       2},
      {"v2, no quota",
       {{v2 + "/app.slice/cpu.max", "max 100000\n"}},
       "0::/app.slice\n",
       {{v2, "/", "cgroup2", "rw"}},
       std::nullopt},
      {"v2, the parent's quota is the smaller",
       {{v2 + "/user.slice/cpu.max", "250000 100000\n"}, {v2 + "/user.slice/app/cpu.max", "max 100000\n"}},
       "0::/user.slice/app\n",
       {{v2, "/", "cgroup2", "rw"}},
       3},
      {"v2, the group's own is the smaller",
       {{v2 + "/user.slice/cpu.max", "800000 100000\n"}, {v2 + "/user.slice/app/cpu.max", "50000 100000\n"}},
       "0::/user.slice/app\n",
       {{v2, "/", "cgroup2", "rw"}},
       1},
      {"v2 in a container: the mount shows the group as its top",
       {{"/sys/fs/cgroup/cpu.max", "400000 100000\n"}},
       "0::/\n",
       {{"/sys/fs/cgroup", "/docker/4f2a", "cgroup2", "rw"}},
       4},
      {"v1, cpu beside cpuacct, half a CPU",
       {{"/cg/cpu,cpuacct/job/cpu.cfs_quota_us", "50000\n"}, {"/cg/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}},
       "7:memory:/job\n4:cpu,cpuacct:/job\n0::/job\n",
       {{"/cg/memory", "/", "cgroup", "rw,memory"}, {"/cg/cpu,cpuacct", "/", "cgroup", "rw,cpu,cpuacct"}},
       1},
      {"v1, no quota (-1)",
       {{"/cg/cpu/job/cpu.cfs_quota_us", "-1\n"}, {"/cg/cpu/job/cpu.cfs_period_us", "100000\n"}},
       "4:cpu:/job\n",
       {{"/cg/cpu", "/", "cgroup", "rw,cpu"}},
       std::nullopt},
      {"v1 mounted under a name with a space, the group under the mount's top",
       {{"/cg/cpu x/job/cpu.cfs_quota_us", "700000\n"}, {"/cg/cpu x/job/cpu.cfs_period_us", "200000\n"}},
       "4:cpu:/kubepods/pod1/job\n",
       {{"/cg/cpu x", "/kubepods/pod1", "cgroup", "rw,cpu"}},
       4},
      {"hybrid: the unified hierarchy has no cpu files, v1's quota counts",
       {{"/cg/cpu/cpu.cfs_quota_us", "200000\n"}, {"/cg/cpu/cpu.cfs_period_us", "100000\n"}},
       "4:cpu:/\n0::/\n",
       {{"/cg/unified", "/", "cgroup2", "rw"}, {"/cg/cpu", "/", "cgroup", "rw,cpu"}},
       2},
      {"a v1 hierarchy without the cpu controller is not read",
       {{"/cg/memory/cpu.cfs_quota_us", "100000\n"}, {"/cg/memory/cpu.cfs_period_us", "100000\n"}},
       "7:memory:/\n",
       {{"/cg/memory", "/", "cgroup", "rw,memory"}},
       std::nullopt},
      {"v2, a quota near 2^64 is no practical limit",
       {{v2 + "/app.slice/cpu.max", "18446744073709500000 100000\n"}},
       "0::/app.slice\n",
       {{v2, "/", "cgroup2", "rw"}},
       1u << 20},
      {"v1, a quota near 2^64 over a period of 3",
       {{"/cg/cpu/job/cpu.cfs_quota_us", "18446744073709551614\n"}, {"/cg/cpu/job/cpu.cfs_period_us", "3\n"}},
       "4:cpu:/job\n",
       {{"/cg/cpu", "/", "cgroup", "rw,cpu"}},
       1u << 20},
      {"a group without its leading slash: only the mount's top is read",
       {{v2 + "/cpu.max", "300000 100000\n"}, {v2 + "/app.slice/cpu.max", "100000 100000\n"}},
       "0::app.slice\n",
       {{v2, "/", "cgroup2", "rw"}},
       3},
      {"a group outside the reader's namespace (\"/..\"): nothing beside the mount is read",
       {{v2 + "/cpu.max", "600000 100000\n"}, {"/sys/fs/other/cpu.max", "100000 100000\n"},
        {"/sys/fs/cpu.max", "100000 100000\n"}},
       "0::/../other\n",
       {{v2, "/", "cgroup2", "rw"}},
       6},
  };
  for (const Case& c : cases) {
    CgroupTree tree;
    for (const auto& [path, text] : c.files) tree.write(path, text);
    std::string mountinfo = "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n";
    for (const auto& m : c.mounts) mountinfo += tree.mount(m[0], m[1], m[2], m[3]);
    EXPECT_EQ(cgroup_cpu_limit(c.self_cgroup, mountinfo), c.limit) << c.name;
  }
}

}  // namespace
}  // namespace orvessa::platform
