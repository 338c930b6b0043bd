#pragma once
// Keeping a cache folder of the program's own within bounds: files left
// unused for long go, then the least recently used ones until the rest fits.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/paths.h"

namespace orvessa::platform {

struct CacheLimits {
  uint64_t max_bytes = 0;          // what the kept files may take together
  std::chrono::seconds max_idle{};  // a file unused for longer goes
};

// Removes from `folder` the regular files whose names `is_entry` accepts
// (links and other names are never touched) that were last used longer than
// `limits.max_idle` before `now` or are larger than `limits.max_bytes` on
// their own, then the least recently used of the rest until they take at
// most `limits.max_bytes`; also the temporary files of writers that no longer
// run (files.h). A `folder` that is itself a link is left as it is. A file's last use is the later of its
// last read and its last write; where the file system records no reads, an
// entry in use ages from its last write, and at worst is built and written
// again once it went. Failures only leave files in place.
void trim_cache_folder(const Path& folder, const std::function<bool(std::string_view)>& is_entry,
                       const CacheLimits& limits, std::chrono::system_clock::time_point now);

}  // namespace orvessa::platform
