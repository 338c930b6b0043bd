#pragma once
// An App with a renderer on the software GPU, offscreen in place of the
// window, on cheap graphics and a clock stepped by hand; and helpers for the
// files its writers leave.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/app_fixture.h"
#include "app/run.h"
#include "render/gpu_test_support.h"
#include "sim/targets.h"

namespace orvessa::test {

inline app::AppServices offscreen_services() {
  app::AppServices s;
  s.make_renderer = [](render::WindowHandle window) {
    return render::Renderer::create_offscreen({window.width, window.height});
  };
  return s;
}

inline Settings cheap_settings() {
  Settings s = SimFixture::quiet_settings();
  app::adjust_start_settings(s, true);  // the render test's quick sky and small targets
  s.check_updates = false;
  return s;
}

// An App whose renderer is ready, in normal mode unless a report path is given.
struct ReadyApp : AppFixture {
  explicit ReadyApp(std::optional<platform::Path> report = std::nullopt, Settings settings = cheap_settings(),
                    app::AppServices services = offscreen_services())
      : AppFixture(std::move(report), std::move(settings), std::move(services)) {}

  // False (the test then skips, or fails in CI) when there is no GPU.
  Status start() {
    if (Status lib = load_gpu_library(); !lib.ok()) return lib;
    send(app::Resumed{});
    if (!app.renderer) return fail(app.error.value_or("no renderer"));
    return {};
  }

  void frame(double seconds = 1.0 / 60.0) {
    clock.advance(seconds);
    send(app::RedrawRequested{});
  }

  Vec3d forward() const { return quat_rotate(app.sim.orientation, {0.0, 0.0, -1.0}); }
  double distance_to_earth() const {
    const std::optional<TargetPosition> earth = target_position(app.sim, *app.sim.selection);
    return vlength(position_delta(app.sim.camera, earth->position));
  }
};

// The size of our PNG file of a w x h image: signature, IHDR, one IDAT of
// stored deflate blocks of at most 65535 bytes, IEND.
inline size_t png_file_size(size_t w, size_t h) {
  const size_t data = (w * 3 + 1) * h;
  const size_t blocks = std::max<size_t>(1, (data + 65534) / 65535);
  return 8 + (12 + 13) + (12 + 2 + 5 * blocks + data + 4) + 12;
}

// Runs frames until the status line shows a text starting with `prefix`.
inline std::optional<std::string> frames_until_status(ReadyApp& f, std::string_view prefix) {
  for (int i = 0; i < 500; ++i) {
    if (f.app.sim.status.text && f.app.sim.status.text->starts_with(prefix)) return f.app.sim.status.text;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the writer thread's turn
    f.frame();
  }
  return std::nullopt;
}

}  // namespace orvessa::test
