#include "sim/body_draws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "astro/builtin_stars.h"
#include "astro/orbit.h"
#include "astro/universe_guard.h"
#include "data/data_pack.h"
#include "data/star_physics.h"
#include "sim/scene_assembly.h"
#include "sim/star_set.h"
#include "sim_fixture.h"
#include "test_system.h"

namespace orvessa {
namespace {

using test::put_system;
using test::test_body;
using test::test_root;

constexpr double PI = std::numbers::pi;
constexpr double AU = 1.495978707e11;

// A state looking along -z with settings as the user has them by default.
struct Scene : test::SimFixture {
  Scene() {
    sim.orientation = QUAT_IDENTITY;
    sim.fov = 60.0 * PI / 180.0;
    sim.render_size = {1280.0, 720.0};
    sim.exposure = 0.002;
    sim.exposure_bias = 0.0;
    sim.sky_gain = 1.0;
    sim.star_brightness = 1.0;
    DATA_PACK.clear();
  }
  test::UniverseGuard guard;  // the data pack comes back when the test ends

  const render::Body* record_of(float seed) {
    for (const render::Body& b : sim.body_draws) {
      if (b.info[2] == seed) return &b;
    }
    return nullptr;
  }
};

BodyRecord seeded(BodyRecord b, float seed) {
  b.appearance.seed = seed;
  return b;
}

void expect_vec(const render::Vec4f& got, std::array<double, 4> want, double tolerance, const char* what) {
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], tolerance * std::max(1.0, std::fabs(want[k]))) << what << "[" << k << "]";
}

