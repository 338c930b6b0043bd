#include "platform/usable_cpus.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "base/text.h"
#include "platform/files.h"

namespace orvessa::platform {

namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

bool has_item(std::string_view comma_list, std::string_view item) {
  const std::vector<std::string_view> items = split(comma_list, ',');
  return std::find(items.begin(), items.end(), item) != items.end();
}

// mountinfo writes a space, tab, line feed or backslash in a path as a
// backslash and three octal digits.
std::string unescape_mount_path(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() &&
        std::all_of(field.begin() + i + 1, field.begin() + i + 4, [](char c) { return c >= '0' && c <= '7'; })) {
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

// One hierarchy of control groups: where it is mounted, which of its groups
// the mount shows as its top, and the process's group in it.
struct Hierarchy {
  bool v2 = false;
  std::string mount_point;
  std::string mount_root;
  std::string group;
};

// The limit in whole CPUs of a quota of `quota` microseconds per `period`.
std::optional<unsigned> whole_cpus(std::string_view quota, std::string_view period) {
  const std::optional<uint64_t> q = decimal_u64(trim(quota));
  const std::optional<uint64_t> p = decimal_u64(trim(period));
  if (!q || !p || *p == 0 || *q == 0) return std::nullopt;  // "max", -1 or nonsense: no limit
  // Rounded up without adding first: a quota near 2^64 must not wrap to one CPU.
  const uint64_t cpus = *q / *p + (*q % *p != 0 ? 1 : 0);
  return static_cast<unsigned>(std::clamp<uint64_t>(cpus, 1, 1u << 20));
}

std::optional<unsigned> quota_in(const Hierarchy& h, const std::string& folder) {
  if (h.v2) {
    const ReadResult max = read_file(folder + "/cpu.max");
    if (max.error) return std::nullopt;
    const std::vector<std::string_view> fields = split(trim(max.bytes), ' ');
    if (fields.size() != 2) return std::nullopt;
    return whole_cpus(fields[0], fields[1]);
  }
  const ReadResult quota = read_file(folder + "/cpu.cfs_quota_us");
  const ReadResult period = read_file(folder + "/cpu.cfs_period_us");
  if (quota.error || period.error) return std::nullopt;
  return whole_cpus(quota.bytes, period.bytes);
}

// Whether a group is written as a path from its hierarchy's top that stays
// inside it: the kernel writes "/.." steps for a group outside the cgroup
// namespace of the reader, and a path without its leading slash names no
// place in the mount.
bool plain_group_path(std::string_view group) {
  if (!group.starts_with('/')) return false;
  for (std::string_view step : split(group.substr(1), '/')) {
    if (step == "." || step == "..") return false;
  }
  return true;
}

// The smallest quota from the process's group up to the top of the mount.
std::optional<unsigned> hierarchy_limit(const Hierarchy& h) {
  // Where the group is not a plain path, or the mount shows a part of the
  // tree the group is not in (a container's view), only the top the mount
  // shows can be read.
  std::string relative;
  if (plain_group_path(h.group)) {
    if (h.mount_root == "/") {
      relative = h.group;
    } else if (h.group.starts_with(h.mount_root) &&
               (h.group.size() == h.mount_root.size() || h.group[h.mount_root.size()] == '/')) {
      relative = h.group.substr(h.mount_root.size());
    }
  }
  while (relative.ends_with('/')) relative.pop_back();
  std::optional<unsigned> limit;
  for (;;) {
    const std::optional<unsigned> here = quota_in(h, h.mount_point + relative);
    if (here && (!limit || *here < *limit)) limit = here;
    if (relative.empty()) return limit;
    relative.erase(relative.rfind('/'));
  }
}

unsigned affinity_cpus() {
  for (int size = 1024; size <= (1 << 20); size *= 2) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (!set) break;
    const size_t bytes = CPU_ALLOC_SIZE(size);
    const int rc = sched_getaffinity(0, bytes, set);
    const int count = rc == 0 ? CPU_COUNT_S(bytes, set) : 0;
    const int error = errno;
    CPU_FREE(set);
    if (rc == 0) return static_cast<unsigned>(std::max(count, 1));
    if (error != EINVAL) break;  // EINVAL: the kernel's set is larger than ours
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

std::optional<unsigned> cgroup_cpu_limit(std::string_view self_cgroup, std::string_view mountinfo) {
  // The process's group in the unified hierarchy ("0::/path") and in a v1
  // hierarchy that has the cpu controller ("4:cpu,cpuacct:/path").
  std::optional<std::string> v2_group, v1_group;
  for (std::string_view line : split(self_cgroup, '\n')) {
    const size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) continue;
    const std::string_view id = line.substr(0, first), controllers = line.substr(first + 1, second - first - 1);
    const std::string group(line.substr(second + 1));
    if (id == "0" && controllers.empty()) v2_group = group;
    else if (has_item(controllers, "cpu")) v1_group = group;
  }
  std::optional<unsigned> limit;
  for (std::string_view line : split(mountinfo, '\n')) {
    // "36 25 0:30 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw"
    const size_t dash = line.find(" - ");
    if (dash == std::string_view::npos) continue;
    const std::vector<std::string_view> fields = split(line.substr(0, dash), ' ');
    const std::vector<std::string_view> tail = split(line.substr(dash + 3), ' ');
    if (fields.size() < 5 || tail.size() < 3) continue;
    Hierarchy h;
    h.mount_root = unescape_mount_path(fields[3]);
    h.mount_point = unescape_mount_path(fields[4]);
    if (tail[0] == "cgroup2" && v2_group) {
      h.v2 = true;
      h.group = *v2_group;
    } else if (tail[0] == "cgroup" && v1_group && has_item(tail[2], "cpu")) {
      h.group = *v1_group;
    } else {
      continue;
    }
    const std::optional<unsigned> here = hierarchy_limit(h);
    if (here && (!limit || *here < *limit)) limit = here;
  }
  return limit;
}

unsigned usable_cpus() {
  const unsigned cpus = affinity_cpus();
  const ReadResult self_cgroup = read_file("/proc/self/cgroup");
  const ReadResult mountinfo = read_file("/proc/self/mountinfo");
  if (self_cgroup.error || mountinfo.error) return cpus;
  const std::optional<unsigned> limit = cgroup_cpu_limit(self_cgroup.bytes, mountinfo.bytes);
  return limit ? std::min(cpus, *limit) : cpus;
}

}  // namespace orvessa::platform
