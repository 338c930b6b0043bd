// The CPU decoders of BC1, BC4 and BC5 blocks against palettes worked out by
// hand, and how blocks land on levels whose size is not a multiple of 4 or
// whose data is short or long.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/bc_decode.h"

namespace orvessa::render {
namespace {

using Rgba = std::array<int, 4>;
using Bytes = std::vector<uint8_t>;

// A BC1 block: two 5:6:5 colours and 16 two-bit indices (texel j at bits 2j).
Bytes bc1_block(uint16_t c0, uint16_t c1, const std::array<int, 16>& index) {
  uint32_t bits = 0;
  for (int j = 0; j < 16; ++j) bits |= static_cast<uint32_t>(index[j]) << (2 * j);
  return {uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8),
          uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
}

// One 8-byte channel half of a BC4 or BC5 block: two endpoints and 16
// three-bit indices (texel j at bits 3j of bytes 2-7).
Bytes channel_half(uint8_t e0, uint8_t e1, const std::array<int, 16>& index) {
  uint64_t bits = 0;
  for (int j = 0; j < 16; ++j) bits |= static_cast<uint64_t>(index[j]) << (3 * j);
  Bytes out = {e0, e1};
  for (int k = 0; k < 6; ++k) out.push_back(uint8_t(bits >> (8 * k)));
  return out;
}

Rgba texel(const Bytes& rgba, uint32_t width, uint32_t x, uint32_t y) {
  const size_t at = (size_t{y} * width + x) * 4;
  return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

constexpr std::array<int, 16> CYCLE4 = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
constexpr std::array<int, 16> CYCLE8 = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7};

// Colours of the cases: (16, 33, 5) widens to (132, 134, 41), (3, 10, 30) to (24, 40, 247).
constexpr uint16_t WARM = 16 << 11 | 33 << 5 | 5;  // 0x8425
constexpr uint16_t BLUE = 3 << 11 | 10 << 5 | 30;  // 0x195E

TEST(BcDecode, Bc1PalettesFromTheTwoColours) {
  struct Case {
    const char* name;
    uint16_t c0, c1;
    std::array<Rgba, 4> palette;
  };
  const Case cases[] = {
      // c0 > c1: four opaque colours, thirds rounded down.
      {"four colours", WARM, BLUE, {{{132, 134, 41, 255}, {24, 40, 247, 255}, {96, 102, 109, 255}, {60, 71, 178, 255}}}},
      // c0 < c1: the halfway colour and transparent black.
      {"three colours", BLUE, WARM, {{{24, 40, 247, 255}, {132, 134, 41, 255}, {78, 87, 144, 255}, {0, 0, 0, 0}}}},
      // Equal colours count as c0 <= c1: index 3 is transparent black.
      {"equal colours", WARM, WARM, {{{132, 134, 41, 255}, {132, 134, 41, 255}, {132, 134, 41, 255}, {0, 0, 0, 0}}}},
      // The extremes widen to 0 and 255 exactly.
      {"white and black", 0xFFFF, 0x0000, {{{255, 255, 255, 255}, {0, 0, 0, 255}, {170, 170, 170, 255}, {85, 85, 85, 255}}}},
  };
  for (const Case& c : cases) {
    const Bytes block = bc1_block(c.c0, c.c1, CYCLE4);
    const Bytes rgba = decode_bc1_mips(std::vector<LevelBytes>{{4, 4, block}}).at(0);
    ASSERT_EQ(rgba.size(), 64u) << c.name;
    for (uint32_t y = 0; y < 4; ++y)
      for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(texel(rgba, 4, x, y), c.palette[x]) << c.name << " at " << x << "," << y;
  }
}

TEST(BcDecode, Bc4AndBc5ValuesFromTheTwoEndpoints) {
  struct Case {
    const char* name;
    uint8_t e0, e1;
    std::array<int, 8> values;
  };
  const Case cases[] = {
      // e0 > e1: six sevenths in between, rounded down.
      {"eight values", 200, 10, {200, 10, 172, 145, 118, 91, 64, 37}},
      // e0 < e1: four fifths in between, then 0 and 255.
      {"six values", 10, 200, {10, 200, 48, 86, 124, 162, 0, 255}},
      {"equal endpoints", 77, 77, {77, 77, 77, 77, 77, 77, 0, 255}},
  };
  for (const Case& c : cases) {
    const Bytes half = channel_half(c.e0, c.e1, CYCLE8);
    const Bytes r = decode_bc_blocks(half, 4, 4, 1);
    for (uint32_t j = 0; j < 16; ++j) {
      EXPECT_EQ(texel(r, 4, j % 4, j / 4), (Rgba{c.values[j % 8], 0, 0, 255})) << c.name << " BC4 texel " << j;
    }
    // BC5: the same half for red; green from a second half with fixed values.
    Bytes two = half;
    const Bytes green = channel_half(255, 0, {});  // every index 0: 255
    two.insert(two.end(), green.begin(), green.end());
    const Bytes rg = decode_bc5_mips(std::vector<LevelBytes>{{4, 4, two}}).at(0);
    for (uint32_t j = 0; j < 16; ++j) {
      EXPECT_EQ(texel(rg, 4, j % 4, j / 4), (Rgba{c.values[j % 8], 255, 0, 255})) << c.name << " BC5 texel " << j;
    }
  }
  EXPECT_EQ(decode_bc4_mips(std::vector<LevelBytes>{{4, 4, channel_half(9, 9, {})}}).at(0),
            decode_bc_blocks(channel_half(9, 9, {}), 4, 4, 1));
}

TEST(BcDecode, BlocksCoverOnlyTheLevelAndMissingOnesStayZero) {
  const Bytes red = bc1_block(0xF800, 0xF800, {});      // every texel (255, 0, 0, 255)
  const Bytes green = bc1_block(0x07E0, 0x07E0, {});    // (0, 255, 0, 255)
  const Bytes blue = bc1_block(0x001F, 0x001F, {});     // (0, 0, 255, 255)
  const Rgba R = {255, 0, 0, 255}, G = {0, 255, 0, 255}, B = {0, 0, 255, 255}, NONE = {0, 0, 0, 0};

  // 1 x 1 and 2 x 2 levels are one block; only the covered texels are written.
  for (uint32_t side : {1u, 2u}) {
    const Bytes rgba = decode_bc1_mips(std::vector<LevelBytes>{{side, side, red}}).at(0);
    ASSERT_EQ(rgba.size(), size_t{side} * side * 4);
    for (uint32_t y = 0; y < side; ++y)
      for (uint32_t x = 0; x < side; ++x) EXPECT_EQ(texel(rgba, side, x, y), R) << side << " at " << x << "," << y;
  }

  // 6 x 5: two blocks a row. Block 1 is the top right (columns 4-5), block 2
  // the bottom left (row 4 only); block 3 is missing and a fifth is surplus.
  Bytes data = red;
  data.insert(data.end(), green.begin(), green.end());
  data.insert(data.end(), blue.begin(), blue.end());
  Bytes partial_block = red;
  partial_block.resize(5);  // a trailing piece of a block is ignored
  data.insert(data.end(), partial_block.begin(), partial_block.end());
  const Bytes rgba = decode_bc1_mips(std::vector<LevelBytes>{{6, 5, data}}).at(0);
  ASSERT_EQ(rgba.size(), 6u * 5 * 4);
  EXPECT_EQ(texel(rgba, 6, 3, 3), R);
  EXPECT_EQ(texel(rgba, 6, 4, 0), G);
  EXPECT_EQ(texel(rgba, 6, 5, 3), G);
  EXPECT_EQ(texel(rgba, 6, 0, 4), B);
  EXPECT_EQ(texel(rgba, 6, 3, 4), B);
  EXPECT_EQ(texel(rgba, 6, 4, 4), NONE);
  EXPECT_EQ(texel(rgba, 6, 5, 4), NONE);

  // Surplus whole blocks change nothing; data shorter than one block gives zeros.
  Bytes long_data = red;
  long_data.insert(long_data.end(), green.begin(), green.end());
  EXPECT_EQ(decode_bc1_mips(std::vector<LevelBytes>{{4, 4, long_data}}).at(0),
            decode_bc1_mips(std::vector<LevelBytes>{{4, 4, red}}).at(0));
  EXPECT_EQ(decode_bc_blocks(Bytes(15, 0xFF), 4, 4, 2), Bytes(64, 0));

  // BC4 on a 5 x 1 level: alpha 255 only where a block lies; the second
  // block is missing, so texel 4 stays (0, 0, 0, 0).
  const Bytes one = decode_bc_blocks(channel_half(50, 50, {}), 5, 1, 1);
  EXPECT_EQ(texel(one, 5, 3, 0), (Rgba{50, 0, 0, 255}));
  EXPECT_EQ(texel(one, 5, 4, 0), NONE);
}

TEST(BcDecode, AReusedBufferIsClearedForEachLevel) {
  std::vector<uint8_t> out;
  decode_bc1_into(bc1_block(0xFFFF, 0xFFFF, {}), 4, 4, out);
  decode_bc1_into({}, 2, 2, out);
  EXPECT_EQ(out, Bytes(16, 0));
  decode_bc_blocks_into(channel_half(1, 1, {}), 8, 4, 1, out);
  EXPECT_EQ(texel(out, 8, 3, 3), (Rgba{1, 0, 0, 255}));
  EXPECT_EQ(texel(out, 8, 4, 0), (Rgba{0, 0, 0, 0}));
}

}  // namespace
}  // namespace orvessa::render