// Every field of a lit planet's record, worked out from its geometry: a
// planet one AU from a Sun-like root, seen from 5 radii on the +z side.
TEST(BodyDraws, RecordOfALitPlanetFromItsGeometry) {
  Scene s;
  BodyRecord planet = test_body("Planet", SurfaceKind::EarthLike, 6.4e6);
  BodyAppearance& look = planet.appearance;
  look.seed = 0.37f;
  look.relief_m = 8000.0;
  look.colours = {Rgb{0.1f, 0.2f, 0.3f}, Rgb{0.4f, 0.5f, 0.6f}, Rgb{0.7f, 0.8f, 0.9f}};
  look.sea_level = 0.6f;
  look.cloud_coverage = 0.5f;
  look.cloud_colour = {0.9f, 0.95f, 1.0f};
  look.city_lights = 0.8f;
  look.ice_caps = 0.3f;
  look.craters = 0.2f;
  look.atmosphere = Atmosphere{100e3, 8e3, 1.2e3, {5.8e-6f, 13.5e-6f, 33.1e-6f}, 21e-6f, {0.9f, 0.9f, 0.9f}};
  look.ring = Ring{1.5 * 6.4e6, 2.5 * 6.4e6, 0.8f, {0.7f, 0.6f, 0.5f}};
  const Vec3d p = {AU, 0.0, 0.0};
  put_system(s.sim, {test_root(), planet}, {{}, p}, {AU, 0.0, 5.0 * 6.4e6});
  s.sim.time = 12345.0;
  build_body_draws(s.sim);
  ASSERT_EQ(s.sim.body_draws.size(), 2u) << "the root and the planet";
  const render::Body& b = s.sim.body_draws[1];  // the nearer one comes last

  const double r = 6.4e6, d = 5.0 * r;
  const double bound = 2.5 * 1.02;  // the ring reaches furthest
  const double pixel = 2.0 * std::tan(PI / 6.0) / 720.0;
  expect_vec(b.center, {0.0, 0.0, -1.0, d / (bound * r)}, 1e-6, "center");
  expect_vec(b.info, {bound, 3.0, 0.37, std::asin(0.2) / pixel}, 1e-6, "info");

  const BodyAxes axes = body_orientation(s.sim.system->bodies[1], 12345.0);
  const Vec3d to_camera = {0.0, 0.0, 5.0};  // radii
  const Vec3d to_sun = {-1.0, 0.0, 0.0};
  expect_vec(b.rot0, {axes.zero_longitude[0], axes.zero_longitude[1], axes.zero_longitude[2], 24.0}, 1e-6, "rot0");
  expect_vec(b.rot1, {axes.pole[0], axes.pole[1], axes.pole[2], 5.0}, 1e-6, "rot1");
  expect_vec(b.rot2, {axes.third[0], axes.third[1], axes.third[2], 12345.0}, 1e-6, "rot2");
  const Mat3d m = {axes.zero_longitude, axes.pole, axes.third};
  const Vec3d cam = mat_mul(m, to_camera), light = mat_mul(m, to_sun);
  expect_vec(b.cam, {cam[0], cam[1], cam[2], 8000.0 / r}, 1e-6, "cam");
  const double irradiance = 3.828e26 / (4.0 * PI * AU * AU);  // 1361 W/m^2
  expect_vec(b.light, {light[0], light[1], light[2], irradiance * 0.002}, 1e-6, "light");
  expect_vec(b.light_col, {1.0, 0.9, 0.8, 6.957e8 / AU}, 1e-6, "light_col");

  expect_vec(b.col0, {0.1, 0.2, 0.3, 0.6}, 1e-6, "col0");
  expect_vec(b.col1, {0.4, 0.5, 0.6, 0.5}, 1e-6, "col1");
  expect_vec(b.col2, {0.7, 0.8, 0.9, 0.3}, 1e-6, "col2");
  expect_vec(b.atmo0, {100e3 / r, 8e3 / r, 1.2e3 / r, 21e-6 * r}, 1e-6, "atmo0");
  expect_vec(b.atmo1, {5.8e-6 * r, 13.5e-6 * r, 33.1e-6 * r, 0.8}, 1e-6, "atmo1");
  expect_vec(b.atmo2, {0.9, 0.9, 0.9, 0.2}, 1e-6, "atmo2");
  expect_vec(b.ring, {1.5, 2.5, 0.8, 1.0}, 1e-6, "ring");
  expect_vec(b.ring_col, {0.7, 0.6, 0.5, 0.6}, 1e-6, "ring_col");

  // Seen at a phase angle of 90 degrees: the Lambert phase law gives 1 / pi.
  const double flux = 0.04 * irradiance * 0.3 / PI / 3.4033978883049904e-7;
  const double m_excess = 2.5 * std::log10(flux / 0.064) + 8.0;
  const double brightness = 0.06 * (std::pow(10.0, 0.24 * m_excess) - 1.0);
  const double sigma = std::min(0.5 * std::log2(2.0 * brightness + 1.0) + 0.6, 8.0);
  expect_vec(b.extra, {0.0, 0.0, sigma, 0.0}, 1e-6, "extra");
  expect_vec(b.cloud_col, {0.9, 0.95, 1.0, brightness}, 1e-6, "cloud_col");
  expect_vec(b.occ0, {0, 0, 0, 0}, 0.0, "occ0");
  expect_vec(b.occ1, {0, 0, 0, 0}, 0.0, "occ1");

  // Clouds and lights switched off; an airless body keeps its lights and craters.
  s.sim.settings.clouds = false;
  s.sim.settings.city_lights = false;
  s.sim.system->bodies[1].appearance.atmosphere.reset();
  build_body_draws(s.sim);
  const render::Body& bare = s.sim.body_draws[1];
  EXPECT_EQ(bare.col1[3], 0.0f);
  expect_vec(bare.atmo0, {0, 0, 0, 0}, 0.0, "airless atmo0");
  expect_vec(bare.atmo1, {0, 0, 0, 0}, 0.0, "airless atmo1, lights off");
  expect_vec(bare.atmo2, {1, 1, 1, 0.2}, 1e-7, "airless atmo2");
}

