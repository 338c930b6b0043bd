// The galaxy face shader on the software Vulkan driver: its density model
// held against the star streamer's (astro/galaxy_model.h), the ray march's
// edge cases, and the procedural distant galaxies drawn only when wanted.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "astro/galaxy_model.h"
#include "render/galaxy_cube.h"
#include "render/pipelines.h"
#include "render/renderer.h"
#include "render/scene_camera.h"
#include "render/sky_test_support.h"

namespace orvessa::render {
namespace {

using F4 = std::array<float, 4>;

class GalaxyShader : public test::SharedRenderer {};

std::span<const uint8_t> bytes_of(const Face& f) { return {reinterpret_cast<const uint8_t*>(&f), sizeof f}; }

// The streamer's density without its halo term, which the sky leaves out.
double density_without_halo(double x, double y, double z) {
  const double r = std::sqrt(x * x + z * z);
  return galaxy_sample(x, y, z).density - 0.1 * 0.0005 * std::exp(-std::sqrt(r * r + y * y) / 15000.0);
}

// The star term and the arm strength of the shader (without the noise warp)
// agree with the streamer's model to 2e-4 of the density and 5e-5 in arm
// strength (seen: 1e-4 and 2.2e-5): 32-bit floats against 64-bit ones, where
// the arm phase reaches 30 radians at the disc's edge, and the arm pitch that
// the shader gives in radians to six places.
TEST_F(GalaxyShader, DensityAgreesWithTheStreamerModel) {
  std::vector<F4> points = {
      {0.0f, 0.0f, 0.0f, 0.0f},          // the centre: bar, bulge and disc at full weight
      {0.0f, 65.0f, 26000.0f, 0.0f},     // the Sun
      {1000.0f, 0.0f, -800.0f, 0.0f},    // inside the arm radius floor
      {-60000.0f, 200.0f, 3000.0f, 0.0f},// beyond the disc's edge
      {20000.0f, -3000.0f, -20000.0f, 0.0f},
  };
  std::mt19937 rng(107);
  std::uniform_real_distribution<float> radius(0.0f, 60000.0f), angle(-3.14159f, 3.14159f), height(-4000.0f, 4000.0f);
  for (int i = 0; i < 600; ++i) {
    const float r = radius(rng), a = angle(rng);
    points.push_back({r * std::cos(a), i % 3 == 0 ? height(rng) * 0.05f : height(rng), r * std::sin(a), 0.0f});
  }
  const std::string wgsl = module_source("galaxy") +
                           "\nfn probe_f(x: vec4<f32>) -> vec4<f32> {\n"
                           "  let s = galaxy_structure(x.xyz, false);\n"
                           "  return vec4<f32>(s.stars, s.arm, arm_strength(x.x, x.z, 0.0).x, 0.0);\n}";
  Result<std::vector<F4>> got = test::run_float_probe(renderer(), wgsl, points);
  ASSERT_TRUE(got.ok()) << got.error();
  double worst_density = 0.0, worst_arm = 0.0;
  for (size_t i = 0; i < points.size(); ++i) {
    const double x = points[i][0], y = points[i][1], z = points[i][2];
    const double want = density_without_halo(x, y, z);
    const double arm = arm_strength(x, z);
    const F4& g = (*got)[i];
    EXPECT_NEAR(g[0], want, 2e-4 * want + 1e-12) << "density at " << x << ", " << y << ", " << z;
    EXPECT_NEAR(g[1], arm, 5e-5) << "arm strength at " << x << ", " << z;
    EXPECT_EQ(g[1], g[2]) << "galaxy_structure's arm is arm_strength's";
    worst_density = std::max(worst_density, std::fabs(g[0] - want) / want);
    worst_arm = std::max(worst_arm, std::fabs(g[1] - arm));
  }
  EXPECT_NEAR((*got)[0][0], 1.42005 - 0.00005, 1e-5) << "at the centre";
  std::printf("[ galaxy ] largest difference: density %g (relative), arm %g\n", worst_density, worst_arm);
}

TEST_F(GalaxyShader, RayMarchEdgeCases) {
  const std::string wgsl = module_source("galaxy") +
                           "\nfn probe_f(x: vec4<f32>) -> vec4<f32> {\n"
                           "  let d = normalize(x.xyz);\n"
                           "  return vec4<f32>(galaxy_radiance(face.cam.xyz, d, 0.5), slab(face.cam.xyz, d).y);\n}";
  const std::vector<F4> directions = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}, {0, -1, 0, 0}, {0, 1, 0, 0},
                                      {0.3f, -0.2f, -1, 0}};
  auto march = [&](Vec4f cam, float steps) {
    Face face{};
    face.cam = cam;
    face.params = {1.0f, 1.0f, steps, 0.0f};
    Result<std::vector<F4>> got = test::run_float_probe(renderer(), wgsl, directions, bytes_of(face));
    EXPECT_TRUE(got.ok()) << (got.ok() ? "" : got.error());
    return got.ok() ? *got : std::vector<F4>(directions.size());
  };
  auto lit = [](const F4& c) { return c[0] > 0.0f && c[1] > 0.0f && c[2] > 0.0f; };

