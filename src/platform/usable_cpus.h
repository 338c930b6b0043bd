#pragma once
// How many CPUs this process may really keep busy: the CPUs it may run on
// (its affinity, as taskset or a container's cpuset narrows it) and the CPU
// time its control group grants (a container's quota of, say, two CPUs on a
// machine of 64). The number of CPUs the machine has says neither, and a pool
// sized by it runs many times the threads the process can use at once, each
// with its stack and its share of the memory.
#include <optional>
#include <string_view>

namespace orvessa::platform {

// The CPUs this process may use now, at least 1. Every worker pool and
// parallel computation of the program is sized from this.
unsigned usable_cpus();

// The CPU limit of a control group's quota, rounded up to whole CPUs: the
// smallest quota along the process's group (from the text of
// /proc/self/cgroup) and its parents up to the mount of its hierarchy (from
// the text of /proc/self/mountinfo), cgroup v2's cpu.max or v1's
// cpu.cfs_quota_us over cpu.cfs_period_us. Nothing when no quota applies or
// none can be read.
std::optional<unsigned> cgroup_cpu_limit(std::string_view self_cgroup, std::string_view mountinfo);

}  // namespace orvessa::platform
