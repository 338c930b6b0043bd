// The shader prelude on the software Vulkan driver, held against its CPU
// twins: the integer hashes word for word, the noise within a float
// tolerance, and the geometry helpers on their edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "astro/noise.h"
#include "render/gpu_test_support.h"
#include "render/renderer.h"
#include "render/sky_test_support.h"
#include "render/shader_sources.h"

namespace orvessa::render {
namespace {

using test::Words;
using F4 = std::array<float, 4>;

std::string prelude() {
  for (const ShaderSource& s : shader_sources()) {
    if (s.name == "prelude") return std::string(s.text) + "\n";
  }
  return {};
}

class Prelude : public test::SharedRenderer {};

// ---- CPU references of the value noise and the octave sums ---------------------

float fade3(float t) { return t * t * (3.0f - 2.0f * t); }
float lerp(float a, float b, float t) { return a * (1.0f - t) + b * t; }

float vnoise_ref(const Vec3f& p) {
  const Vec3f i = {std::floor(p[0]), std::floor(p[1]), std::floor(p[2])};
  const Vec3f f = {p[0] - i[0], p[1] - i[1], p[2] - i[2]};
  const Cell3 c = {lattice_cell(p[0]), lattice_cell(p[1]), lattice_cell(p[2])};
  auto at = [&](int x, int y, int z) { return hash31i({c[0] + x, c[1] + y, c[2] + z})[0]; };
  const float u = fade3(f[0]), v = fade3(f[1]), w = fade3(f[2]);
  const float y0 = lerp(lerp(at(0, 0, 0), at(1, 0, 0), u), lerp(at(0, 1, 0), at(1, 1, 0), u), v);
  const float y1 = lerp(lerp(at(0, 0, 1), at(1, 0, 1), u), lerp(at(0, 1, 1), at(1, 1, 1), u), v);
  return lerp(y0, y1, w);
}

Vec3f step(const Vec3f& p, float scale, Vec3f shift) {
  return {p[0] * scale + shift[0], p[1] * scale + shift[1], p[2] * scale + shift[2]};
}

float vfbm_ref(Vec3f p, int octaves) {
  float a = 0.5f, s = 0.0f, n = 0.0f;
  for (int o = 0; o < octaves; ++o, a *= 0.5f) {
    s += a * vnoise_ref(p);
    n += a;
    p = step(p, 2.07f, {5.3f, 1.7f, -8.1f});
  }
  return s / n;
}

float hash11_ref(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return static_cast<float>(x) * 0x1.0p-32f;
}

// ---- Tests ---------------------------------------------------------------------

TEST_F(Prelude, IntegerHashesGiveTheCpuWordsExactly) {
  std::vector<Words> inputs = {{0u, 0u, 0u, 0u},
                               {1u, 0xfffffffeu, 3u, 7u},
                               {0xffffffffu, 0xffffffffu, 0xffffffffu, 0x80000000u},
                               {0x7fffffffu, 0x80000000u, 12345u, 0x7fffffffu}};
  std::mt19937 rng(9);
  auto word = [&] { return static_cast<uint32_t>(rng()); };
  for (int i = 0; i < 250; ++i) inputs.push_back({word(), word(), word(), word()});

  const std::string pcg = prelude() + "fn probe(i: u32, x: vec4<u32>) -> vec4<u32> { return vec4<u32>(pcg3d(x.xyz), 0u); }";
  Result<std::vector<Words>> got = test::run_probe(renderer(), pcg, inputs);
  ASSERT_TRUE(got.ok()) << got.error();
  for (size_t i = 0; i < inputs.size(); ++i) {
    const Hash3 want = pcg3d({inputs[i][0], inputs[i][1], inputs[i][2]});
    EXPECT_EQ((Hash3{(*got)[i][0], (*got)[i][1], (*got)[i][2]}), want) << "pcg3d of input " << i;
  }

  // hash31i of signed cells, as the float bits.
  const std::string cells = prelude() +
                            "fn probe(i: u32, x: vec4<u32>) -> vec4<u32> {\n"
                            "  return vec4<u32>(bitcast<vec3<u32>>(hash31i(bitcast<vec3<i32>>(x.xyz))), 0u);\n}";
  got = test::run_probe(renderer(), cells, inputs);
  ASSERT_TRUE(got.ok()) << got.error();
  for (size_t i = 0; i < inputs.size(); ++i) {
    const Vec3f want = hash31i({static_cast<int32_t>(inputs[i][0]), static_cast<int32_t>(inputs[i][1]),
                                static_cast<int32_t>(inputs[i][2])});
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(test::word_float((*got)[i][k]), want[k]) << "hash31i of input " << i << " component " << k;
    }
  }

