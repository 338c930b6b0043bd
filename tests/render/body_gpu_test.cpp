// The body pass on the software Vulkan driver: the "body" module compiles
// without a message and "bodies" without an error; the shader's functions on
// their worked cases; the terrain height against its CPU twin; the orbit
// lines' cut at the camera's plane; and bodies drawn from the simulation's
// own records where they should be, lit from the right side.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "astro/orbit.h"
#include "astro/terrain.h"
#include "render/body_setup.h"
#include "render/gpu/device.h"
#include "render/gpu/shader.h"
#include "render/pipelines.h"
#include "render/renderer.h"
#include "render/scene_camera.h"
#include "render/sky_setup.h"
#include "render/sky_test_support.h"
#include "sim/scene_assembly.h"
#include "sim/sim_fixture.h"
#include "sim/test_system.h"

namespace orvessa::render {
namespace {

using namespace gpu;
using F4 = std::array<float, 4>;

constexpr double AU = 1.495978707e11;
constexpr double PI = 3.14159265358979;

class BodySetUp : public test::SharedRenderer {};
class BodyShader : public test::SharedRenderer {};

std::span<const uint8_t> bytes_of(const Globals& g) { return {reinterpret_cast<const uint8_t*>(&g), sizeof g}; }

TEST_F(BodySetUp, ModuleCompilesCleanlyAndPipelineRaisesNoError) {
  Renderer& r = renderer();
  Result<Shader> shader = create_shader_module(r.instance, r.device, "body", module_source("body"));
  ASSERT_TRUE(shader.ok()) << shader.error();
  for (const ShaderMessage& message : shader->messages) ADD_FAILURE() << describe(message, "body");

  test::LogCapture log;
  for (WGPUErrorFilter filter : {WGPUErrorFilter::Validation, WGPUErrorFilter::OutOfMemory, WGPUErrorFilter::Internal}) {
    push_error_scope(r.device, filter);
  }
  create_body_objects(r);
  for (int i = 0; i < 3; ++i) {
    Result<std::optional<GpuError>> caught = pop_error_scope(r.instance, r.device);
    ASSERT_TRUE(caught.ok()) << caught.error();
    EXPECT_FALSE(caught->has_value()) << error_type_name((*caught)->type) << ": " << (*caught)->message;
  }
  EXPECT_TRUE(log.records().empty()) << log.records().front();
  EXPECT_TRUE(r.modules.body && r.pipelines.bodies);
}

// ---- The shader's functions on their worked cases ---------------------------------

// Runs `body` (WGSL statements ending in a return of a vec4<f32>, with the
// input as x) in the body module, with `globals` as the scene uniform.
Result<std::vector<F4>> probe_body(const Renderer& r, const std::string& body, const std::vector<F4>& inputs,
                                   const Globals& globals = {}) {
  const std::string wgsl = module_source("body") + "\nfn probe_f(x: vec4<f32>) -> vec4<f32> {\n" + body + "\n}\n";
  return test::run_float_probe(r, wgsl, inputs, bytes_of(globals));
}

TEST_F(BodyShader, QualityLevelsAndFootprintOctaves) {
  Globals g{};
  g.params2[3] = 9.0f;  // terrain quality 1 + 4 x atmosphere quality 2
  Result<std::vector<F4>> got = probe_body(
      renderer(), "return vec4<f32>(f32(terrain_q()), f32(atmo_q()), f32(detail_octaves(x.x)), 0.0);",
      {{1e-3f, 0, 0, 0}, {1e-9f, 0, 0, 0}, {1.0f, 0, 0, 0}, {5.0f, 0, 0, 0}}, g);
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ((*got)[0][0], 1.0f);
  EXPECT_EQ((*got)[0][1], 2.0f);
  // log2(250) / 1.08 = 7.38; a footprint of 1e-9 asks for 25 and gets the cap 10 + 1; 1 or more gets 2.
  EXPECT_EQ((*got)[0][2], 7.0f);
  EXPECT_EQ((*got)[1][2], 11.0f);
  EXPECT_EQ((*got)[2][2], 2.0f);
  EXPECT_EQ((*got)[3][2], 2.0f);
  g.params2[3] = 3.0f + 4.0f * 3.0f;
  got = probe_body(renderer(), "return vec4<f32>(f32(terrain_q()), f32(atmo_q()), f32(detail_octaves(x.x)), 0.0);",
                   {{1e-9f, 0, 0, 0}}, g);
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ((*got)[0], (F4{3.0f, 3.0f, 13.0f, 0.0f}));
}

TEST_F(BodyShader, MapCoordinates) {
  Result<std::vector<F4>> got =
      probe_body(renderer(), "return vec4<f32>(map_uv(x.xyz), map_lod(x.w, 1e-2), 0.0);",
                 {{1, 0, 0, 4096}, {0, 0, -1, 8192}, {0, 1, 0, 2}, {0, 0, 1, 0}, {-1, 0, 0, 0}});
  ASSERT_TRUE(got.ok()) << got.error();
  const auto& r = *got;
  EXPECT_NEAR(r[0][0], 0.5f, 1e-6f);
  EXPECT_NEAR(r[0][1], 0.5f, 1e-6f);
  EXPECT_NEAR(r[1][0], 0.75f, 1e-6f) << "90 degrees east lies on -z";
  EXPECT_NEAR(r[1][1], 0.5f, 1e-6f);
  EXPECT_NEAR(r[2][1], 0.0f, 1e-6f) << "the north pole at the top";
  EXPECT_NEAR(r[3][0], 0.25f, 1e-6f);
  EXPECT_NEAR(std::fabs(r[4][0] - 0.5f), 0.5f, 1e-6f) << "the date line at the edge";
  // The mip whose texel matches the footprint: log2(1e-2 x width / 2 pi), at least 0.
  EXPECT_NEAR(r[0][2], std::log2(1e-2 * 4096 / (2 * PI)), 1e-4);
  EXPECT_NEAR(r[1][2], std::log2(1e-2 * 8192 / (2 * PI)), 1e-4);
  EXPECT_EQ(r[2][2], 0.0f);
}

TEST_F(BodyShader, ChapmanEclipsesAndThePointImage) {
  // chapman(X, h, 0) = sqrt(X + h) exp(-h); an occluder half the star's size
  // across its centre leaves 3/4 of the disc; a larger one hides it; one
  // behind the point hides nothing; the point image of a 1-pixel body.
  const std::string probe =
      "  let sun = 0.01;\n"
      "  let half = vec4<f32>(0.0, 0.0, 100.0, 100.0 * sin(0.5 * sun));\n"
      "  let large = vec4<f32>(0.0, 0.0, 100.0, 100.0 * sin(2.0 * sun));\n"
      "  let behind = vec4<f32>(0.0, 0.0, -100.0, 50.0);\n"
      "  let l = vec3<f32>(0.0, 0.0, 1.0);\n"
      "  let p = vec3<f32>(0.0);\n"
      "  if (x.w == 0.0) { return vec4<f32>(chapman(x.x, x.y, x.z), 0.0, 0.0, 0.0); }\n"
      "  return vec4<f32>(occluder_vis(p, l, half, sun), occluder_vis(p, l, large, sun),\n"
      "                   occluder_vis(p, l, behind, sun), point_weight(x.x));";
  Result<std::vector<F4>> got = probe_body(renderer(), probe, {{800.0f, 2.0f, 0.0f, 0.0f}, {1.0f, 0, 0, 1.0f}});
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_NEAR((*got)[0][0], std::sqrt(802.0) * std::exp(-2.0), 1e-4);
  EXPECT_NEAR((*got)[1][0], 0.75f, 1e-4f);
  EXPECT_NEAR((*got)[1][1], 0.0f, 1e-6f);
  EXPECT_EQ((*got)[1][2], 1.0f);
  // 1 - smoothstep(0.7, 2, 1): t = 0.3 / 1.3, 1 - t^2 (3 - 2 t) = 0.864816.
  EXPECT_NEAR((*got)[1][3], 0.864816f, 1e-5f);
}

// The point image of a body below a pixel: its core and halo on the star
// sprites' scale, faded out by 5 sigma + 1.5 pixels as a sprite is, so that
// it ends inside the quad (at least 5 sigma + 2 pixels) instead of at its edge.
TEST_F(BodyShader, ThePointImageEndsInsideItsQuad) {
  const std::string probe =
      "  var b: Body;\n"
      "  b.center = vec4<f32>(0.0, 0.0, -1.0, 100.0);\n"
      "  b.info = vec4<f32>(1.0, 1.0, 0.0, 0.0);\n"
      "  b.col1 = vec4<f32>(0.5, 0.25, 0.5, 0.0);\n"
      "  b.extra = vec4<f32>(0.0, 0.0, 2.0, 0.0);\n"
      "  b.cloud_col = vec4<f32>(1.0, 1.0, 1.0, 3.0);\n"
      "  let pix = 0.001;\n"
      "  let a = x.x * pix;\n"
      "  return vec4<f32>(point_image(b, vec3<f32>(sin(a), 0.0, -cos(a)), pix, 1), 0.0);";
  // theta in pixels: the centre; 4 (one sigma, gauss e^-2); the window's start 6.325; 11.5 and beyond.
  Result<std::vector<F4>> got = probe_body(renderer(), probe, {{0, 0, 0, 0}, {4, 0, 0, 0}, {11.5f, 0, 0, 0}, {12, 0, 0, 0}});
  ASSERT_TRUE(got.ok()) << got.error();
  const auto& r = *got;
  // Tint: col1 over its largest component; brightness 3; weight 1 below 0.7 pixels.
  EXPECT_NEAR(r[0][0], 3.0f * 1.02f, 1e-4f);
  EXPECT_NEAR(r[0][1], 1.5f * 1.02f, 1e-4f);
  const double halo = 0.02 / (1.0 + 16.0 / 16.0);
  const double t = (4.0 - 0.55 * 11.5) / (0.45 * 11.5);
  EXPECT_NEAR(r[1][0], 3.0 * (std::exp(-2.0) + halo) * (t > 0 ? 1.0 - t * t * (3 - 2 * t) : 1.0), 2e-4);
  EXPECT_EQ(r[2][0], 0.0f);
  EXPECT_EQ(r[3][0], 0.0f);
}

// ---- The terrain twin ----------------------------------------------------------------

// The shader's terrain at 11 octaves against the CPU height for the same
// bodies, over directions spread on the sphere. The two sides do the same
// 32-bit operations in a different order (and the GPU may fuse them); over 11
// octaves the points grow to thousands, yet they agree to about 1e-7.
TEST_F(BodyShader, TerrainMatchesTheCpuTwin) {
  const BodyTerrain bodies[] = {
      {1, static_cast<uint32_t>(SurfaceKind::EarthLike), 3.0f, 0.55f, 0.0f},
      {1, static_cast<uint32_t>(SurfaceKind::BarrenRock), 11.25f, 0.0f, 0.8f},
      {1, static_cast<uint32_t>(SurfaceKind::Lava), 71.5f, 0.4f, 0.3f},
      {1, static_cast<uint32_t>(SurfaceKind::Icy), 1234.5f, 0.0f, 0.0f},
  };
  std::string probe;
  for (size_t i = 0; i < std::size(bodies); ++i) {
    probe += fmt::format(
        "  var b{0}: Body;\n  b{0}.info = vec4<f32>(1.0, {1}.0, {2:.9g}, 1.0);\n  b{0}.col0.w = {3:.9g};\n"
        "  b{0}.atmo2.w = {4:.9g};\n",
        i, bodies[i].surface, bodies[i].seed, bodies[i].sea_level, bodies[i].craters);
  }
  probe += "  let u = normalize(x.xyz);\n"
           "  return vec4<f32>(terrain(b0, u, 11), terrain(b1, u, 11), terrain(b2, u, 11), terrain(b3, u, 11));";
  std::vector<F4> directions;
  std::mt19937 rng(15);
  std::normal_distribution<float> gauss;
  for (int i = 0; i < 1500; ++i) directions.push_back({gauss(rng), gauss(rng), gauss(rng), 0.0f});
  directions.push_back({0.0f, 1.0f, 0.0f, 0.0f});
  directions.push_back({1.0f, 0.0f, 0.0f, 0.0f});
  Result<std::vector<F4>> got = probe_body(renderer(), probe, directions);
  ASSERT_TRUE(got.ok()) << got.error();
  float worst = 0.0f;
  for (size_t i = 0; i < directions.size(); ++i) {
    const F4& d = directions[i];
    const float n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const Vec3f u = {d[0] / n, d[1] / n, d[2] / n};
    for (size_t k = 0; k < std::size(bodies); ++k) {
      const float want = terrain_height(bodies[k], u, 11);
      EXPECT_NEAR((*got)[i][k], want, 2e-6f) << "body " << k << " at " << u[0] << "," << u[1] << "," << u[2];
      worst = std::max(worst, std::fabs((*got)[i][k] - want));
    }
  }
  std::printf("[ terrain ] largest difference %g over %zu directions\n", worst, directions.size());
}

// ---- Pictures from the simulation's records ----------------------------------------------

// Frames of the simulation's own scene over a black galaxy cube.
class BodyPass : public test::BlackSkyRenderer {
 protected:
  // Assembles the scene of `sim` (no eye adaptation) and draws it.
  static Screenshot draw(Sim& sim) {
    sim.render_size = {WIDTH, HEIGHT};
    sim.viewport = {WIDTH, HEIGHT};
    sim.settings.auto_exposure = false;
    assemble_scene(sim, 0.0);
    RenderFrame f;
    f.globals = sim.globals;
    f.bodies = sim.body_draws;
    f.lines = sim.line_vertices;
    f.stars = std::span<const StarIn>();  // none: the image holds bodies and lines only
    f.tonemapper = 2;
    return test::still_frame(renderer(), f);
  }
};

uint32_t sum_of(const std::array<uint8_t, 3>& c) { return c[0] + c[1] + c[2]; }

// Bright pixels and their centre, in pixels.
struct Blob {
  int count = 0;
  double x = 0.0, y = 0.0;
};
Blob bright(const Screenshot& s, uint32_t threshold) {
  Blob b;
  for (uint32_t y = 0; y < s.height; ++y)
    for (uint32_t x = 0; x < s.width; ++x)
      if (sum_of(test::rgb_at(s, x, y)) >= threshold) {
        ++b.count;
        b.x += x;
        b.y += y;
      }
  if (b.count > 0) {
    b.x /= b.count;
    b.y /= b.count;
  }
  return b;
}

// The camera looking along -z with +y up, 60 degrees high.
void look_ahead(Sim& sim) {
  sim.orientation = QUAT_IDENTITY;
  sim.fov = PI / 3.0;
  sim.exposure = 0.002;
  sim.exposure_bias = 0.0;
  sim.show_orbits = false;
  sim.selection.reset();
  sim.follow_target.reset();
}

// A planet lit from +x seen up and to the right of the view's centre: it
// shows there (the device position is not flipped), bright on the side
// toward its star and dark on the other.
TEST_F(BodyPass, APlanetShowsWhereItIsLitFromItsStar) {
  test::SimFixture f;
  look_ahead(f.sim);
  const double r = 6.4e6;
  // The planet on the root's -x side, so its star shines from +x; the camera
  // 5 radii away sees it 10 degrees right of and 8 degrees above the view's axis.
  const Vec3d planet = {-AU, 0.0, 0.0};
  const double right = std::tan(10.0 * PI / 180.0), up = std::tan(8.0 * PI / 180.0);
  const Vec3d dir = vnormalise_or_zero({right, up, -1.0});
  std::vector<BodyRecord> bodies = {test::test_root(), test::test_body("P", SurfaceKind::BarrenRock, r)};
  bodies[1].appearance.colours = {Rgb{0.5f, 0.5f, 0.5f}, Rgb{0.5f, 0.5f, 0.5f}, Rgb{0.5f, 0.5f, 0.5f}};
  test::put_system(f.sim, bodies, {{}, planet}, vsub(planet, vscale(dir, 5.0 * r)));
  const Screenshot shot = draw(f.sim);
  const Blob lit = bright(shot, 60);
  ASSERT_GT(lit.count, 20) << "the day side shows";
  // Where the centre projects: f = 1 / tan(30 deg) vertically, over the aspect horizontally.
  const double fy = 1.0 / std::tan(PI / 6.0), fx = fy * HEIGHT / WIDTH;
  const double cx = (0.5 + 0.5 * fx * right) * WIDTH, cy = (0.5 - 0.5 * fy * up) * HEIGHT;
  const double radius_px = 0.5 * fy * HEIGHT * std::tan(std::asin(0.2));  // 8.5 pixels
  EXPECT_NEAR(lit.y, cy, 1.5) << "above the centre, as placed";
  EXPECT_GT(lit.x, cx + 0.2 * radius_px) << "lit on the side toward the star (+x)";
  EXPECT_LT(lit.x, cx + radius_px);
  EXPECT_LT(sum_of(test::rgb_at(shot, static_cast<uint32_t>(cx - 0.5 * radius_px), static_cast<uint32_t>(cy))), 30u)
      << "the far side is night";
}

// A planet with a deep atmosphere (its top 0.3 radii up) from 4 radii: the
// sunlit air shows past the surface's limb out to the atmosphere's top, which
// the body's bounding sphere has to reach for its quad to cover it (the quad
// is 8 % wider than the sphere's silhouette).
TEST_F(BodyPass, TheLitLimbOfADeepAtmosphereIsDrawnToItsTop) {
  test::SimFixture f;
  look_ahead(f.sim);
  const double r = 6.4e6;
  const Vec3d planet = {-AU, 0.0, 0.0};  // its star shines from +x
  std::vector<BodyRecord> bodies = {test::test_root(), test::test_body("P", SurfaceKind::BarrenRock, r)};
  bodies[1].appearance.atmosphere =
      Atmosphere{0.3 * r, 0.08 * r, 0.01 * r, {static_cast<float>(1.0 / r), static_cast<float>(2.0 / r), static_cast<float>(5.0 / r)},
                 static_cast<float>(0.01 / r), {1.0f, 1.0f, 1.0f}};
  test::put_system(f.sim, bodies, {{}, planet}, vadd(planet, {0.0, 0.0, 4.0 * r}));
  // A faint point spread, so that the quad's least size (from the spread) is
  // below the bounding sphere's.
  f.sim.star_brightness = 1e-9;
  const Screenshot shot = draw(f.sim);
  ASSERT_LT(f.sim.body_draws.back().extra[2], 0.7f);
  // Pixels from the centre along the sunlit side: the surface's limb at
  // tan(asin(1 / 4)) x f x 24 = 10.7, the air's top at tan(asin(1.3 / 4)) x f x 24 = 14.3.
  const double fy = 1.0 / std::tan(PI / 6.0);
  const double limb = std::tan(std::asin(0.25)) * fy * HEIGHT / 2.0, top = std::tan(std::asin(0.325)) * fy * HEIGHT / 2.0;
  const uint32_t cx = WIDTH / 2, cy = HEIGHT / 2;
  const uint32_t x0 = cx + static_cast<uint32_t>(std::ceil(0.5 * (limb + top))), x1 = cx + static_cast<uint32_t>(top) - 1;
  ASSERT_LE(x0, x1);
  EXPECT_GT(test::brightest(shot, x0, cy - 1, x1, cy), 20) << "the air beyond the limb, " << x0 - cx << " to " << x1 - cx
                                                           << " pixels out";
  EXPECT_LT(test::brightest(shot, cx + static_cast<uint32_t>(top) + 3, cy - 1, WIDTH - 1, cy), 10) << "nothing past the top";
}

// A star close enough that its bounding quad reaches past the screen is
// drawn whole (the software driver mangles screen-linear values on clipped
// triangles, so the shader does not rely on them).
TEST_F(BodyPass, AStarCloserThanItsQuadIsDrawnWhole) {
  test::SimFixture f;
  look_ahead(f.sim);
  const double r = 6.957e8;
  test::put_system(f.sim, {test::test_root(r)}, {{}}, {0.0, 0.0, 4.0 * r});
  f.sim.exposure = 1e-7;
  const Screenshot shot = draw(f.sim);
  const uint32_t cx = WIDTH / 2, cy = HEIGHT / 2;
  // The disc's radius is tan(asin(1 / 4)) / tan(30 deg) x 24 = 10.7 pixels.
  for (auto [dx, dy] : {std::pair{-8, 0}, std::pair{8, 0}, std::pair{0, -8}, std::pair{0, 8}, std::pair{6, 6},
                        std::pair{-6, -6}, std::pair{6, -6}, std::pair{-6, 6}}) {
    EXPECT_GT(sum_of(test::rgb_at(shot, cx + dx, cy + dy)), 450u) << "the disc at " << dx << "," << dy;
  }
  EXPECT_LT(sum_of(test::rgb_at(shot, 1, 1)), sum_of(test::rgb_at(shot, cx, cy)));
}

// A black hole with its disc, seen from just above the disc's plane: the disc
// glows around a dark centre. Below a pixel, only the point image is left.
TEST_F(BodyPass, ABlackHoleShowsItsDiscAroundTheDarkHorizon) {
  test::SimFixture f;
  look_ahead(f.sim);
  const double rs = 62e3;
  BodyRecord hole = test::test_body("Hole", SurfaceKind::BlackHole, rs, std::nullopt);
  hole.luminosity_w = 3000.0 * 3.828e26;
  hole.pole = {0.0, 1.0, 0.0};
  hole.appearance.ring = Ring{3.0 * rs, 14.0 * rs, 1.0f, {1.0f, 1.0f, 1.0f}};
  // 45 Schwarzschild radii away, 10 degrees above the disc.
  const double a = 10.0 * PI / 180.0;
  test::put_system(f.sim, {hole}, {{}}, {0.0, 45.0 * rs * std::sin(a), 45.0 * rs * std::cos(a)});
  f.sim.orientation = rotation_between({0.0, -std::sin(a), -std::cos(a)}, {0.0, 1.0, 0.0});
  f.sim.exposure = 1.2 / (hole.luminosity_w / (2.0 * PI * PI * (196.0 - 9.0) * rs * rs));
  f.sim.settings.lensing_quality = 1;
  const Screenshot shot = draw(f.sim);
  const uint32_t cx = WIDTH / 2, cy = HEIGHT / 2;
  EXPECT_LT(sum_of(test::rgb_at(shot, cx, cy)), 30u) << "the horizon is black";
  const Blob disc = bright(shot, 150);
  EXPECT_GT(disc.count, 20) << "the disc glows";
  EXPECT_GT(test::brightest(shot, 0, 0, cx - 4, HEIGHT - 1), 100) << "on the left";
  EXPECT_GT(test::brightest(shot, cx + 4, 0, WIDTH - 1, HEIGHT - 1), 100) << "and on the right of the hole";
  // From 34 light-years (its light some four magnitudes above the sprites'
  // limit) the lensing region is far below a pixel: a point.
  test::put_system(f.sim, {hole}, {{}}, {0.0, 0.0, 3.2e17});
  f.sim.orientation = QUAT_IDENTITY;
  const Screenshot far = draw(f.sim);
  ASSERT_EQ(f.sim.body_draws.size(), 1u);
  EXPECT_LT(f.sim.body_draws[0].info[3] * 30.0f, 1.0f);
  const Blob point = bright(far, 150);
  EXPECT_GT(point.count, 0) << "its light as a point";
  EXPECT_LT(point.count, 200) << "a few pixels across";
  EXPECT_NEAR(point.x, cx, 1.0);
  EXPECT_NEAR(point.y, cy, 1.0);
}

// ---- Orbit lines and the camera's plane ------------------------------------------------

class OrbitCut : public BodyPass {};

// Orbit lines pass the camera-relative vertex with depth 0 and its w, so the
// rasteriser keeps what lies in front of the camera where it projects and
// removes what lies behind: a segment across the view ahead shows along the
// middle row, the same segment mirrored behind the camera shows nowhere (it
// would show mirrored, along the same row, were w dropped).
TEST_F(OrbitCut, ASegmentAheadShowsWhereItProjectsAndOneBehindNowhere) {
  RenderFrame f;
  f.globals = test::camera_globals({0, 0, -1}, {0, 1, 0}, PI / 3.0, WIDTH, HEIGHT);
  f.tonemapper = 2;
  f.stars = std::span<const StarIn>();
  // From x = -0.2 to 1 at height 0, one unit ahead: it starts at 0.5 - 0.5 x 0.2 x f / aspect
  // of the image's width and runs past its right edge.
  const std::vector<LIn> ahead = {{{-0.2f, 0.0f, -1.0f, 1.0f}, {1, 1, 1, 1}}, {{1.0f, 0.0f, -1.0f, 1.0f}, {1, 1, 1, 1}}};
  f.lines = ahead;
  const Screenshot front = test::still_frame(renderer(), f);
  const double fx = 1.0 / std::tan(PI / 6.0) * HEIGHT / WIDTH;  // the horizontal focal factor
  const uint32_t start = static_cast<uint32_t>(std::ceil((0.5 - 0.5 * 0.2 * fx) * WIDTH)) + 1;
  EXPECT_GT(test::brightest(front, start, HEIGHT / 2 - 1, WIDTH - 1, HEIGHT / 2), 100) << "along the middle row";
  EXPECT_LT(test::brightest(front, 0, 0, WIDTH - 1, HEIGHT / 2 - 3), 30) << "nothing above it";
  EXPECT_LT(test::brightest(front, 0, HEIGHT / 2 + 2, WIDTH - 1, HEIGHT - 1), 30) << "nothing below it";
  EXPECT_LT(test::brightest(front, 0, 0, start - 4, HEIGHT - 1), 30) << "nothing left of its start";
  const std::vector<LIn> behind = {{{0.2f, 0.0f, 1.0f, 1.0f}, {1, 1, 1, 1}}, {{-1.0f, 0.0f, 1.0f, 1.0f}, {1, 1, 1, 1}}};
  f.lines = behind;
  EXPECT_EQ(test::brightest(test::still_frame(renderer(), f), 0, 0, WIDTH - 1, HEIGHT - 1), 0) << "behind the camera";
}

// The camera 1e-3 AU inside a planet's circular orbit (more than the orbit's
// 180-gon dips inside), looking along it: the orbit passes the camera on its
// right, so its line runs in from the right edge.
TEST_F(OrbitCut, AnOrbitPastTheCameraRunsToTheImageEdge) {
  test::SimFixture f;
  look_ahead(f.sim);
  f.sim.show_orbits = true;
  BodyRecord planet = test::test_body("P", SurfaceKind::BarrenRock, 6e6);
  OrbitElements o;
  o.semi_major_axis_m = AU;
  o.period_s = 3.15576e7;
  o.mean_anomaly_rad = 2.0;
  o.frame = {{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
  planet.orbit = o;
  const std::vector<BodyRecord> bodies = {test::test_root(), planet};
  f.sim.time = 0.0;
  // The camera at angle 0 of the circle (the planet is 2 rad further on), looking along +y, up +z.
  test::put_system(f.sim, bodies, system_body_positions(bodies, 0.0), {AU - 1e-3 * AU, 0.0, 0.0});
  f.sim.orientation = rotation_between({0.0, 1.0, 0.0}, {0.0, 0.0, 1.0});
  const Screenshot shot = draw(f.sim);
  ASSERT_EQ(f.sim.line_vertices.size(), 360u);
  // Without the cut the segment past the camera would be dropped, and the
  // line would begin near the middle of the image.
  EXPECT_GT(test::brightest(shot, WIDTH - 2, HEIGHT / 2 - 2, WIDTH - 1, HEIGHT / 2 + 2), 40) << "the right edge";
}

}  // namespace
}  // namespace orvessa::render
