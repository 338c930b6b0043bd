#include "data/pack_loader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <mutex>
#include <regex>
#include <thread>

#include <fmt/format.h>

#include "base/log.h"
#include "data/catalogue_state.h"
#include "data/data_pack.h"
#include "data/download_status.h"
#include "data/dso.h"
#include "data/exoplanets.h"
#include "data/star_catalogue.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/pack_builder.h"
#include "support/saved_slots.h"
#include "support/scoped_log.h"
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
  }
  test::ScopedLog scoped{"warn,orvessa=info", sink};
  // The records, with a measured loading time ("loaded in 0.3s") written as
  // "loaded in {}s": it depends on how busy the machine is.
  std::vector<std::string> take() {
    static const std::regex seconds(" loaded in [0-9]+\\.[0-9]s$");
    std::lock_guard lock(mutex);
    std::vector<std::string> lines;
    for (const std::string& r : records) lines.push_back(std::regex_replace(r, seconds, " loaded in {}s"));
    return lines;
  }
};

// Waits until `done` holds. The limit only keeps a broken loader from
// hanging the suite: a loader on a busy machine may take many seconds.
template <class Done>
bool wait_until(Done done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Waits until the generation has risen by `by` since `from`.
bool wait_for_generation(uint32_t from, uint32_t by) {
  return wait_until([from, by] { return CATALOGUE_GENERATION.load() - from >= by; });
}

DataPack pack(std::string version, bool complete) {
  DataPack p;
  p.version = std::move(version);
  p.complete = complete;
  return p;
}

// Each test sees only the candidate folders it makes: no ORVESSA_DATA, and the
// per-user root inside its own temporary folder. The loader publishes what it
// finds; the slots come back afterwards.
struct Candidates {
  test::SavedSlots slots;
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
                             "info orvessa::data 3 real stars loaded in {}s",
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
  const test::SavedSlots slots;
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
                             "info orvessa::data 3 real stars loaded in {}s",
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

using test::EmptySlots;

// A pack with one file damaged: the status line on screen and the Esc menu's
// data line name the file and say what is shown instead, and the other kinds
// of catalogue still load. (The small pack: 3 stars, 1 exoplanet system of
// star 1, 2 deep-sky objects.)
TEST(PackLoading, ADamagedFileIsNamedOnScreenAndTheOtherKindsStillLoad) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
    size_t stars_before;  // a catalogue of an earlier pack with this many stars; 0: none
    std::optional<size_t> stars, exoplanets, dso;  // what the slots hold afterwards
    size_t shown_stars;   // the stars the data line counts
    std::string notice;   // the status line; empty: the welcome stays
    std::string details;  // what the data line says after its counts
  };
  auto cut = [](const char* file, size_t bytes) {
    return [=](const fs::path& pack) { fs::resize_file(pack / file, bytes); };
  };
  auto replace = [](const char* file, std::string text) {
    return [=](const fs::path& pack) { test::write_text(pack / file, text); };
  };
  auto remove = [](const char* file) { return [=](const fs::path& pack) { fs::remove(pack / file); }; };
  auto with_rows = [](std::vector<test::StarRow> extra) {
    return [=](const fs::path& pack) {
      std::vector<test::StarRow> rows = test::small_pack().stars;
      rows.insert(rows.end(), extra.begin(), extra.end());
      test::write_text(pack / "stars.bin", test::encode_stars(rows));
    };
  };
  test::StarRow lost_position, lost_magnitude;
  lost_position.x = 12.5f, lost_position.z = std::numeric_limits<float>::infinity();
  lost_magnitude.y = -3.25f, lost_magnitude.magnitude = -32767;

  const std::string built_in = "only the built-in stars are shown, so the 1 exoplanet system of exoplanets.json "
                               "cannot be shown";
  const Case cases[] = {
      {"stars.bin cut short", cut("stars.bin", 16 + 2 * 24 + 7), 0, std::nullopt, 0, 2, 0, "stars.bin: " + built_in,
       "stars.bin is damaged - " + built_in + " (unsupported or truncated)"},
      {"stars.bin missing", remove("stars.bin"), 0, std::nullopt, 0, 2, 0, "stars.bin: " + built_in,
       "stars.bin is damaged - " + built_in + " (No such file or directory)"},
      {"stars.bin cut after an earlier pack's stars", cut("stars.bin", 15), 4, 4, 1, 2, 4,
       "stars.bin: the stars of the pack loaded before are shown",
       "stars.bin is damaged - the stars of the pack loaded before are shown (not a star catalogue)"},
      {"stars.bin with two impossible records", with_rows({lost_position, lost_magnitude}), 0, 5, 1, 2, 3,
       "stars.bin: 2 of its 5 records are left out",
       "stars.bin is damaged - 2 of its 5 records are left out (their numbers are not finite or far outside any "
       "star's)"},
      {"exoplanets.json without its list", replace("exoplanets.json", R"({"planets": []})"), 0, 3, std::nullopt, 2, 3,
       "exoplanets.json: no real exoplanet systems are shown",
       "exoplanets.json is damaged - no real exoplanet systems are shown (no systems)"},
      {"exoplanets.json not text", replace("exoplanets.json", "{\"systems\": [\"\xc3\x28\"]}"), 0, 3, std::nullopt, 2, 3,
       "exoplanets.json: no real exoplanet systems are shown",
       "exoplanets.json is damaged - no real exoplanet systems are shown (stream did not contain valid UTF-8)"},
      {"dso.json missing", remove("dso.json"), 0, 3, 1, std::nullopt, 3, "dso.json: no deep-sky objects are shown",
       "dso.json is damaged - no deep-sky objects are shown (No such file or directory)"},
      {"dso.json a list", replace("dso.json", "[]"), 0, 3, 1, std::nullopt, 3, "dso.json: no deep-sky objects are shown",
       "dso.json is damaged - no deep-sky objects are shown (no objects)"},
      {"dso.json with an impossible object",
       replace("dso.json", R"({"objects": [{"d": 2500000, "n": ["M31"]}, {"d": 444, "v": -32767}, {"d": 1.5e308},)"
                           R"( {"d": 13000, "a": 40}]})"),
       0, 3, 1, 2, 3, "dso.json: 2 of its 4 objects are left out",
       "dso.json is damaged - 2 of its 4 objects are left out (their numbers are not finite or far outside any "
       "deep-sky object's)"},
      {"stars.bin with an impossible record and dso.json missing",
       [&](const fs::path& pack) {
         with_rows({lost_magnitude})(pack);
         fs::remove(pack / "dso.json");
       },
       0, 4, 1, std::nullopt, 3,
       "stars.bin: 1 of its 4 records are left out; dso.json: no deep-sky objects are shown",
       "stars.bin is damaged - 1 of its 4 records are left out; dso.json is damaged - no deep-sky objects are shown "
       "(stars.bin: their numbers are not finite or far outside any star's; dso.json: No such file or directory)"},
      {"a whole pack", [](const fs::path&) {}, 0, 3, 1, 2, 3, "", ""},
  };
  const EmptySlots slots;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptySlots::clear();
    TempDir dir;
    test::write_pack(dir.path(), test::small_pack());
    c.damage(dir.path());
    if (c.stars_before > 0) {
      std::vector<test::StarRow> rows(c.stars_before);
      STAR_CATALOGUE.store(std::make_shared<const StarCatalogue>(*decode_star_catalogue(test::encode_stars(rows), {})));
    }
    DataPack pack;
    pack.folder = dir.path();
    pack.version = "2026.10.1";
    pack.total_bytes = 7'400'000;
    DATA_PACK.store(std::make_shared<const DataPack>(pack));
    LogCapture logs;
    load_data_pack(dir.path());

    auto count = [](const auto& slot) -> std::optional<size_t> {
      if (const auto held = slot.get()) return held->size();
      return std::nullopt;
    };
    const auto stars = star_catalogue();
    EXPECT_EQ(stars ? std::optional<size_t>(stars->star_count()) : std::nullopt, c.stars);
    EXPECT_EQ(count(EXOPLANET_CATALOGUE), c.exoplanets);
    EXPECT_EQ(count(DSO_CATALOGUE), c.dso);

    const std::shared_ptr<const PackReport> report = pack_report();
    ASSERT_TRUE(report);
    const std::string counts = fmt::format(
        "Real-universe data 2026.10.1 (7 MB): {} stars, {} exoplanet systems, {} deep-sky objects, 0 planet maps",
        c.shown_stars, c.exoplanets.value_or(0), c.dso.value_or(0));
    if (c.notice.empty()) {
      EXPECT_TRUE(report->problems.empty());
      EXPECT_EQ(data_status_line(), counts);
    } else {
      EXPECT_EQ(pack_problems_notice(*report), "The data pack is damaged - " + c.notice + " (Esc menu: details)");
      EXPECT_EQ(data_status_line(), counts + ". " + c.details + ".");
    }
  }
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
  auto loads = [&logs] {
    std::vector<std::string> loaded;
    for (const std::string& r : logs.take()) {
      if (r.find("real stars loaded") != std::string::npos) loaded.push_back(r.substr(0, r.find(" real")));
    }
    return loaded;
  };
  // The loader settles on the last pack: its stars are in place and every run
  // it logged has finished (the generation rises last in a run). Then check
  // that nothing follows it.
  ASSERT_TRUE(wait_until([&] {
    return star_catalogue()->star_count() == 4 && CATALOGUE_GENERATION.load() - generation == loads().size();
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(star_catalogue()->star_count(), 4u);
  const std::vector<std::string> loaded = loads();
  // The big pack first; the middle one is skipped when the last arrives before its turn.
  ASSERT_GE(loaded.size(), 2u);
  EXPECT_EQ(loaded.front(), "info orvessa::data 1000000");
  EXPECT_EQ(loaded.back(), "info orvessa::data 4");
  EXPECT_EQ(CATALOGUE_GENERATION.load() - generation, loaded.size());
}

// A manifest.json that is there but cannot be read is told as such: in the
// log, on the status line and in the Esc menu's data line, not as a missing
// pack; and still when another pack is used.
TEST(PackLoading, AManifestThatCannotBeReadIsToldAsSuchNotAsAMissingPack) {
  namespace fs = std::filesystem;
  const EmptySlots slots;
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;  // makes the manifest.json
    std::string reason;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& m) { ASSERT_EQ(::mkfifo(m.c_str(), 0644), 0); }, "not a regular file"},
      {"a folder", [](const fs::path& m) { fs::create_directory(m); }, "not a regular file"},
      {"a link to /dev/zero", [](const fs::path& m) { fs::create_symlink("/dev/zero", m); }, "not a regular file"},
      {"garbage", [](const fs::path& m) { test::write_text(m, "garbage"); },
       "syntax error while parsing value - invalid literal; last read: 'g' at line 1 column 1"},
      {"50 MB",
       [](const fs::path& m) {
         test::write_text(m, "{}");
         fs::resize_file(m, 50'000'000);
       },
       "larger than 10 MiB"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EmptySlots::clear();
    Candidates c;
    fs::create_directories(c.installed);
    k.make(c.installed / "manifest.json");
    const std::string told = "manifest.json in " + c.installed.string() + " cannot be read (" + k.reason + ")";
    LogCapture logs;
    const uint32_t notices = PACK_NOTICE_GENERATION.load();
    init_data_pack();
    EXPECT_EQ(logs.take(), (std::vector<std::string>{
                               "warn orvessa::data " + told + " - the pack there is not used",
                               "warn orvessa::data No real-universe data pack can be used - running with built-in "
                               "stars only",
                           }));
    EXPECT_FALSE(current_data_pack());
    EXPECT_EQ(data_status_line(), "Real-universe data cannot be used - " + told +
                                      " - running with built-in stars only.");
    EXPECT_EQ(PACK_NOTICE_GENERATION.load(), notices + 1);
    EXPECT_EQ(pack_notice(),
              "The data pack's manifest.json cannot be read - only the built-in stars are shown (Esc menu: details)");
  }

  EmptySlots::clear();
  Candidates c;
  fs::create_directories(c.installed);
  ASSERT_EQ(::mkfifo((c.installed / "manifest.json").c_str(), 0644), 0);
  const std::string told = "manifest.json in " + c.installed.string() + " cannot be read (not a regular file)";
  {
    // Another pack is used; the one that cannot be read is still named.
    test::write_pack(c.dir / "env", test::small_pack());
    ScopedEnv data("ORVESSA_DATA", (c.dir / "env").string());
    const uint32_t generation = CATALOGUE_GENERATION.load();
    init_data_pack();
    ASSERT_TRUE(wait_for_generation(generation, 1));
    EXPECT_EQ(data_status_line(),
              "Real-universe data 2026.10.1 (0 MB): 3 stars, 1 exoplanet systems, 2 deep-sky objects, 0 planet maps. " +
                  told + ", so the pack there is not used.");
    EXPECT_EQ(pack_notice(),
              "The manifest.json of another data pack cannot be read - that pack is not used (Esc menu: details)");
  }
  // Mended: nothing more to say.
  fs::remove(c.installed / "manifest.json");
  test::write_pack(c.installed, test::small_pack());
  const uint32_t generation = CATALOGUE_GENERATION.load();
  init_data_pack();
  ASSERT_TRUE(wait_for_generation(generation, 1));
  EXPECT_EQ(data_status_line(),
            "Real-universe data 2026.10.1 (0 MB): 3 stars, 1 exoplanet systems, 2 deep-sky objects, 0 planet maps");
  EXPECT_EQ(pack_notice(), "");
}