TEST(BodyDraws, StarsAndBlackHoles) {
  Scene s;
  put_system(s.sim, {test_root()}, {{}}, {0.0, 0.0, 10.0 * 6.957e8});
  build_body_draws(s.sim);
  ASSERT_EQ(s.sim.body_draws.size(), 1u);
  const render::Body& star = s.sim.body_draws[0];
  const double t = 5772.0;
  expect_vec(star.extra, {5.670374e-8 * t * t * t * t / PI * 0.002, t, star.extra[2], 0.0}, 1e-6, "star extra");
  expect_vec(star.light, {0.0, 1.0, 0.0, 0.0}, 0.0, "star light");
  EXPECT_EQ(star.info[0], 3.0f) << "the glare reaches three radii";
  EXPECT_FLOAT_EQ(star.center[3], 10.0f / 3.0f);

  // A black hole with a disc from 3 to 14 Schwarzschild radii.
  const double rs = 62e3;
  BodyRecord hole = test_body("Hole", SurfaceKind::BlackHole, rs, std::nullopt);
  hole.luminosity_w = 1e30;
  hole.appearance.ring = Ring{3.0 * rs, 14.0 * rs, 1.0f, {1.0f, 1.0f, 1.0f}};
  put_system(s.sim, {hole}, {{}}, {0.0, 0.0, 100.0 * rs});
  const float steps[] = {160.0f, 280.0f, 450.0f, 800.0f};
  for (uint32_t q = 0; q < 4; ++q) {
    s.sim.settings.lensing_quality = q;
    build_body_draws(s.sim);
    ASSERT_EQ(s.sim.body_draws.size(), 1u);
    EXPECT_EQ(s.sim.body_draws[0].extra[1], steps[q]) << "lensing quality " << q;
  }
  const render::Body& b = s.sim.body_draws[0];
  const double disc = 1e30 / (2.0 * PI * PI * ((14 * rs) * (14 * rs) - (3 * rs) * (3 * rs)));
  EXPECT_NEAR(b.extra[0], disc * 0.002, 1e-6 * disc * 0.002);
  expect_vec(b.ring, {3.0, 14.0, 1.0, 1.0}, 1e-6, "disc");
  EXPECT_EQ(b.info[0], 30.0f);

  s.sim.system->bodies[0].appearance.ring.reset();
  build_body_draws(s.sim);
  EXPECT_EQ(s.sim.body_draws[0].extra[0], 0.0f) << "no disc, no disc light";
}

// Which bodies get a record: the root always; a body too small and faint to
// show, or behind the camera beyond four radii, none.
TEST(BodyDraws, CullingKeepsTheRootAndDropsWhatCannotShow) {
  Scene s;
  const double far = 1e5 * AU;  // the root is far below a pixel
  struct Case {
    const char* what;
    Vec3d from_camera;  // metres
    double radius;
    bool drawn;
  };
  const Case cases[] = {
      {"in front, large", {0.0, 0.0, -1e8}, 6e6, true},
      {"behind, 5 radii", {0.0, 0.0, 5.0 * 6e6}, 6e6, false},
      {"behind, 3.9 radii (the camera is close)", {0.0, 0.0, 3.9 * 6e6}, 6e6, true},
      {"beside, 5 radii, just in the forward half-space", {5.0 * 6e6, 0.0, -0.1}, 6e6, true},
      // forward . dir = -0.3 and -0.1 for the view axis -z: only the first lies past the back cone.
      {"behind and aside, 5 radii, forward . dir -0.3", {5.0 * 6e6 * std::sqrt(0.91), 0.0, 5.0 * 6e6 * 0.3}, 6e6, false},
      {"behind and aside, 5 radii, forward . dir -0.1", {5.0 * 6e6 * std::sqrt(0.99), 0.0, 5.0 * 6e6 * 0.1}, 6e6, true},
      {"in front, a tiny far pebble", {0.0, 0.0, -1e12}, 1.0, false},
  };
  std::vector<BodyRecord> bodies = {seeded(test_root(), 100.0f)};
  const Vec3d camera = {far, 0.0, 0.0};
  std::vector<Vec3d> positions = {{}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    bodies.push_back(seeded(test_body(cases[i].what, SurfaceKind::BarrenRock, cases[i].radius), static_cast<float>(i)));
    positions.push_back(vadd(camera, cases[i].from_camera));
  }
  put_system(s.sim, bodies, positions, camera);
  build_body_draws(s.sim);
  ASSERT_NE(s.record_of(100.0f), nullptr) << "the root";
  EXPECT_LT(s.record_of(100.0f)->info[3], 0.3f) << "below a pixel";
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(s.record_of(static_cast<float>(i)) != nullptr, cases[i].drawn) << cases[i].what;
  }
}