  const std::string h11 = prelude() +
                          "fn probe(i: u32, x: vec4<u32>) -> vec4<u32> {\n"
                          "  return bitcast<vec4<u32>>(vec4<f32>(hash11(x.x), hash11(x.y), hash11(x.z), hash11(x.w)));\n}";
  got = test::run_probe(renderer(), h11, inputs);
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(test::word_float((*got)[0][0]), 0.0f) << "hash11 of 0";
  for (size_t i = 0; i < inputs.size(); ++i) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(test::word_float((*got)[i][k]), hash11_ref(inputs[i][k])) << "hash11 of " << inputs[i][k];
    }
  }
}

// Gradient and value noise agree with the CPU to 2e-6 (the order of additions
// and fused multiply-adds differ, nothing else). The octave sums step their
// points by factors of about 2, so a last-bit difference in a scaled point
// grows with the octave; within +-100 they agree to 2e-5.
TEST_F(Prelude, NoiseAgreesWithTheCpuWithinFloatRounding) {
  std::vector<F4> small, large;
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> near(-100.0f, 100.0f), far(-2.0e4f, 2.0e4f);
  for (int i = 0; i < 400; ++i) small.push_back({near(rng), near(rng), near(rng), 0.0f});
  for (int i = 0; i < 200; ++i) large.push_back({far(rng), far(rng), far(rng), 0.0f});
  // Lattice points, where gradient noise is exactly 0, and points either side of a cell border.
  for (float x : {-3.0f, 0.0f, 17.0f}) large.push_back({x, -1.0f, 4096.0f, 0.0f});
  for (float e : {-1e-4f, 1e-4f}) small.push_back({5.0f + e, -7.0f - e, e, 0.0f});

  const std::string single = prelude() +
                             "fn probe_f(x: vec4<f32>) -> vec4<f32> {\n"
                             "  return vec4<f32>(gnoise(x.xyz), vnoise(x.xyz), 0.0, 0.0);\n}";
  float worst_single = 0.0f;
  for (const std::vector<F4>* points : {&small, &large}) {
    Result<std::vector<F4>> got = test::run_float_probe(renderer(), single, *points);
    ASSERT_TRUE(got.ok()) << got.error();
    for (size_t i = 0; i < points->size(); ++i) {
      const Vec3f p = {(*points)[i][0], (*points)[i][1], (*points)[i][2]};
      const float g = gradient_noise3(p), v = vnoise_ref(p);
      EXPECT_NEAR((*got)[i][0], g, 2e-6f) << "gnoise at " << p[0] << "," << p[1] << "," << p[2];
      EXPECT_NEAR((*got)[i][1], v, 2e-6f) << "vnoise at " << p[0] << "," << p[1] << "," << p[2];
      if (g == 0.0f && std::floor(p[0]) == p[0] && std::floor(p[1]) == p[1] && std::floor(p[2]) == p[2]) {
        EXPECT_EQ((*got)[i][0], 0.0f) << "gnoise at a lattice point";
      }
      worst_single = std::max({worst_single, std::fabs((*got)[i][0] - g), std::fabs((*got)[i][1] - v)});
    }
  }

  const std::string octaves = prelude() +
                              "fn probe_f(x: vec4<f32>) -> vec4<f32> {\n"
                              "  return vec4<f32>(fbm(x.xyz, 4), vfbm(x.xyz, 3), ridged(x.xyz, 5), ridged(x.xyz, 1));\n}";
  Result<std::vector<F4>> got = test::run_float_probe(renderer(), octaves, small);
  ASSERT_TRUE(got.ok()) << got.error();
  float worst_octaves = 0.0f;
  for (size_t i = 0; i < small.size(); ++i) {
    const Vec3f p = {small[i][0], small[i][1], small[i][2]};
    const float want[4] = {fbm_noise3(p, 4), vfbm_ref(p, 3), ridged_noise3(p, 5), ridged_noise3(p, 1)};
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR((*got)[i][k], want[k], 2e-5f) << "function " << k << " at " << p[0] << "," << p[1] << "," << p[2];
      worst_octaves = std::max(worst_octaves, std::fabs((*got)[i][k] - want[k]));
    }
    // One ridged octave is (1 - |gnoise|)^2 itself: weight 1, normalised by 0.5.
    const float k1 = 1.0f - std::fabs(gradient_noise3(p));
    EXPECT_NEAR((*got)[i][3], k1 * k1, 2e-6f);
  }
  std::printf("[ noise ] largest difference: %g single, %g octave sums\n", worst_single, worst_octaves);
}

