// A planet's pixels as the body shader composes them, on the software Vulkan
// driver: the ring in front of and behind the surface and its shadow band, a
// sunlit limb with and without air, the surface, clouds and ring from loaded
// maps, and the whole screen covered when the camera is inside a body's
// bounding sphere. Expected values are worked out beside each test.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "render/body_probe_support.h"
#include "render/body_reference.h"
#include "render/body_setup.h"
#include "render/gpu/objects.h"
#include "render/gpu/readback.h"
#include "render/gpu/shader.h"
#include "render/planet_maps.h"
#include "render/scene_camera.h"
#include "render/sky_setup.h"
#include "render/texture_file.h"
#include "render/texture_worker.h"
#include "support/pack_builder.h"

namespace orvessa::render {
namespace {

using namespace gpu;
using test::D3;
using test::F4;
using test::wgsl_body;
using test::wgsl_vec3;

constexpr double PI = test::REF_PI;

class BodyShading : public test::SharedRenderer {};

// A smooth airless barren planet in its own frame, lit along l with irradiance e.
Body plain_planet(const D3& l, double e) {
  Body b{};
  b.info = {3.0f, 1.0f, 2.5f, 50.0f};
  b.rot0 = {1, 0, 0, 0};
  b.rot1 = {0, 1, 0, 5};
  b.rot2 = {0, 0, 1, 0};
  b.light = {static_cast<float>(l[0]), static_cast<float>(l[1]), static_cast<float>(l[2]), static_cast<float>(e)};
  b.light_col = {1.0f, 1.0f, 1.0f, 0.0047f};
  b.col0 = {0.5f, 0.45f, 0.4f, 0.0f};
  b.col1 = {0.5f, 0.45f, 0.4f, 0.0f};
  b.col2 = {0.5f, 0.45f, 0.4f, 0.0f};
  b.atmo2 = {1, 1, 1, 0};
  return b;
}

// shade_planet for rays (ro, rd) given as pairs of inputs (ro, 0) and (rd, 0):
// the probe takes the input pair's index from x.w of the first.
struct Ray {
  D3 ro, rd;
};

Result<std::vector<F4>> shade_rays(Renderer& r, const Body& b, const std::vector<Ray>& rays) {
  std::string probe = wgsl_body(b, "b") + "  let i = i32(x.w);\n  var ro = vec3<f32>(0.0);\n  var rd = vec3<f32>(0.0);\n";
  std::vector<F4> inputs;
  for (size_t i = 0; i < rays.size(); ++i) {
    probe += fmt::format("  if (i == {}) {{ ro = {}; rd = {}; }}\n", i, wgsl_vec3(rays[i].ro[0], rays[i].ro[1], rays[i].ro[2]),
                         wgsl_vec3(rays[i].rd[0], rays[i].rd[1], rays[i].rd[2]));
    inputs.push_back({0, 0, 0, static_cast<float>(i)});
  }
  probe += "  b.rot0.w = dot(ro, ro) - 1.0;\n  return shade_planet(b, ro, normalize(rd), 1e-3, 0.5, vec3<f32>(0.0));";
  return test::probe_body_bound(r, probe, inputs);
}

Ray aim(const D3& from, const D3& at) { return {from, test::norm3(test::add3(at, test::scale3(from, -1.0)))}; }

// ---- Rings over and behind the planet ------------------------------------------------

// Lit from above and in front, l = (0, 1, 1) / sqrt 2, seen from (0, 1.5, 4):
// a ray that meets the ring plane behind the surface shows the surface alone;
// one that meets it in front shows the ring's light by its density over what
// lies behind. The ring's light: colour x albedo / pi x irradiance x |l.y| x
// 4 / (1 + 3 |l.y|), with no forward glow (the ray looks away from the star)
// and no back-lit dimming (the camera and star on one side).
TEST_F(BodyShading, TheRingCoversThePlanetOnlyInFront) {
  const D3 l = test::norm3({0, 1, 1});
  const double e = 2.0;
  const double inner = 1.5, outer = 2.5, opacity = 0.9;
  Body ringed = plain_planet(l, e);
  ringed.ring = {1.5f, 2.5f, 0.9f, 1.0f};
  ringed.ring_col = {0.8f, 0.7f, 0.6f, 0.6f};
  Body bare = ringed;
  bare.ring = {};
  const D3 from = {0, 1.5, 4};
  struct Case {
    const char* what;
    D3 crossing;  // where the ray meets the ring plane
    bool surface;  // whether it meets the surface
  };
  const Case cases[] = {
      {"the ring plane behind the surface", {0, 0, -2}, true},
      {"the ring in front of the surface", {0, 0, 1.6}, true},
      {"the ring in front of empty space", {0, 0, 2}, false},
      {"the plane in front, inside the ring's inner edge", {0, 0, 1.2}, true},
  };
  std::vector<Ray> rays;
  for (const Case& c : cases) rays.push_back(aim(from, c.crossing));
  Result<std::vector<F4>> with = shade_rays(renderer(), ringed, rays);
  ASSERT_TRUE(with.ok()) << with.error();
  Result<std::vector<F4>> without = shade_rays(renderer(), bare, rays);
  ASSERT_TRUE(without.ok()) << without.error();
  for (size_t i = 0; i < rays.size(); ++i) {
    const Ray& r = rays[i];
    const std::array<double, 2> ground = test::sphere_roots(r.ro, r.rd, 1.0);
    const bool surface = ground[0] > 0.0 && ground[1] > 0.0;
    const double t_ring = -r.ro[1] / r.rd[1];
    const bool front = !surface || t_ring < ground[0];
    const D3 pr = test::add3(r.ro, test::scale3(r.rd, t_ring));
    const double density = front ? test::ring_density_ref(inner, outer, opacity, 2.5f, static_cast<float>(std::hypot(pr[0], pr[2]))) : 0.0;
    // The surface below the ring plane loses the ring's density along its way to the star.
    double shadow = 1.0;
    if (surface) {
      const D3 p = test::add3(r.ro, test::scale3(r.rd, ground[0]));
      if (p[1] < 0.0) {
        const D3 q = test::add3(p, test::scale3(l, -p[1] / l[1]));
        shadow = 1.0 - test::ring_density_ref(inner, outer, opacity, 2.5f, static_cast<float>(std::hypot(q[0], q[2])));
      }
    }
    const double ring_light = e / PI * std::fabs(l[1]) * 4.0 / (1.0 + 3.0 * std::fabs(l[1]));
    const double ring_rgb[3] = {0.8 * 0.6 * ring_light, 0.7 * 0.6 * ring_light, 0.6 * 0.6 * ring_light};
    for (int k = 0; k < 3; ++k) {
      const double want = ring_rgb[k] * density + (*without)[i][k] * shadow * (1.0 - density);
      EXPECT_NEAR((*with)[i][k], want, 2e-3 * std::max(want, 0.1)) << cases[i].what << ", channel " << k;
    }
    EXPECT_NEAR((*with)[i][3], density + (surface ? 1.0 : 0.0) * (1.0 - density), 1e-4) << cases[i].what;
    ASSERT_EQ(surface, cases[i].surface) << cases[i].what << ": the fixture's geometry";
  }
  EXPECT_GT(test::ring_density_ref(inner, outer, opacity, 2.5f, 2.0f), 0.2) << "the fixture's ring shows at r = 2";
  EXPECT_GT((*without)[0][0], 0.01f) << "the surface is lit";
}

// Seen from the ring plane (where the ring itself does not show), lit from
// low above it: a band south of the equator lies in the ring's shadow. At
// each point the light is what the ring lets through where the ray to the star
// crosses its plane; north of the plane nothing is lost.
TEST_F(BodyShading, TheRingsShadowBandLiesWhereTheGeometryPutsIt) {
  const D3 l = test::norm3({0, 0.4, 1});
  const double inner = 1.5, outer = 2.5, opacity = 0.9;
  Body ringed = plain_planet(l, 2.0);
  ringed.ring = {1.5f, 2.5f, 0.9f, 1.0f};
  ringed.ring_col = {0.8f, 0.7f, 0.6f, 0.6f};
  Body bare = ringed;
  bare.ring = {};
  std::vector<Ray> rays;
  std::vector<D3> points;  // where each ray meets the surface
  for (double y : {0.3, -0.1, -0.25, -0.35, -0.45, -0.55, -0.65, -0.75, -0.85}) {
    Ray ray = aim({0, 0, 5}, {0.1, y, std::sqrt(1.0 - 0.01 - y * y)});
    ray.rd = test::norm3(D3{static_cast<float>(ray.rd[0]), static_cast<float>(ray.rd[1]), static_cast<float>(ray.rd[2])});
    rays.push_back(ray);
    points.push_back(test::add3(ray.ro, test::scale3(ray.rd, test::sphere_roots(ray.ro, ray.rd, 1.0)[0])));
  }
  Result<std::vector<F4>> with = shade_rays(renderer(), ringed, rays);
  ASSERT_TRUE(with.ok()) << with.error();
  Result<std::vector<F4>> without = shade_rays(renderer(), bare, rays);
  ASSERT_TRUE(without.ok()) << without.error();
  int banded = 0;
  for (size_t i = 0; i < rays.size(); ++i) {
    const D3& p = points[i];
    double pass = 1.0;
    if (p[1] < 0.0) {
      const D3 q = test::add3(p, test::scale3(l, -p[1] / l[1]));
      pass = 1.0 - test::ring_density_ref(inner, outer, opacity, 2.5f, static_cast<float>(std::hypot(q[0], q[2])));
    }
    if (pass < 0.7) ++banded;
    ASSERT_GT((*without)[i][1], 0.01f) << "point " << i << " is lit";
    EXPECT_NEAR((*with)[i][1] / (*without)[i][1], pass, 5e-3) << "at y = " << p[1];
  }
  EXPECT_GE(banded, 3) << "the fixture's band is dark";
}

// ---- Air at the limb -----------------------------------------------------------------

// The sunlit limb of a planet with an Earth-like air: a ray just past the
// surface shows light bluer than the airless disc's edge and covers part of
// the background; without air the same ray shows nothing.
TEST_F(BodyShading, TheSunlitLimbOfAnAtmosphereIsBlueAndBright) {
  const double r = 6.4e6;
  Body bare = plain_planet({1, 0, 0}, 2.72);
  Body airy = bare;
  airy.atmo0 = {static_cast<float>(100e3 / r), static_cast<float>(8e3 / r), static_cast<float>(1.2e3 / r),
                static_cast<float>(21e-6 * r)};
  airy.atmo1 = {static_cast<float>(5.8e-6 * r), static_cast<float>(13.5e-6 * r), static_cast<float>(33.1e-6 * r), 0.0f};
  airy.atmo2 = {0.9f, 0.9f, 0.9f, 0.0f};
  auto ray = [](double impact) {
    const double s = impact / 4.0;
    return Ray{{0, 0, 4}, {s, 0, -std::sqrt(1.0 - s * s)}};
  };
  const std::vector<Ray> rays = {ray(1.006), ray(0.995)};
  Result<std::vector<F4>> with = shade_rays(renderer(), airy, rays);
  ASSERT_TRUE(with.ok()) << with.error();
  Result<std::vector<F4>> without = shade_rays(renderer(), bare, rays);
  ASSERT_TRUE(without.ok()) << without.error();
  const F4& limb = (*with)[0];
  EXPECT_GT(limb[2], 1.5f * limb[0]) << "blue";
  EXPECT_GT(limb[2], 1e-3f) << "bright";
  EXPECT_GT(limb[3], 0.01f) << "the air dims the background";
  EXPECT_EQ((*without)[0], (F4{0, 0, 0, 0})) << "past an airless limb there is nothing";
  EXPECT_GT(limb[2] / limb[0], 1.5f * (*without)[1][2] / (*without)[1][0]) << "bluer than the airless disc's edge";
}

// ---- The textured path ------------------------------------------------------------------

constexpr uint32_t MAP_W = 8, MAP_H = 4, RING_W = 8;

// Distinct texels: colour, water (red, a checkerboard) and lights (green),
// clouds (red) and the ring strip (rgb, alpha the density).
std::array<int, 4> color_texel(uint32_t i, uint32_t j) { return {20 + 28 * int(i), 30 + 50 * int(j), 200 - 20 * int(i), 255}; }
std::array<int, 4> aux_texel(uint32_t i, uint32_t j) { return {(i + j) % 2 ? 0 : 255, 40 + 25 * int(i), 0, 255}; }
std::array<int, 4> cloud_texel(uint32_t i, uint32_t j) { return {40 + 25 * int(i) + 10 * int(j), 0, 0, 255}; }
std::array<int, 4> ring_texel(uint32_t i) { return {10 + 30 * int(i), 200 - 20 * int(i), 100, 15 + 30 * int(i)}; }

template <class Texel>
DecodedTexture rgba_map(uint32_t w, uint32_t h, Texel texel) {
  std::string bytes;
  for (uint32_t j = 0; j < h; ++j)
    for (uint32_t i = 0; i < w; ++i)
      for (int c : texel(i, j)) bytes.push_back(static_cast<char>(c));
  Result<DecodedTexture> made = parse_texture_file(test::encode_texture(100, w, h, {bytes}), "test map", {true, 4096, 4096});
  EXPECT_TRUE(made.ok()) << made.error();
  return made.ok() ? std::move(*made) : DecodedTexture{};
}

// The unit normal at the centre of texel (i, j) of a w x h equirectangular map.
D3 texel_normal(uint32_t i, uint32_t j, uint32_t w, uint32_t h) {
  const double lon = ((i + 0.5) / w - 0.5) * 2.0 * PI, lat = (0.5 - (j + 0.5) / h) * PI;
  return {std::cos(lat) * std::cos(lon), std::sin(lat), -std::cos(lat) * std::sin(lon)};
}

// A body with loaded maps: its surface colour is the colour map's texel times
// the gain, water where the water mask is set (when it has a water map),
// night lights 1.4 x green, clouds 1.05 c^1.15 of the cloud map, and the ring's
// density and colour from the ring strip; and shade_planet lights that colour.
// Maps stored as RGBA8 are sRGB textures: their colour channels arrive
// linear, their alpha as stored.
TEST_F(BodyShading, LoadedMapsGiveTheSurfaceCloudsAndRing) {
  Renderer& r = renderer();
  forget_planet_maps(r);
  create_body_bind_group(r);
  const uint32_t slot = 5;
  r.planet_maps.emplace(slot, MapEntry{});
  PlanetMapResult maps;
  maps.color = rgba_map(MAP_W, MAP_H, color_texel);
  maps.aux = rgba_map(MAP_W, MAP_H, aux_texel);
  maps.clouds = rgba_map(MAP_W, MAP_H, cloud_texel);
  maps.ring = rgba_map(RING_W, 1, [](uint32_t i, uint32_t) { return ring_texel(i); });
  maps.slot = slot;
  maps.generation = r.map_generation;
  ASSERT_TRUE(r.map_sender.send(std::move(maps)));
  Body b = plain_planet({1, 0, 0}, PI);
  b.info[1] = 3.0f;
  b.extra[3] = slot + 1.0f;
  b.col0 = {0.8f, 1.0f, 1.0f, 0.0f};  // gain, clouds on, water and lights
  b.ring = {1.5f, 2.5f, 0.9f, 2.0f};
  const std::vector<Body> bodies = {b};
  ASSERT_EQ(prepare_body_maps(r, bodies, nullptr, std::chrono::steady_clock::now()), std::vector<uint32_t>{slot + 1});
  const WGPUBindGroup group = body_map_bind_group(r, slot + 1);
  ASSERT_NE(group, nullptr);

  // Cases 0..31 the surface per texel, 32..63 clouds and lights, 64..71 the
  // ring, 72..103 shade_planet straight down on each texel, lit from above.
  std::string cases = wgsl_body(b, "b");
  cases += "  let k = i32(x.x);\n  var n = vec3<f32>(0.0);\n  let t = select(k % 32, k - 72, k >= 72);\n";
  for (uint32_t j = 0; j < MAP_H; ++j)
    for (uint32_t i = 0; i < MAP_W; ++i) {
      const D3 n = texel_normal(i, j, MAP_W, MAP_H);
      cases += fmt::format("  if (t == {}) {{ n = {}; }}\n", j * MAP_W + i, wgsl_vec3(n[0], n[1], n[2]));
    }
  cases +=
      "  if (k < 32) {\n"
      "    let s = map_material(b, n, 1e-3);\n"
      "    return vec4<f32>(s.albedo, select(0.0, 0.25 + 0.5 * s.glint, s.is_water));\n"
      "  }\n"
      "  if (k < 64) { return vec4<f32>(cloud_cover(b, n), city_lights(b, n) / 1.4, 0.0, 0.0); }\n"
      "  if (k < 72) {\n"
      "    let r = 1.5 + (f32(k - 64) + 0.5) / 8.0;\n"
      "    return vec4<f32>(ring_map(b, r).rgb, ring_density(b, r));\n"
      "  }\n"
      "  b.col0 = vec4<f32>(0.8, 0.0, 0.0, 0.0);  // no clouds, no water: the colour alone\n"
      "  b.ring = vec4<f32>(0.0);\n"
      "  b.light = vec4<f32>(n, 3.14159265);\n"
      "  b.rot0.w = 15.0;\n"
      "  return shade_planet(b, 4.0 * n, -n, 1e-3, 0.5, vec3<f32>(0.0));";
  std::vector<F4> inputs;
  for (int k = 0; k < 104; ++k) inputs.push_back({static_cast<float>(k), 0, 0, 0});
  Result<std::vector<F4>> got = test::probe_body_bound(r, cases, inputs, group);
  ASSERT_TRUE(got.ok()) << got.error();
  auto at = [&](uint32_t k, int c) { return double{(*got)[k][c]}; };
  const double tol = 2e-3;
  for (uint32_t j = 0; j < MAP_H; ++j)
    for (uint32_t i = 0; i < MAP_W; ++i) {
      const uint32_t t = j * MAP_W + i;
      const std::array<int, 4> c = color_texel(i, j), a = aux_texel(i, j), k = cloud_texel(i, j);
      for (int ch = 0; ch < 3; ++ch) {
        EXPECT_NEAR(at(t, ch), 0.8 * test::srgb_ref(c[ch]), tol) << "surface texel " << i << "," << j << " channel " << ch;
        EXPECT_NEAR(at(72 + t, ch), 0.8 * test::srgb_ref(c[ch]), tol) << "lit texel " << i << "," << j << " channel " << ch;
      }
      EXPECT_NEAR(at(t, 3), a[0] > 127 ? 0.75 : 0.0, tol) << "water at texel " << i << "," << j;
      EXPECT_NEAR(at(32 + t, 0), std::min(1.05 * std::pow(test::srgb_ref(k[0]), 1.15), 1.0), tol)
          << "clouds at texel " << i << "," << j;
      EXPECT_NEAR(at(32 + t, 1), test::srgb_ref(a[1]), tol) << "lights at texel " << i << "," << j;
    }
  for (uint32_t i = 0; i < RING_W; ++i) {
    const std::array<int, 4> c = ring_texel(i);
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(at(64 + i, ch), test::srgb_ref(c[ch]), tol) << "ring texel " << i;
    EXPECT_NEAR(at(64 + i, 3), 0.9 * c[3] / 255.0, tol) << "ring density at texel " << i;
  }
  forget_planet_maps(r);
}

// ---- The whole screen from inside the bounding sphere --------------------------------------

// The camera 19 km above a planet with air, looking at the horizon with the
// star ahead and high: every pixel shows ground or sky. The bounding sphere's
// quad cannot serve from inside it.
TEST_F(BodyShading, FromInsideTheBoundingSphereTheWholeScreenIsDrawn) {
  Renderer& r = renderer();
  r.faces_done = CUBE_FACES;
  replace_galaxy_cube(r, 64);
  create_sky_bind_group(r);
  create_body_bind_group(r);
  const double radius = 6.4e6;
  const double height = 1.003;
  Body b = plain_planet(test::norm3({0, 0.5, -0.866}), 2.72);
  b.atmo0 = {static_cast<float>(100e3 / radius), static_cast<float>(8e3 / radius), static_cast<float>(1.2e3 / radius),
             static_cast<float>(21e-6 * radius)};
  b.atmo1 = {static_cast<float>(5.8e-6 * radius), static_cast<float>(13.5e-6 * radius), static_cast<float>(33.1e-6 * radius), 0.0f};
  b.atmo2 = {0.9f, 0.9f, 0.9f, 0.0f};
  const double bound = 1.0 + 100e3 / radius;
  b.info = {static_cast<float>(bound), 1.0f, 2.5f, 5000.0f};
  b.center = {0.0f, -1.0f, 0.0f, static_cast<float>(height / bound)};
  b.cam = {0.0f, static_cast<float>(height), 0.0f, 0.0f};
  b.rot0[3] = static_cast<float>((height + 1.0) * (height - 1.0));
  b.rot1[3] = static_cast<float>(height);
  ASSERT_LT(b.center[3], 1.0f) << "inside the bounding sphere";
  RenderFrame f;
  f.globals = test::camera_globals({0, 0, -1}, {0, 1, 0}, PI / 3.0, WIDTH, HEIGHT);
  const std::vector<Body> bodies = {b};
  f.bodies = bodies;
  f.stars = std::span<const StarIn>();
  f.tonemapper = 2;
  const Screenshot shot = test::still_frame(r, f);
  ASSERT_EQ(shot.width, WIDTH);
  for (uint32_t y = 2; y < HEIGHT; y += 6)
    for (uint32_t x = 2; x < WIDTH; x += 6) {
      EXPECT_GT(test::brightest(shot, x, y, x, y), 8) << "pixel " << x << "," << y;
    }
  // The ground below the horizon, the sky above it.
  EXPECT_NE(test::rgb_at(shot, WIDTH / 2, HEIGHT - 3), test::rgb_at(shot, WIDTH / 2, 2));
}

}  // namespace
}  // namespace orvessa::render