// The bounding sphere reaches the highest of the relief, the atmosphere's top
// and the ring: an airless smooth body gets 1, a body whose atmosphere rises
// above its relief gets the atmosphere's top (else its limb would be clipped).
TEST(BodyDraws, BoundReachesTheReliefTheAtmosphereOrTheRing) {
  const double r = 6.4e6;
  struct Case {
    const char* what;
    double relief_m, top_m, ring_outer;  // 0: none
    double bound;                        // in radii
  };
  const Case cases[] = {
      {"smooth and airless", 0.0, 0.0, 0.0, 1.0},
      {"relief only", 8000.0, 0.0, 0.0, 1.0 + 1.3 * 8000.0 / r},
      {"an atmosphere above the relief", 8000.0, 100e3, 0.0, 1.0 + 100e3 / r},
      {"relief above the atmosphere", 200e3, 100e3, 0.0, 1.0 + 1.3 * 200e3 / r},
      {"a ring beyond both", 8000.0, 100e3, 2.5 * r, 1.02 * 2.5},
  };
  for (const Case& c : cases) {
    Scene s;
    BodyRecord planet = seeded(test_body("Planet", SurfaceKind::EarthLike, r), 7.0f);
    planet.appearance.relief_m = c.relief_m;
    if (c.top_m > 0.0) planet.appearance.atmosphere = Atmosphere{c.top_m, 8e3, 1.2e3, {5.8e-6f, 13.5e-6f, 33.1e-6f}, 21e-6f, {1, 1, 1}};
    if (c.ring_outer > 0.0) planet.appearance.ring = Ring{1.5 * r, c.ring_outer, 0.8f, {1, 1, 1}};
    put_system(s.sim, {test_root(), planet}, {{}, {AU, 0.0, 0.0}}, {AU, 0.0, 10.0 * r});
    build_body_draws(s.sim);
    const render::Body* b = s.record_of(7.0f);
    ASSERT_NE(b, nullptr) << c.what;
    EXPECT_NEAR(b->info[0], c.bound, 1e-6 * c.bound) << c.what;
    EXPECT_NEAR(b->center[3], 10.0 / c.bound, 1e-6 * 10.0 / c.bound) << c.what;
  }
}

// Point brightness of a planet at full phase (the camera between it and the
// star): (R / d)^2 x irradiance x albedo, 0.3 for rocky kinds and 0.5 for the
// giants, on the star sprites' magnitude scale.
double sprite_brightness(double watts_per_m2) {
  const double excess = 2.5 * std::log10(watts_per_m2 / 3.4033978883049904e-7 / 0.064) + 8.0;
  return 0.06 * (std::pow(10.0, 0.24 * excess) - 1.0);
}

TEST(BodyDraws, PointBrightnessTakesTheAlbedoOfTheKind) {
  const double r = 7e7, d = 1e10;
  const double irradiance = test::SUN_LUMINOSITY_W / (4.0 * PI * AU * AU);
  const struct {
    SurfaceKind kind;
    double albedo;
  } cases[] = {{SurfaceKind::BarrenRock, 0.3}, {SurfaceKind::Lava, 0.3},     {SurfaceKind::Greenhouse, 0.3},
               {SurfaceKind::GasGiant, 0.5},   {SurfaceKind::IceGiant, 0.5}};
  for (const auto& c : cases) {
    Scene s;
    put_system(s.sim, {test_root(), seeded(test_body("P", c.kind, r), 3.0f)}, {{}, {AU, 0.0, 0.0}}, {AU - d, 0.0, 0.0});
    build_body_draws(s.sim);
    const render::Body* b = s.record_of(3.0f);
    ASSERT_NE(b, nullptr);
    const double want = sprite_brightness((r / d) * (r / d) * irradiance * c.albedo);
    EXPECT_NEAR(b->cloud_col[3], want, 1e-5 * want) << "kind " << static_cast<int>(c.kind);
  }
}

// Where the eye has adapted to more light than at 0.001 (sunlight twice
// Earth's), a point's brightness is taken down in proportion to the exposure
// after the star scale (on the flux it would dim only as its 0.6th power); at
// 0.001 and above it is as it was.
// The exposure compensation scales the point as it scales the star sprites,
// the floor of 0.05 on the sky gain included. A star's own light is not
// dimmed: seen from 37 AU its point is the same at either exposure.
TEST(BodyDraws, PointsFollowTheExposureBelowSunlightAndTheCompensation) {
  const double r = 7e7, d = 1e10;
  const double irradiance = test::SUN_LUMINOSITY_W / (4.0 * PI * AU * AU);
  const double watts = (r / d) * (r / d) * irradiance * 0.5;
  struct Case {
    double exposure, bias, sky_gain;
    double want;
  };
  const Case cases[] = {
      {0.002, 0.0, 1.0, sprite_brightness(watts)},
      {0.001, 0.0, 1.0, sprite_brightness(watts)},
      {2.5e-4, 0.0, 1.0, sprite_brightness(watts) / 4.0},
      {1e-6, 0.0, 1.0, sprite_brightness(watts) / 1000.0},
      {0.002, -2.0, 1.0, sprite_brightness(watts) / 4.0},
      {0.002, 1.0, 0.3, sprite_brightness(watts) * 0.3 * 2.0},
      {0.002, -3.0, 0.01, sprite_brightness(watts) * 0.05 / 8.0},  // below the floor
  };
  for (const Case& c : cases) {
    Scene s;
    s.sim.exposure = c.exposure;
    s.sim.exposure_bias = c.bias;
    s.sim.sky_gain = c.sky_gain;
    put_system(s.sim, {test_root(), seeded(test_body("P", SurfaceKind::GasGiant, r), 3.0f)}, {{}, {AU, 0.0, 0.0}},
               {AU - d, 0.0, 0.0});
    build_body_draws(s.sim);
    const render::Body* b = s.record_of(3.0f);
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->cloud_col[3], c.want, 1e-5 * c.want) << "exposure " << c.exposure << ", " << c.bias << " EV";
  }
  Scene star;
  put_system(star.sim, {seeded(test_root(), 1.0f)}, {{}}, {0.0, 0.0, 37.0 * AU});
  auto star_point = [&](double exposure) {
    star.sim.exposure = exposure;
    build_body_draws(star.sim);
    return star.sim.body_draws.at(0).cloud_col[3];
  };
  const float adapted_to_sunlight = star_point(0.002);
  EXPECT_GT(adapted_to_sunlight, 0.0f);
  EXPECT_EQ(star_point(1e-6), adapted_to_sunlight);
}

