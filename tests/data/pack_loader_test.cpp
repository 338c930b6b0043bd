#include "data/pack_loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "base/log.h"
#include "data/catalogue_state.h"
#include "data/dso.h"
#include "data/exoplanets.h"
#include "data/star_catalogue.h"
#include "platform/process.h"
#include "support/pack_builder.h"
#include "support/system_faults.h"
#include "support/test_support.h"

namespace orvessa {
namespace {

using test::ScopedEnv;
using test::TempDir;

// Log records from any thread, while a test runs.
struct LogCapture {
  static inline std::mutex mutex;
  static inline std::vector<std::string> records;
  static void sink(log::Level level, std::string_view target, std::string_view message) {
    std::lock_guard lock(mutex);
    const char* name = level == log::Level::Warn ? "warn" : level == log::Level::Info ? "info" : "other";
    records.push_back(std::string(name) + " " + std::string(target) + " " + std::string(message));
  }
  LogCapture() {
    std::lock_guard lock(mutex);
    records.clear();
    log::configure("warn,orvessa=info", log::Style::Never);
    log::set_sink_for_tests(sink);
  }
  ~LogCapture() { log::set_sink_for_tests(nullptr); }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex);
    return records;
  }
};

// Waits until the generation has risen by `by` since `from`.
bool wait_for_generation(uint32_t from, uint32_t by) {
  for (int i = 0; i < 3000; ++i) {
    if (CATALOGUE_GENERATION.load() - from >= by) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

DataPack pack(std::string version, bool complete) {
  DataPack p;
  p.version = std::move(version);
  p.complete = complete;
  return p;
}

// Each test sees only the candidate folders it makes: no ORVESSA_DATA, and the
// per-user root inside its own temporary folder.
struct Candidates {
  TempDir dir;
  ScopedEnv data{"ORVESSA_DATA", std::nullopt};
  ScopedEnv local{"LOCALAPPDATA", (dir / "local").string()};
  std::filesystem::path installed = dir / "local" / "Orvessa" / "data" / "2026.10.1";
};

TEST(PackChoice, PreferenceKeys) {
  EXPECT_EQ(data_pack_order(pack("2026.10.1", true)), 3);
  EXPECT_EQ(data_pack_order(pack("2026.10.1", false)), 2);
  EXPECT_EQ(data_pack_order(pack("2026.10.2", true)), 1);
  EXPECT_EQ(data_pack_order(pack("2026.10.1 ", true)), 1);
  EXPECT_EQ(data_pack_order(pack("", false)), 0);
}

TEST(PackChoice, TheBuiltinVersionWinsThenTheEarlierCandidate) {
  Candidates c;
  EXPECT_FALSE(select_data_pack());

  test::PackContents other = test::small_pack();
  other.version = "2025.1.1";
  test::write_pack(c.dir / "env", other);
  ScopedEnv data("ORVESSA_DATA", (c.dir / "env").string());
  // Only a pack of another version: chosen.
  ASSERT_TRUE(select_data_pack());
  EXPECT_EQ(select_data_pack()->folder, c.dir / "env");

  // An incomplete pack of the built-in version beats a complete one of another.
  test::write_pack(c.installed, test::small_pack());
  std::filesystem::remove(c.installed / "dso.json");
  std::optional<DataPack> chosen = select_data_pack();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->folder, c.installed);
  EXPECT_FALSE(chosen->complete);

  // Two complete packs of the built-in version: the earlier candidate.
  test::write_pack(c.dir / "env", test::small_pack());
  test::write_pack(c.installed, test::small_pack());
  EXPECT_EQ(select_data_pack()->folder, c.dir / "env");
}

TEST(PackLoading, WithoutAPackNothingIsPublished) {
  Candidates c;
  LogCapture logs;
  const uint32_t generation = CATALOGUE_GENERATION.load();
  const auto before = current_data_pack();
  init_data_pack();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(logs.take(), (std::vector<std::string>{
                             "info orvessa::data No real-universe data pack found - running with built-in stars only"}));
  EXPECT_EQ(current_data_pack(), before);
  EXPECT_EQ(CATALOGUE_GENERATION.load(), generation);
}

TEST(PackLoading, PublishesThePackAtOnceAndTheCatalogues) {
  Candidates c;
  test::PackContents contents = test::small_pack();
  contents.exoplanets_json = R"({"systems":[{"star":1,"planets":[{}]},{"star":3,"planets":[{}]}]})";
  test::write_pack(c.installed, contents);
  LogCapture logs;
  const uint32_t generation = CATALOGUE_GENERATION.load();
  init_data_pack();
  const auto published = current_data_pack();
  ASSERT_TRUE(published);
  EXPECT_EQ(published->folder, c.installed);
  EXPECT_EQ(published->version, "2026.10.1");
  EXPECT_TRUE(published->complete);

  ASSERT_TRUE(wait_for_generation(generation, 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(CATALOGUE_GENERATION.load(), generation + 1);  // once per run
  EXPECT_EQ(star_catalogue()->star_count(), 3u);
  EXPECT_EQ(star_display_name(*star_catalogue(), 2), "Rigel");
  // Star 3 is past the three stars: its system is dropped.
  EXPECT_EQ(exoplanet_catalogue()->size(), 1u);
  EXPECT_EQ(dso_catalogue()->size(), 2u);
  EXPECT_EQ(logs.take(), (std::vector<std::string>{
                             "info orvessa::data Data pack 2026.10.1 at " + c.installed.string(),
                             "info orvessa::data 3 real stars loaded in 0.0s",
                         }));
}

TEST(PackLoading, ALoaderThreadThatCannotStartLoadsNothingAndTheNextChoiceTriesAgain) {
  Candidates c;
  test::write_pack(c.installed, test::small_pack());
  const uint32_t generation = CATALOGUE_GENERATION.load();
  const auto stars = star_catalogue();
  {
    LogCapture logs;
    test::RefusedThreads refused;
    init_data_pack();
    ASSERT_TRUE(current_data_pack());
    EXPECT_EQ(current_data_pack()->folder, c.installed) << "the chosen pack stays published";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(CATALOGUE_GENERATION.load(), generation);
    EXPECT_EQ(star_catalogue(), stars);
    EXPECT_EQ(logs.take(), (std::vector<std::string>{
                               "info orvessa::data Data pack 2026.10.1 at " + c.installed.string(),
                               "warn orvessa::data could not start the data-loader thread: Resource temporarily "
                               "unavailable - no catalogue is loaded",
                           }));
  }
  init_data_pack();
  ASSERT_TRUE(wait_for_generation(generation, 1)) << "no loader counts as running any more";
  EXPECT_EQ(star_catalogue()->star_count(), 3u);
}

TEST(PackLoading, FailedCataloguesKeepTheirSlotsAndTheGenerationStillRises) {
  TempDir dir;
  test::write_pack(dir.path(), test::small_pack());
  std::filesystem::remove(dir / "exoplanets.json");
  test::write_text(dir / "dso.json", "{}");
  const auto exoplanets = exoplanet_catalogue();
  const auto dso = dso_catalogue();
  LogCapture logs;
  const uint32_t generation = CATALOGUE_GENERATION.load();
  load_data_pack(dir.path());
  EXPECT_EQ(CATALOGUE_GENERATION.load(), generation + 1);
  EXPECT_EQ(exoplanet_catalogue(), exoplanets);
  EXPECT_EQ(dso_catalogue(), dso);
  EXPECT_EQ(star_catalogue()->star_count(), 3u);
  EXPECT_EQ(logs.take(), (std::vector<std::string>{
                             "info orvessa::data 3 real stars loaded in 0.0s",
                             "warn orvessa::data exoplanets: exoplanets.json: No such file or directory",
                             "warn orvessa::data deep-sky objects: no objects",
                         }));

  // Nothing loads: three warnings, one more generation, every slot as it was.
  TempDir empty;
  const auto stars = star_catalogue();
  LogCapture again;
  load_data_pack(empty.path());
  EXPECT_EQ(CATALOGUE_GENERATION.load(), generation + 2);
  EXPECT_EQ(star_catalogue(), stars);
  EXPECT_EQ(again.take().size(), 3u);
}

TEST(PackLoading, OneLoaderAtATimeAndTheLastPackWins) {
  Candidates c;
  // A large first pack takes a while; the packs chosen while it loads must
  // not be overtaken by it.
  test::PackContents big = test::generated_pack(1'000'000, 1000, 7);
  big.version = "2025.1.1";
  test::write_pack(c.dir / "big", big);
  test::PackContents middle = test::small_pack();
  middle.stars.resize(5);
  test::write_pack(c.dir / "middle", middle);
  test::PackContents last = test::small_pack();
  last.stars.resize(4);
  test::write_pack(c.dir / "last", last);

  LogCapture logs;
  const uint32_t generation = CATALOGUE_GENERATION.load();
  {
    ScopedEnv data("ORVESSA_DATA", (c.dir / "big").string());
    init_data_pack();
  }
  {
    ScopedEnv data("ORVESSA_DATA", (c.dir / "middle").string());
    init_data_pack();
  }
  {
    ScopedEnv data("ORVESSA_DATA", (c.dir / "last").string());
    init_data_pack();
  }
  EXPECT_EQ(current_data_pack()->folder, c.dir / "last");
  ASSERT_TRUE(wait_for_generation(generation, 2));
  // Wait for the loader to settle on the last pack, then check nothing follows it.
  for (int i = 0; i < 2000 && star_catalogue()->star_count() != 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(star_catalogue()->star_count(), 4u);
  std::vector<std::string> loaded;
  for (const std::string& r : logs.take()) {
    if (r.find("real stars loaded") != std::string::npos) loaded.push_back(r.substr(0, r.find(" real")));
  }
  // The big pack first; the middle one is skipped when the last arrives before its turn.
  ASSERT_GE(loaded.size(), 2u);
  EXPECT_EQ(loaded.front(), "info orvessa::data 1000000");
  EXPECT_EQ(loaded.back(), "info orvessa::data 4");
  EXPECT_EQ(CATALOGUE_GENERATION.load() - generation, loaded.size());
}

// Loaders are detached and never joined, so one may still be reading its
// tables (the luminosity table, the executable's path) while the process
// ends: those tables are never destroyed. A destroyed one shows as a read of
// freed memory under the address sanitizer.
TEST(PackLoadingDeathTest, ALoaderStillRunningWhileTheProcessEndsFindsItsTables) {
  TempDir dir;
  test::write_pack(dir.path(), test::small_pack());
  const platform::Path folder = dir.path();
  EXPECT_EXIT(
      {
        ASSERT_TRUE(platform::try_spawn_named_thread("data-loader", [folder] {
                      for (;;) {
                        (void)load_star_catalogue(folder);
                        (void)data_pack_candidates();
                      }
                    }).ok());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::exit(0);  // runs the destructors of static objects while the loader reads
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvessa
