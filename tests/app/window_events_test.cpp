// The event handler fed with synthetic events: held keys and text panels,
// drags and their 5-pixel threshold, clicks and double clicks, the wheel,
// focus loss, closing, and opening the window when it fails.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>

#include "app/app_fixture.h"
#include "app/redraw.h"
#include "app/renderer_setup.h"
#include "app/sdl_events.h"
#include "astro/universe_guard.h"
#include "render/galaxy_sprite.h"
#include "settings/settings_store.h"
#include "support/test_support.h"
#include "ui/widgets.h"

namespace orvessa::app {
namespace {

using test::AppFixture;

TEST(WindowEvents, HeldKeysRepeatsControlAndF11) {
  AppFixture f;
  f.press(Key::KeyW);
  f.press(Key::KeyW, true);  // a repeat keeps it held
  f.press(Key::ShiftLeft);
  EXPECT_TRUE(f.app.pressed_keys.contains(Key::KeyW));
  EXPECT_TRUE(f.app.pressed_keys.contains(Key::ShiftLeft));
  f.release(Key::KeyW);
  EXPECT_FALSE(f.app.pressed_keys.contains(Key::KeyW));

  f.press(Key::ControlRight);
  EXPECT_TRUE(f.app.ctrl);
  f.release(Key::ControlRight);
  EXPECT_FALSE(f.app.ctrl);
  f.send(ModifiersChanged{true});
  EXPECT_TRUE(f.app.ctrl);

  // F11 is never a held key; an unidentified key is ignored altogether.
  f.press(Key::F11);
  EXPECT_FALSE(f.app.pressed_keys.contains(Key::F11));
  f.press(Key::Unidentified);
  EXPECT_FALSE(f.app.pressed_keys.contains(Key::Unidentified));
}

TEST(WindowEvents, AnOpenTextPanelTakesTheKeyboardFromTheFlight) {
  for (int panel = 0; panel < 3; ++panel) {
    AppFixture f;
    f.press(Key::KeyS);
    f.press(Key::ShiftRight);
    if (panel == 0) f.app.sim.search_text = "";
    if (panel == 1) f.app.sim.workbench_open = true;
    if (panel == 2) f.app.sim.workspace_open = true;
    ASSERT_TRUE(text_focus(f.app.sim));
    // F11 leaves the held keys alone; any other key event empties them, releases too.
    f.press(Key::F11);
    EXPECT_FALSE(f.app.pressed_keys.empty()) << panel;
    f.release(Key::KeyA);
    EXPECT_TRUE(f.app.pressed_keys.empty()) << panel;
    f.press(Key::KeyW);
    f.press(Key::ArrowUp);
    EXPECT_TRUE(f.app.pressed_keys.empty()) << panel;
    EXPECT_EQ(take_frame_input(f.app).forward, 0.0);
  }
  // The Esc menu alone does not take the keyboard.
  AppFixture f;
  f.app.sim.menu_open = true;
  f.press(Key::KeyW);
  EXPECT_TRUE(f.app.pressed_keys.contains(Key::KeyW));
}

TEST(WindowEvents, KeysRunTheirCommandsOncePerPressAndPanelsKeepTheirKeys) {
  AppFixture f;
  f.app.sim.settings.fullscreen = false;
  f.press(Key::Space);
  f.press(Key::Space, true);  // a held key does not repeat its command
  EXPECT_TRUE(f.app.sim.paused);
  f.press(Key::F12);
  EXPECT_TRUE(f.app.sim.screenshot_requested);

  // Ctrl+F opens the search; from then on the box has the keyboard.
  f.press(Key::ControlLeft);
  f.press(Key::KeyF);
  f.release(Key::ControlLeft);
  ASSERT_EQ(f.app.sim.search_text, "");
  f.press(Key::Space);  // types (nothing yet), does not pause
  EXPECT_TRUE(f.app.sim.paused);
  f.press(Key::F11);  // fullscreen works while typing, once per press
  f.press(Key::F11, true);
  EXPECT_TRUE(f.app.sim.settings.fullscreen);
  f.press(Key::Escape);  // closes the box instead of running the Esc command
  EXPECT_FALSE(f.app.sim.search_text);
  EXPECT_FALSE(f.app.sim.menu_open);
  // Without a panel, Escape is the Esc command again.
  f.press(Key::Escape);
  EXPECT_TRUE(f.app.sim.menu_open);
}

TEST(WindowEvents, TypedTextAndPastesReachTheSearchBoxAndEnterFlies) {
  test::UniverseGuard guard;
  STAR_CATALOGUE.clear();
  DSO_CATALOGUE.clear();
  AppFixture f;
  f.press(Key::F3);
  ASSERT_EQ(f.app.sim.search_text, "");
  f.send(TextTyped{"sa"});  // one call per character
  f.shell.clipboard = "t\n";
  f.press(Key::ControlLeft);
  f.press(Key::KeyV);
  f.release(Key::ControlLeft);
  EXPECT_EQ(f.app.sim.search_text, "sat") << "the line feed of the paste is dropped";
  f.press(Key::Backspace);
  f.send(TextTyped{"t"});
  // Ctrl+A selects the query, so that the next text replaces it.
  f.press(Key::ControlLeft);
  f.press(Key::KeyA);
  f.release(Key::ControlLeft);
  EXPECT_TRUE(f.app.sim.search_selected);
  EXPECT_EQ(f.app.sim.search_text, "sat");
  f.send(TextTyped{"saturn"});
  EXPECT_EQ(f.app.sim.search_text, "saturn");
  f.press(Key::ArrowDown);
  f.press(Key::ArrowUp);
  ASSERT_FALSE(f.app.sim.search_results.empty());
  EXPECT_EQ(f.app.sim.search_results[0].text, "Saturn  (Gas giant, Sun system)");
  f.press(Key::Enter);
  EXPECT_FALSE(f.app.sim.search_text);
  EXPECT_EQ(f.app.sim.autopilot.target, (Target{BodyTarget{ObjectId::builtin(0), 6}}));
}

// SDL's text events carry UTF-8: every character of them reaches the field
// that has the keyboard, whichever panel holds it.
TEST(WindowEvents, TypedTextKeepsEveryCharacterOfItsUtf8) {
  test::UniverseGuard guard;
  STAR_CATALOGUE.clear();
  DSO_CATALOGUE.clear();
  const std::string typed = "Bo\u00f6tes \u03b1\u00b9 \u2019\u03c7";
  for (int panel = 0; panel < 3; ++panel) {
    AppFixture f;
    Sim& sim = f.app.sim;
    if (panel == 0) sim.search_text = "";
    if (panel == 1) {
      sim.workbench_open = true;
      sim.workbench.active_field = WorkbenchField{WorkbenchFieldKind::Lookup};
    }
    if (panel == 2) {
      sim.workspace_open = true;
      sim.spectroscopy.active_field = WORKSPACE_FIELD_IMPORT_PATH;
    }
    // As SDL delivers it: one text event per key, in pieces of whole characters.
    SdlTranslation translation;
    for (const std::string& piece : {std::string("Bo"), std::string("\u00f6"), std::string("tes "),
                                     std::string("\u03b1"), std::string("\u00b9 "), std::string("\u2019\u03c7")}) {
      SDL_Event e{};
      e.type = SDL_TEXTINPUT;
      piece.copy(e.text.text, sizeof(e.text.text) - 1);
      std::vector<AppEvent> events;
      translate_sdl_event(e, translation, events);
      for (const AppEvent& event : events) f.send(event);
    }
    const std::string& field =
        panel == 0 ? *sim.search_text : panel == 1 ? sim.workbench.lookup_text : sim.spectroscopy.import_path;
    EXPECT_EQ(field, typed) << "panel " << panel;
  }
}

TEST(WindowEvents, LeftDragLooksOnceThePathReachesFivePixels) {
  AppFixture f;
  f.move_to(100, 100);
  f.button(MouseButton::Left, true);
  f.move_to(103, 100);  // 3 px: nothing moves yet
  EXPECT_EQ(f.app.look_delta, (std::array<double, 2>{0, 0}));
  f.move_to(104, 102);  // path 3 + sqrt(5) > 5: the whole way since the press
  EXPECT_EQ(f.app.look_delta, (std::array<double, 2>{4, 2}));
  f.move_to(101, 102);  // from now on each movement as it comes
  EXPECT_EQ(f.app.look_delta, (std::array<double, 2>{1, 2}));
  f.button(MouseButton::Left, false);
  EXPECT_FALSE(f.app.pending_pick) << "a drag is not a click";

  // A path of exactly 5 px is a drag.
  f.button(MouseButton::Left, true);
  f.move_to(106, 102);
  f.button(MouseButton::Left, false);
  EXPECT_FALSE(f.app.pending_pick);
  EXPECT_EQ(f.app.look_delta, (std::array<double, 2>{6, 2}));

  // With Shift held at the press the same drag pans, and never picks.
  f.app.look_delta = {};
  f.press(Key::ShiftLeft);
  f.button(MouseButton::Left, true);
  f.release(Key::ShiftLeft);  // what counts is Shift at the press
  f.move_to(106, 110);
  f.button(MouseButton::Left, false);
  EXPECT_EQ(f.app.pan_delta, (std::array<double, 2>{0, 8}));
  EXPECT_EQ(f.app.look_delta, (std::array<double, 2>{0, 0}));
  f.button(MouseButton::Left, true);  // a Shift click
  f.button(MouseButton::Left, false);
  EXPECT_TRUE(f.app.pending_pick) << "Shift was not held at this press";
}

TEST(WindowEvents, RightAndMiddleDragsMoveFromTheFirstPixelUnlessTheInterfaceHasThem) {
  AppFixture f;
  f.button(MouseButton::Right, true);
  f.move_to(1, 0);
  f.button(MouseButton::Right, false);
  f.button(MouseButton::Middle, true);
  f.move_to(1, 2);
  f.button(MouseButton::Middle, false);
  f.move_to(50, 50);  // no button: nothing
  EXPECT_EQ(f.app.orbit_delta, (std::array<double, 2>{1, 0}));
  EXPECT_EQ(f.app.pan_delta, (std::array<double, 2>{0, 2}));

  // A press while a panel is open belongs to the interface for its whole
  // drag, even once the panel has closed.
  f.app.sim.menu_open = true;
  f.button(MouseButton::Right, true);
  f.app.sim.menu_open = false;
  f.move_to(60, 60);
  f.button(MouseButton::Right, false);
  f.app.sim.pointer_over_ui = true;
  f.button(MouseButton::Middle, true);
  f.move_to(70, 70);
  f.button(MouseButton::Left, true);
  f.move_to(90, 90);
  f.button(MouseButton::Left, false);
  EXPECT_EQ(f.app.orbit_delta, (std::array<double, 2>{1, 0}));
  EXPECT_EQ(f.app.pan_delta, (std::array<double, 2>{0, 2}));
  EXPECT_EQ(f.app.look_delta, (std::array<double, 2>{0, 0}));
  EXPECT_FALSE(f.app.pending_pick);
}

TEST(WindowEvents, ClicksBecomePicksAndDoubleClicksPair) {
  AppFixture f;
  auto click = [&](double x, double y, double release_dx = 0) {
    f.move_to(x, y);
    f.button(MouseButton::Left, true);
    f.move_to(x + release_dx, y);
    f.button(MouseButton::Left, false);
  };
  click(200, 100, 4);  // 4 px of travel is still a click, picked where it was pressed
  ASSERT_TRUE(f.app.pending_pick);
  EXPECT_EQ(f.app.pending_pick->position, (std::array<double, 2>{200, 100}));
  EXPECT_FALSE(f.app.pending_pick->double_click);

  f.clock.advance(0.3);
  click(205, 100);  // released 1 px from the first release, 0.3 s later
  ASSERT_TRUE(f.app.pending_pick);
  EXPECT_TRUE(f.app.pending_pick->double_click);
  EXPECT_EQ(f.app.pending_pick->position, (std::array<double, 2>{205, 100}));

  f.clock.advance(0.1);
  click(205, 100);  // right after a double click: a single click again
  EXPECT_FALSE(f.app.pending_pick->double_click);
  f.clock.advance(0.4);
  click(205, 100);  // 0.4 s is too slow
  EXPECT_FALSE(f.app.pending_pick->double_click);
  f.clock.advance(0.1);
  click(213, 100);  // 8 px is too far
  EXPECT_FALSE(f.app.pending_pick->double_click);

  // Nothing picks while a panel is open or the pointer is over the interface,
  // also when the panel opened only during the press.
  for (int c = 0; c < 3; ++c) {
    f.app.pending_pick.reset();
    f.button(MouseButton::Left, true);
    if (c == 0) f.app.sim.menu_open = true;
    if (c == 1) f.app.sim.search_text = "";
    if (c == 2) f.app.sim.pointer_over_ui = true;
    f.button(MouseButton::Left, false);
    EXPECT_FALSE(f.app.pending_pick) << c;
    f.app.sim.menu_open = false;
    f.app.sim.search_text.reset();
    f.app.sim.pointer_over_ui = false;
  }
}

TEST(WindowEvents, DoubleClickTest) {
  const Instant t0 = Instant{} + std::chrono::seconds(10);
  const std::optional<Click> last = Click{t0, {10, 10}};
  EXPECT_FALSE(is_double_click(std::nullopt, t0, {10, 10}));
  EXPECT_TRUE(is_double_click(last, t0 + std::chrono::milliseconds(399), {15, 15}));
  EXPECT_FALSE(is_double_click(last, t0 + std::chrono::milliseconds(400), {10, 10}));
  EXPECT_FALSE(is_double_click(last, t0, {18, 10}));
  // A clock that went back counts as no time at all.
  EXPECT_TRUE(is_double_click(last, t0 - std::chrono::seconds(5), {10, 10}));
}

TEST(WindowEvents, AQuickClickBetweenTwoFramesStillActsOnTheInterface) {
  AppFixture f;
  // A settings slider across a 1000 px row at y 180..220, scale 1: its track
  // starts at 1000 - 0.38 x 1000 - 90 = 530 and is 380 long, so a press at
  // x 625 sets a quarter of the range.
  double value = 0.0;
  auto slider = [&value](const UiInput& in) {
    UiDrawList list;
    UiContext ctx{list, in, std::nullopt, 1.0f};
    slider_row(ctx, 0, 180, 1000, 40, "Value", value, 0.0, 1.0, false, [](double v) { return std::to_string(v); });
  };
  f.move_to(625, 200);
  f.button(MouseButton::Left, true);
  f.move_to(627, 200);
  f.button(MouseButton::Left, false);
  f.move_to(900, 400);  // the pointer moves on before the frame comes
  const UiInput quick = take_ui_input(f.app);
  EXPECT_TRUE(quick.pressed);
  EXPECT_TRUE(quick.held) << "the frame never saw the button down";
  EXPECT_EQ(quick.x, 625.0f) << "the click counts where it went down";
  EXPECT_EQ(quick.y, 200.0f);
  slider(quick);
  EXPECT_DOUBLE_EQ(value, 0.25);

  // The next frame sees neither, and the pointer where it is.
  const UiInput after = take_ui_input(f.app);
  EXPECT_FALSE(after.pressed || after.held);
  EXPECT_EQ(after.x, 900.0f);
  EXPECT_EQ(after.y, 400.0f);

  // A press still down when the frame comes: pressed in one frame, held
  // until the release, at the pointer's place.
  f.move_to(720, 200);
  f.button(MouseButton::Left, true);
  f.move_to(739, 200);
  const UiInput down = take_ui_input(f.app);
  EXPECT_TRUE(down.pressed && down.held);
  EXPECT_EQ(down.x, 739.0f);
  slider(down);
  EXPECT_NEAR(value, 0.55, 1e-6);  // (739 - 530) / 380
  const UiInput still = take_ui_input(f.app);
  EXPECT_FALSE(still.pressed);
  EXPECT_TRUE(still.held);
  f.button(MouseButton::Left, false);
  EXPECT_FALSE(take_ui_input(f.app).held);
}

TEST(WindowEvents, WheelLinesAndPixels) {
  AppFixture f;
  f.send(Wheel{Wheel::Unit::Lines, 2.0});
  f.send(Wheel{Wheel::Unit::Pixels, -30.0});
  EXPECT_DOUBLE_EQ(f.app.wheel, 1.5);
}

TEST(WindowEvents, FocusLossForgetsEverythingInFlight) {
  AppFixture f;
  f.press(Key::KeyW);
  f.press(Key::ControlLeft);
  f.button(MouseButton::Left, true);
  f.button(MouseButton::Right, true);
  f.button(MouseButton::Middle, true);
  f.move_to(40, 30);
  f.send(Wheel{Wheel::Unit::Lines, 1.0});
  f.app.pending_pick = PendingPick{};
  f.app.last_click = Click{f.clock.now(), {}};
  f.send(FocusLost{});
  EXPECT_TRUE(f.app.pressed_keys.empty());
  EXPECT_FALSE(f.app.ctrl || f.app.left_down || f.app.right_down || f.app.middle_down || f.app.new_left_press);
  EXPECT_EQ(f.app.look_delta, (std::array<double, 2>{0, 0}));
  EXPECT_EQ(f.app.orbit_delta, (std::array<double, 2>{0, 0}));
  EXPECT_EQ(f.app.pan_delta, (std::array<double, 2>{0, 0}));
  EXPECT_EQ(f.app.wheel, 0.0);
  EXPECT_EQ(f.app.drag_distance, 0.0);
  EXPECT_FALSE(f.app.pending_pick || f.app.last_click);
  // Nothing moves after focus returns until a new press.
  f.send(FocusGained{});
  f.move_to(80, 80);
  EXPECT_EQ(f.app.orbit_delta, (std::array<double, 2>{0, 0}));
}

TEST(WindowEvents, ClosingSavesTheSettingsExceptInTheRenderTest) {
  test::TempDir dir;
  test::ScopedEnv appdata("APPDATA", dir.path().string());
  {
    AppFixture f;
    f.app.sim.settings.fov = 75.0;
    f.send(CloseRequested{});
    EXPECT_TRUE(f.shell.exited);
    EXPECT_FALSE(f.app.error);
    EXPECT_NE(test::read_text(settings_path()).find("fov = 75\n"), std::string::npos);
  }
  std::filesystem::remove(settings_path());
  // Ended before its report was written, the render test has failed: by a
  // close of its window, or stopped from outside by a termination signal.
  struct Case {
    bool signalled;
    const char* error;
  };
  const Case cases[] = {
      {false, "The render test window was closed before the report was written"},
      {true, "The render test was stopped by a termination signal before the report was written"},
  };
  for (const Case& c : cases) {
    AppFixture f(dir / "r.json");
    f.send(CloseRequested{c.signalled});
    EXPECT_TRUE(f.shell.exited);
    EXPECT_EQ(f.app.error, c.error);
    EXPECT_EQ(f.app.quit_signalled, c.signalled);
    EXPECT_FALSE(std::filesystem::exists(settings_path()));
  }
}

// The renderer's set-up holds on for seconds (the driver's compiles) and the
// program is asked to quit meanwhile: the handler does as a close does (the
// window hidden, the settings saved, the loop ended) without waiting for the
// set-up, which it lets go; no error, no renderer, nothing shown. A render
// test stopped so by a termination signal says that it was stopped.
TEST(WindowEvents, AQuitDuringTheRenderersSetUpClosesWithoutWaitingForIt) {
  test::TempDir dir;
  test::ScopedEnv appdata("APPDATA", dir.path().string());
  for (const bool render_test : {false, true}) {
    SCOPED_TRACE(render_test ? "render test" : "normal start");
    std::promise<void> release;
    AppServices services;
    services.make_renderer = [held = release.get_future().share()](render::WindowHandle) -> Result<render::Renderer> {
      held.wait_for(std::chrono::seconds(5));
      return fail("the set-up was waited for");
    };
    std::optional<platform::Path> report;
    if (render_test) report = dir / "r.json";
    AppFixture f(report, test::SimFixture::quiet_settings(), services);
    f.app.sim.settings.fov = 75.0;
    f.shell.quit = CloseRequested{true};
    f.send(Resumed{});
    release.set_value();
    EXPECT_TRUE(f.shell.exited);
    EXPECT_EQ(f.shell.hidden, 1);
    EXPECT_FALSE(f.app.renderer);
    EXPECT_TRUE(renderer_setup_let_go());
    if (render_test) {
      EXPECT_EQ(f.app.error, "The render test was stopped by a termination signal before the report was written");
    } else {
      EXPECT_FALSE(f.app.error);
      EXPECT_NE(test::read_text(settings_path()).find("fov = 75\n"), std::string::npos);
    }
    f.send(IdleTick{});
    EXPECT_EQ(f.shell.shown, 0);
  }
}

TEST(WindowEvents, ResumeOpensTheWindowOrEndsWithItsFailure) {
  {
    AppFixture f;
    f.app.sim.settings.fullscreen = true;
    f.shell.window_error = "no display";
    f.send(Resumed{});
    ASSERT_EQ(f.shell.windows.size(), 1u);
    const WindowAttributes& a = f.shell.windows[0];
    EXPECT_EQ(a.title, "Orvessa 0.8.0");
    EXPECT_EQ(a.width, 1600u);
    EXPECT_EQ(a.height, 900u);
    EXPECT_EQ(a.min_width, 800u);
    EXPECT_EQ(a.min_height, 500u);
    EXPECT_TRUE(a.fullscreen);
    const render::GalaxySprite icon = render::make_galaxy_sprite();
    EXPECT_EQ(a.icon_size, 64u);
    EXPECT_TRUE(std::equal(a.icon_rgba.begin(), a.icon_rgba.end(), icon.begin(), icon.end()));
    EXPECT_EQ(f.app.error, "window: no display");
    EXPECT_TRUE(f.shell.exited);
    EXPECT_FALSE(f.app.renderer);
  }
  {
    // The renderer's own text ends the loop, and the window is never shown.
    AppServices services;
    services.make_renderer = [](render::WindowHandle) -> Result<render::Renderer> {
      return fail("No compatible GPU adapter found (Vulkan or DirectX 12 required)");
    };
    test::TempDir dir;
    AppFixture f(dir / "r.json", test::SimFixture::quiet_settings(), services);
    f.send(Resumed{});
    const WindowAttributes& a = f.shell.windows.at(0);
    EXPECT_EQ(a.width, 320u);
    EXPECT_EQ(a.height, 180u);
    EXPECT_EQ(a.min_width, 1u);
    EXPECT_EQ(a.min_height, 1u);
    EXPECT_EQ(f.app.error, "No compatible GPU adapter found (Vulkan or DirectX 12 required)");
    EXPECT_TRUE(f.shell.exited);
    f.send(IdleTick{});
    EXPECT_EQ(f.shell.shown, 0);
  }
}

TEST(WindowEvents, BeforeTheRendererFramesOnlyGatherInput) {
  AppFixture f;
  const double time = f.app.sim.time;
  f.button(MouseButton::Right, true);
  f.move_to(10, 0);
  f.send(Wheel{Wheel::Unit::Lines, 3.0});
  f.send(IdleTick{});
  f.send(RedrawRequested{});
  EXPECT_EQ(f.app.sim.time, time) << "the simulation does not run without a renderer";
  EXPECT_EQ(f.app.orbit_delta, (std::array<double, 2>{0, 0})) << "this frame's drag is dropped";
  EXPECT_EQ(f.app.wheel, 3.0) << "the wheel waits for the first real frame";
  EXPECT_EQ(f.shell.shown, 0);
  EXPECT_EQ(f.shell.redraws, 0);
}

}  // namespace
}  // namespace orvessa::app
