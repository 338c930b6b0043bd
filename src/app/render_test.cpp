#include "app/render_test.h"

#include <algorithm>

#include "base/json.h"
#include "platform/files.h"
#include "platform/quit_signal.h"
#include "render/renderer.h"

namespace orvessa::app {

namespace {
// Frames presented before a read-back is asked for, so the test sees a steady
// picture and not the first frame after set-up.
constexpr uint64_t WARM_UP_FRAMES = 12;
// Bytes this close together are one flat colour.
constexpr int BLANK_SPREAD = 8;
}  // namespace

bool render_test_ready(const App& app) {
  if (!app.render_test_report || !app.renderer) return false;
  const render::Renderer& r = *app.renderer;
  return r.frames_presented >= WARM_UP_FRAMES && r.sky_complete();
}

bool is_blank_image(std::span<const uint8_t> rgb) {
  if (rgb.size() < 2) return true;
  const auto [lo, hi] = std::minmax_element(rgb.begin(), rgb.end());
  return int{*hi} - int{*lo} < BLANK_SPREAD;
}

std::string render_test_report_json(const std::string& adapter, uint64_t frames) {
  // An object's keys are written in sorted order, compactly.
  const Json doc = {{"adapter", adapter}, {"frames", frames},        {"passed", true},
                    {"pixels", "passed"}, {"sky_complete", true}, {"version", ORV_VERSION}};
  return doc.dump();
}

void finish_render_test(App& app, Shell& shell, const render::Screenshot& shot) {
  // A quit watcher that said the test was stopped would contradict the report.
  platform::claim_the_end();
  app.render_test_finished = true;
  if (is_blank_image(shot.rgb)) {
    app.error = RENDER_TEST_BLANK;
  } else {
    const std::string report = render_test_report_json(app.renderer->adapter_description, app.renderer->frames_presented);
    if (std::error_code e = platform::write_file(*app.render_test_report, report))
      app.error = "Render test report: " + e.message();
  }
  shell.exit();
}

}  // namespace orvessa::app