// The planets of Alpha Centauri A seen from where a trip to the star ends,
// 0.034 AU from it: the eye adapts to a light 1,300 times Earth's sunlight
// (exposure 1.46e-6) and the planets are lit as much more. With their flux
// taken down by the exposure's 685 before the star scale, the brightest was
// a glow of brightness 16.5 and spread 3.1 pixels at 600 pixels high (6.2 and
// 2.5 at 1080), 20 to 45 pixels wide on screen. With the brightness taken
// down it is 1.25 and 1.5 pixels (0.66 and 1.2): near Sirius's sprite at the
// least sky gain, 0.05 x 0.06 x (10^(0.24 x 9.46) - 1) = 0.55, a point at
// either window size.
TEST(BodyDraws, PlanetsBesideABrightStarArePoints) {
  const StarRecord star = place_star(BUILTIN_STARS[2], 2);
  ASSERT_EQ(std::string(BUILTIN_STARS[2].name), "Alpha Centauri A");
  for (const double height : {600.0, 1080.0}) {
    Scene s;
    s.sim.render_size = {height * 16.0 / 9.0, height};
    s.sim.system = instantiate_system_at(star, s.sim.time);
    s.sim.camera = s.sim.system->origin;
    add_metres(s.sim.camera, vscale({0.6, 0.1, 0.79}, 0.034 * AU / std::sqrt(0.6 * 0.6 + 0.1 * 0.1 + 0.79 * 0.79)));
    s.sim.exposure = exposure_target(s.sim).target;
    s.sim.sky_gain = std::pow(s.sim.exposure / 250.0, 0.35);
    ASSERT_NEAR(s.sim.exposure, 1.46e-6, 0.02e-6) << "adapted to the star";
    build_body_draws(s.sim);
    int points = 0;
    for (const render::Body& b : s.sim.body_draws) {
      if (b.info[1] == 0.0f || b.info[3] >= 0.7f) continue;  // the star; discs
      ++points;
      EXPECT_LT(b.cloud_col[3], 1.5f) << "seed " << b.info[2] << " at " << height << " pixels";
      EXPECT_LE(b.extra[2], 1.6f) << "seed " << b.info[2] << " at " << height << " pixels";
    }
    EXPECT_GE(points, 3);
  }
}

// Where the resolved stars are many a point is no wider than a star sprite
// may be there: the galactic core's 906,000 stars brighter than magnitude 8
// hold it to 0.774 pixels at 600 pixels in 60 degrees (crowded_sigma); a
// bright star seen from far is otherwise 8 pixels wide.
TEST(BodyDraws, PointsInACrowdedSkyStayNarrow) {
  Scene s;
  s.sim.render_size = {1000.0, 600.0};
  put_system(s.sim, {seeded(test_root(), 1.0f)}, {{}}, {0.0, 0.0, 100.0 * AU});
  build_body_draws(s.sim);
  ASSERT_EQ(s.sim.body_draws.size(), 1u);
  EXPECT_EQ(s.sim.body_draws[0].extra[2], 8.0f);
  const float open_brightness = s.sim.body_draws[0].cloud_col[3];
  s.sim.star_meter.bright_stars = 906000;
  build_body_draws(s.sim);
  EXPECT_NEAR(s.sim.body_draws[0].extra[2], 0.774074f, 1e-5f);
  EXPECT_EQ(s.sim.body_draws[0].cloud_col[3], open_brightness);
}

