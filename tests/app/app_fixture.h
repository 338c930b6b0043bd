#pragma once
// An App built as the start-up builds it, a window shell that only records
// what it is asked to do, and a clock the test steps by hand.
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "sim/sim_fixture.h"

namespace orvessa::test {

using app::AppEvent;
using app::Instant;
using app::Key;

// The shell's side of the conversation, written down.
struct FakeShell final : app::Shell {
  std::optional<std::string> window_error;  // create_window fails with this
  std::vector<app::WindowAttributes> windows;
  std::vector<bool> fullscreen_calls;
  std::optional<std::string> clipboard;
  int shown = 0;
  int hidden = 0;
  int raised = 0;
  int redraws = 0;
  bool exited = false;

  Result<render::WindowHandle> create_window(const app::WindowAttributes& a) override {
    windows.push_back(a);
    if (window_error) return fail(*window_error);
    render::WindowHandle h;
    h.width = a.width;
    h.height = a.height;
    created_size = {a.width, a.height};
    return h;
  }
  // The size show_window reports: the created window's when empty.
  std::optional<std::array<uint32_t, 2>> shown_size;
  std::array<uint32_t, 2> created_size{};
  std::optional<std::array<uint32_t, 2>> show_window() override {
    ++shown;
    return shown_size ? shown_size : std::optional(created_size);
  }
  void hide_window() override { ++hidden; }
  void raise_window() override { ++raised; }
  void request_redraw() override { ++redraws; }
  void set_fullscreen(bool on) override { fullscreen_calls.push_back(on); }
  Result<std::string> clipboard_text() override {
    if (!clipboard) return fail("the clipboard holds no text");
    return *clipboard;
  }
  Status set_clipboard_text(std::string_view text) override {
    clipboard = std::string(text);
    return {};
  }
  float scale_factor() override { return 1.0f; }
  void exit() override { exited = true; }
  std::optional<app::CloseRequested> quit;  // what quit_asked reports
  std::optional<app::CloseRequested> quit_asked() override { return quit; }
};

// A monotonic clock that moves only when told.
struct SteppedClock {
  std::shared_ptr<Instant> t = std::make_shared<Instant>(Instant{} + std::chrono::hours(1));
  std::function<Instant()> reader() const {
    return [t = t] { return *t; };
  }
  void advance(double seconds) {
    *t += std::chrono::duration_cast<app::Clock::duration>(std::chrono::duration<double>(seconds));
  }
  Instant now() const { return *t; }
};

struct AppFixture {
  SimFixture sim_fixture;  // keeps the streamer's ends of the channels
  SteppedClock clock;
  FakeShell shell;
  app::App app;

  explicit AppFixture(std::optional<platform::Path> render_test_report = std::nullopt,
                      Settings settings = SimFixture::quiet_settings(), app::AppServices services = {})
      : sim_fixture(std::move(settings)),
        app(std::move(sim_fixture.sim), std::move(render_test_report), with_clock(std::move(services), clock)) {}

  static app::AppServices with_clock(app::AppServices s, const SteppedClock& clock) {
    s.now = clock.reader();
    return s;
  }

  void send(const AppEvent& e) { app::dispatch_app_event(app, shell, e); }
  void press(Key k, bool repeat = false) { send(app::KeyEvent{k, true, repeat}); }
  void release(Key k) { send(app::KeyEvent{k, false, false}); }
  void move_to(double x, double y) { send(app::PointerMoved{x, y}); }
  void button(app::MouseButton b, bool pressed) { send(app::MouseButtonEvent{b, pressed}); }
};

}  // namespace orvessa::test
