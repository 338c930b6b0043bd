// Loading a large star catalogue: 2,500,000 stars and 500,000 names, with the
// files in the page cache. The counters give the files' size, the loaded
// catalogue's memory and their ratio.
//   build/bench/catalogue_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "data/star_catalogue.h"
#include "platform/usable_cpus.h"
#include "support/pack_builder.h"

namespace {

namespace fs = std::filesystem;

// The process id in the folder name keeps two runs at the same time from writing to, or deleting,
// each other's pack.
struct GeneratedPack {
  fs::path folder = fs::temp_directory_path() / ("orvessa-catalogue-bench-" + std::to_string(::getpid()));
  uint64_t file_bytes = 0;
  GeneratedPack() {
    orvessa::test::write_pack(folder, orvessa::test::generated_pack(2'500'000, 500'000, 42));
    file_bytes = fs::file_size(folder / "stars.bin") + fs::file_size(folder / "names.bin");
  }
  ~GeneratedPack() { fs::remove_all(folder); }
};

// Built on the first call and then shared, because the library may call a benchmark function
// several times while it settles the iteration count; the static's destructor removes the folder
// at normal exit.
const GeneratedPack& pack() {
  static GeneratedPack p;
  return p;
}

template <class V>
size_t bytes_of(const V& v) {
  // Capacity rather than size, so that spare room a vector has reserved counts as memory too.
  return v.capacity() * sizeof(typename V::value_type);
}

size_t memory_of(const orvessa::StarCatalogue& c) {
  size_t total = bytes_of(c.positions) + bytes_of(c.luminosities) + bytes_of(c.temperatures) +
                 bytes_of(c.abs_magnitudes) + bytes_of(c.classes) + bytes_of(c.flags) + bytes_of(c.tycho_ids) +
                 bytes_of(c.name_stars) + bytes_of(c.name_first) + bytes_of(c.name_offsets) + bytes_of(c.name_owners) +
                 c.name_text.capacity() + bytes_of(c.name_keys);
  for (const std::string& key : c.name_keys) {
    // A key with capacity 15 adds nothing here, since bytes_of already counted the string object;
    // one with capacity 30 adds 31, the terminator included.
    if (key.capacity() > 15) total += key.capacity() + 1;  // beyond the string's own buffer
  }
  return total;
}

void BM_LoadStarCatalogue(benchmark::State& state) {
  // Fetched before the loop so that generating and writing the pack stays out of the timing.
  const GeneratedPack& p = pack();
  size_t memory = 0, stars = 0, names = 0;
  for (auto _ : state) {
    // Lives for one iteration, so the time includes freeing it and two loaded catalogues never
    // coexist here.
    orvessa::Result<orvessa::StarCatalogue> c = orvessa::load_star_catalogue(p.folder);
    if (!c.ok()) {
      state.SkipWithError(c.error().c_str());
      return;
    }
    memory = memory_of(*c);
    stars = c->star_count();
    names = c->name_keys.size();
    benchmark::DoNotOptimize(c);
  }
  state.counters["cores"] = orvessa::platform::usable_cpus();
  state.counters["stars"] = static_cast<double>(stars);
  state.counters["names"] = static_cast<double>(names);
  state.counters["file_MB"] = static_cast<double>(p.file_bytes) / 1e6;
  state.counters["catalogue_MB"] = static_cast<double>(memory) / 1e6;
  state.counters["memory_ratio"] = static_cast<double>(memory) / static_cast<double>(p.file_bytes);
}
// Wall time also covers file waits and work on other threads, which the main thread's CPU time
// would miss.
BENCHMARK(BM_LoadStarCatalogue)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