// A body far below a pixel is kept while its point is at least 0.003 bright:
// the radius for a wanted brightness comes from inverting the scale.
TEST(BodyDraws, FaintPointsBelowTheThresholdAreDropped) {
  const double d = 1e10;
  const double irradiance = test::SUN_LUMINOSITY_W / (4.0 * PI * AU * AU);
  for (const auto& [brightness, drawn] : {std::pair{0.002, false}, std::pair{0.0045, true}, std::pair{0.01, true}}) {
    const double excess = std::log10(brightness / 0.06 + 1.0) / 0.24;
    const double watts = 0.064 * std::pow(10.0, (excess - 8.0) / 2.5) * 3.4033978883049904e-7;
    const double r = d * std::sqrt(watts / (irradiance * 0.3));
    Scene s;
    put_system(s.sim, {test_root(), seeded(test_body("P", SurfaceKind::BarrenRock, r), 3.0f)}, {{}, {AU, 0.0, 0.0}},
               {AU - d, 0.0, 0.0});
    build_body_draws(s.sim);
    const render::Body* b = s.record_of(3.0f);
    ASSERT_EQ(b != nullptr, drawn) << "brightness " << brightness;
    if (b) {
      EXPECT_LT(b->info[3], 0.3f) << "far below a pixel";
      EXPECT_NEAR(b->cloud_col[3], brightness, 1e-4 * brightness);
    }
  }
}

// The eclipse search widens the cone by the star's apparent radius: a moon
// just outside the cone of the bodies' sizes, yet within it plus the star's
// radius, can still cover part of the star's disc.
TEST(BodyDraws, EclipseCandidatesReachPastTheConeByTheStarsRadius) {
  Scene s;
  const double r = 1e7, moon_r = 1e6, dm = 5e7;
  const double s_root = 6.957e8 / AU;
  const double cone = std::asin(moon_r / dm) + std::asin(r / dm);  // bound factor 1: smooth and airless
  const Vec3d p = {AU, 0.0, 0.0};
  std::vector<BodyRecord> bodies = {test_root(), seeded(test_body("Planet", SurfaceKind::BarrenRock, r), 50.0f)};
  std::vector<Vec3d> positions = {{}, p};
  const double inside = cone + 0.5 * s_root, outside = cone + 1.5 * s_root;
  for (double sep : {inside, outside}) {
    bodies.push_back(test_body("Moon", SurfaceKind::BarrenRock, moon_r, 1));
    positions.push_back(vadd(p, {-dm * std::cos(sep), dm * std::sin(sep), 0.0}));
  }
  put_system(s.sim, bodies, positions, {AU, 0.0, 3.0 * r});
  build_body_draws(s.sim);
  const render::Body* b = s.record_of(50.0f);
  ASSERT_NE(b, nullptr);
  const BodyAxes axes = body_orientation(s.sim.system->bodies[1], s.sim.time);
  const Mat3d m = {axes.zero_longitude, axes.pole, axes.third};
  const Vec3d c = mat_mul(m, vscale({-dm * std::cos(inside), dm * std::sin(inside), 0.0}, 1.0 / r));
  expect_vec(b->occ0, {c[0], c[1], c[2], moon_r / r}, 1e-6, "the moon within the widened cone");
  expect_vec(b->occ1, {0, 0, 0, 0}, 0.0, "the one beyond it");
}

TEST(BodyDraws, FarthestFirstWithTiesInListOrder) {
  Scene s;
  // The camera at the origin and whole-metre offsets: the equal distances are equal to the bit.
  std::vector<BodyRecord> bodies = {seeded(test_root(), 0.0f)};
  std::vector<Vec3d> positions = {{0.0, 0.0, -4e9}};
  const Vec3d places[] = {{0.0, 0.0, -3e9}, {0.0, 0.0, -1e9}, {3e9, 0.0, 0.0}, {0.0, -2e9, 0.0}, {0.0, 3e9, 0.0}};
  for (size_t i = 0; i < std::size(places); ++i) {
    bodies.push_back(seeded(test_body("P", SurfaceKind::GasGiant, 7e7), static_cast<float>(i + 1)));
    positions.push_back(places[i]);
  }
  put_system(s.sim, bodies, positions, {});
  build_body_draws(s.sim);
  std::vector<float> order;
  for (const render::Body& b : s.sim.body_draws) order.push_back(b.info[2]);
  EXPECT_EQ(order, (std::vector<float>{0.0f, 1.0f, 3.0f, 5.0f, 4.0f, 2.0f}));
}

