// settings.cfg with 1,000 bookmarks: building the text, parsing it, and the
// whole safe save as the settings writer runs it, waited for (write, read
// back, atomic replace with flush to disk; the file it wrote itself is not
// read again).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/splitmix.h"
#include "settings/settings_store.h"

namespace orvessa {
namespace {

struct State {
  Settings settings;
  std::vector<Bookmark> bookmarks;
  double autosave_countdown = 0.0;
  StatusMessage status;
  SettingsSaves settings_saves;
};

std::vector<Bookmark> many_bookmarks(size_t n) {
  uint64_t rng = 2026;
  std::vector<Bookmark> out(n);
  for (size_t i = 0; i < n; ++i) {
    Bookmark& b = out[i];
    b.name = "Interstellar space - 2026-03-" + std::to_string(10 + i % 20);
    for (int k = 0; k < 3; ++k) {
      b.position.cell[k] = static_cast<int64_t>(splitmix_next(rng) % 2'000'000) - 1'000'000;
      b.position.offset[k] = splitmix_unit(rng) * 1e12;  // full-precision numbers, the worst case
    }
    for (double& q : b.orientation) q = splitmix_unit(rng) * 2 - 1;
    b.time = splitmix_unit(rng) * 1e9;
  }
  return out;
}

void BM_WriteSettings(benchmark::State& st) {
  const std::vector<Bookmark> marks = many_bookmarks(1000);
  const Settings s;
  size_t bytes = 0;
  for (auto _ : st) {
    std::string text = write_settings(s, marks);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  st.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteSettings)->Unit(benchmark::kMicrosecond);

void BM_ParseSettings(benchmark::State& st) {
  const std::string text = write_settings(Settings{}, many_bookmarks(1000));
  for (auto _ : st) {
    Result<SettingsFile> f = parse_settings(text);
    if (!f) st.SkipWithError("parse failed");
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_ParseSettings)->Unit(benchmark::kMicrosecond);

void BM_SaveSettings(benchmark::State& st) {
  char dir_template[] = "/tmp/orvessa-bench-XXXXXX";
  const char* dir = ::mkdtemp(dir_template);
  if (!dir) {
    st.SkipWithError("no temporary folder");
    return;
  }
  ::setenv("APPDATA", dir, 1);
  State s;
  s.bookmarks = many_bookmarks(1000);
  if (!save_settings(s)) st.SkipWithError("first save failed");  // the file (and later the backup) exist from here on
  bool wider = false;
  for (auto _ : st) {
    // A save of what the file holds already writes nothing: each round changes a value.
    wider = !wider;
    s.settings.fov = wider ? 61.0 : 60.0;
    if (!save_settings(s)) st.SkipWithError("save failed");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvessa
