#include "sim/frame_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "astro/solar_system.h"
#include "base/log.h"
#include "data/catalogue_state.h"
#include "data/data_pack.h"
#include "data/dso.h"
#include "settings/settings_store.h"
#include "sim/targets.h"
#include "sim_fixture.h"
#include "support/https_server.h"
#include "support/test_support.h"
#include "ui/ui_pass.h"
#include "../astro/universe_guard.h"

namespace orvessa {
namespace {

using test::SimFixture;

// A per-user folder of the test's own, so saving never touches the machine's.
struct UserFolder {
  test::TempDir home;
  test::ScopedEnv appdata{"APPDATA", home.path().string()};
  std::filesystem::path settings_file() const { return home.path() / "Orvessa" / "settings.cfg"; }
};

TEST(FrameUpdate, BookkeepingFromTheSettings) {
  SimFixture f;
  f.sim.settings.fov = 90.0;
  f.sim.settings.galaxy_brightness = 2.0;
  f.sim.settings.orbits = false;
  update_frame(f.sim, 0.05, {}, 0, 300, 2.0f, {});
  EXPECT_EQ(f.sim.frame_counter, 1u);
  EXPECT_EQ(f.sim.viewport, (std::array<double, 2>{1.0, 300.0}));
  EXPECT_DOUBLE_EQ(f.sim.fov, 90.0 * 0.017453292519943295);
  EXPECT_DOUBLE_EQ(f.sim.milky_way_brightness, 0.006);
  EXPECT_FALSE(f.sim.show_orbits);
  EXPECT_DOUBLE_EQ(f.sim.fps, 20.0) << "the first measured frame, 0.05 s, sets the frame rate";
}

TEST(FrameUpdate, StatusTimeAndPause) {
  SimFixture f;
  const double t0 = f.sim.time;
  f.sim.time_rate = -100.0;
  f.frame({}, 0.1);
  EXPECT_NEAR(f.sim.time, t0 - 10.0, 1e-6);
  EXPECT_NEAR(f.sim.status.seconds_left, 6.9, 1e-12);
  f.sim.paused = true;
  for (int i = 0; i < 70; ++i) f.frame({}, 0.1);
  EXPECT_NEAR(f.sim.time, t0 - 10.0, 1e-6) << "paused";
  EXPECT_FALSE(f.sim.status.text) << "the status line still counts down while paused";
}

// The frame rate comes from the measured frame time, unclamped; at the
// real-time rate the date moves by it too, at any other rate by the clamped
// frame time. The first measured frame sets the frame rate: 1 / measured.
TEST(FrameUpdate, TheMeasuredFrameTimeGivesTheFrameRateAndTheRealTimeDate) {
  struct Case {
    const char* name;
    std::optional<double> measured;
    double dt, rate;
    bool paused, video;
    double advance, fps;
  };
  const Case cases[] = {
      {"real time, a slow frame", 0.5, 0.1, 1.0, false, false, 0.5, 2.0},
      {"within 1e-9 of 1 is real time", 0.5, 0.1, 1.0 + 1e-10, false, false, 0.5, 2.0},
      {"a fast frame", 0.001, 0.001, 1.0, false, false, 0.001, 1000.0},
      {"twice real time keeps the clamp", 0.5, 0.1, 2.0, false, false, 0.2, 2.0},
      {"backwards keeps the clamp", 0.5, 0.1, -1.0, false, false, -0.1, 2.0},
      {"paused", 0.5, 0.1, 1.0, true, false, 0.0, 2.0},
      {"a video frame is 1/30 s of the path", 0.5, 1.0 / 30.0, 1.0, false, true, 1.0 / 30.0, 2.0},
      {"nothing measured: the frame time", std::nullopt, 0.05, 1.0, false, false, 0.05, 20.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimFixture f;
    f.sim.time_rate = c.rate;
    f.sim.paused = c.paused;
    if (c.video) f.sim.playback.mode = PlaybackMode::SavingVideo;
    f.sim.frame_seconds = c.measured;
    const double t0 = f.sim.time;
    f.frame({}, c.dt);
    EXPECT_NEAR(f.sim.time - t0, c.advance, 1e-6);
    EXPECT_NEAR(f.sim.fps, c.fps, 1e-9);
    EXPECT_FALSE(f.sim.frame_seconds) << "taken by the frame";
  }
}

// The frame rate is an average over time (time constant 0.3 s): after a
// change it is right within a second or two however slow the frames are.
// Expected values in closed form: from f0 after T seconds of frames at rate
// r, f = r + (f0 - r) exp(-T / 0.3).
TEST(FrameUpdate, TheFrameRateFollowsTheFramesWithinSeconds) {
  struct Phase {
    int frames;
    double seconds;  // each
  };
  struct Case {
    const char* name;
    std::vector<Phase> phases;
    double fps;
  };
  const double k = std::exp(-2.0 / 0.3);  // two seconds
  const Case cases[] = {
      {"half-second frames from the first", {{1, 0.5}}, 2.0},
      {"half-second frames for 2 s", {{4, 0.5}}, 2.0},
      {"16 ms frames", {{100, 0.016}}, 62.5},
      {"two-second frames", {{3, 2.0}}, 0.5},
      {"from 62.5 to 2 a second, 2 s later", {{100, 0.016}, {4, 0.5}}, 2.0 + 60.5 * k},  // 2.0770
      {"from 2 to 62.5 a second, 1.008 s later", {{4, 0.5}, {63, 0.016}}, 62.5 - 60.5 * std::exp(-1.008 / 0.3)},
      {"a frame within the clock's tick counts as 0.1 ms", {{1, 0.0}}, 10000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimFixture f;
    for (const Phase& p : c.phases)
      for (int i = 0; i < p.frames; ++i) {
        f.sim.frame_seconds = p.seconds;
        f.frame({}, std::clamp(p.seconds, 0.0001, 0.1));
      }
    EXPECT_NEAR(f.sim.fps, c.fps, 1e-9 * c.fps);
  }
  // 100 frames of 0.5 s at real time: the date 50 s on.
  SimFixture f;
  const double t0 = f.sim.time;
  for (int i = 0; i < 100; ++i) {
    f.sim.frame_seconds = 0.5;
    f.frame({}, 0.1);
  }
  EXPECT_NEAR(f.sim.time - t0, 50.0, 1e-6);
}

TEST(FrameUpdate, SeedAndStarCountChanges) {
  test::UniverseGuard guard;
  struct Case {
    double count;
    bool restarts;
  };
  for (const Case c : {Case{94500.0, false}, Case{85500.0, false}, Case{94590.0, true}}) {
    SimFixture f;
    f.frame();
    f.sim.stars_changed = false;
    const uint64_t generation = f.sim.star_generation;
    f.sim.settings.star_count = c.count;
    f.frame();
    EXPECT_EQ(f.sim.star_generation != generation, c.restarts) << c.count;
    EXPECT_EQ(f.sim.status.text, std::string(WELCOME_TEXT)) << "a star-count change shows no message";
  }

  // A new seed keeps the Sun's system and what is selected in it.
  SimFixture f;
  f.frame();
  f.sim.settings.universe_seed = 42;
  f.frame();
  EXPECT_EQ(universe_seed(), 42u);
  EXPECT_EQ(f.sim.last_seed, 42u);
  EXPECT_TRUE(f.sim.system);
  EXPECT_TRUE(f.sim.selection);
  EXPECT_TRUE(f.sim.sky_moved);
  EXPECT_EQ(f.sim.status.text, "Universe seed 42 - regenerating stars and planets");
  EXPECT_DOUBLE_EQ(f.sim.status.seconds_left, 3.0 - 1.0 / 60.0) << "counted down in the same frame";

  // The system of a generated star is gone with its universe.
  f.sim.system->host = ObjectId::procedural(ObjectKind::Procedural, 3, {1, 1, 1});
  f.sim.selection = BodyTarget{f.sim.system->host, 1};
  f.sim.autopilot.target = f.sim.selection;
  f.sim.settings.universe_seed = 43;
  f.frame();
  EXPECT_FALSE(f.sim.system);
  EXPECT_FALSE(f.sim.selection);
  EXPECT_FALSE(f.sim.follow_target);
  EXPECT_FALSE(f.sim.autopilot.target);
}

TEST(FrameUpdate, ChangedSettingIsSavedAfterSixTenthsOfFrameTime) {
  UserFolder folder;
  SimFixture f;
  f.sim.paused = true;  // the countdown runs on frame time, paused or not
  f.sim.settings.star_brightness = 3.5;
  f.sim.autosave_countdown = AUTOSAVE_DELAY_S;
  for (int i = 0; i < 4; ++i) f.frame({}, 0.125);  // 0.5 s
  EXPECT_FALSE(std::filesystem::exists(folder.settings_file()));
  EXPECT_GT(f.sim.autosave_countdown, 0.0);
  f.frame({}, 0.125);  // 0.625 s: handed to the settings writer
  f.sim.settings_saves.wait();
  ASSERT_TRUE(std::filesystem::exists(folder.settings_file()));
  EXPECT_NE(test::read_text(folder.settings_file()).find("star_brightness = 3.5"), std::string::npos);
  EXPECT_EQ(f.sim.autosave_countdown, 0.0);
}

void send(Sim& sim, UpdateMessage message) { sim.updater.sender.send(std::move(message)); }

UpdateMessage available(std::string version) {
  UpdateInfo info;
  info.version = std::move(version);
  return {UpdateMessage::Available{std::move(info)}};
}

TEST(FrameUpdate, UpdateReports) {
  {
    // Only the last report of a frame is acted on.
    SimFixture f;
    send(f.sim, available("1.2.3"));
    send(f.sim, {UpdateMessage::Progress{0.256f}});
    f.frame();
    EXPECT_EQ(f.sim.updater.status, "Downloading... 26%");
    EXPECT_EQ(f.sim.updater.available->version, "1.2.3");
    EXPECT_EQ(f.sim.status.text, std::string(WELCOME_TEXT));
  }
  {
    SimFixture f;
    f.sim.settings.auto_install_updates = false;
    send(f.sim, available("1.2.3"));
    f.frame();
    EXPECT_EQ(f.sim.updater.status, "Version 1.2.3 is available.");
    EXPECT_EQ(f.sim.status.text, "Update 1.2.3 available - press Esc > Updates to install");
    EXPECT_DOUBLE_EQ(f.sim.status.seconds_left, 8.0 - 1.0 / 60.0);
  }
  {
    // Installing at once: the download starts, and a release without a digest
    // fails before anything is fetched or written.
    test::TempDir dir;
    UpdateConfig config;
    config.executable = dir / "orvessa";
    test::ScopedUpdateConfig scoped(config);
    SimFixture f;
    send(f.sim, available("1.2.3"));
    f.frame();
    EXPECT_EQ(f.sim.status.text, "Installing update 1.2.3...");
    EXPECT_EQ(f.sim.updater.status, "Downloading v1.2.3...");
    for (int i = 0; i < 500 && f.sim.updater.busy; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      f.frame();
    }
    EXPECT_EQ(f.sim.updater.status, "A verified SHA-256 checksum is required for updates");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    send(f.sim, {UpdateMessage::Failed{"The download failed."}});
    send(f.sim, {UpdateMessage::UpToDate{}});
    f.frame();
    EXPECT_EQ(f.sim.updater.status, "You have the latest version (0.8.0).");
    EXPECT_FALSE(f.sim.updater.busy);
    EXPECT_EQ(f.sim.updater.available->version, "1.2.3") << "nothing newer leaves the offer in place";
  }
  {
    UserFolder folder;
    SimFixture f;
    f.sim.updater.busy = true;
    send(f.sim, {UpdateMessage::Installed{}});
    f.frame();
    EXPECT_TRUE(f.sim.updater.installed);
    EXPECT_FALSE(f.sim.updater.busy);
    EXPECT_EQ(f.sim.updater.status, "Update installed - restarting...");
    EXPECT_TRUE(f.sim.restart_requested);
    EXPECT_TRUE(std::filesystem::exists(folder.settings_file())) << "saved before the restart";
  }
}

// Restores the deep-sky slot and what is told of the pack, which a test
// changes; it starts with no pack chosen.
struct CatalogueGuard {
  std::shared_ptr<const DsoCatalogue> dso = DSO_CATALOGUE.get();
  std::shared_ptr<const PackReport> report = PACK_REPORT.get();
  std::shared_ptr<const DataPack> pack = DATA_PACK.get();
  std::shared_ptr<const UnreadableManifests> manifests = UNREADABLE_MANIFESTS.get();
  CatalogueGuard() {
    DATA_PACK.clear();
    UNREADABLE_MANIFESTS.clear();
  }
  ~CatalogueGuard() {
    DSO_CATALOGUE.store(dso);
    PACK_REPORT.store(report);
    DATA_PACK.store(pack);
    UNREADABLE_MANIFESTS.store(manifests);
  }
};

int searches = 0;
void count_search(Sim&) { ++searches; }

TEST(FrameUpdate, CatalogueChange) {
  test::UniverseGuard universe;
  CatalogueGuard guard;
  SimFixture f;
  f.frame();
  const uint64_t generation = f.sim.star_generation;

  auto dso = std::make_shared<DsoCatalogue>();
  DsoObject galaxy;
  galaxy.names = {"Galaxy"};
  galaxy.position = {1e6, 0.0, 0.0};
  galaxy.kind = 0;
  DsoObject cluster = galaxy;
  cluster.kind = 3;  // no sprite
  dso->objects = {galaxy, cluster};
  DSO_CATALOGUE.store(dso);

  // The active system changes its body count: body targets no longer mean the same.
  f.sim.system->bodies.pop_back();
  f.sim.search_text = "ear";
  searches = 0;
  // The run found a file of the pack damaged: the status line says so.
  publish_pack_report(std::make_shared<const PackReport>(
      PackReport{"pack", {{"dso.json", "no objects", "no deep-sky objects are shown"}}}));
  CATALOGUE_GENERATION.fetch_add(1);
  f.frame({}, 1.0 / 60.0, UiLayer{nullptr, count_search});
  EXPECT_EQ(f.sim.status.text,
            "The data pack is damaged - dso.json: no deep-sky objects are shown (Esc menu: details)");
  EXPECT_NE(f.sim.star_generation, generation);
  EXPECT_EQ(f.sim.deep_sky_instances.size(), 1u);
  EXPECT_TRUE(f.sim.deep_sky_changed);
  EXPECT_EQ(f.sim.system->bodies.size(), SOLAR_SYSTEM_BODY_COUNT);
  EXPECT_FALSE(f.sim.selection);
  EXPECT_FALSE(f.sim.follow_target);
  EXPECT_EQ(searches, 1);

  // Same body count: a body selection stays. A run without problems leaves
  // the status line alone.
  f.sim.selection = BodyTarget{ObjectId::builtin(0), 3};
  f.sim.deep_sky_changed = false;
  f.sim.status.show("Universe seed 7 - regenerating stars and planets");
  publish_pack_report(std::make_shared<const PackReport>(PackReport{"pack", {}}));
  CATALOGUE_GENERATION.fetch_add(1);
  f.frame();
  EXPECT_EQ(f.sim.selection, (Target{BodyTarget{ObjectId::builtin(0), 3}}));
  EXPECT_TRUE(f.sim.deep_sky_changed);
  EXPECT_EQ(f.sim.status.text, "Universe seed 7 - regenerating stars and planets");

  // A manifest that cannot be read, with no catalogue change: said once.
  PACK_REPORT.clear();
  UNREADABLE_MANIFESTS.store(std::make_shared<const UnreadableManifests>(
      UnreadableManifests{{"/packs/mine", "not a regular file"}}));
  PACK_NOTICE_GENERATION.fetch_add(1);
  f.frame();
  EXPECT_EQ(f.sim.status.text,
            "The data pack's manifest.json cannot be read - only the built-in stars are shown (Esc menu: details)");
  f.sim.status.show("Paused");
  f.frame();
  EXPECT_EQ(f.sim.status.text, "Paused");
}

TEST(FrameUpdate, DataOfferRunsOnceOnThe31stFrame) {
  SimFixture f;
  for (int i = 0; i < 30; ++i) f.frame();
  EXPECT_FALSE(f.sim.data_offer_done);
  f.frame();
  EXPECT_TRUE(f.sim.data_offer_done);
}

// The interface pass runs last, with its scale set; until the HUD exists the
// status line reaches the log, once per message.
TEST(FrameUpdate, InterfacePassRunsAtTheHudScaleTimesTheWindowScale) {
  SimFixture f;
  f.sim.settings.hud_scale = 1.5;
  f.sim.pointer_over_ui = true;
  update_frame(f.sim, 0.01, {}, 800, 600, 2.0f, ui_layer());
  EXPECT_EQ(f.sim.ui_draw.scale, 3.0f);
  EXPECT_FALSE(f.sim.ui_draw.instances.empty()) << "the HUD";
  EXPECT_FALSE(f.sim.pointer_over_ui) << "the pointer rests in the corner, over no panel";
}

}  // namespace
}  // namespace orvessa