  // From the Sun every direction has light; with no steps there is none.
  std::vector<F4> sun = march({0.0f, 65.0f, 26000.0f, 200.0f}, 128.0f);
  for (size_t i = 0; i < directions.size(); ++i) EXPECT_TRUE(lit(sun[i])) << "direction " << i;
  EXPECT_GT(sun[2][0], sun[4][0]) << "towards the centre brighter than towards the pole";
  for (const F4& c : march({0.0f, 65.0f, 26000.0f, 200.0f}, 0.0f)) EXPECT_EQ(c[0] + c[1] + c[2], 0.0f);

  // Above the slab: rays parallel to the disc miss the volume; one looking down meets it.
  std::vector<F4> above = march({0.0f, 20000.0f, 26000.0f, 200.0f}, 128.0f);
  for (size_t i : {0u, 1u, 2u, 4u}) {
    EXPECT_EQ(above[i][0] + above[i][1] + above[i][2], 0.0f) << "direction " << i;
    EXPECT_LT(above[i][3], 0.0f) << "slab misses, direction " << i;
  }
  EXPECT_TRUE(lit(above[3]));

  // At the centre the march starts 2 ly out and the bulge's warm light dominates.
  std::vector<F4> centre = march({0.0f, 0.0f, 0.0f, 100.0f}, 128.0f);
  for (const F4& c : centre) {
    EXPECT_TRUE(lit(c));
    EXPECT_GT(c[0], c[2]) << "red above blue";
  }
}

// Procedural distant galaxies appear when the setting is on and no real
// deep-sky galaxies are drawn, and never doubled with the real ones. A camera
// far above the disc with no march steps sees nothing else; M31's sprite is
// looked at through the sky pass after a whole refresh of a small cube.
TEST_F(GalaxyShader, DistantGalaxiesOnlyWhenWantedAndNotDoubled) {
  Renderer& r = renderer();
  const test::V3 m31 = test::unit3({-0.7957f, -0.3677f, 0.4813f});
  RenderFrame f;
  f.globals = test::camera_globals(m31, {0, 1, 0}, 0.25f, WIDTH, HEIGHT);
  f.sky_camera = {0.0f, 1.0e6f, 0.0f, 200.0f};
  f.milky_way_brightness = 1.0f;
  f.cube_res = 256;
  f.galaxy_steps = 0.0f;
  f.tonemapper = 2;
  struct Case {
    bool setting, real_shown, drawn;
  };
  for (const Case c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
    f.distant_galaxies = c.setting;
    f.deep_sky_shown = c.real_shown;
    f.sky_restart = true;
    r.render_frame(f);
    f.sky_restart = false;
    while (r.faces_done < CUBE_FACES) r.render_frame(f);
    const Screenshot shot = test::still_frame(r, f);
    const uint8_t centre = test::brightest(shot, WIDTH / 2 - 2, HEIGHT / 2 - 2, WIDTH / 2 + 1, HEIGHT / 2 + 1);
    if (c.drawn) {
      EXPECT_GT(centre, 40) << "M31 with distant galaxies on";
    } else {
      EXPECT_EQ(test::brightest(shot, 0, 0, WIDTH - 1, HEIGHT - 1), 0)
          << "setting " << c.setting << ", real galaxies shown " << c.real_shown;
    }
  }
}

}  // namespace
}  // namespace orvessa::render