// A planet lit from -x, its moons around it: only bodies toward the star and
// close enough to its line count, the two largest as seen from the planet
// first, equal ones in list order.
TEST(BodyDraws, EclipseOccludersOnTheSunlitSide) {
  Scene s;
  const double r = 1e7;
  const Vec3d p = {AU, 0.0, 0.0};
  struct Moon {
    const char* what;
    Vec3d offset;
    double radius;
  };
  const Moon moons[] = {
      {"small, toward the star", {-5e7, 0.0, 0.0}, 1e6},         // angular radius 0.02
      {"large, toward the star", {-6e7, 5e6, 0.0}, 2.4e6},       // about 0.04
      {"as small, toward the star, later", {-1e8, 0.0, 0.0}, 2e6},  // 0.02
      {"behind the planet", {5e7, 0.0, 0.0}, 5e6},
      {"square to the star's direction", {0.0, 5e7, 0.0}, 5e6},
      {"toward the star, far off the line", {-5e7, 4e8, 0.0}, 1e6},
  };
  std::vector<BodyRecord> bodies = {test_root(), seeded(test_body("Planet", SurfaceKind::BarrenRock, r), 50.0f)};
  std::vector<Vec3d> positions = {{}, p};
  for (const Moon& m : moons) {
    bodies.push_back(test_body(m.what, SurfaceKind::BarrenRock, m.radius, 1));
    positions.push_back(vadd(p, m.offset));
  }
  put_system(s.sim, bodies, positions, {AU, 0.0, 3.0 * r});
  build_body_draws(s.sim);
  const render::Body* b = s.record_of(50.0f);
  ASSERT_NE(b, nullptr);
  const BodyAxes axes = body_orientation(s.sim.system->bodies[1], s.sim.time);
  const Mat3d m = {axes.zero_longitude, axes.pole, axes.third};
  auto local = [&](const Moon& moon) {
    const Vec3d c = mat_mul(m, vscale(moon.offset, 1.0 / r));
    return std::array<double, 4>{c[0], c[1], c[2], moon.radius / r};
  };
  expect_vec(b->occ0, local(moons[1]), 1e-6, "the largest");
  expect_vec(b->occ1, local(moons[0]), 1e-6, "the first of two equal ones");

  s.sim.settings.eclipses = false;
  build_body_draws(s.sim);
  expect_vec(s.record_of(50.0f)->occ0, {0, 0, 0, 0}, 0.0, "eclipses off");
}

TEST(BodyDraws, DataPackMapsReplaceThePalette) {
  Scene s;
  auto pack = std::make_shared<DataPack>();
  pack->textures.resize(2);
  PackTexture& entry = pack->textures[1];
  entry.gain = 1.3f;
  entry.color = platform::Path("c.ovtx");
  entry.aux = platform::Path("a.ovtx");
  entry.clouds = platform::Path("k.ovtx");
  entry.ring = platform::Path("r.ovtx");
  DATA_PACK.store(pack);

  BodyRecord planet = seeded(test_body("Planet", SurfaceKind::GasGiant, 6e7), 1.0f);
  planet.appearance.map_slot = 1;
  planet.appearance.colours[0] = {0.2f, 0.3f, 0.4f};
  planet.appearance.sea_level = 0.25f;
  planet.appearance.ring = Ring{9e7, 1.4e8, 0.5f, {1.0f, 1.0f, 1.0f}};
  put_system(s.sim, {test_root(), planet}, {{}, {AU, 0.0, 0.0}}, {AU, 0.0, 5e8});
  build_body_draws(s.sim);
  const render::Body* b = s.record_of(1.0f);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->extra[3], 2.0f) << "slot + 1";
  expect_vec(b->col0, {1.3, 1.0, 1.0, 0.0}, 1e-6, "gain, clouds, water and lights");
  EXPECT_EQ(b->ring[3], 2.0f) << "the ring from the ring map";

  s.sim.settings.clouds = false;
  s.sim.settings.city_lights = false;
  build_body_draws(s.sim);
  expect_vec(s.record_of(1.0f)->col0, {1.3, 0.0, 0.5, 0.0}, 1e-6, "clouds and lights off");

  // A slot beyond the pack's list, and no pack at all: the palette.
  for (bool beyond : {true, false}) {
    s.sim.system->bodies[1].appearance.map_slot = beyond ? 2 : 1;
    if (!beyond) DATA_PACK.clear();
    build_body_draws(s.sim);
    const render::Body* plain = s.record_of(1.0f);
    EXPECT_EQ(plain->extra[3], 0.0f);
    expect_vec(plain->col0, {0.2, 0.3, 0.4, 0.25}, 1e-6, "palette colour 0 and sea level");
    EXPECT_EQ(plain->ring[3], 1.0f);
  }
}

