#pragma once
// The GPU library's own cache of translated shaders and the driver's pipeline
// data, kept as files in a per-user folder so that a later start skips that
// work. One file per entry, named by a hash of its key; the file holds the
// whole key, so a name that two keys share answers only the key it holds.
// Entries are written whole (temporary file, then rename) and never trusted
// beyond "this key, these bytes": a file that does not hold its key in full
// is a miss.
#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/paths.h"
#include "render/gpu/handle.h"

namespace orvessa::render::gpu {

class BlobCache {
 public:
  // A cache in `folder`, created on the first store; an empty path keeps
  // nothing.
  explicit BlobCache(platform::Path folder);
  BlobCache(const BlobCache&) = delete;
  BlobCache& operator=(const BlobCache&) = delete;

  // The device descriptor's extension that hands this cache to the library.
  // It points at this object, which must outlive the device.
  const WGPUChainedStruct* extension() const { return &descriptor_.chain; }

  // The size of the value stored under `key`, 0 when there is none; copies
  // it into `value` when `capacity` is at least that size.
  size_t load(std::string_view key, void* value, size_t capacity) const;
  // Stores `value` under `key`; a failure only loses the entry.
  void store(std::string_view key, std::string_view value) const;

 private:
  platform::Path entry_path(std::string_view key) const;

  platform::Path folder_;
  WGPUDawnCacheDeviceDescriptor descriptor_;
};

}  // namespace orvessa::render::gpu
