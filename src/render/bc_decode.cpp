#include "render/bc_decode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "base/check.h"

namespace orvessa::render {

namespace {

// The 16 texels of one block, row-major, each as the four bytes R, G, B, A
// packed into a word in memory order: R is the low byte.
using BlockTexels = std::array<uint32_t, 16>;
static_assert(std::endian::native == std::endian::little, "texel words and block fields are little-endian");

constexpr uint32_t pack_rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

uint32_t read_u16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }

// Walks the whole blocks of `data` over a level of width x height texels and
// writes each decoded block where it lies. Sizes are 64-bit: the output of a
// large level does not fit 32 bits.
template <class DecodeBlock>
void decode_level(std::span<const uint8_t> data, uint32_t width, uint32_t height, size_t block_bytes,
                  std::vector<uint8_t>& out, DecodeBlock decode_block) {
  const uint64_t blocks_wide = (uint64_t{width} + 3) / 4;
  const uint64_t blocks_high = (uint64_t{height} + 3) / 4;
  const uint64_t blocks = std::min<uint64_t>(data.size() / block_bytes, blocks_wide * blocks_high);
  // Texels no block covers stay zero; when blocks cover the level, a reused
  // buffer is overwritten whole and need not be cleared first.
  if (blocks < blocks_wide * blocks_high) {
    out.assign(uint64_t{width} * height * 4, 0);
  } else {
    out.resize(uint64_t{width} * height * 4);
  }
  if (width == 0 || height == 0) return;
  BlockTexels texels;
  const uint64_t row_bytes = uint64_t{width} * 4;
  const uint8_t* block = data.data();
  uint64_t left = blocks;
  for (uint64_t y0 = 0; left > 0; y0 += 4) {
    const uint64_t rows = std::min<uint64_t>(4, height - y0);
    for (uint64_t x0 = 0; x0 < width && left > 0; x0 += 4, block += block_bytes, --left) {
      decode_block(block, texels);
      uint8_t* first = out.data() + y0 * row_bytes + x0 * 4;
      if (x0 + 4 <= width && rows == 4) {
        for (int row = 0; row < 4; ++row) std::memcpy(first + row * row_bytes, &texels[row * 4], 16);
        continue;
      }
      // A block on the right or bottom edge: only its texels inside the level.
      const uint64_t columns = std::min<uint64_t>(4, width - x0);
      for (uint64_t row = 0; row < rows; ++row) std::memcpy(first + row * row_bytes, &texels[row * 4], columns * 4);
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

// The eight values of one 8-byte channel half of a BC4 or BC5 block, each
// placed in its byte (`shift` bits up) of a texel word.
std::array<uint32_t, 8> channel_palette(const uint8_t* half, uint32_t shift) {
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
  for (uint32_t& value : v) value <<= shift;
  return v;
}

// The 48-bit index field of a channel half (bytes 2-7, little-endian).
uint64_t channel_indices(const uint8_t* half) {
  uint64_t bits;
  std::memcpy(&bits, half, 8);
  return bits >> 16;
}

}  // namespace

void decode_bc1_into(std::span<const uint8_t> data, uint32_t width, uint32_t height, std::vector<uint8_t>& out) {
  // Through a lambda, so that the block decoder is inlined into the walk.
  decode_level(data, width, height, 8, out,
               [](const uint8_t* block, BlockTexels& texels) { decode_bc1_block(block, texels); });
}

void decode_bc_blocks_into(std::span<const uint8_t> data, uint32_t width, uint32_t height, uint32_t channels,
                           std::vector<uint8_t>& out) {
  ORV_CHECK(channels == 1 || channels == 2, "BC4 and BC5 blocks hold one or two channels");
  constexpr uint32_t opaque = pack_rgba(0, 0, 0, 255);
  if (channels == 1) {
    decode_level(data, width, height, 8, out, [](const uint8_t* block, BlockTexels& texels) {
      const std::array<uint32_t, 8> red = channel_palette(block, 0);
      const uint64_t red_bits = channel_indices(block);
      for (uint32_t j = 0; j < 16; ++j) texels[j] = opaque | red[(red_bits >> (3 * j)) & 7];
    });
    return;
  }
  decode_level(data, width, height, 16, out, [](const uint8_t* block, BlockTexels& texels) {
    const std::array<uint32_t, 8> red = channel_palette(block, 0);
    const std::array<uint32_t, 8> green = channel_palette(block + 8, 8);
    const uint64_t red_bits = channel_indices(block), green_bits = channel_indices(block + 8);
    for (uint32_t j = 0; j < 16; ++j) {
      texels[j] = opaque | red[(red_bits >> (3 * j)) & 7] | green[(green_bits >> (3 * j)) & 7];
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
  for (size_t i = 0; i < levels.size(); ++i) {
    decode_bc1_into(levels[i].bytes, levels[i].width, levels[i].height, out[i]);
  }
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
