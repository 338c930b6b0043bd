// The frame update with the network tasks really running: the periodic check,
// an unreachable or stalling host that never holds up a frame, and where the
// failures show (the Updates status, the data line and, for the offered
// download, the status line).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/log.h"
#include "data/catalogue_state.h"
#include "data/data_pack.h"
#include "data/download_status.h"
#include "sim/frame_update.h"
#include "sim/ui_actions.h"
#include "offline.h"
#include "sim_fixture.h"
#include "support/https_server.h"
#include "support/test_support.h"

namespace orvessa {
namespace {

using namespace std::chrono_literals;
using test::SimFixture;

// The offer on the 31st frame starts a download.
using test::Offline;

Settings online() {
  Settings s = SimFixture::quiet_settings();
  s.check_updates = true;
  s.auto_install_updates = true;
  return s;
}

// Frames at 60 per second of simulated time until `done` or about 20 s of real time.
template <class Done>
void frames_until(SimFixture& f, Done done) {
  for (int i = 0; i < 4000 && !done(); ++i) {
    f.frame();
    std::this_thread::sleep_for(5ms);
  }
}

bool data_download_running() { return std::holds_alternative<DownloadStatus::Downloading>(download_status().state); }

TEST(UpdateFrames, AnUnreachableHostShowsBothFailures) {
  Offline o;
  test::TestCa ca(o.dir / "ca", "Orvessa Test Root");
  test::ScopedUpdateConfig scoped(o.config(ca, "https://localhost:9/orvessa/latest.json", "localhost:9:127.0.0.1"));
  SimFixture f(online());
  EXPECT_TRUE(f.sim.updater.busy) << "the start-up check";
  frames_until(f, [&] { return !f.sim.updater.busy && f.sim.data_offer_done && !data_download_running(); });
  EXPECT_TRUE(f.sim.updater.status.starts_with("Update check failed: ")) << f.sim.updater.status;
  const std::string line = data_status_line();
  EXPECT_TRUE(line.starts_with("Data download failed: ")) << line;
  f.frame();
  EXPECT_EQ(f.sim.status.text, line) << "the offered download's failure is shown where it was announced";
  EXPECT_GT(f.sim.status.seconds_left, 7.9);
}

std::vector<std::string>& sim_log() {
  static std::vector<std::string> records;
  return records;
}

// Without an update host the automatic offer has nowhere to download from:
// it shows nothing and starts nothing, and the log says why, once. The
// menu's button still reports the failure on the data line.
TEST(UpdateFrames, WithoutAnUpdateHostTheOfferStaysSilent) {
  Offline o;
  test::ScopedUpdateConfig scoped(UpdateConfig{});  // no host
  log::configure("orvessa=info", log::Style::Never);
  sim_log().clear();
  log::set_sink_for_tests([](log::Level, std::string_view target, std::string_view message) {
    if (target == "orvessa::sim") sim_log().emplace_back(message);
  });
  SimFixture f(online());
  f.sim.status.text.reset();  // no welcome in the way
  for (int i = 0; i < 120; ++i) f.frame();
  log::set_sink_for_tests(nullptr);
  log::configure("off", log::Style::Never);
  EXPECT_TRUE(f.sim.data_offer_done);
  EXPECT_FALSE(f.sim.status.text) << *f.sim.status.text;
  EXPECT_TRUE(std::holds_alternative<DownloadStatus::Idle>(download_status().state)) << data_status_line();
  EXPECT_EQ(sim_log(), std::vector<std::string>{"no data download offered: no update host is configured"});

  const UiAction download{UiAction::DownloadData, 0};
  apply_ui_actions(f.sim, std::span(&download, 1));
  frames_until(f, [] { return !data_download_running(); });
  EXPECT_EQ(data_status_line(), "Data download failed: no update host is configured");
}

TEST(UpdateFrames, AStallingHostNeverHoldsUpAFrame) {
  Offline o;
  test::TestCa ca(o.dir / "ca", "Orvessa Test Root");
  test::HttpsServer server(ca.issue({"localhost"}), o.dir.path(), o.dir / "server");
  UpdateConfig config = o.config(ca, server.url("/stall/orvessa/latest.json"), server.pin());
  config.read_timeout = std::chrono::seconds(5);  // longer than the 40 frames take on a loaded machine
  test::ScopedUpdateConfig scoped(config);
  SimFixture f(online());
  for (int i = 0; i < 40; ++i) f.frame();
  // Both tasks are still waiting for the server, and the frames went on.
  EXPECT_EQ(f.sim.updater.status, "Checking for updates...");
  EXPECT_EQ(data_status_line(), "Downloading real-universe data...");
  EXPECT_EQ(f.sim.status.text,
            "Downloading the real-universe data (stars, exoplanets, galaxies, planet maps) in the background...");
  frames_until(f, [&] { return !f.sim.updater.busy && !data_download_running(); });
  EXPECT_TRUE(f.sim.updater.status.starts_with("Update check failed: ")) << f.sim.updater.status;
  EXPECT_TRUE(data_status_line().starts_with("Data download failed: ")) << data_status_line();
}

TEST(UpdateFrames, ThePeriodicCheckComesAfterFourHoursAndNeverAfterAnInstall) {
  Offline o;
  test::ScopedUpdateConfig scoped(UpdateConfig{});  // no host: checks answer at once
  SimFixture f(online());
  frames_until(f, [&] { return !f.sim.updater.busy; });
  ASSERT_FALSE(f.sim.updater.busy);

  f.sim.updater.last_check = std::chrono::steady_clock::now() - UPDATE_CHECK_INTERVAL + 2s;
  f.frame();
  EXPECT_FALSE(f.sim.updater.busy);
  f.sim.updater.last_check -= 2s;
  f.frame();
  EXPECT_TRUE(f.sim.updater.busy);
  frames_until(f, [&] { return !f.sim.updater.busy; });

  for (bool installed : {true, false}) {
    f.sim.updater.installed = installed;
    f.sim.settings.check_updates = installed;  // on while installed; off otherwise
    f.sim.updater.last_check -= 5h;
    f.frame();
    EXPECT_FALSE(f.sim.updater.busy) << (installed ? "installed" : "checks switched off");
  }
}

}  // namespace
}  // namespace orvessa