// The star sprites' scale: magnitudes brighter than 8 from the flux in
// solar luminosities at a light-year, 0.064 being magnitude 0.
TEST(BodyDraws, PointImageOnTheStarSpriteScale) {
  // Four magnitudes above the limit (flux 0.064 x 10^-1.6): 0.06 (10^0.96 - 1).
  PointImage p = point_image(0.064 * std::pow(10.0, -1.6), 1.0, 1.0);
  EXPECT_NEAR(p.brightness, 0.06 * (9.120108 - 1.0), 1e-6);
  EXPECT_NEAR(p.sigma, 0.5 * std::log2(2.0 * p.brightness + 1.0) + 0.6, 1e-12);
  // The sky gain counts from 0.05 up; the spread stops at 8 pixels.
  EXPECT_NEAR(point_image(0.064 * std::pow(10.0, -1.6), 0.0, 2.0).brightness, 0.05 * 2.0 * 0.06 * 8.120108, 1e-6);
  EXPECT_EQ(point_image(1e12, 1.0, 1.0).sigma, 8.0);
  // At or below the limit, or without light: nothing, the narrowest spread.
  for (double flux : {0.064 * std::pow(10.0, -3.3), 0.0, -1.0, std::nan("")}) {
    const PointImage none = point_image(flux, 1.0, 1.0);
    EXPECT_EQ(none.brightness, 0.0) << flux;
    EXPECT_EQ(none.sigma, 0.5) << flux;
  }
}

// Near a pixel a point image holds no more than the light reaching the
// camera: a sprite of brightness b spreads 2 pi sigma^2 b over the image.
TEST(BodyDraws, APointNearAPixelHoldsNoMoreThanItsLight) {
  auto sigma_of = [](double b) { return std::min(0.5 * std::log2(2.0 * b + 1.0) + 0.6, 8.0); };
  auto held = [&](double b) { return 2.0 * PI * sigma_of(b) * sigma_of(b) * b; };
  // The brightness holding `light`, by fixed-point steps on b = light / (2 pi sigma(b)^2).
  auto holding = [&](double light) {
    double b = light;
    for (int k = 0; k < 200; ++k) b = light / (2.0 * PI * sigma_of(b) * sigma_of(b));
    return b;
  };
  const PointImage bright = point_image(1e4, 1.0, 1.0);  // a moon beside its planet: thousands on the star scale
  ASSERT_GT(bright.brightness, 1000.0);
  struct Case {
    double light, ang_px, want;  // want < 0: kept as it is
  };
  const Case cases[] = {
      {3.0, 1.05, holding(3.0)},                                        // the moon's light, one pixel across
      {3.0, 0.7, holding(3.0)},                                         // the limit in full from 0.7 pixels
      {3.0, 0.4, std::sqrt(bright.brightness * holding(3.0))},          // half way, in magnitudes
      {3.0, 0.1, -1.0},                                                 // far below a pixel: the star scale
      {3.0, 2.0, -1.0},                                                 // a disc: no point drawn
      {10.0 * held(bright.brightness), 1.0, -1.0},                      // more light than the sprite holds
      {5e5, 1.9, holding(5e5)},                                         // the Sun from 1.9 AU
  };
  for (const Case& c : cases) {
    const PointImage got = limit_point_image(bright, c.light, c.ang_px);
    const double want = c.want < 0.0 ? bright.brightness : c.want;
    EXPECT_NEAR(got.brightness, want, 1e-6 * want) << c.light << " at " << c.ang_px << " pixels";
    EXPECT_NEAR(got.sigma, sigma_of(want), 1e-9) << c.light << " at " << c.ang_px << " pixels";
  }
  EXPECT_LT(holding(3.0), 1.0) << "the moon is a faint point, not a glow";
  const PointImage none = limit_point_image({}, 3.0, 1.0);
  EXPECT_EQ(none.brightness, 0.0);
  EXPECT_EQ(none.sigma, 0.5);
}

}  // namespace
}  // namespace orvessa
