// The GPU library cache as a first start uses it: about 30 entries of 1 to
// 90 KB stored, and as a later start uses it: each loaded (size, then bytes).
// Beside them, the same entries written as the settings file is (flushed to
// disk, the folder scanned for stale temporary files), which is what each
// store once cost.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/splitmix.h"
#include "platform/files.h"
#include "render/gpu/blob_cache.h"

namespace orvessa {
namespace {

struct Entry {
  std::string key, value;
};

std::vector<Entry> start_entries() {
  uint64_t rng = 33;
  std::vector<Entry> out;
  for (size_t i = 0; i < 30; ++i) {
    Entry e;
    e.key = std::string(500, 'k') + std::to_string(i);
    e.value.resize(1024 + splitmix_next(rng) % (90 * 1024));
    for (char& c : e.value) c = static_cast<char>(splitmix_next(rng));
    out.push_back(std::move(e));
  }
  return out;
}

std::filesystem::path fresh_folder() {
  char name[] = "/tmp/orvessa-gpu-cache-bench-XXXXXX";
  return ::mkdtemp(name);
}

void BM_GpuCacheStores(benchmark::State& st) {
  const std::vector<Entry> entries = start_entries();
  const std::filesystem::path folder = fresh_folder();
  for (auto _ : st) {
    const render::gpu::BlobCache cache(folder);  // a start: its first store trims the folder
    for (const Entry& e : entries) cache.store(e.key, e.value);
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(entries.size()));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GpuCacheStores)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GpuCacheLoads(benchmark::State& st) {
  const std::vector<Entry> entries = start_entries();
  const std::filesystem::path folder = fresh_folder();
  const render::gpu::BlobCache cache(folder);
  for (const Entry& e : entries) cache.store(e.key, e.value);
  std::string buffer(100 * 1024, '\0');
  for (auto _ : st) {
    for (const Entry& e : entries) {
      const size_t size = cache.load(e.key, nullptr, 0);
      if (cache.load(e.key, buffer.data(), size) != e.value.size()) st.SkipWithError("an entry was lost");
    }
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(entries.size()));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GpuCacheLoads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FlushedWritesOfTheSameEntries(benchmark::State& st) {
  const std::vector<Entry> entries = start_entries();
  const std::filesystem::path folder = fresh_folder();
  for (auto _ : st) {
    size_t i = 0;
    for (const Entry& e : entries) {
      if (platform::write_file_atomic(folder / std::to_string(i++), e.key + e.value)) st.SkipWithError("write failed");
    }
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(entries.size()));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FlushedWritesOfTheSameEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvessa
