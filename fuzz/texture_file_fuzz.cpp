// Arbitrary bytes into the OVTX reader. The first byte chooses the device:
// bit 0 block compression, bits 1-3 the size cap (1 to 128 texels), bits 4-7
// the device limit (1 to 256 texels); the rest is the file. Beyond "no
// crash": a map that loads is one the GPU takes as it is uploaded.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/check.h"
#include "render/texture_file.h"

int fuzz_texture_file(const uint8_t* data, size_t size) {
  using namespace orvessa;
  using namespace orvessa::render;
  if (size < 1) return 0;
  const TextureLimits limits{(data[0] & 1) != 0, 1u << ((data[0] >> 1) & 7), 1u + (data[0] >> 4) * 17u};
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  Result<DecodedTexture> r = parse_texture_file(file, "fuzz", limits);
  if (!r.ok()) return 0;
  const DecodedTexture& t = *r;
  ORV_CHECK(!t.levels.empty(), "a map has a level");
  ORV_CHECK(t.width <= limits.max_size && t.height <= limits.max_size, "within the device limit");
  ORV_CHECK(t.levels.size() <= full_mip_count(t.width, t.height), "no more levels than a full chain");
  ORV_CHECK(t.block_size == 1 || (t.width % 4 == 0 && t.height % 4 == 0), "block maps are whole blocks");
  for (uint32_t m = 0; m < t.levels.size(); ++m) {
    const uint64_t blocks_wide = (level_extent(t.width, m) + t.block_size - 1) / t.block_size;
    const uint64_t blocks_high = (level_extent(t.height, m) + t.block_size - 1) / t.block_size;
    ORV_CHECK(t.levels[m].size() == blocks_wide * blocks_high * t.block_bytes, "each level is exactly its size");
  }
  return 0;
}

#ifndef ORV_FUZZ_AS_LIBRARY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz_texture_file(data, size); }
#endif