TEST_F(Prelude, GeometryHelpersKeepTheirEdgeCases) {
  // quad_corner and fullscreen_pos by vertex index.
  std::vector<F4> vertices;
  for (int v = 0; v < 6; ++v) vertices.push_back({static_cast<float>(v), 0, 0, 0});
  const std::string corners = prelude() +
                              "fn probe_f(x: vec4<f32>) -> vec4<f32> {\n"
                              "  return vec4<f32>(quad_corner(u32(x.x)), fullscreen_pos(u32(x.x)));\n}";
  Result<std::vector<F4>> got = test::run_float_probe(renderer(), corners, vertices);
  ASSERT_TRUE(got.ok()) << got.error();
  const float quad[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  const float screen[3][2] = {{-1, -1}, {3, -1}, {-1, 3}};
  for (int v = 0; v < 6; ++v) {
    EXPECT_EQ((*got)[v][0], quad[v][0]) << "quad_corner " << v;
    EXPECT_EQ((*got)[v][1], quad[v][1]) << "quad_corner " << v;
    if (v < 3) {
      EXPECT_EQ((*got)[v][2], screen[v][0]) << "fullscreen_pos " << v;
      EXPECT_EQ((*got)[v][3], screen[v][1]) << "fullscreen_pos " << v;
    }
  }

  // Rays along +z from (x, 0, z) against a sphere of radius r at the origin;
  // ray_sphere_c gets c = |ro|^2 - r^2 worked out in double precision.
  struct RayCase {
    float x, z, r;
    float near, far;  // NaN: not checked
  };
  const float eps = 1e-5f;
  const RayCase rays[] = {
      {0.0f, 0.5f, 1.0f, -1.5f, 0.5f},      // inside: a negative near and a positive far root
      {2.0f, -5.0f, 1.0f, 1.0f, -1.0f},     // the line misses: (1, -1)
      {0.0f, -5.0f, 1.0f, 4.0f, 6.0f},      // in front
      {0.0f, 5.0f, 1.0f, -6.0f, -4.0f},     // behind: far below 0
      {0.0f, -(1.0f + eps), 1.0f, eps, NAN}, // just above the surface
  };
  std::vector<F4> inputs;
  for (const RayCase& c : rays) {
    const double cc = double{c.x} * c.x + double{c.z} * c.z - double{c.r} * c.r;
    inputs.push_back({c.x, c.z, c.r, static_cast<float>(cc)});
  }
  const std::string spheres = prelude() +
                              "fn probe_f(x: vec4<f32>) -> vec4<f32> {\n"
                              "  let ro = vec3<f32>(x.x, 0.0, x.y);\n"
                              "  let rd = vec3<f32>(0.0, 0.0, 1.0);\n"
                              "  return vec4<f32>(ray_sphere(ro, rd, x.z), ray_sphere_c(ro, rd, x.w));\n}";
  got = test::run_float_probe(renderer(), spheres, inputs);
  ASSERT_TRUE(got.ok()) << got.error();
  for (size_t i = 0; i < std::size(rays); ++i) {
    const RayCase& c = rays[i];
    if (!std::isnan(c.far)) {
      EXPECT_NEAR((*got)[i][0], c.near, 1e-5f) << "ray_sphere near, case " << i;
      EXPECT_NEAR((*got)[i][1], c.far, 1e-5f) << "ray_sphere far, case " << i;
    }
  }
  // Just above the surface the near root keeps its relative precision with c
  // from the caller, where dot(ro, ro) - r^2 in floats loses it.
  const double height = -static_cast<double>(rays[4].z) - 1.0;  // of the float position
  EXPECT_NEAR((*got)[4][2], height, height * 1e-5);
  EXPECT_GT((*got)[4][3], 1.9f);
  EXPECT_LT((*got)[0][2], 0.0f) << "inside, the near root of ray_sphere_c is negative too";
}

}  // namespace
}  // namespace orvessa::render
