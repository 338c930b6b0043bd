#pragma once
// CPU decoders of the block-compressed planet maps (BC1 colour, BC4 one
// channel, BC5 two channels) into RGBA8, for devices that cannot sample the
// compressed formats. Blocks cover 4 x 4 texels and run row-major over the
// level; data shorter than the level needs leaves the uncovered texels at
// (0, 0, 0, 0), surplus blocks are ignored.
#include <cstdint>
#include <span>
#include <vector>

namespace orvessa::render {

// One mip level as stored: its size in texels and its block bytes.
struct LevelBytes {
  uint32_t width = 0;
  uint32_t height = 0;
  std::span<const uint8_t> bytes;
};

// One RGBA8 byte vector per level (width x height x 4 bytes each).
std::vector<std::vector<uint8_t>> decode_bc1_mips(std::span<const LevelBytes> levels);
std::vector<std::vector<uint8_t>> decode_bc4_mips(std::span<const LevelBytes> levels);
std::vector<std::vector<uint8_t>> decode_bc5_mips(std::span<const LevelBytes> levels);

// One BC4 (`channels` 1) or BC5 (`channels` 2) level as RGBA8: R and G from
// the channels, B 0, alpha 255 where a block covers the texel.
std::vector<uint8_t> decode_bc_blocks(std::span<const uint8_t> data, uint32_t width, uint32_t height,
                                      uint32_t channels);

// The same decodes into a buffer the caller keeps from level to level: `out`
// is resized to width x height x 4 bytes, every texel written (zero where no
// block covers it).
void decode_bc1_into(std::span<const uint8_t> data, uint32_t width, uint32_t height, std::vector<uint8_t>& out);
void decode_bc_blocks_into(std::span<const uint8_t> data, uint32_t width, uint32_t height, uint32_t channels,
                           std::vector<uint8_t>& out);

}  // namespace orvessa::render
