#pragma once
// A scripted session in a real window under Xvfb: a temporary per-user
// folder (settings, data pack root and screenshots), the start-up state on
// the render test's cheap graphics in a window (not fullscreen), the SDL
// shell, and a clock the test steps by hand, driven through the event handler.
#include <memory>
#include <optional>

#include "app/app_fixture.h"
#include "app/run.h"
#include "app/sdl_shell.h"
#include "render/gpu_test_support.h"
#include "ui/ui_pass.h"

namespace orvessa::test {

struct WindowSession {
  TempDir dir;
  ScopedEnv appdata{"APPDATA", dir.path().string()};
  ScopedEnv localappdata{"LOCALAPPDATA", dir.path().string()};
  ScopedEnv profile{"USERPROFILE", dir.path().string()};
  ShellEnvironment shell_environment;
  SteppedClock clock;
  std::unique_ptr<app::SdlShell> shell;
  std::optional<app::App> app;

  WindowSession() = default;
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;
  ~WindowSession() {
    if (app) app->renderer.reset();  // before SDL ends with the shell
  }

  // Opens the window and draws until it shows; the reason when there is no
  // window or no renderer here.
  Status start() {
    Settings settings = SimFixture::quiet_settings();
    app::adjust_start_settings(settings, true);
    settings.fullscreen = false;
    SimFixture start(settings);
    Result<std::unique_ptr<app::SdlShell>> made = app::SdlShell::create();
    if (!made.ok()) return std::move(made).take_error();
    shell = std::move(*made);
    app::AppServices services;
    services.now = clock.reader();
    services.ui = ui_layer();
    app.emplace(std::move(start.sim), std::nullopt, std::move(services));
    send(app::Resumed{});
    if (!app->renderer) return fail(app->error.value_or("no renderer"));
    // While the window is hidden the idle ticks draw the frames; it shows once one is presented.
    for (int i = 0; i < 30 && !app->window_shown; ++i) {
      clock.advance(1.0 / 60.0);
      send(app::IdleTick{});
    }
    if (!app->window_shown) return fail("the window never showed");
    return {};
  }

  void send(const AppEvent& e) { app::dispatch_app_event(*app, *shell, e); }
  void key(Key k) {
    send(app::KeyEvent{k, true, false});
    send(app::KeyEvent{k, false, false});
  }
  void frame(double seconds = 1.0 / 60.0) {
    clock.advance(seconds);
    send(app::RedrawRequested{});
  }
};

}  // namespace orvessa::test
