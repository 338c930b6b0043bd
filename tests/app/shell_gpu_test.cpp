// The SDL shell's own loop around a real hidden X11 window: the first resume
// opens the window and the renderer, frames run while the window is hidden,
// the window is shown, a screenshot taken from the window's surface is
// written and announced, and the menu's quit ends the loop. Every pass of the
// loop draws one frame, hidden, shown and in the render test. A window that
// starts fullscreen, on an X server without a window manager, covers the
// screen from its first frame, drawn while it is hidden, and its surface and
// the pointer positions follow the window as the X server has it, also when
// fullscreen is switched off and on again, without SDL asking for
// fullscreen. Showing the window takes in the X server's answer to it before
// the first frame.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <SDL.h>

#include "app/run.h"
#include "app/sdl_shell.h"
#include "render/gpu_test_support.h"
#include "sim/sim_fixture.h"

// Last: it brings Xlib's macros. The test asks the X server itself, over a
// connection of its own, where the window is, and types on its keyboard.
#include "support/program_run.h"
#include <X11/keysym.h>

namespace orvessa::app {
namespace {

// The test's own connection to the X server.
struct XServer {
  std::unique_ptr<Display, int (*)(Display*)> display{XOpenDisplay(nullptr), XCloseDisplay};

  std::array<int, 2> screen() const {
    return {DisplayWidth(display.get(), DefaultScreen(display.get())),
            DisplayHeight(display.get(), DefaultScreen(display.get()))};
  }
  // The window's client area on the screen: x, y, width, height.
  std::array<int, 4> rect(uint64_t window) const {
    XWindowAttributes a{};
    XGetWindowAttributes(display.get(), window, &a);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display.get(), window, a.root, 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
  }
  void move_pointer(int x, int y) const {
    XWarpPointer(display.get(), 0, DefaultRootWindow(display.get()), 0, 0, 0, 0, x, y);
    XFlush(display.get());
  }
};

// The interface pass of this test: asks for one screenshot once the window
// shows frames, and quits once the status line announces it (or gives up).
std::vector<UiAction> screenshot_then_quit(Sim& sim) {
  if (sim.frame_counter == 3) sim.screenshot_requested = true;
  if ((sim.status.text && sim.status.text->starts_with("Screenshot")) || sim.frame_counter > 3000)
    sim.quit_requested = true;
  return {};
}

TEST(SdlShellLoop, DrawsTheWindowSavesAScreenshotAndQuits) {
  ORV_NEED(test::x_display(), "An X server");
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  test::TempDir dir;
  test::ScopedEnv profile("USERPROFILE", dir.path().string());
  const test::ShellEnvironment shell_environment;

  Settings settings = test::SimFixture::quiet_settings();
  settings.render_scale = 0.25;
  settings.cube_res = 512;
  settings.galaxy_quality = 0;
  settings.fullscreen = false;
  test::SimFixture sim(settings);
  Result<std::unique_ptr<SdlShell>> shell = SdlShell::create();
  ASSERT_TRUE(shell.ok()) << shell.error();
  AppServices services;
  services.ui.draw_ui = screenshot_then_quit;
  App app(std::move(sim.sim), std::nullopt, std::move(services));
  (*shell)->run(app);

  ORV_NEED(app.error ? Status(fail(*app.error)) : Status(), "A renderer for the window");
  EXPECT_TRUE(app.window_shown);
  ASSERT_TRUE(app.sim.status.text);
  const std::string prefix = "Screenshot saved: ";
  ASSERT_TRUE(app.sim.status.text->starts_with(prefix)) << *app.sim.status.text;
  const std::filesystem::path shot = app.sim.status.text->substr(prefix.size());
  EXPECT_EQ(shot.parent_path(), dir / "Pictures" / "Orvessa");
  EXPECT_GT(std::filesystem::file_size(shot), 1600u * 900u * 3u) << "the whole window, 1600 x 900";
  app.renderer.reset();  // before SDL ends with the shell
}

// Passes of the loop one at a time: each draws exactly one frame. In the
// render test the window stays hidden throughout; otherwise it is shown after
// its first frame and frames then come from redraw requests.
void expect_one_frame_per_pass(bool render_test) {
  ORV_NEED(test::x_display(), "An X server");
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  test::TempDir dir;
  test::ScopedEnv profile("USERPROFILE", dir.path().string());
  const test::ShellEnvironment shell_environment;
  Settings settings = test::SimFixture::quiet_settings();
  adjust_start_settings(settings, true);  // cheap graphics in both modes
  test::SimFixture sim(settings);
  Result<std::unique_ptr<SdlShell>> shell = SdlShell::create();
  ASSERT_TRUE(shell.ok()) << shell.error();
  std::optional<platform::Path> report;
  if (render_test) report = dir / "report.json";
  App app(std::move(sim.sim), report, AppServices{});
  dispatch_app_event(app, **shell, Resumed{});
  ORV_NEED(app.renderer ? Status() : Status(fail(app.error.value_or("no renderer"))), "A renderer for the window");
  for (int pass = 0; pass < 40 && !(*shell)->exit_requested(); ++pass) {
    const uint64_t before = app.sim.frame_counter;
    const bool shown = app.window_shown;
    (*shell)->pass(app);
    if ((*shell)->exit_requested()) break;  // the render test may end within a pass
    EXPECT_EQ(app.sim.frame_counter - before, 1u) << "pass " << pass << (shown ? ", shown" : ", hidden");
  }
  EXPECT_EQ(app.window_shown, !render_test);
  app.renderer.reset();  // before SDL ends with the shell
}

TEST(SdlShellLoop, EveryPassDrawsOneFrame) { expect_one_frame_per_pass(false); }

template <size_t N>
std::string text(const std::array<int, N>& values) {
  std::string t;
  for (int v : values) t += (t.empty() ? "" : " ") + std::to_string(v);
  return t;
}

// Runs passes of the loop until `done` holds; the X server's answers arrive
// between passes. The limit only keeps a broken shell from hanging the test.
template <class Done>
bool passes_until(SdlShell& shell, App& app, Done done) {
  for (int pass = 0; pass < 300 && !shell.exit_requested(); ++pass) {
    if (done()) return true;
    shell.pass(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

TEST(SdlShellLoop, AFullscreenWindowItsSurfaceAndThePointerAgree) {
  ORV_NEED(test::x_display(), "An X server");
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  const XServer x;
  ASSERT_TRUE(x.display) << "the test's own connection to the X server";
  test::TempDir dir;
  test::ScopedEnv profile("USERPROFILE", dir.path().string());
  const test::ShellEnvironment shell_environment;
  Settings settings = test::SimFixture::quiet_settings();
  adjust_start_settings(settings, true);  // cheap graphics
  settings.fullscreen = true;             // the default start
  test::SimFixture sim(settings);
  Result<std::unique_ptr<SdlShell>> shell = SdlShell::create();
  ASSERT_TRUE(shell.ok()) << shell.error();
  App app(std::move(sim.sim), std::nullopt, AppServices{});
  dispatch_app_event(app, **shell, Resumed{});
  ORV_NEED(app.renderer ? Status() : Status(fail(app.error.value_or("no renderer"))), "A renderer for the window");
  const uint64_t window = app.renderer->window.xlib.window;
  const std::array<int, 2> screen = x.screen();
  const auto surface = [&] {
    return std::array<int, 2>{static_cast<int>(app.renderer->surface_config.width),
                              static_cast<int>(app.renderer->surface_config.height)};
  };
  const auto follows_window = [&] {
    const std::array<int, 4> r = x.rect(window);
    return surface() == std::array<int, 2>{r[2], r[3]};
  };
  // Hidden, the window has the size it is shown at already, so that the
  // frames drawn while it is hidden, whose pixels may reach the screen after
  // it is shown, fill it.
  ASSERT_FALSE(app.window_shown);
  EXPECT_EQ(surface(), screen) << "the hidden window's surface";
  EXPECT_TRUE(follows_window()) << "hidden window " << text(x.rect(window));

  // The pass that shows the window ends with the frame drawn into it, the
  // first one seen: it fills the screen, before the X server's report of the
  // new size has been read.
  for (int pass = 0; pass < 300 && !app.window_shown && !(*shell)->exit_requested(); ++pass) (*shell)->pass(app);
  ASSERT_TRUE(app.window_shown);
  EXPECT_EQ(surface(), screen) << "window " << text(x.rect(window));
  EXPECT_TRUE(follows_window()) << "window " << text(x.rect(window)) << ", surface " << text(surface());
  // Nobody here answers SDL's request for fullscreen, which SDL waits for in
  // round trips to the X server: the shell covers the screen itself instead.
  SDL_Window* const sdl_window = static_cast<SDL_Window*>(app.renderer->window.keep_alive.get());
  const auto sdl_asked = [&] { return (SDL_GetWindowFlags(sdl_window) & SDL_WINDOW_FULLSCREEN) != 0; };
  EXPECT_FALSE(sdl_asked());

  // Fullscreen, windowed (1600 x 900 as created), fullscreen again.
  for (const bool fullscreen : {true, false, true}) {
    SCOPED_TRACE(fullscreen ? "fullscreen" : "windowed");
    app.sim.settings.fullscreen = fullscreen;  // applied by the next frame, as F11 does
    const std::array<int, 4> wanted =
        fullscreen ? std::array<int, 4>{0, 0, screen[0], screen[1]} : std::array<int, 4>{-1, -1, 1600, 900};
    ASSERT_TRUE(passes_until(**shell, app, [&] {
      const std::array<int, 4> r = x.rect(window);
      return app.window_shown && r[2] == wanted[2] && r[3] == wanted[3] && (wanted[0] < 0 || r[0] == wanted[0]) &&
             (wanted[1] < 0 || r[1] == wanted[1]) && follows_window();
    })) << "window " << text(x.rect(window)) << ", surface " << text(surface());
    EXPECT_EQ(app.fullscreen_applied, fullscreen);
    EXPECT_FALSE(sdl_asked());

    // A point of the screen inside the window reaches the handler at its
    // place in the window, which is its place in the surface.
    const std::array<int, 4> r = x.rect(window);
    const std::array<int, 2> inside = {r[2] * 3 / 4, r[3] / 4};
    x.move_pointer(r[0] + inside[0], r[1] + inside[1]);
    const std::array<double, 2> expected = {static_cast<double>(inside[0]), static_cast<double>(inside[1])};
    EXPECT_TRUE(passes_until(**shell, app, [&] { return app.mouse == expected; }))
        << "pointer at " << app.mouse[0] << ", " << app.mouse[1] << "; wanted " << text(inside);
    EXPECT_TRUE(follows_window());
  }
  app.renderer.reset();  // before SDL ends with the shell
}
TEST(SdlShellLoop, EveryPassOfTheRenderTestDrawsOneFrame) { expect_one_frame_per_pass(true); }

// A key of the server's keyboard that no character is bound to.
int spare_keycode(Display* d) {
  int first = 0, last = 0, per = 0;
  XDisplayKeycodes(d, &first, &last);
  KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(first), last - first + 1, &per);
  int spare = 0;
  for (int k = last; k >= first && spare == 0; --k) {
    bool bound = false;
    for (int j = 0; j < per; ++j) bound = bound || map[(k - first) * per + j] != NoSymbol;
    if (!bound) spare = k;
  }
  XFree(map);
  return spare;
}

// Types each character as a typing tool does: on its own key when the
// keyboard layout has one, else bound to a spare key for the press and
// unbound right after, before the program reads its events.
void type_keys(Display* d, uint64_t window, int spare, std::initializer_list<KeySym> characters) {
  unsigned long time = 1000;
  for (const KeySym c : characters) {
    const int own = XKeysymToKeycode(d, c);
    const int keycode = own != 0 ? own : spare;
    if (own == 0) {
      KeySym bound[2] = {c, c};
      XChangeKeyboardMapping(d, keycode, 2, bound, 1);
      XSync(d, 0);
    }
    test::send_key(d, window, static_cast<unsigned>(keycode), time);
    time += 2;
    if (own != 0) continue;
    // The time a typing tool leaves between the press and unbinding the key.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    KeySym unbound[2] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(d, keycode, 2, unbound, 1);
    XSync(d, 0);
  }
}

// A shown window whose search box has the keyboard, and the test's own
// connection to the X server to type on it.
struct TypingWindow {
  XServer x;
  test::ShellEnvironment shell_environment;
  std::unique_ptr<SdlShell> shell;
  std::optional<App> app;
  std::optional<render::WindowHandle> handle;  // holds the window open
  uint64_t window = 0;

  // Nothing when the window is up; else what failed.
  std::optional<std::string> open() {
    if (!x.display) return "the test's own connection to the X server";
    Result<std::unique_ptr<SdlShell>> created = SdlShell::create();
    if (!created.ok()) return created.error();
    shell = std::move(*created);
    test::SimFixture sim;
    app.emplace(std::move(sim.sim), std::nullopt, AppServices{});
    WindowAttributes attributes;
    attributes.title = "typing";
    attributes.width = 320;
    attributes.height = 200;
    Result<render::WindowHandle> made = shell->create_window(attributes);
    if (!made.ok()) return made.error();
    handle = std::move(*made);
    window = handle->xlib.window;
    shell->show_window();
    app->sim.search_text = "";
    shell->pass(*app);
    return std::nullopt;
  }
  void passes(int n) {
    for (int i = 0; i < n; ++i) shell->pass(*app);
  }
};

// The window reads its events only after the characters' key has been
// unbound again, as a frame on the software driver keeps it from reading
// sooner: the search box still receives every character, in order, and the
// characters of the layout's own keys once.
TEST(SdlShellLoop, CharactersTypedOnAKeyUnboundBeforeTheShellReadsThemAreKept) {
  ORV_NEED(test::x_display(), "An X server");
  TypingWindow t;
  ASSERT_EQ(t.open(), std::nullopt);
  const int keycode = spare_keycode(t.x.display.get());
  ASSERT_NE(keycode, 0) << "a key without characters";

  // b, the space and s on their own keys; o with diaeresis, alpha, superscript
  // one and a right single quote on the spare key.
  type_keys(t.x.display.get(), t.window, keycode,
            {XK_b, XK_odiaeresis, XK_space, XK_Greek_alpha, XK_onesuperior, 0x1002019, XK_s});
  t.passes(5);
  EXPECT_EQ(t.app->sim.search_text, "b\u00f6 \u03b1\u00b9\u2019s");
}

// Keys that SDL types itself leave nothing behind in the watch, whether it
// heard of them before or after the shell passed them.
TEST(SdlShellLoop, TheKeyTextWatchKeepsNothingOfKeysSdlTyped) {
  ORV_NEED(test::x_display(), "An X server");
  TypingWindow t;
  ASSERT_EQ(t.open(), std::nullopt);
  for (int round = 0; round < 10; ++round) {
    type_keys(t.x.display.get(), t.window, 0,
              {XK_a, XK_b, XK_c, XK_d, XK_e, XK_f, XK_g, XK_h, XK_i, XK_j, XK_k, XK_l, XK_m,
               XK_n, XK_o, XK_p, XK_q, XK_r, XK_s, XK_t, XK_u, XK_v, XK_w, XK_x, XK_y, XK_z});
    t.passes(3);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the watch has heard of every press
  t.passes(3);
  EXPECT_TRUE(t.app->sim.search_text->starts_with("abcdefghijklmnopqrstuvwxyzabc")) << "SDL typed them";
  EXPECT_EQ(t.shell->key_texts_kept(), 0u) << "of 260 presses";
}

// A 96 x 64 window of a shell of its own, created hidden and then shown.
struct ShownWindow {
  std::unique_ptr<SdlShell> shell;
  render::WindowHandle handle;
};
Result<ShownWindow> show_small_window(const char* title) {
  Result<std::unique_ptr<SdlShell>> shell = SdlShell::create();
  if (!shell.ok()) return std::move(shell).take_error();
  WindowAttributes attributes;
  attributes.title = title;
  attributes.width = 96;
  attributes.height = 64;
  Result<render::WindowHandle> made = (*shell)->create_window(attributes);
  if (!made.ok()) return std::move(made).take_error();
  (*shell)->show_window();
  return ShownWindow{std::move(*shell), std::move(*made)};
}

// A window shown before anything is drawn into it is black, not whatever was
// on the screen there (here the root window, painted grey for the while).
TEST(SdlShellLoop, AWindowIsBlackUntilItsFirstFrame) {
  ORV_NEED(test::x_display(), "An X server");
  XServer x;
  ASSERT_TRUE(x.display);
  Display* d = x.display.get();
  const Window root = DefaultRootWindow(d);
  struct RootPainted {
    Display* d;
    Window root;
    ~RootPainted() {
      XSetWindowBackground(d, root, BlackPixel(d, DefaultScreen(d)));
      XClearWindow(d, root);
      XSync(d, 0);
    }
  } restore{d, root};
  XSetWindowBackground(d, root, 0x808080);
  XClearWindow(d, root);
  XSync(d, 0);
  const test::ShellEnvironment shell_environment;
  Result<ShownWindow> shown = show_small_window("black");
  ASSERT_TRUE(shown.ok()) << shown.error();
  XSync(x.display.get(), 0);
  XImage* image = XGetImage(x.display.get(), shown->handle.xlib.window, 0, 0, 96, 64, AllPlanes, ZPixmap);
  ASSERT_TRUE(image);
  unsigned long lit = 0;
  for (int py = 0; py < 64; ++py)
    for (int px = 0; px < 96; ++px) lit += (image->f.get_pixel(image, px, py) & 0xffffff) != 0 ? 1 : 0;
  image->f.destroy_image(image);
  EXPECT_EQ(lit, 0u) << "of 6,144 pixels";
}

// Showing the window also takes in what the X server answers to the showing,
// so that SDL's round trips for it come before the first frame shown rather
// than between that frame and the next.
TEST(SdlShellLoop, ShowingTheWindowTakesInTheServersAnswer) {
  ORV_NEED(test::x_display(), "An X server");
  const test::ShellEnvironment shell_environment;
  Result<ShownWindow> shown = show_small_window("shown");
  ASSERT_TRUE(shown.ok()) << shown.error();
  // Only peeked at: a read of SDL's events would take the server's answer in now.
  std::array<SDL_Event, 64> queued{};
  const int n = SDL_PeepEvents(queued.data(), static_cast<int>(queued.size()), SDL_PEEKEVENT, SDL_WINDOWEVENT,
                               SDL_WINDOWEVENT);
  bool exposed = false;
  for (int i = 0; i < n; ++i) exposed = exposed || queued[static_cast<size_t>(i)].window.event == SDL_WINDOWEVENT_EXPOSED;
  EXPECT_TRUE(exposed) << n << " window events queued";
}

}  // namespace
}  // namespace orvessa::app
