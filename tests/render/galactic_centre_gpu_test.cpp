// The sky seen from the galactic centre, where the diffuse light of the bulge
// is hundreds of times that near the Sun: a refresh there holds its
// brightest part under the ceiling, so that with the black-hole rule's sky
// gain of 0.7 the picture is bright but not white.
#include <gtest/gtest.h>

#include <cmath>

#include "render/galaxy_cube.h"
#include "render/renderer.h"
#include "render/scene_camera.h"
#include "render/sky_test_support.h"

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

}  // namespace
}  // namespace orvessa::render
