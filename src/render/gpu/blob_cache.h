#pragma once
// The GPU library's own cache of translated shaders and the driver's pipeline
// data, kept as files in a per-user folder so that a later start skips that
// work. One file per entry, named by a hash of its key; the file holds the
// whole key, its value and a digest of both, so a name that two keys share
// answers only the key it holds, and a file that is cut short, damaged or
// written by anything else is a miss; so is a sound-looking translated
// shader whose size the library would trust wrongly. The folder is outside
// data: other instances write into it at the same time, and anything may lie
// at an entry's name.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/cache_folder.h"
#include "platform/paths.h"
#include "render/gpu/handle.h"

namespace orvessa::render::gpu {

// About 0.5 MB of entries for each version of the shaders, adapter and
// library: room for many, and none left for months.
inline constexpr platform::CacheLimits BLOB_CACHE_LIMITS{32ull << 20, std::chrono::hours(24 * 90)};

// Whether a file name is one that the cache gives its entries.
bool is_blob_cache_entry_name(std::string_view name);

// The shader warm-up's markers (shader_warmup.h) live in the same folder and
// go by the same bounds: this prefix, then 16 hexadecimal digits.
inline constexpr std::string_view WARM_MARKER_PREFIX = "shaders warm ";
bool is_warm_marker_name(std::string_view name);

class BlobCache {
 public:
  // A cache in `folder`, created on the first store, which first trims the
  // folder's entries and warm-up markers to `limits`; an empty path keeps
  // nothing.
  explicit BlobCache(platform::Path folder, platform::CacheLimits limits = BLOB_CACHE_LIMITS);
  BlobCache(const BlobCache&) = delete;
  BlobCache& operator=(const BlobCache&) = delete;

  // The folder the entries live in; empty when nothing is kept.
  const platform::Path& folder() const { return folder_; }

  // The device descriptor's extension that hands this cache to the library.
  // It points at this object, which must outlive the device.
  const WGPUChainedStruct* extension() const { return &descriptor_.chain; }

  // The size of the value stored under `key`, 0 when there is none; copies
  // it into `value` when `capacity` is at least that size. The library asks
  // for the size first and then for the bytes: the second call on a thread
  // answers from the bytes that the first one found, so an entry rewritten
  // in between never changes the answer half-way.
  size_t load(std::string_view key, void* value, size_t capacity) const;
  // Stores `value` under `key`; a failure only loses the entry.
  void store(std::string_view key, std::string_view value) const;

  // While one lives, every load is a miss and stores go on: what the library
  // builds then is built from scratch and replaces the entries it came from.
  class Bypass {
   public:
    explicit Bypass(const BlobCache& cache) : cache_(cache) { ++cache_.bypasses_; }
    ~Bypass() { --cache_.bypasses_; }
    Bypass(const Bypass&) = delete;
    Bypass& operator=(const Bypass&) = delete;

   private:
    const BlobCache& cache_;
  };

 private:
  platform::Path entry_path(std::string_view key) const;

  platform::Path folder_;
  platform::CacheLimits limits_;
  uint64_t id_;  // tells this cache's held entries from those of one made later at the same address
  WGPUDawnCacheDeviceDescriptor descriptor_;
  mutable std::once_flag prepared_;        // the folder made and trimmed, by the first store on any thread
  mutable std::atomic<int> bypasses_{0};  // living Bypass objects; any thread
};

}  // namespace orvessa::render::gpu
