#include "platform/cache_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace orvessa::platform {

namespace {

using Clock = std::chrono::system_clock;

Clock::time_point as_time(const timespec& t) {
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(t.tv_sec) +
                                                                       std::chrono::nanoseconds(t.tv_nsec)));
}

struct Entry {
  std::string name;
  uint64_t bytes = 0;
  Clock::time_point last_use;
};

}  // namespace

void trim_cache_folder(const Path& folder, const std::function<bool(std::string_view)>& is_entry,
                       const CacheLimits& limits, Clock::time_point now) {
  // Names are taken relative to the folder's descriptor: what is removed is
  // always inside the folder that was listed. A folder that is a link is not
  // the program's own (it may lead to a folder others share) and is left
  // alone.
  const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir_fd < 0) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(dir_fd), ::closedir);
  if (!dir) {
    ::close(dir_fd);
    return;
  }
  std::vector<Entry> entries;
  while (const dirent* d = ::readdir(dir.get())) {
    const std::string_view name = d->d_name;
    if (is_stale_temporary(name)) {
      ::unlinkat(dir_fd, d->d_name, 0);  // best effort: another writer may have removed it
      continue;
    }
    if (!is_entry(name)) continue;
    struct stat st {};
    if (::fstatat(dir_fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    entries.push_back({std::string(name), static_cast<uint64_t>(st.st_size),
                       std::max(as_time(st.st_atim), as_time(st.st_mtim))});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.last_use > b.last_use; });
  uint64_t kept = 0;
  bool full = false;  // once one does not fit, every less recently used one goes too
  for (const Entry& e : entries) {
    // One larger than the bound on its own can never be kept, and takes no
    // room from the others.
    const bool fits_alone = e.bytes <= limits.max_bytes;
    full = full || (fits_alone && kept + e.bytes > limits.max_bytes);
    if (fits_alone && !full && now - e.last_use <= limits.max_idle) {
      kept += e.bytes;
      continue;
    }
    ::unlinkat(dir_fd, e.name.c_str(), 0);  // best effort: another instance may have removed it
  }
}

}  // namespace orvessa::platform
