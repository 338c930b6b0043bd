// The sky seen from the galactic centre, where the diffuse light of the bulge
// is hundreds of times that near the Sun: a refresh there holds its
// brightest part under the ceiling, so that with the black-hole rule's sky
// gain of 0.7 the picture is bright but not white. And the way there, as the
// simulation draws it with the stars the streamer resolves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <vector>

#include "app/redraw.h"
#include "astro/star_streamer.h"
#include "render/galaxy_cube.h"
#include "render/renderer.h"
#include "render/scene_camera.h"
#include "render/sky_test_support.h"
#include "sim/frame_update.h"
#include "sim/sim_fixture.h"

namespace orvessa::render {
namespace {

class GalacticCentre : public test::SharedRenderer {};

struct Measure {
  double mean = 0.0;  // of all bytes, 0 to 255
  uint8_t most = 0;
  uint8_t least = 255;
};
Measure measure(const Screenshot& s) {
  Measure m;
  for (uint8_t b : s.rgb) {
    m.mean += b;
    m.most = std::max(m.most, b);
    m.least = std::min(m.least, b);
  }
  m.mean /= static_cast<double>(s.rgb.size());
  return m;
}

// The cube drawn from the centre at the default Milky Way brightness (0.003),
// then the sky looked at along the bar (+X) and towards the pole (+Y), tone
// mapped by the default curve. Held down, the view along the bar has a mean
// byte of 201 and a brightest of 239 (towards the pole 143 and 181); without
// the ceiling it was near white: mean 239, brightest 254.
TEST_F(GalacticCentre, TheSkyIsBrightButNotWhite) {
  Renderer& r = renderer();
  RenderFrame f;
  f.cube_res = 64;
  f.galaxy_steps = 128.0f;
  f.milky_way_brightness = 0.003f;
  f.sky_camera = {0.0f, 0.0f, 0.0f, 25.0f};
  f.sky_restart = true;
  r.render_frame(f);
  f.sky_restart = false;
  while (r.faces_done < CUBE_FACES) r.render_frame(f);
  EXPECT_LT(r.sky_scale, 0.5f) << "the refresh was held down";

  for (const test::V3 forward : {test::V3{1, 0, 0}, test::V3{0, 1, 0}}) {
    RenderFrame look;
    look.globals = test::camera_globals(forward, forward[1] > 0.5f ? test::V3{0, 0, 1} : test::V3{0, 1, 0}, 1.2f,
                                        WIDTH, HEIGHT);
    look.globals.params[2] = 0.7f;  // the black-hole rule's sky gain
    const Measure bright = measure(test::still_frame(r, look));
    EXPECT_GT(bright.mean, 90.0) << "bright, towards " << forward[0] << ", " << forward[1];
    EXPECT_LT(bright.mean, 225.0) << "not white";
    EXPECT_LT(bright.most, 250) << "nothing clipped";
    EXPECT_GT(bright.most - bright.least, 20) << "structure shows";

    // -8 EV on the sky gain darkens the sky to near black.
    look.globals.params[2] = 0.7f / 256.0f;
    EXPECT_LT(measure(test::still_frame(r, look)).mean, bright.mean / 4.0) << "-8 EV";
  }
}

constexpr uint32_t WAY_WIDTH = 400, WAY_HEIGHT = 240;

// One renderer of a window-like size for the places on the way.
class WayToTheCentre : public ::testing::Test {
 protected:
  void SetUp() override {
    if (shared()) return;
    ORV_NEED(test::load_gpu_library(), "The GPU library");
    Result<Renderer> made = Renderer::create_offscreen({WAY_WIDTH, WAY_HEIGHT, gpu::WGPUTextureFormat::RGBA8UnormSrgb});
    ORV_NEED(made, "A GPU renderer");
    shared().emplace(std::move(*made));
  }
  static void TearDownTestSuite() { shared().reset(); }
  static Renderer& renderer() { return *shared(); }

