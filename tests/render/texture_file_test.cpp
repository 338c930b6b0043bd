// OVTX texture files: the failure messages, which levels are kept, what each
// format code becomes with and without block compression on the device, the
// size checks that keep a map loadable by the GPU, and the loader thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "render/bc_decode.h"
#include "render/texture_file.h"
#include "render/texture_worker.h"
#include "settings/warning_capture.h"
#include "support/pack_builder.h"
#include "support/test_support.h"

namespace orvessa::render {
namespace {

using gpu::WGPUTextureFormat;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t BC1 = 1, BC4 = 4, BC5 = 5, RGBA8 = 100;

// Random bytes: any 8 or 16 bytes are a valid block.
std::string random_bytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string out(n, '\0');
  for (size_t i = 0; i < n; i += 4) {
    const uint32_t word = rng();
    std::memcpy(out.data() + i, &word, std::min<size_t>(4, n - i));
  }
  return out;
}

// A full level of `code` at w x h with random contents.
std::string level_of(uint32_t code, uint32_t w, uint32_t h, uint32_t seed) {
  const size_t blocks = size_t{(w + 3) / 4} * ((h + 3) / 4);
  const size_t n = code == RGBA8 ? size_t{w} * h * 4 : blocks * (code == BC5 ? 16 : 8);
  return random_bytes(n, seed);
}

// The levels of a chain from w x h, halving, `count` of them.
std::vector<std::string> chain_of(uint32_t code, uint32_t w, uint32_t h, uint32_t count) {
  std::vector<std::string> levels;
  for (uint32_t i = 0; i < count; ++i) levels.push_back(level_of(code, std::max(1u, w >> i), std::max(1u, h >> i), i + 7));
  return levels;
}

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

constexpr TextureLimits BC_ON{true, 4096, 16384};
constexpr TextureLimits BC_OFF{false, 4096, 16384};

std::string parse_error(const std::string& file, const TextureLimits& limits = BC_ON) {
  Result<DecodedTexture> r = parse_texture_file(file, "maps/p.ovtx", limits);
  return r.ok() ? std::string("(loaded)") : r.error();
}

TEST(TextureFile, FailuresNameWhatIsWrong) {
  const std::string header_only = test::encode_texture(BC1, 4, 4, {});
  struct Case {
    const char* name;
    std::string file;
    std::string message;
  };
  const Case cases[] = {
      {"31 bytes", "OVTX" + std::string(27, '\0'), "maps/p.ovtx: not a texture"},
      {"wrong magic", "OVTY" + header_only.substr(4), "maps/p.ovtx: not a texture"},
      {"no levels", test::encode_texture(2, 4, 4, {}), "empty texture"},
      {"ends inside a length", test::encode_texture(BC1, 4, 4, {}, 1) + "\x08\x00", "truncated texture"},
      {"level past the end", test::encode_texture(BC1, 4, 4, {}, 1) + std::string("\x08\0\0\0abcd", 8),
       "truncated texture"},
      {"second level missing", test::encode_texture(BC1, 4, 4, chain_of(BC1, 4, 4, 1), 2), "truncated texture"},
      {"cut off with a bad code", test::encode_texture(2, 4, 4, {}, 1), "truncated texture"},
      {"unknown code", test::encode_texture(2, 4, 4, chain_of(BC1, 4, 4, 1)), "unknown texture format 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_error(c.file), c.message) << c.name;

  test::TempDir dir;
  const platform::Path missing = dir / "missing.ovtx";
  Result<DecodedTexture> unread = read_texture_file(missing, BC_ON);
  ASSERT_FALSE(unread.ok());
  EXPECT_EQ(unread.error(), missing.string() + ": No such file or directory");

  // The log names the path, and here the message names it again.
  const platform::Path broken = dir / "broken.ovtx";
  test::write_text(broken, "OVTX");
  test::WarningCapture warnings;
  EXPECT_FALSE(load_texture_file(broken, BC_ON).has_value());
  EXPECT_FALSE(load_texture_file(std::nullopt, BC_ON).has_value());  // no path: no failure, no line
  EXPECT_EQ(test::WarningCapture::lines(),
            std::vector<std::string>{"orvessa::render::textures: texture " + broken.string() + ": " +
                                     broken.string() + ": not a texture"});
}

TEST(TextureFile, KeepsTheFirstLevelWithinTheCap) {
  struct Case {
    const char* name;
    uint32_t width, height, levels;
    TextureLimits limits;
    uint32_t first;
  };
  const Case cases[] = {
      {"8192 x 4096 capped at 4096", 8192, 4096, 14, {true, 4096, 16384}, 1},
      {"heights play no part", 2048, 16384, 15, {true, 2048, 16384}, 0},
      {"a cap below every width keeps the last", 64, 64, 3, {true, 8, 16384}, 2},
      {"a ring map is kept whole", 16384, 16, 15, {true, 16384, 16384}, 0},
      {"a ring map wider than the device", 16384, 16, 15, {true, 16384, 8192}, 1},
      {"a level higher than the device", 2048, 16384, 15, {true, 2048, 8192}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(first_kept_level(c.width, c.height, c.levels, c.limits), c.first) << c.name;

  // The whole file: level 0 is dropped unread (here a stub far shorter than
  // 8192 x 4096 needs), levels 1 to 13 are kept as they are.
  std::vector<std::string> levels = chain_of(BC1, 8192, 4096, 14);
  levels[0] = "stub";
  Result<DecodedTexture> t = parse_texture_file(test::encode_texture(BC1, 8192, 4096, levels), "big", BC_ON);
  ASSERT_TRUE(t.ok()) << t.error();
  EXPECT_EQ(t->width, 4096u);
  EXPECT_EQ(t->height, 2048u);
  ASSERT_EQ(t->levels.size(), 13u);
  EXPECT_EQ(t->levels.front(), bytes_of(levels[1]));
  EXPECT_EQ(t->levels.back(), bytes_of(levels[13]));  // 1 x 1: one block
}

TEST(TextureFile, BlockFormatsAreKeptOrDecodedByTheDevice) {
  struct Case {
    uint32_t code;
    bool bc;
    WGPUTextureFormat format;
    uint32_t block_size, block_bytes;
  };
  const Case cases[] = {
      {BC1, true, WGPUTextureFormat::BC1RGBAUnormSrgb, 4, 8},
      {BC1, false, WGPUTextureFormat::RGBA8UnormSrgb, 1, 4},
      {BC4, true, WGPUTextureFormat::BC4RUnorm, 4, 8},
      {BC4, false, WGPUTextureFormat::RGBA8Unorm, 1, 4},
      {BC5, true, WGPUTextureFormat::BC5RGUnorm, 4, 16},
      {BC5, false, WGPUTextureFormat::RGBA8Unorm, 1, 4},
      {RGBA8, true, WGPUTextureFormat::RGBA8UnormSrgb, 1, 4},
      {RGBA8, false, WGPUTextureFormat::RGBA8UnormSrgb, 1, 4},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> levels = chain_of(c.code, 8, 8, 4);
    Result<DecodedTexture> t =
        parse_texture_file(test::encode_texture(c.code, 8, 8, levels), "t", c.bc ? BC_ON : BC_OFF);
    ASSERT_TRUE(t.ok()) << t.error();
    const std::string what = "code " + std::to_string(c.code) + (c.bc ? " kept" : " decoded");
    EXPECT_EQ(t->format, c.format) << what;
    EXPECT_EQ(t->block_size, c.block_size) << what;
    EXPECT_EQ(t->block_bytes, c.block_bytes) << what;
    EXPECT_EQ(t->width, 8u);
    ASSERT_EQ(t->levels.size(), 4u) << what;
    std::vector<LevelBytes> stored;
    for (uint32_t i = 0; i < 4; ++i) {
      stored.push_back({8u >> i, 8u >> i, {reinterpret_cast<const uint8_t*>(levels[i].data()), levels[i].size()}});
    }
    std::vector<Bytes> expected;
    if (c.block_size == 4 || c.code == RGBA8) {
      for (const std::string& l : levels) expected.push_back(bytes_of(l));
    } else {
      expected = c.code == BC1 ? decode_bc1_mips(stored) : c.code == BC4 ? decode_bc4_mips(stored) : decode_bc5_mips(stored);
    }
    EXPECT_EQ(t->levels, expected) << what;
  }
}

TEST(TextureFile, SizesThatTheGpuCouldNotTakeAreCaught) {
  // 65536 x 65536 x 4 bytes wraps to 0 in 32 bits: the 4-byte level must
  // still be too short for it.
  const TextureLimits huge{false, UINT32_MAX, UINT32_MAX};
  EXPECT_EQ(parse_error(test::encode_texture(RGBA8, 65536, 65536, {"abcd"}), huge), "truncated texture");

  // A kept level shorter than its size needs fails whether it would be kept
  // compressed or decoded.
  const std::string short_bc1 = test::encode_texture(BC1, 8, 8, {random_bytes(24, 1)});
  EXPECT_EQ(parse_error(short_bc1, BC_ON), "truncated texture");
  EXPECT_EQ(parse_error(short_bc1, BC_OFF), "truncated texture");
  EXPECT_EQ(parse_error(test::encode_texture(RGBA8, 2, 2, {random_bytes(15, 1)})), "truncated texture");

  // Height within the device limit too: the next level when there is one.
  const TextureLimits small_device{true, 4096, 16};
  EXPECT_EQ(parse_error(test::encode_texture(RGBA8, 4, 32, chain_of(RGBA8, 4, 32, 1)), small_device),
            "texture size 4 x 32 exceeds the GPU's limit of 16 texels");
  Result<DecodedTexture> lower = parse_texture_file(test::encode_texture(RGBA8, 4, 32, chain_of(RGBA8, 4, 32, 2)),
                                                    "t", small_device);
  ASSERT_TRUE(lower.ok()) << lower.error();
  EXPECT_EQ(lower->width, 2u);
  EXPECT_EQ(lower->height, 16u);

  // Levels past a full chain (4, 2, 1) are dropped, however many there are.
  std::vector<std::string> extra = chain_of(RGBA8, 4, 4, 3);
  for (int i = 0; i < 40; ++i) extra.push_back(level_of(RGBA8, 1, 1, 5));
  Result<DecodedTexture> chain = parse_texture_file(test::encode_texture(RGBA8, 4, 4, extra), "t", BC_ON);
  ASSERT_TRUE(chain.ok()) << chain.error();
  EXPECT_EQ(chain->levels.size(), 3u);
  Result<DecodedTexture> single = parse_texture_file(
      test::encode_texture(RGBA8, 1, 1, std::vector<std::string>(40, level_of(RGBA8, 1, 1, 5))), "t", BC_ON);
  ASSERT_TRUE(single.ok()) << single.error();
  EXPECT_EQ(single->levels.size(), 1u);

  // Block-compressed levels whose first kept level is not whole blocks go
  // through the CPU even when the device samples BC.
  struct Case {
    uint32_t width, height, cap;
    WGPUTextureFormat format;
  };
  const Case cases[] = {
      {6, 6, 4096, WGPUTextureFormat::RGBA8UnormSrgb},
      {12, 8, 6, WGPUTextureFormat::RGBA8UnormSrgb},     // level 1 is 6 x 4
      {12, 8, 12, WGPUTextureFormat::BC1RGBAUnormSrgb},  // level 0 is whole blocks
  };
  for (const Case& c : cases) {
    Result<DecodedTexture> t = parse_texture_file(
        test::encode_texture(BC1, c.width, c.height, chain_of(BC1, c.width, c.height, 3)), "t", {true, c.cap, 16384});
    ASSERT_TRUE(t.ok()) << t.error();
    EXPECT_EQ(t->format, c.format) << c.width << " x " << c.height << " cap " << c.cap;
  }
}

// A map read from its file reads only the records and the levels it keeps,
// and comes out as the same bytes parsed in memory do: the level skipped by
// the cap here is a stub that would fail if it were taken, the chain of 1 x 1
// levels spans more than one window of the reader, and a file cut off in a
// level that is never read is still reported.
TEST(TextureFile, AFileReadsAsItsBytesParse) {
  std::vector<std::string> capped = chain_of(BC1, 8192, 4096, 14);
  capped[0] = "stub";
  std::vector<std::string> tiny = chain_of(RGBA8, 1, 1, 1);
  tiny.resize(20000, level_of(RGBA8, 1, 1, 5));
  const std::string whole = test::encode_texture(BC1, 8192, 4096, capped);
  struct Case {
    const char* name;
    std::string file;
    TextureLimits limits;
  };
  const Case cases[] = {
      {"kept as blocks", test::encode_texture(BC5, 64, 32, chain_of(BC5, 64, 32, 7)), BC_ON},
      {"decoded", test::encode_texture(BC1, 64, 32, chain_of(BC1, 64, 32, 7)), BC_OFF},
      {"level 0 over the cap", whole, BC_ON},
      {"20,000 levels of 1 x 1", test::encode_texture(RGBA8, 1, 1, tiny), BC_ON},
      {"cut off after the skipped level", whole.substr(0, 40), BC_ON},
      {"cut off in its last level", whole.substr(0, whole.size() - 3), BC_ON},
      {"unknown code", test::encode_texture(2, 4, 4, chain_of(BC1, 4, 4, 1)), BC_ON},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    const platform::Path path = dir / "map.ovtx";
    test::write_text(path, c.file);
    Result<DecodedTexture> from_file = read_texture_file(path, c.limits);
    Result<DecodedTexture> in_memory = parse_texture_file(c.file, "t", c.limits);
    ASSERT_EQ(from_file.ok(), in_memory.ok()) << c.name;
    if (!in_memory.ok()) {
      EXPECT_EQ(from_file.error(), in_memory.error()) << c.name;
      continue;
    }
    EXPECT_EQ(from_file->format, in_memory->format) << c.name;
    EXPECT_EQ(from_file->width, in_memory->width) << c.name;
    EXPECT_EQ(from_file->height, in_memory->height) << c.name;
    EXPECT_TRUE(from_file->levels == in_memory->levels) << c.name;
  }
}

TEST(TextureWorker, LoadsTheFourMapsAndAnswersOnce) {
  test::TempDir dir;
  const platform::Path colour = dir / "colour.ovtx", clouds = dir / "clouds.ovtx", ring = dir / "ring.ovtx";
  test::write_text(colour, test::encode_texture(BC1, 4096, 8, chain_of(BC1, 4096, 8, 3)));
  test::write_text(clouds, test::encode_texture(BC4, 8, 8, {}));
  test::write_text(ring, test::encode_texture(BC1, 16384, 4, chain_of(BC1, 16384, 4, 2)));

  for (uint32_t device : {16384u, 8192u}) {
    auto [sender, receiver] = make_channel<PlanetMapResult>();
    PackTexture files;
    files.color = colour;
    files.clouds = clouds;
    files.ring = ring;
    test::WarningCapture warnings;
    ASSERT_TRUE(start_texture_loader({sender, files, 3, 2048, true, device, 17}).ok());
    sender.reset();  // the loader holds the only sender left

    std::optional<PlanetMapResult> result = receiver.recv();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->slot, 3u);
    EXPECT_EQ(result->generation, 17u);
    ASSERT_TRUE(result->color.has_value());
    EXPECT_EQ(result->color->width, 2048u);  // the job's cap
    EXPECT_FALSE(result->aux.has_value());   // not in the pack: no line
    EXPECT_FALSE(result->clouds.has_value());
    EXPECT_EQ(test::WarningCapture::lines(),
              std::vector<std::string>{"orvessa::render::textures: texture " + clouds.string() + ": empty texture"});
    ASSERT_TRUE(result->ring.has_value());
    // Ring maps ignore the cap, but not the device: 8192 x 2 is no whole
    // block high, so it comes decoded.
    EXPECT_EQ(result->ring->width, device);
    EXPECT_EQ(result->ring->format,
              device == 16384 ? WGPUTextureFormat::BC1RGBAUnormSrgb : WGPUTextureFormat::RGBA8UnormSrgb);
    EXPECT_FALSE(receiver.recv().has_value()) << "one answer per job";
  }
}

}  // namespace
}  // namespace orvessa::render