// The files of the pack chosen at the start are checked against its
// manifest's digests after the loader: damage that still loads is named on
// the status line and in the data line once the check is done, with what is
// used of the file; the loader's own word on a file comes first.
TEST(PackLoading, DamageThatStillLoadsIsToldOnceTheDigestsAreChecked) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
    size_t problems;      // in the report once the check is done
    std::string notice;   // after "The data pack is damaged - "
    std::string details;  // the data line's last sentence
  };
  auto flip_records = [](const fs::path& pack) {
    // 2,004 bytes: the Tycho numbers and the padding of 334 records, which
    // load as they are whatever they hold.
    std::string bytes = platform::read_file(pack / "stars.bin").bytes;
    for (size_t record = 100; record < 434; ++record) {
      for (size_t k = 18; k < 24; ++k) bytes[16 + record * 24 + k] ^= 0x5a;
    }
    test::write_text(pack / "stars.bin", bytes);
  };
  auto cut_names = [](const fs::path& pack) {
    fs::resize_file(pack / "names.bin", fs::file_size(pack / "names.bin") / 2);
  };
  const Case cases[] = {
      {"2,000 bytes flipped inside stars.bin", flip_records, 1, "stars.bin: its stars are shown as read",
       "stars.bin is damaged - its stars are shown as read (checksum mismatch)."},
      {"names.bin cut in half", cut_names, 1, "names.bin: its names are shown as read",
       "names.bin is damaged - its names are shown as read (shorter than listed)."},
      {"a wrong digest in the manifest",
       [](const fs::path& pack) {
         std::string manifest = platform::read_file(pack / "manifest.json").bytes;
         const size_t at = manifest.find("\"sha256\":\"", manifest.find("exoplanets.json")) + 10;
         manifest[at] = manifest[at] == '0' ? '1' : '0';
         test::write_text(pack / "manifest.json", manifest);
       },
       1, "exoplanets.json: its exoplanet systems are shown as read",
       "exoplanets.json is damaged - its exoplanet systems are shown as read (checksum mismatch)."},
      {"stars.bin cut short and names.bin cut in half",
       [&](const fs::path& pack) {
         cut_names(pack);
         fs::resize_file(pack / "stars.bin", 16 + 24 * 500);
       },
       2,
       "stars.bin: only the built-in stars are shown, so the 200 exoplanet systems of exoplanets.json cannot be "
       "shown; names.bin: its names are shown as read",
       "stars.bin is damaged - only the built-in stars are shown, so the 200 exoplanet systems of exoplanets.json "
       "cannot be shown; names.bin is damaged - its names are shown as read (stars.bin: unsupported or truncated; "
       "names.bin: shorter than listed)."},
  };
  const EmptySlots slots;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptySlots::clear();
    Candidates at;
    test::PackContents contents = test::generated_pack(1000, 300, 5);
    contents.digests = true;
    std::string systems;
    for (int k = 0; k < 200; ++k) systems += fmt::format("{}{{\"star\":{},\"planets\":[{{}}]}}", k ? "," : "", k * 5);
    contents.exoplanets_json = "{\"systems\":[" + systems + "]}";
    test::write_pack(at.installed, contents);
    c.damage(at.installed);
    const uint32_t notices = PACK_NOTICE_GENERATION.load();
    init_data_pack();
    ASSERT_TRUE(wait_until([&] {
      const std::shared_ptr<const PackReport> report = pack_report();
      return report && report->problems.size() == c.problems;
    }));
    EXPECT_GE(PACK_NOTICE_GENERATION.load() - notices, 1u);
    EXPECT_EQ(pack_notice(), "The data pack is damaged - " + c.notice + " (Esc menu: details)");
    const std::string line = data_status_line();
    EXPECT_TRUE(line.starts_with("Real-universe data 2026.10.1 (")) << line;
    EXPECT_TRUE(line.ends_with(". " + c.details)) << line;
  }

  // A whole pack: the check says so in the log only.
  EmptySlots::clear();
  Candidates at;
  test::PackContents contents = test::small_pack();
  contents.digests = true;
  test::write_pack(at.installed, contents);
  LogCapture logs;
  const uint32_t notices = PACK_NOTICE_GENERATION.load();
  init_data_pack();
  ASSERT_TRUE(wait_until([&] {
    for (const std::string& r : logs.take()) {
      if (r.starts_with("info orvessa::data data pack checked against its manifest")) return true;
    }
    return false;
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(PACK_NOTICE_GENERATION.load(), notices);
  EXPECT_TRUE(pack_report()->problems.empty());
  EXPECT_TRUE(logs.take().back().ends_with(": 4 files, 0 MB, 0 not as listed")) << logs.take().back();
  EXPECT_EQ(pack_notice(), "");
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