 private:
  static std::optional<Renderer>& shared() {
    static std::optional<Renderer> r;
    return r;
  }
};

struct Picture {
  Measure all;
  double white = 0.0;  // the part of the pixels with a channel of 250 or more
};

// The picture at `place` (galactocentric light-years) looking at the centre
// (along -z), as the program draws it: the streamer's stars for the place,
// eight seconds of frames for the eye to adapt and a whole sky refresh, on
// the default look with a quick sky; then once more with each exposure
// compensation of `biases` (EV), a second of frames after each.
std::vector<Picture> pictures_at(Renderer& r, const Vec3d& place, std::initializer_list<double> biases) {
  Settings settings = test::SimFixture::quiet_settings();
  settings.cube_res = 64;
  settings.galaxy_quality = 0;
  settings.lensing_quality = 0;
  test::SimFixture f(settings);
  Sim& sim = f.sim;
  sim.camera = cell_pos_from_light_years(place);
  sim.orientation = QUAT_IDENTITY;
  sim.render_size = {WAY_WIDTH, WAY_HEIGHT};
  sim.sky_restart = true;
  auto step = [&] { update_frame(sim, 0.1, {}, WAY_WIDTH, WAY_HEIGHT, 1.0f, {}); };
  step();
  const std::vector<StreamRequest> asked = f.sent();
  EXPECT_EQ(asked.size(), 1u);
  if (asked.empty()) return {};
  static const LuminousClassStats stats = build_luminous_class_stats();
  f.batches.send(build_star_batch(asked.back(), stats, nullptr));
  for (int i = 0; i < 80; ++i) step();
  EXPECT_GT(sim.resolved_stars->size(), 100000u) << "a crowded place";
  // The sky is drawn without the stars; they come with the pictures.
  sim.stars_changed = false;
  for (int i = 0; i < 20 && r.faces_done < CUBE_FACES; ++i) r.render_frame(app::fill_render_frame(sim, false));
  EXPECT_EQ(r.faces_done, CUBE_FACES);
  // The eye adapts to the sky now shown, as the redraw driver hands it over.
  sim.shown_sky = r.shown_sky;
  for (int i = 0; i < 30; ++i) step();
  sim.stars_changed = true;
  std::vector<Picture> out;
  for (double bias : biases) {
    sim.settings.exposure_bias = bias;
    for (int i = 0; i < 10; ++i) step();
    const Screenshot shot = test::still_frame(r, app::fill_render_frame(sim, false));
    Picture p;
    p.all = measure(shot);
    size_t white = 0;
    for (size_t i = 0; i + 2 < shot.rgb.size(); i += 3)
      white += std::max({shot.rgb[i], shot.rgb[i + 1], shot.rgb[i + 2]}) >= 250 ? 1 : 0;
    p.white = static_cast<double>(white) / static_cast<double>(shot.rgb.size() / 3);
    std::printf("at %.4g ly, %+.1f EV: mean %.1f, white %.4f, exposure %.4g, system %s\n", place[2], bias, p.all.mean,
                p.white, sim.exposure, sim.system ? sim.system->name.c_str() : "none");
    out.push_back(p);
  }
  return out;
}

// On the way to the centre the crowded stars and the bulge's light filled
// the window: 400 ly out a crowd of discs (mean 0.45 to 0.73 of white), 76 ly
// out blue and orange discs that eight presses of [ (-4 EV) left as bright,
// at 1,950 AU from Sagittarius A* its point a glow a third of the window
// wide. The eye adapts to what is on screen and crowded sprites stay points:
// the mean stays under 0.3 of white (about a quarter at this small size),
// little of the picture is white, and the exposure compensation darkens it.
TEST_F(WayToTheCentre, CrowdedPlacesAreNeitherWhiteNorCoveredInDiscs) {
  Renderer& r = renderer();
  struct Place {
    double z_ly;
    double bias;  // EV
  };
  const Place places[] = {{400.0, -2.0}, {76.0, -4.0}, {1950.0 * 1.495978707e11 / 9.4607304725808e15, -2.0}};
  for (const Place& place : places) {
    const std::vector<Picture> p = pictures_at(r, {0.0, 0.0, place.z_ly}, {0.0, place.bias});
    ASSERT_EQ(p.size(), 2u);
    EXPECT_GT(p[0].all.mean, 0.03 * 255) << place.z_ly << " ly: stars show";
    EXPECT_LT(p[0].all.mean, 0.3 * 255) << place.z_ly << " ly: not white";
    EXPECT_LT(p[0].white, 0.02) << place.z_ly << " ly: points, not discs";
    EXPECT_LT(p[1].all.mean, 0.7 * p[0].all.mean) << place.z_ly << " ly: " << place.bias << " EV darkens it";
  }
}

}  // namespace
}  // namespace orvessa::render
