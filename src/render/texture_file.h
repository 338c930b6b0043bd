#pragma once
// OVTX texture files, the data pack's planet maps: reading one file into the
// chain of mip levels that the GPU upload takes, keeping block-compressed
// data compressed where the device samples it and decoding it on the CPU
// elsewhere. Failures are logged under "orvessa::render::textures".
//
// A file is a 32-byte little-endian header ("OVTX", reserved, format code,
// width, height, mip count, 8 reserved bytes) followed by one record per mip
// level, largest first: a u32 byte length and that many bytes.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/paths.h"
#include "render/gpu/webgpu_enums.h"

namespace orvessa::render {

// Format codes of the file header.
inline constexpr uint32_t OVTX_BC1 = 1;
inline constexpr uint32_t OVTX_BC4 = 4;
inline constexpr uint32_t OVTX_BC5 = 5;
inline constexpr uint32_t OVTX_RGBA8 = 100;

// Ring maps ignore the map-size setting; they are only held to this and the device.
inline constexpr uint32_t RING_MAP_CAP = 16384;

// What one map may become on this device with this setting.
struct TextureLimits {
  bool block_compression = false;  // the device samples BC1, BC4 and BC5
  uint32_t size_cap = 0;           // the widest level to keep (texels)
  uint32_t max_size = 0;           // the device's largest 2-D texture side (texels)
};

// One map ready for upload.
struct DecodedTexture {
  std::vector<std::vector<uint8_t>> levels;  // kept levels, largest first, each exactly its size
  uint32_t block_size = 1;   // texels per block side: 4 for kept BC data, 1 for RGBA8
  uint32_t block_bytes = 4;  // bytes per block: 8, 16 or 4
  gpu::WGPUTextureFormat format = gpu::WGPUTextureFormat::RGBA8UnormSrgb;
  uint32_t width = 0;   // first kept level; the following levels halve from it
  uint32_t height = 0;
};

// The side of mip level `level` of a texture whose level 0 has side `size`
// (at least 1). `level` must be below 32.
inline uint32_t level_extent(uint32_t size, uint32_t level) { return std::max(1u, size >> level); }

// Levels of a full mip chain from width x height down to 1 x 1 (at most 32).
uint32_t full_mip_count(uint32_t width, uint32_t height);

// The first level to keep of a file whose level 0 is width x height and which
// has `levels` levels (at most a full chain): the first one at most
// min(size_cap, max_size) wide and at most max_size high, else the last one.
uint32_t first_kept_level(uint32_t width, uint32_t height, uint32_t levels, const TextureLimits& limits);

// Checks and converts the bytes of one file. `path_text` names the file in
// the messages that the log shows after "texture {path}: ".
Result<DecodedTexture> parse_texture_file(std::string_view bytes, std::string_view path_text,
                                          const TextureLimits& limits);

// Reads and converts one file: the message of a failure names what went wrong.
Result<DecodedTexture> read_texture_file(const platform::Path& path, const TextureLimits& limits);

// The map of an optional path: nothing for no path; for a file that fails,
// nothing and the warning "texture {path}: {message}".
std::optional<DecodedTexture> load_texture_file(const std::optional<platform::Path>& path,
                                                const TextureLimits& limits);

}  // namespace orvessa::render
