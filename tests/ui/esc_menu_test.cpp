// The Esc menu in the interface pass: what the pass shows it of the program,
// the actions it hands back, and that nothing behind it reacts while it is open.
#include "ui/esc_menu.h"

#include <gtest/gtest.h>

#include <memory>

#include "data/catalogue_state.h"
#include "data/data_pack.h"
#include "data/download_status.h"
#include "sim/sim_fixture.h"
#include "support/https_server.h"
#include "support/test_support.h"
#include "ui/ui_pass.h"
#include "ui/ui_readback.h"
#include "update/release_feed.h"

namespace orvessa {
namespace {

// The data-pack slot and the download status for one test, and back afterwards.
struct PackState {
  std::shared_ptr<const DataPack> pack = current_data_pack();
  DownloadStatus status = download_status();
  PackState(std::optional<DataPack> now, DownloadStatus downloading) {
    if (now) DATA_PACK.store(std::make_shared<const DataPack>(*now));
    else DATA_PACK.clear();
    set_download_status(std::move(downloading));
  }
  ~PackState() {
    DATA_PACK.store(pack);
    set_download_status(status);
  }
};

TEST(EscMenu, TheViewShowsTheProgramAsItIs) {
  test::TempDir dir;
  test::ScopedEnv appdata("APPDATA", dir.path().string());
  test::SimFixture f;
  Sim& sim = f.sim;
  for (const char* name : {"Home", "", "Ring plane"}) {
    Bookmark b;
    b.name = name;
    sim.bookmarks.push_back(b);
  }
  sim.gpu_name = "llvmpipe";
  MenuView view = menu_view(sim);
  EXPECT_EQ(view.bookmark_names, (std::vector<std::string>{"Home", "", "Ring plane"}));
  EXPECT_EQ(view.settings_path, (dir.path() / "Orvessa" / "settings.cfg").string());
  EXPECT_EQ(view.data_status, data_status_line());
  EXPECT_FALSE(view.tour_name);
  EXPECT_EQ(view.version, "0.8.0");
  EXPECT_EQ(view.gpu_name, "llvmpipe");
  EXPECT_EQ(view.update_status, "Not checked yet.");
  EXPECT_EQ(view.update_channel, update_channel());
  EXPECT_FALSE(view.update_available);
  {
    // Whether the build names an update host to check.
    UpdateConfig none;
    test::ScopedUpdateConfig scoped(none);
    EXPECT_FALSE(menu_view(sim).updates_in_build);
  }
  {
    UpdateConfig host;
    host.feed_url = "https://updates.example.org/orvessa/latest.json";
    test::ScopedUpdateConfig scoped(host);
    EXPECT_TRUE(menu_view(sim).updates_in_build);
  }

  sim.tour.index = 2;
  sim.tour.phase = TourPhase::Dwelling;
  UpdateInfo offered;
  offered.version = "0.9.0";
  sim.updater.available = offered;
  sim.updater.status = "Update 0.9.0 available.";
  view = menu_view(sim);
  EXPECT_EQ(view.tour_name, "Extreme stars");
  EXPECT_TRUE(view.update_available);
  EXPECT_EQ(view.update_status, "Update 0.9.0 available.");
}

TEST(EscMenu, TheDataDownloadIsOfferedUnlessTheBuiltInPackIsCompleteOrOneRuns) {
  using S = DownloadStatus;
  const DataPack complete{"/packs/a", "2026.10.1", {}, 10, true};
  DataPack incomplete = complete;
  incomplete.complete = false;
  DataPack older = complete;
  older.version = "2025.4.0";
  DataPack padded = complete;
  padded.version = " 2026.10.1\n";
  struct Case {
    std::string_view what;
    std::optional<DataPack> pack;
    DownloadStatus status;
    bool offered;
  };
  const Case cases[] = {
      {"no pack", std::nullopt, {}, true},
      {"the built-in version, complete", complete, {}, false},
      {"as written with white space", padded, {}, false},
      {"incomplete", incomplete, {}, true},
      {"another version", older, {}, true},
      {"a download running", std::nullopt, {S::Downloading{"stars.bin", 1, 2}}, false},
      {"a download that failed", incomplete, {S::Failed{"No network"}}, true},
  };
  test::SimFixture f;
  for (const Case& c : cases) {
    PackState state(c.pack, c.status);
    EXPECT_EQ(menu_view(f.sim).offer_data_download, c.offered) << c.what;
  }
}

// The pass at 1600 x 900, scale 1: the menu's window (370, 130, 860, 640).
TEST(EscMenu, ThePassHandsBackTheMenusActionsAndNothingBehindItReacts) {
  test::SimFixture f;
  Sim& sim = f.sim;
  sim.viewport = {1600, 900};
  sim.menu_open = true;
  sim.ui_input = UiInput{400, 730, 0, true, true};  // "Quit"
  std::vector<UiAction> actions = draw_ui(sim);
  EXPECT_EQ(actions, std::vector<UiAction>{{UiAction::SaveAndQuit}});
  EXPECT_TRUE(sim.pointer_over_ui);
  const test::Shown shown = test::read_back(sim.ui_draw);
  EXPECT_FALSE(shown.find("Menu  (Esc)")) << "no bottom bar";
  EXPECT_FALSE(shown.find("Search bodies  Ctrl+F"));
  const auto menu = shown.find("Quit");
  ASSERT_TRUE(menu);
  EXPECT_GT(menu->first, shown.find("ORVESSA")->first) << "the menu over the HUD";

  // A click outside the window, where the bottom bar's "Menu" button would be.
  sim.ui_input = UiInput{1540, 874, 0, true, true};
  actions = draw_ui(sim);
  EXPECT_TRUE(actions.empty());
  EXPECT_TRUE(sim.pointer_over_ui) << "a pick there is not made";
  EXPECT_EQ(sim.ui_draw.scale, 1.0f);
}

TEST(EscMenu, WhileTheMenuIsOpenTheCameraDoesNotFly) {
  test::TempDir dir;
  test::ScopedEnv appdata("APPDATA", dir.path().string());
  FrameInput input;
  input.forward = 1;
  input.roll = 1;
  input.look_delta = {40, 10};
  input.wheel = 2;
  // The same two frames with and without flight input; the camera moves with
  // Earth either way.
  auto run = [&](bool menu_open, const FrameInput& in) {
    test::SimFixture f;
    f.sim.menu_open = menu_open;
    f.frame(in, 1.0 / 60, ui_layer());
    f.frame(in, 1.0 / 60, ui_layer());
    return std::pair{f.sim.camera, f.sim.orientation};
  };
  EXPECT_EQ(run(true, input), run(true, {}));
  EXPECT_NE(run(false, input), run(false, {})) << "without the menu the same input flies";
}

// The frame update's window is 1280 x 720: the menu at (210, 40), its form
// from (388, 98), 652 wide; a slider's track from 702.24, 247.76 long.
TEST(EscMenu, DraggingHudScaleResizesTheHudInTheNextFrame) {
  test::TempDir dir;
  test::ScopedEnv appdata("APPDATA", dir.path().string());
  test::SimFixture f;
  Sim& sim = f.sim;
  sim.menu_open = true;
  sim.menu_tab = DISPLAY_TAB;
  f.frame({}, 1.0 / 60, ui_layer());
  // "HUD scale" is row 3, 200 .. 232; three quarters along 0.5 .. 2.5 is 2.0.
  sim.ui_input = UiInput{702.24f + 0.75f * 247.76f, 216, 0, true, true};
  f.frame({}, 1.0 / 60, ui_layer());
  EXPECT_NEAR(sim.settings.hud_scale, 2.0, 1e-5);
  sim.ui_input.pressed = false;
  f.frame({}, 1.0 / 60, ui_layer());
  EXPECT_NEAR(sim.ui_draw.scale, 2.0f, 1e-5f) << "the HUD's scale: the window's 1 x hud_scale";
  const auto status = test::read_back(sim.ui_draw).find("ORVESSA");
  ASSERT_TRUE(status);
  EXPECT_NEAR(status->height, 30.0f, 1e-3f) << "the HUD's status block at size 15 x 2";
}

}  // namespace
}  // namespace orvessa
