// The check of an installed data pack against its manifest's digests, with
// the files in the page cache and no frames to give way to: the synthetic
// pack of the real one's size (127,793 stars, names, 3,222 exoplanet
// systems, 67,806 deep-sky objects, 14 planet maps) and the same with
// 2,500,000 stars, as the synthetic_pack tool writes them. The counters give
// the files and bytes digested and the rate.
//   build/bench/pack_check_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "data/pack_check.h"
#include "support/pack_builder.h"

namespace {

namespace fs = std::filesystem;

struct GeneratedPack {
  fs::path folder;
  explicit GeneratedPack(uint32_t stars)
      : folder(fs::temp_directory_path() /
               ("orvessa-pack-check-bench-" + std::to_string(::getpid()) + "-" + std::to_string(stars))) {
    orvessa::test::write_pack(folder, orvessa::test::synthetic_pack(stars));
  }
  ~GeneratedPack() { fs::remove_all(folder); }
};

void BM_CheckPack(benchmark::State& state) {
  static GeneratedPack real(127'793), large(2'500'000);
  const GeneratedPack& pack = state.range(0) == 127'793 ? real : large;
  orvessa::PackCheck check;
  for (auto _ : state) {
    check = orvessa::check_pack_files(pack.folder, orvessa::PACK_CHECK_PIECE, [] { return true; });
    benchmark::DoNotOptimize(check);
  }
  if (!check.problems.empty() || check.files == 0) state.SkipWithError("the generated pack did not check clean");
  state.counters["files"] = static_cast<double>(check.files);
  state.counters["MB"] = static_cast<double>(check.bytes) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(check.bytes) * state.iterations());
}
BENCHMARK(BM_CheckPack)->Arg(127'793)->Arg(2'500'000)->ArgName("stars")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
