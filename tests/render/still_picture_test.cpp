// A still view's kept picture: which changes of the scene show (worked in
// pixels of a 50 degree view 700 pixels high), and how frames choose between
// drawing the scene at the moving size, drawing it whole, and showing the
// kept picture again.
#include "render/still_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "render/scene_camera.h"

namespace orvessa::render {
namespace {

constexpr double PI = 3.14159265358979;
constexpr uint32_t HEIGHT = 700;
// One pixel of the view, in radians: 2 tan(25 degrees) / 700.
const float PIXEL = static_cast<float>(2.0 * std::tan(25.0 * PI / 180.0) / HEIGHT);

Vec4f unit(float x, float y, float z, float w) {
  const float n = std::sqrt(x * x + y * y + z * z);
  return {x / n, y / n, z / n, w};
}

// `v` turned by `angle` radians about the unit axis `k`, keeping w.
Vec4f turn_about(const Vec4f& v, const std::array<float, 3>& k, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double kv = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
  const double x[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
  Vec4f out = v;
  for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(v[i] * c + x[i] * s + k[i] * kv * (1.0 - c));
  return out;
}

const std::array<float, 3> AXIS = {0.48f, 0.6f, 0.64f};  // a unit axis, at an angle to every field

// `v` turned by `angle` radians toward a direction at an angle to the axes.
Vec4f turn(const Vec4f& v, const std::array<float, 3>&, double angle) {
  const double k[3] = {v[1] * AXIS[2] - v[2] * AXIS[1], v[2] * AXIS[0] - v[0] * AXIS[2], v[0] * AXIS[1] - v[1] * AXIS[0]};
  const double n = std::sqrt(k[0] * k[0] + k[1] * k[1] + k[2] * k[2]);
  return turn_about(v, {float(k[0] / n), float(k[1] / n), float(k[2] / n)}, angle);
}

// A planet 180 pixels in radius (outer radius 1.02 of it), a moon seen as a
// point of 0.4 pixels, and an orbit line.
SceneKey scene() {
  SceneKey k;
  k.globals = test::camera_globals({0.2f, -0.1f, -1.0f}, {0, 1, 0}, static_cast<float>(50.0 * PI / 180.0), 1100,
                                   HEIGHT);
  k.globals.params = {1234.5f, 0.0021f, 0.35f, 1.7f};
  k.globals.cam_stars = {3.2f, -1.4f, 12.5f, -1.0f};
  Body planet{};
  planet.center = unit(0.3f, -0.2f, -0.93f, 3.4f);
  planet.info = {1.02f, 3.5f, 17.0f, 180.0f};
  planet.rot0 = turn_about({1, 0, 0, 10.56f}, AXIS, 0.7);
  planet.rot1 = turn_about({0, 1, 0, 3.4f}, AXIS, 0.7);
  planet.rot2 = turn_about({0, 0, 1, 51234.0f}, AXIS, 0.7);
  planet.cam = {1.2f, 2.9f, -1.8f, 0.0012f};
  planet.light = unit(0.6f, 0.3f, 0.74f, 0.8f);
  planet.light_col = {1.0f, 0.96f, 0.9f, 0.0046f};
  planet.col0 = {0.12f, 0.3f, 0.55f, 0.45f};
  planet.atmo0 = {1.02f, 0.0013f, 0.0002f, 0.3f};
  planet.extra = {0.0f, 0.0f, 0.6f, 2.0f};
  planet.cloud_col = {0.9f, 0.9f, 0.92f, 0.02f};
  Body moon{};
  moon.center = unit(-0.4f, 0.1f, -0.9f, 900.0f);
  moon.info = {1.0f, 1.5f, 23.0f, 0.4f};
  moon.rot0 = {1, 0, 0, 8e5f};
  moon.rot1 = {0, 1, 0, 900.0f};
  moon.rot2 = {0, 0, 1, 51234.0f};
  moon.cam = {0.0f, 0.0f, 900.0f, 0.0f};
  moon.light = unit(0.6f, 0.3f, 0.74f, 0.1f);
  moon.extra = {0.0f, 0.0f, 0.8f, 0.0f};
  moon.cloud_col = {0, 0, 0, 0.3f};
  k.bodies = {planet, moon};
  k.lines = {LIn{{1000.0f, 200.0f, -3000.0f, 0.0f}, {0.3f, 0.5f, 0.8f, 0.6f}}};
  k.surface_width = 1100;
  k.surface_height = HEIGHT;
  k.star_uploads = 3;
  return k;
}

// The first column of a matrix turned by `angle` radians.
void turn_column(Mat4f& m, double angle) {
  const Vec4f column = turn({m[0], m[1], m[2], m[3]}, AXIS, angle);
  for (int i = 0; i < 3; ++i) m[i] = column[i];
}

// A body radius (outer) of 180 x 1.02 pixels: a turn of its frame by this
// angle moves its surface by `px` pixels.
double planet_turn(double px) { return px / (180.0 * 1.02); }

TEST(StillPicture, AChangeShowsOnceItMovesThePictureByAQuarterOfAPixel) {
  struct Case {
    std::string what;
    std::function<void(SceneKey&)> change;
    bool shows;
  };
  const Case cases[] = {
      {"nothing", [](SceneKey&) {}, false},
      {"the planet's direction by 0.2 pixel", [](SceneKey& k) { k.bodies[0].center = turn(k.bodies[0].center, AXIS, 0.2 * PIXEL); }, false},
      {"the planet's direction by 0.3 pixel", [](SceneKey& k) { k.bodies[0].center = turn(k.bodies[0].center, AXIS, 0.3 * PIXEL); }, true},
      {"the point moon's by 0.4 pixel", [](SceneKey& k) { k.bodies[1].center = turn(k.bodies[1].center, AXIS, 0.4 * PIXEL); }, false},
      {"the point moon's by 0.6 pixel", [](SceneKey& k) { k.bodies[1].center = turn(k.bodies[1].center, AXIS, 0.6 * PIXEL); }, true},
      {"the planet spun by 0.2 pixel at its edge",
       [](SceneKey& k) {
         for (Vec4f* row : {&k.bodies[0].rot0, &k.bodies[0].rot1, &k.bodies[0].rot2}) *row = turn_about(*row, {0, 1, 0}, planet_turn(0.2));
       },
       false},
      {"the planet spun by 0.3 pixel at its edge",
       [](SceneKey& k) {
         for (Vec4f* row : {&k.bodies[0].rot0, &k.bodies[0].rot1, &k.bodies[0].rot2}) *row = turn_about(*row, {0, 1, 0}, planet_turn(0.3));
       },
       true},
      {"its light turned by 0.3 pixel at its edge", [](SceneKey& k) { k.bodies[0].light = turn(k.bodies[0].light, AXIS, planet_turn(0.3)); }, true},
      {"the camera seen from it turned by 0.3 pixel", [](SceneKey& k) { k.bodies[0].cam = turn(k.bodies[0].cam, AXIS, planet_turn(0.3)); }, true},
      // Its patterns drift 1.4e-5 radii a second of animation time.
      {"78 s of the planet's animation time", [](SceneKey& k) { k.bodies[0].rot2[3] += 78.0f; }, false},
      {"117 s of it", [](SceneKey& k) { k.bodies[0].rot2[3] += 117.0f; }, true},
      {"the planet 0.2 pixel larger", [](SceneKey& k) { k.bodies[0].info[3] += 0.2f; }, false},
      {"0.3 pixel larger", [](SceneKey& k) { k.bodies[0].info[3] += 0.3f; }, true},
      {"the exposure 0.04 % up", [](SceneKey& k) { k.globals.params[1] *= 1.0004f; }, false},
      {"0.06 % up", [](SceneKey& k) { k.globals.params[1] *= 1.0006f; }, true},
      {"the sky gain 0.06 % down", [](SceneKey& k) { k.globals.params[2] *= 0.9994f; }, true},
      {"a surface colour 0.1 % brighter", [](SceneKey& k) { k.bodies[0].col0[2] *= 1.001f; }, true},
      {"the moon's point 0.1 % brighter", [](SceneKey& k) { k.bodies[1].cloud_col[3] *= 1.001f; }, true},
      {"half a second of the scene's clock", [](SceneKey& k) { k.globals.params[0] += 0.5f; }, false},
      {"the camera 5e-6 ly among the stars", [](SceneKey& k) { k.globals.cam_stars[0] += 5e-6f; }, false},
      {"2e-5 ly", [](SceneKey& k) { k.globals.cam_stars[2] -= 2e-5f; }, true},
      {"the hidden star", [](SceneKey& k) { k.globals.cam_stars[3] = 4.0f; }, true},
      {"the view's projection turned by 0.2 pixel", [](SceneKey& k) { turn_column(k.globals.view_proj, 0.2 * PIXEL); }, false},
      {"by 0.3 pixel", [](SceneKey& k) { turn_column(k.globals.view_proj, 0.3 * PIXEL); }, true},
      {"a line vertex turned by 0.2 pixel", [](SceneKey& k) { k.lines[0].pos = turn(k.lines[0].pos, AXIS, 0.2 * PIXEL); }, false},
      {"by 0.3 pixel", [](SceneKey& k) { k.lines[0].pos = turn(k.lines[0].pos, AXIS, 0.3 * PIXEL); }, true},
      {"a line vertex in other units", [](SceneKey& k) { for (int i = 0; i < 3; ++i) k.lines[0].pos[i] *= 1000.0f; }, false},
      {"a value that becomes not a number", [](SceneKey& k) { k.bodies[0].atmo2[1] = std::numeric_limits<float>::quiet_NaN(); }, true},
      {"another star list", [](SceneKey& k) { ++k.star_uploads; }, true},
      {"more of the list's stars drawn", [](SceneKey& k) { ++k.stars_drawn; }, true},
      {"a new sky shown", [](SceneKey& k) { k.sky = &k; }, true},
      {"a planet map loaded", [](SceneKey& k) { ++k.maps_loaded; }, true},
      {"another vignette", [](SceneKey& k) { k.settings.vignette = 0.3f; }, true},
      {"another bloom", [](SceneKey& k) { k.bloom = 0.06f; }, true},
      {"a body more", [](SceneKey& k) { k.bodies.push_back(k.bodies[1]); }, true},
      {"another window size", [](SceneKey& k) { k.surface_width = 1101; }, true},
  };
  const SceneKey before = scene();
  for (const Case& c : cases) {
    SceneKey after = before;
    c.change(after);
    EXPECT_EQ(scene_differs(before, after), c.shows) << c.what;
  }
  // A value that is not a number on both sides is the same value.
  SceneKey nan = before;
  nan.bodies[0].atmo2[1] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(scene_differs(nan, nan));
}

// The scene's clock turns a black hole's accretion disc, 1.05 radians a
// second at its inner edge: a disc of 60 x 3 pixels moves 0.25 pixel in 1.3 ms.
TEST(StillPicture, TheScenesClockShowsOnlyWhereABlackHoleIsDrawn) {
  SceneKey before = scene();
  Body hole{};
  hole.center = unit(0.1f, 0.1f, -1.0f, 40.0f);
  hole.info = {3.0f, 10.5f, 5.0f, 60.0f};
  before.bodies.push_back(hole);
  for (const auto& [seconds, shows] : {std::pair{0.001f, false}, std::pair{0.0016f, true}, std::pair{0.5f, true}}) {
    SceneKey after = before;
    after.globals.params[0] += seconds;
    EXPECT_EQ(scene_differs(before, after), shows) << seconds << " s";
  }
}

TEST(StillPicture, FramesKeepAStillSceneAndDrawAChangingOneAtTheMovingSize) {
  const SceneKey a = scene();
  SceneKey small = a;  // below what shows
  small.globals.params[1] *= 1.0002f;
  SceneKey b = a;
  ++b.star_uploads;
  SceneKey c = b;
  c.bodies[0].col0[0] *= 1.01f;

  StillScene s;
  EXPECT_EQ(s.next(false, true, a), SceneDraw::Moving) << "the view moves";
  EXPECT_EQ(s.next(true, true, a), SceneDraw::Whole) << "still: drawn whole and kept";
  EXPECT_EQ(s.next(true, true, a), SceneDraw::Kept);
  EXPECT_EQ(s.next(true, true, small), SceneDraw::Kept) << "a change that does not show";
  EXPECT_EQ(s.next(true, true, b), SceneDraw::Whole) << "one change: drawn whole again";
  EXPECT_EQ(s.next(true, true, b), SceneDraw::Kept);
  EXPECT_EQ(s.next(true, true, c), SceneDraw::Moving) << "a second change within four frames: the scene moves";
  EXPECT_EQ(s.next(true, true, c), SceneDraw::Moving) << "two changes in the last four frames";
  EXPECT_EQ(s.next(true, true, c), SceneDraw::Whole) << "one: the change before has left the four frames";
  EXPECT_EQ(s.next(true, true, c), SceneDraw::Kept);
  EXPECT_EQ(s.next(false, true, c), SceneDraw::Moving);
  EXPECT_EQ(s.next(true, true, c), SceneDraw::Whole) << "a view that moved keeps no picture";

  StillScene unkept;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(unkept.next(true, false, a), SceneDraw::Whole) << "where no picture is kept";
}

}  // namespace
}  // namespace orvessa::render
