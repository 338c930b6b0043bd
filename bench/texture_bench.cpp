// Decoding block-compressed planet maps on one core, for devices that cannot
// sample them: one 4096 x 2048 level into a buffer kept from level to level
// (goals: BC1 under 25 ms, BC5 under 40 ms), the same into a fresh buffer
// each time (cold: the allocation and first touch of 32 MiB included), and a
// whole 4096 x 2048 BC1 file with its mip chain as a loader thread reads it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/splitmix.h"
#include "render/bc_decode.h"
#include "render/texture_file.h"
#include "support/pack_builder.h"

namespace orvessa::render {
namespace {

constexpr uint32_t WIDTH = 4096, HEIGHT = 2048;

// Random blocks: both BC1 palettes and both BC4 value sets, as real maps mix them.
std::vector<uint8_t> random_blocks(size_t block_bytes, uint32_t w, uint32_t h, uint64_t seed) {
  std::vector<uint8_t> data(size_t{(w + 3) / 4} * ((h + 3) / 4) * block_bytes);
  for (size_t i = 0; i < data.size(); i += 8) {
    const uint64_t word = splitmix_next(seed);
    std::memcpy(data.data() + i, &word, 8);
  }
  return data;
}

void BM_Bc1LevelReusedBuffer(benchmark::State& state) {
  const std::vector<uint8_t> data = random_blocks(8, WIDTH, HEIGHT, 1);
  std::vector<uint8_t> out;
  for (auto _ : state) {
    decode_bc1_into(data, WIDTH, HEIGHT, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_Bc1LevelReusedBuffer)->Unit(benchmark::kMillisecond);

void BM_Bc5LevelReusedBuffer(benchmark::State& state) {
  const std::vector<uint8_t> data = random_blocks(16, WIDTH, HEIGHT, 2);
  std::vector<uint8_t> out;
  for (auto _ : state) {
    decode_bc_blocks_into(data, WIDTH, HEIGHT, 2, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_Bc5LevelReusedBuffer)->Unit(benchmark::kMillisecond);

void BM_Bc1LevelCold(benchmark::State& state) {
  const std::vector<uint8_t> data = random_blocks(8, WIDTH, HEIGHT, 3);
  for (auto _ : state) {
    std::vector<uint8_t> out;
    decode_bc1_into(data, WIDTH, HEIGHT, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_Bc1LevelCold)->Unit(benchmark::kMillisecond);

void BM_Bc5LevelCold(benchmark::State& state) {
  const std::vector<uint8_t> data = random_blocks(16, WIDTH, HEIGHT, 4);
  for (auto _ : state) {
    std::vector<uint8_t> out = decode_bc_blocks(data, WIDTH, HEIGHT, 2);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_Bc5LevelCold)->Unit(benchmark::kMillisecond);

// The file in memory: reading it from disk is left out.
void BM_Bc1FileDecodedWithMips(benchmark::State& state) {
  std::vector<std::string> levels;
  for (uint32_t i = 0; i < 13; ++i) {
    const std::vector<uint8_t> level = random_blocks(8, std::max(1u, WIDTH >> i), std::max(1u, HEIGHT >> i), 10 + i);
    levels.emplace_back(level.begin(), level.end());
  }
  const std::string file = test::encode_texture(1, WIDTH, HEIGHT, levels);
  for (auto _ : state) {
    Result<DecodedTexture> t = parse_texture_file(file, "bench", {false, 4096, 16384});
    benchmark::DoNotOptimize(t.ok());
  }
}
BENCHMARK(BM_Bc1FileDecodedWithMips)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvessa::render
