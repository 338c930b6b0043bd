#pragma once
// Reading a rendered texture back into memory: copy it into a buffer whose
// rows are padded to the library's 256-byte row alignment, map the buffer,
// and gather the rows without their padding.
#include <cstdint>
#include <functional>
#include <vector>

#include "base/result.h"
#include "render/gpu/handle.h"

namespace orvessa::render::gpu {

// Texels of a 4-byte format (RGBA8 or BGRA8, in the texture's own channel
// order), rows from the top of the image down, with no padding between rows.
struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> texels;

  const uint8_t* texel(uint32_t x, uint32_t y) const { return texels.data() + (size_t{y} * width + x) * 4; }
};

// Bytes from one row to the next in a texture-to-buffer copy: the row's bytes
// rounded up to the row alignment. 64-bit, so no width can overflow it.
uint64_t padded_bytes_per_row(uint32_t width, uint32_t bytes_per_texel);

// Encodes a copy of mip level 0 of `texture` (width x height texels) into
// `buffer`, rows `row_pitch` bytes apart (a multiple of 256).
void encode_texture_copy(const CommandEncoder& encoder, WGPUTexture texture, const Buffer& buffer, uint32_t width,
                         uint32_t height, uint32_t row_pitch);

// Maps `buffer` (map-read usage) for reading, waits for the mapping and hands
// its first `size` bytes to `read` before unmapping.
Status read_mapped_buffer(const Instance& instance, const Buffer& buffer, uint64_t size,
                          const std::function<void(const uint8_t* bytes)>& read);

// Copies mip level 0 of `texture` (usage must include copy source) and waits
// for the result. Fails with a sentence for a format that is not 4 bytes
// per texel, or when the copy or the mapping fails.
Result<Image> read_texture(const Instance& instance, const Device& device, const Queue& queue, WGPUTexture texture);

}  // namespace orvessa::render::gpu
