#include "render/bc_decode.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/check.h"

namespace orvessa::render {

namespace {

// The 16 texels of one block, row-major, each as the four bytes R, G, B, A
// packed into a word in memory order.
using BlockTexels = std::array<uint32_t, 16>;

uint32_t pack_rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                            static_cast<uint8_t>(a)};
  uint32_t word;
  std::memcpy(&word, bytes, 4);
  return word;
}

uint32_t read_u16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }

// Walks the whole blocks of `data` over a level of width x height texels and
// writes each decoded block where it lies. Sizes are 64-bit: the output of a
// large level does not fit 32 bits.
template <class DecodeBlock>
void decode_level(std::span<const uint8_t> data, uint32_t width, uint32_t height, size_t block_bytes,
                  std::vector<uint8_t>& out, DecodeBlock decode_block) {
  out.assign(uint64_t{width} * height * 4, 0);
  if (width == 0 || height == 0) return;
  const uint64_t blocks_wide = (uint64_t{width} + 3) / 4;
  const uint64_t blocks_high = (uint64_t{height} + 3) / 4;
  const uint64_t blocks = std::min<uint64_t>(data.size() / block_bytes, blocks_wide * blocks_high);
  BlockTexels texels;
  for (uint64_t k = 0; k < blocks; ++k) {
    decode_block(data.data() + k * block_bytes, texels);
    const uint64_t x0 = k % blocks_wide * 4, y0 = k / blocks_wide * 4;
    // Columns and rows of the block that lie inside the level.
    const uint64_t columns = std::min<uint64_t>(4, width - x0);
    const uint64_t rows = std::min<uint64_t>(4, height - y0);
    for (uint64_t row = 0; row < rows; ++row) {
      std::memcpy(out.data() + ((y0 + row) * width + x0) * 4, &texels[row * 4], columns * 4);
    }
  }
}

void decode_bc1_block(const uint8_t* block, BlockTexels& texels) {
  const uint32_t c0 = read_u16(block), c1 = read_u16(block + 2);
  // 5:6:5 widened to 8 bits by repeating the top bits.
  auto widen = [](uint32_t c, std::array<uint32_t, 3>& rgb) {
    const uint32_t r = c >> 11, g = (c >> 5) & 63, b = c & 31;
    rgb = {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
  };
  std::array<uint32_t, 3> a, b;
  widen(c0, a);
  widen(c1, b);
  std::array<uint32_t, 4> palette;
  palette[0] = pack_rgba(a[0], a[1], a[2], 255);
  palette[1] = pack_rgba(b[0], b[1], b[2], 255);
  if (c0 > c1) {
    palette[2] = pack_rgba((2 * a[0] + b[0]) / 3, (2 * a[1] + b[1]) / 3, (2 * a[2] + b[2]) / 3, 255);
    palette[3] = pack_rgba((a[0] + 2 * b[0]) / 3, (a[1] + 2 * b[1]) / 3, (a[2] + 2 * b[2]) / 3, 255);
  } else {
    palette[2] = pack_rgba((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2, 255);
    palette[3] = 0;  // transparent black
  }
  uint32_t indices;
  std::memcpy(&indices, block + 4, 4);  // little-endian, as the machine
  for (uint32_t j = 0; j < 16; ++j) texels[j] = palette[(indices >> (2 * j)) & 3];
}

// The 16 values of one 8-byte channel half of a BC4 or BC5 block.
std::array<uint8_t, 16> decode_channel(const uint8_t* half) {
  const uint32_t e0 = half[0], e1 = half[1];
  std::array<uint32_t, 8> v;
  v[0] = e0;
  v[1] = e1;
  if (e0 > e1) {
    for (uint32_t i = 1; i <= 6; ++i) v[i + 1] = ((7 - i) * e0 + i * e1) / 7;
  } else {
    for (uint32_t i = 1; i <= 4; ++i) v[i + 1] = ((5 - i) * e0 + i * e1) / 5;
    v[6] = 0;
    v[7] = 255;
  }
  uint64_t bits = 0;
  for (int i = 7; i >= 2; --i) bits = bits << 8 | half[i];
  std::array<uint8_t, 16> values;
  for (uint32_t j = 0; j < 16; ++j) values[j] = static_cast<uint8_t>(v[(bits >> (3 * j)) & 7]);
  return values;
}

}  // namespace

void decode_bc1_into(std::span<const uint8_t> data, uint32_t width, uint32_t height, std::vector<uint8_t>& out) {
  decode_level(data, width, height, 8, out, decode_bc1_block);
}

void decode_bc_blocks_into(std::span<const uint8_t> data, uint32_t width, uint32_t height, uint32_t channels,
                           std::vector<uint8_t>& out) {
  ORV_CHECK(channels == 1 || channels == 2, "BC4 and BC5 blocks hold one or two channels");
  decode_level(data, width, height, 8 * channels, out, [channels](const uint8_t* block, BlockTexels& texels) {
    const std::array<uint8_t, 16> r = decode_channel(block);
    if (channels == 1) {
      for (uint32_t j = 0; j < 16; ++j) texels[j] = pack_rgba(r[j], 0, 0, 255);
    } else {
      const std::array<uint8_t, 16> g = decode_channel(block + 8);
      for (uint32_t j = 0; j < 16; ++j) texels[j] = pack_rgba(r[j], g[j], 0, 255);
    }
  });
}

std::vector<uint8_t> decode_bc_blocks(std::span<const uint8_t> data, uint32_t width, uint32_t height,
                                      uint32_t channels) {
  std::vector<uint8_t> out;
  decode_bc_blocks_into(data, width, height, channels, out);
  return out;
}

std::vector<std::vector<uint8_t>> decode_bc1_mips(std::span<const LevelBytes> levels) {
  std::vector<std::vector<uint8_t>> out(levels.size());
  for (size_t i = 0; i < levels.size(); ++i) decode_bc1_into(levels[i].bytes, levels[i].width, levels[i].height, out[i]);
  return out;
}

std::vector<std::vector<uint8_t>> decode_bc4_mips(std::span<const LevelBytes> levels) {
  std::vector<std::vector<uint8_t>> out;
  for (const LevelBytes& l : levels) out.push_back(decode_bc_blocks(l.bytes, l.width, l.height, 1));
  return out;
}

std::vector<std::vector<uint8_t>> decode_bc5_mips(std::span<const LevelBytes> levels) {
  std::vector<std::vector<uint8_t>> out;
  for (const LevelBytes& l : levels) out.push_back(decode_bc_blocks(l.bytes, l.width, l.height, 2));
  return out;
}

}  // namespace orvessa::render
