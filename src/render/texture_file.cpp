#include "render/texture_file.h"

#include <bit>
#include <cstring>

#include <fmt/format.h>

#include "base/log.h"
#include "platform/files.h"
#include "render/bc_decode.h"

namespace orvessa::render {

using gpu::WGPUTextureFormat;

namespace {

constexpr const char* LOG_TARGET = "orvessa::render::textures";
constexpr size_t HEADER_BYTES = 32;
constexpr std::string_view TRUNCATED = "truncated texture";

uint32_t read_u32(std::string_view bytes, size_t at) {
  uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);  // little-endian, as the machine
  return v;
}

bool is_block_code(uint32_t code) {
  return code == OVTX_BC1 || code == OVTX_BC4 || code == OVTX_BC5;
}

// Bytes one level of w x h texels takes in the file, in 64 bits: a large
// RGBA8 level does not fit 32.
uint64_t stored_level_bytes(uint32_t code, uint32_t w, uint32_t h) {
  if (!is_block_code(code)) return uint64_t{w} * h * 4;
  const uint64_t blocks = (uint64_t{w} + 3) / 4 * ((uint64_t{h} + 3) / 4);
  return blocks * (code == OVTX_BC5 ? 16 : 8);
}

// The GPU form of a code: kept as blocks, or four bytes a texel (RGBA8 files
// and BC data decoded on the CPU).
void set_gpu_format(DecodedTexture& t, uint32_t code, bool keep_blocks) {
  if (!keep_blocks) {
    t.block_size = 1;
    t.block_bytes = 4;
    // Colour maps are sRGB; the decoded one- and two-channel data stays linear.
    const bool colour = code == OVTX_BC1 || code == OVTX_RGBA8;
    t.format = colour ? WGPUTextureFormat::RGBA8UnormSrgb : WGPUTextureFormat::RGBA8Unorm;
    return;
  }
  t.block_size = 4;
  switch (code) {
    case OVTX_BC1: t.block_bytes = 8; t.format = WGPUTextureFormat::BC1RGBAUnormSrgb; break;
    case OVTX_BC4: t.block_bytes = 8; t.format = WGPUTextureFormat::BC4RUnorm; break;
    default: t.block_bytes = 16; t.format = WGPUTextureFormat::BC5RGUnorm; break;
  }
}

}  // namespace

uint32_t full_mip_count(uint32_t width, uint32_t height) {
  return static_cast<uint32_t>(std::bit_width(std::max({width, height, 1u})));
}

uint32_t first_kept_level(uint32_t width, uint32_t height, uint32_t levels, const TextureLimits& limits) {
  const uint32_t widest = std::min(limits.size_cap, limits.max_size);
  for (uint32_t i = 0; i < levels; ++i) {
    if (level_extent(width, i) <= widest && level_extent(height, i) <= limits.max_size) return i;
  }
  return levels == 0 ? 0 : levels - 1;
}

Result<DecodedTexture> parse_texture_file(std::string_view bytes, std::string_view path_text,
                                          const TextureLimits& limits) {
  if (bytes.size() < HEADER_BYTES || bytes.substr(0, 4) != "OVTX") {
    return fail(fmt::format("{}: not a texture", path_text));
  }
  const uint32_t code = read_u32(bytes, 8);
  const uint32_t width = read_u32(bytes, 12);
  const uint32_t height = read_u32(bytes, 16);
  const uint32_t mip_count = read_u32(bytes, 20);

  // Every record is walked, so that a cut-off file is always reported; levels
  // past a full chain down to 1 x 1 are not noted: the GPU takes no more.
  const uint32_t chain = std::min(mip_count, full_mip_count(width, height));
  std::vector<std::string_view> level_data;
  level_data.reserve(chain);
  size_t at = HEADER_BYTES;
  for (uint32_t i = 0; i < mip_count; ++i) {
    if (bytes.size() - at < 4) return fail(std::string(TRUNCATED));
    const uint32_t n = read_u32(bytes, at);
    at += 4;
    if (bytes.size() - at < n) return fail(std::string(TRUNCATED));
    if (i < chain) level_data.push_back(bytes.substr(at, n));
    at += n;
  }
  if (mip_count == 0) return fail("empty texture");
  if (!is_block_code(code) && code != OVTX_RGBA8) {
    return fail(fmt::format("unknown texture format {}", code));
  }

  const uint32_t first = first_kept_level(width, height, chain, limits);
  const uint32_t kept_width = level_extent(width, first), kept_height = level_extent(height, first);
  if (kept_width > limits.max_size || kept_height > limits.max_size) {
    return fail(fmt::format("texture size {} x {} exceeds the GPU's limit of {} texels", kept_width, kept_height,
                            limits.max_size));
  }
  // Both paths need whole levels: the upload takes exact sizes, and a short
  // level would decode to holes.
  std::vector<LevelBytes> kept;
  for (uint32_t i = first; i < chain; ++i) {
    const uint32_t w = level_extent(width, i), h = level_extent(height, i);
    const uint64_t needed = stored_level_bytes(code, w, h);
    if (level_data[i].size() < needed) return fail(std::string(TRUNCATED));
    kept.push_back({w, h, {reinterpret_cast<const uint8_t*>(level_data[i].data()), static_cast<size_t>(needed)}});
  }

  DecodedTexture t;
  t.width = kept_width;
  t.height = kept_height;
  // The GPU takes block-compressed textures only in whole blocks.
  const bool keep_blocks =
      is_block_code(code) && limits.block_compression && kept_width % 4 == 0 && kept_height % 4 == 0;
  set_gpu_format(t, code, keep_blocks);
  if (keep_blocks || !is_block_code(code)) {
    for (const LevelBytes& l : kept) t.levels.emplace_back(l.bytes.begin(), l.bytes.end());
  } else if (code == OVTX_BC1) {
    t.levels = decode_bc1_mips(kept);
  } else if (code == OVTX_BC4) {
    t.levels = decode_bc4_mips(kept);
  } else {
    t.levels = decode_bc5_mips(kept);
  }
  return t;
}

Result<DecodedTexture> read_texture_file(const platform::Path& path, const TextureLimits& limits) {
  const std::string path_text = path.string();
  platform::ReadResult file = platform::read_file(path);
  if (file.error) return fail(fmt::format("{}: {}", path_text, file.error.message()));
  return parse_texture_file(file.bytes, path_text, limits);
}

std::optional<DecodedTexture> load_texture_file(const std::optional<platform::Path>& path,
                                                const TextureLimits& limits) {
  if (!path) return std::nullopt;
  Result<DecodedTexture> texture = read_texture_file(*path, limits);
  if (!texture.ok()) {
    log::warn(LOG_TARGET, "texture {}: {}", path->string(), texture.error());
    return std::nullopt;
  }
  return std::move(*texture);
}

}  // namespace orvessa::render
