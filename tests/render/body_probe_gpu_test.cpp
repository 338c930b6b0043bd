// The body shader's lighting functions on the software Vulkan driver, each at
// a few inputs against values worked out in double precision beside the test
// (body_reference.h): the atmosphere's scattering, the procedural clouds and
// ring, eclipses, the accretion disc's Doppler shift, a star's limb, the
// terrain's normal and the ocean's colour.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "astro/terrain.h"
#include "render/body_probe_support.h"
#include "render/body_reference.h"

namespace orvessa::render {
namespace {

using test::D3;
using test::F4;
using test::wgsl_body;
using test::wgsl_vec3;

constexpr double PI = test::REF_PI;

class BodyFunctions : public test::SharedRenderer {};

// A body in its own frame (the rotation rows are the axes) lit along `l`.
Body local_body(int kind, D3 l, double irradiance) {
  Body b{};
  b.info = {1.0f, static_cast<float>(kind), 2.5f, 50.0f};
  b.rot0 = {1, 0, 0, 0};
  b.rot1 = {0, 1, 0, 4};
  b.rot2 = {0, 0, 1, 0};
  b.light = {static_cast<float>(l[0]), static_cast<float>(l[1]), static_cast<float>(l[2]), static_cast<float>(irradiance)};
  b.light_col = {1.0f, 0.95f, 0.9f, 0.0047f};
  b.col0 = {0.5f, 0.5f, 0.5f, 0.0f};
  b.col1 = {0.5f, 0.5f, 0.5f, 0.0f};
  b.col2 = {0.5f, 0.5f, 0.5f, 0.0f};
  b.atmo2 = {1, 1, 1, 0};
  return b;
}

// Rounds to what the GPU gets.
D3 as_float(const D3& v) { return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])}; }

// ---- Atmosphere ---------------------------------------------------------------------

// An Earth-like air in radii of a 6400 km planet.
test::AtmosphereRef earth_air() {
  const double r = 6.4e6;
  test::AtmosphereRef a;
  a.top = 100e3 / r;
  a.hr = 8e3 / r;
  a.hm = 1.2e3 / r;
  a.beta_m = 21e-6 * r;
  a.beta_r = {5.8e-6 * r, 13.5e-6 * r, 33.1e-6 * r};
  a.mie_colour = {0.9, 0.9, 0.9};
  return a;
}

void set_air(Body& b, const test::AtmosphereRef& a) {
  b.atmo0 = {static_cast<float>(a.top), static_cast<float>(a.hr), static_cast<float>(a.hm), static_cast<float>(a.beta_m)};
  b.atmo1 = {static_cast<float>(a.beta_r[0]), static_cast<float>(a.beta_r[1]), static_cast<float>(a.beta_r[2]), 0.0f};
  b.atmo2 = {static_cast<float>(a.mie_colour[0]), static_cast<float>(a.mie_colour[1]), static_cast<float>(a.mie_colour[2]), 0.0f};
}

struct AirRay {
  const char* what;
  double impact;  // closest approach of the ray from (0, 0, 4) to the centre, toward +x
  D3 l;
};

// Rays from 4 radii at the planet, passing the centre at `impact` on the +x
// (or, negative, the -x) side; the star in various directions.
const AirRay AIR_RAYS[] = {
    {"the sunlit limb, the star to the side", 1.006, {1, 0, 0}},
    {"the night limb", -1.006, {1, 0, 0}},
    {"near the limb, the star ahead (forward scattering)", 0.99, {1, 0, -0.6}},
    {"near the limb, the star behind the camera (back scattering)", 0.99, {1, 0, 0.6}},
    {"the disc's centre, lit from behind the camera", 0.0, {0.3, 0, 1}},
    {"the surface near the sunlit limb", 0.99, {1, 0, 0}},
    {"the terminator at the centre", 0.0, {1, 0, 0}},
};

TEST_F(BodyFunctions, AtmosphereMatchesTheWorkedSingleScattering) {
  const test::AtmosphereRef air = earth_air();
  const double e = 2.72;
  const double jitter = 0.37;
  std::string probe;
  struct Ray {
    D3 ro, rd, l;
    double t0, t1;
    bool surface;
  };
  std::vector<Ray> rays;
  for (const AirRay& c : AIR_RAYS) {
    const D3 l = as_float(test::norm3(c.l));
    const double s = c.impact / 4.0;
    const D3 ro = {0, 0, 4};
    const D3 rd = as_float({s, 0, -std::sqrt(1.0 - s * s)});
    const std::array<double, 2> top = test::sphere_roots(ro, rd, 1.0 + air.top);
    const std::array<double, 2> ground = test::sphere_roots(ro, rd, 1.0);
    const bool surface = ground[0] > 0.0 && ground[1] > 0.0;
    rays.push_back({ro, rd, l, std::max(top[0], 0.0), surface ? ground[0] : top[1], surface});
  }
  Body b = local_body(1, {1, 0, 0}, e);
  set_air(b, air);
  probe += wgsl_body(b, "b");
  probe += "  let i = i32(x.x);\n  var sc: Scatter;\n";
  for (size_t i = 0; i < rays.size(); ++i) {
    const Ray& r = rays[i];
    probe += fmt::format("  if (i == {}) {{ b.light = vec4<f32>({}, {:.9g}); sc = atmosphere(b, {}, {}, {:.9g}, {:.9g}, {}, {:.9g}); }}\n", i,
                         wgsl_vec3(r.l[0], r.l[1], r.l[2]), e, wgsl_vec3(r.ro[0], r.ro[1], r.ro[2]),
                         wgsl_vec3(r.rd[0], r.rd[1], r.rd[2]), static_cast<float>(r.t0), static_cast<float>(r.t1),
                         r.surface ? "true" : "false", jitter);
  }
  probe += "  if (x.y > 0.5) { return vec4<f32>(sc.trans, 0.0); }\n  return vec4<f32>(sc.inscatter, 0.0);";
  std::vector<F4> inputs;
  for (size_t i = 0; i < rays.size(); ++i) {
    inputs.push_back({static_cast<float>(i), 0, 0, 0});
    inputs.push_back({static_cast<float>(i), 1, 0, 0});
  }
  for (int quality : {0, 3}) {
    Globals g{};
    g.params2[3] = 4.0f * quality;
    Result<std::vector<F4>> got = test::probe_body_fn(renderer(), probe, inputs, g);
    ASSERT_TRUE(got.ok()) << got.error();
    for (size_t i = 0; i < rays.size(); ++i) {
      const Ray& r = rays[i];
      const D3 light = {e * 1.0, e * 0.95, e * 0.9};
      const test::ScatterRef want =
          test::atmosphere_ref(air, light, r.l, r.ro, r.rd, static_cast<float>(r.t0), static_cast<float>(r.t1),
                               r.surface, jitter, 10 + 6 * quality);
      const double most = std::max({want.inscatter[0], want.inscatter[1], want.inscatter[2]});
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR((*got)[2 * i][k], want.inscatter[k], 0.02 * most + 1e-5 * e)
            << AIR_RAYS[i].what << ", quality " << quality << ", inscatter channel " << k;
        EXPECT_NEAR((*got)[2 * i + 1][k], want.trans[k], 0.01 * want.trans[k] + 1e-4)
            << AIR_RAYS[i].what << ", quality " << quality << ", transmittance channel " << k;
      }
    }
    // The fixture shows what matters: a blue sunlit limb, a dark night limb,
    // and the haze near the ground scattering forward far more than back.
    const std::array<double, 3> sunlit = {(*got)[0][0], (*got)[0][1], (*got)[0][2]};
    EXPECT_GT(sunlit[2], 1.5 * sunlit[0]) << "the sunlit limb is blue";
    EXPECT_LT((*got)[2][2], 0.1 * sunlit[2]) << "the night limb is dark";
    EXPECT_GT((*got)[4][0], 1.5 * (*got)[6][0]) << "forward scattering outshines back scattering";
  }
}

// ---- Clouds ---------------------------------------------------------------------------

TEST_F(BodyFunctions, ProceduralCloudCoverFollowsTheWarpedNoise) {
  std::vector<F4> normals;
  std::mt19937 rng(21);
  std::normal_distribution<float> gauss;
  for (int i = 0; i < 300; ++i) {
    const float x = gauss(rng), y = gauss(rng), z = gauss(rng);
    const float n = std::sqrt(x * x + y * y + z * z);
    normals.push_back({x / n, y / n, z / n, 0});
  }
  const float seed = 2.5f;
  for (const double cov : {0.5, 0.25, 0.0, 1.0}) {
    Body b = local_body(3, {1, 0, 0}, 1.0);
    b.info[2] = seed;
    b.col1[3] = static_cast<float>(cov);
    Result<std::vector<F4>> got =
        test::probe_body_bound(renderer(), wgsl_body(b, "b") + "  return vec4<f32>(cloud_cover(b, x.xyz), 0.0, 0.0, 0.0);", normals);
    ASSERT_TRUE(got.ok()) << got.error();
    double mean = 0.0;
    for (size_t i = 0; i < normals.size(); ++i) {
      const Vec3f n = {normals[i][0], normals[i][1], normals[i][2]};
      const double want = test::cloud_cover_ref(cov, seed, n);
      EXPECT_NEAR((*got)[i][0], want, 5e-3) << "coverage " << cov << " at " << n[0] << "," << n[1] << "," << n[2];
      mean += want / normals.size();
    }
    if (cov == 0.5) {
      EXPECT_GT(mean, 0.15) << "the fixture has clouds and gaps";
      EXPECT_LT(mean, 0.85) << "the fixture has clouds and gaps";
    }
  }
}

// ---- Rings ----------------------------------------------------------------------------

// The procedural density across the ring and beyond its edges, and the ring's
// shadow: a point below the ring plane lit from above loses the density where
// its ray to the star crosses the plane; one above it loses nothing.
TEST_F(BodyFunctions, RingDensityAndItsShadow) {
  const double inner = 1.5, outer = 2.5, opacity = 0.8;
  const float seed = 2.5f;
  Body b = local_body(8, {0, 0.6, 0.8}, 1.0);
  b.info[2] = seed;
  b.ring = {1.5f, 2.5f, 0.8f, 1.0f};
  std::vector<F4> radii;
  for (int i = 0; i <= 240; ++i) radii.push_back({static_cast<float>(1.4 + i * (1.2 / 240.0)), 0, 0, 0});
  Result<std::vector<F4>> got =
      test::probe_body_bound(renderer(), wgsl_body(b, "b") + "  return vec4<f32>(ring_density(b, x.x), 0.0, 0.0, 0.0);", radii);
  ASSERT_TRUE(got.ok()) << got.error();
  double largest = 0.0;
  for (size_t i = 0; i < radii.size(); ++i) {
    const double want = test::ring_density_ref(inner, outer, opacity, seed, radii[i][0]);
    EXPECT_NEAR((*got)[i][0], want, 2e-3) << "at r = " << radii[i][0];
    largest = std::max(largest, want);
  }
  EXPECT_GT(largest, 0.5) << "the fixture's ring is dense somewhere";

  // ring_shadow(p, l) for points below and above the plane; l = (0, 0.6, 0.8).
  const D3 l = {0, 0.6, 0.8};
  // Crossing the plane at r = 2, 1.68 and 1.8 (in the ring), 1.03 (inside it); one point above the plane.
  const std::vector<F4> points = {{0.0f, -0.6f, 1.2f, 0}, {0.5f, -0.3f, 1.2f, 0}, {0.0f, -0.9f, 0.6f, 0},
                                  {0.0f, -0.1f, 0.9f, 0}, {0.0f, 0.5f, 0.8f, 0}};
  got = test::probe_body_bound(renderer(),
                               wgsl_body(b, "b") + "  return vec4<f32>(ring_shadow(b, x.xyz, vec3<f32>(0.0, 0.6, 0.8)), 0.0, 0.0, 0.0);",
                               points);
  ASSERT_TRUE(got.ok()) << got.error();
  int shaded = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const D3 p = {points[i][0], points[i][1], points[i][2]};
    double want = 1.0;
    if (p[1] < 0.0) {
      const D3 q = test::add3(p, test::scale3(l, -p[1] / l[1]));
      want = 1.0 - test::ring_density_ref(inner, outer, opacity, seed, static_cast<float>(std::hypot(q[0], q[2])));
    }
    if (want < 0.9) ++shaded;
    EXPECT_NEAR((*got)[i][0], want, 2e-3) << "point " << i;
  }
  EXPECT_GE(shaded, 2) << "the fixture puts points in the ring's shadow";
}

// ---- Eclipses -------------------------------------------------------------------------

// Both occluders take part and their visibilities multiply: one half the
// star's angular size across its centre leaves 3/4, one at the edge of the
// star's disc (separation = its own angular radius) leaves half.
TEST_F(BodyFunctions, EclipsesMultiplyBothOccluders) {
  const double sun = 0.01;
  const float half = static_cast<float>(100.0 * std::sin(0.5 * sun));
  const float twice = static_cast<float>(100.0 * std::sin(2.0 * sun));
  // The occluder of angular radius 2 sun placed 2 sun off the line.
  const float off_x = static_cast<float>(100.0 * std::sin(2.0 * sun)), off_z = static_cast<float>(100.0 * std::cos(2.0 * sun));
  const struct {
    F4 occ0, occ1;
    double vis;
  } cases[] = {
      {{0, 0, 100, half}, {0, 0, 0, 0}, 0.75},
      {{0, 0, 0, 0}, {0, 0, 100, half}, 0.75},
      {{0, 0, 100, half}, {0, 0, 100, half}, 0.5625},
      {{0, 0, 100, twice}, {0, 0, 0, 0}, 0.0},
      {{off_x, 0, off_z, twice}, {0, 0, 0, 0}, 0.5},
      {{0, 0, -100, twice}, {0, 0, 100, half}, 0.75},
  };
  std::vector<F4> inputs;
  std::string probe = wgsl_body(local_body(1, {0, 0, 1}, 1.0), "b") + "  b.light_col.w = 0.01;\n";
  for (size_t i = 0; i < std::size(cases); ++i) {
    inputs.push_back({static_cast<float>(i), 0, 0, 0});
    const F4& a = cases[i].occ0;
    const F4& c = cases[i].occ1;
    probe += fmt::format(
        "  if (i32(x.x) == {}) {{ b.occ0 = vec4<f32>({:.9g}, {:.9g}, {:.9g}, {:.9g}); b.occ1 = vec4<f32>({:.9g}, {:.9g}, "
        "{:.9g}, {:.9g}); }}\n",
        i, a[0], a[1], a[2], a[3], c[0], c[1], c[2], c[3]);
  }
  probe += "  return vec4<f32>(eclipse(b, vec3<f32>(0.0), vec3<f32>(0.0, 0.0, 1.0)), 0.0, 0.0, 0.0);";
  Result<std::vector<F4>> got = test::probe_body_fn(renderer(), probe, inputs);
  ASSERT_TRUE(got.ok()) << got.error();
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_NEAR((*got)[i][0], cases[i].vis, 2e-3) << "case " << i;
}

// ---- The accretion disc ---------------------------------------------------------------

// At one point of the disc, seen along its orbit from in front and from
// behind: the turbulence is the same, the colour stays red-capped below heat
// 1, so the red light differs by the cube of the Doppler factors alone,
// ((1 + v) / (1 - v))^3 with v = sqrt(0.5 / (r - 1)). The approaching gas is brighter.
TEST_F(BodyFunctions, TheApproachingSideOfTheDiscIsBrighterByTheDopplerCube) {
  Body b = local_body(10, {0, 1, 0}, 0.0);
  b.info = {30.0f, 10.0f, 0.3f, 50.0f};
  b.ring = {3.0f, 14.0f, 1.0f, 1.0f};
  b.extra = {1.0f, 280.0f, 0.5f, 0.0f};
  // Gas at (r, 0, 0) moves along +z; a ray along -z carries light from gas coming toward it.
  std::vector<F4> inputs;
  for (float r : {7.0f, 9.0f, 12.0f}) {
    inputs.push_back({r, 0, -1, 0});
    inputs.push_back({r, 0, 1, 0});
  }
  const std::string probe =
      wgsl_body(b, "b") + "  return disk_emission(b, vec3<f32>(x.x, 0.0, 0.0), vec3<f32>(0.0, 0.0, x.z));";
  Result<std::vector<F4>> got = test::probe_body_fn(renderer(), probe, inputs);
  ASSERT_TRUE(got.ok()) << got.error();
  for (size_t i = 0; i < inputs.size(); i += 2) {
    const double r = inputs[i][0];
    const double v = std::sqrt(0.5 / (r - 1.0));
    const double ratio = std::pow((1.0 + v) / (1.0 - v), 3.0);
    const F4& toward = (*got)[i];
    const F4& away = (*got)[i + 1];
    ASSERT_GT(away[0], 0.0f) << "r = " << r;
    EXPECT_NEAR(toward[0] / away[0], ratio, 1e-3 * ratio) << "r = " << r;
    EXPECT_EQ(toward[3], away[3]) << "the opacity does not depend on the view";
  }
}

// ---- Stars ----------------------------------------------------------------------------

// One point of the photosphere seen at several angles: granulation and spots
// belong to the point, so the radiance follows the limb law
// 1 - 0.6 (1 - mu) - 0.15 (1 - mu)^2 relative to the view straight down.
TEST_F(BodyFunctions, AStarDarkensTowardItsLimbByTheLaw) {
  Body b = local_body(0, {0, 1, 0}, 0.0);
  b.info = {3.0f, 0.0f, 0.7f, 40.0f};
  b.extra = {1.0f, 5772.0f, 0.5f, 0.0f};
  b.light_col = {1.0f, 1.0f, 1.0f, 0.0f};
  const D3 n0 = test::norm3({0.2, 0.1, 1.0});
  const double angles_deg[] = {0.0, 30.0, 60.0, 75.0, 84.0};
  std::string probe = wgsl_body(b, "b") + "  let i = i32(x.x);\n  var ro = vec3<f32>(0.0);\n  var c = 0.0;\n";
  std::vector<F4> inputs;
  // Views tilted about the axis n0 x y.
  const D3 axis = test::norm3(test::cross3d(n0, {0, 1, 0}));
  for (size_t i = 0; i < std::size(angles_deg); ++i) {
    const double a = angles_deg[i] * PI / 180.0;
    const D3 u = test::add3(test::scale3(n0, std::cos(a)), test::scale3(test::cross3d(axis, n0), std::sin(a)));
    const D3 ro = test::add3(n0, test::scale3(u, 4.0));
    probe += fmt::format("  if (i == {}) {{ ro = {}; c = {:.9g}; }}\n", i, wgsl_vec3(ro[0], ro[1], ro[2]),
                         test::dot3(ro, ro) - 1.0);
    inputs.push_back({static_cast<float>(i), static_cast<float>(-u[0]), static_cast<float>(-u[1]), static_cast<float>(-u[2])});
  }
  probe += "  b.rot0.w = c;\n  return star_surface(b, ro, normalize(x.yzw), vec3<f32>(0.0));";
  Result<std::vector<F4>> got = test::probe_body_fn(renderer(), probe, inputs);
  ASSERT_TRUE(got.ok()) << got.error();
  const double centre = (*got)[0][0];
  ASSERT_GT(centre, 0.3);
  for (size_t i = 0; i < std::size(angles_deg); ++i) {
    const double mu = std::cos(angles_deg[i] * PI / 180.0);
    EXPECT_NEAR((*got)[i][0] / centre, test::limb_ref(mu), 0.01) << angles_deg[i] << " degrees from the normal";
    EXPECT_EQ((*got)[i][3], 1.0f) << "the disc covers what lies behind";
  }
}

// ---- Terrain normal and ocean -----------------------------------------------------------

// The shading normal against finite differences of the CPU terrain over the
// footprint, worked in double precision: a tangent basis from up (0, 1, 0),
// or (1, 0, 0) near the poles, steps of the footprint e, and the normal of
// the two displaced tangents.
TEST_F(BodyFunctions, TerrainNormalFollowsTheReliefsSlopes) {
  const BodyTerrain t = {1, static_cast<uint32_t>(SurfaceKind::BarrenRock), 3.5f, 0.0f, 0.6f};
  Body b = local_body(1, {1, 0, 0}, 1.0);
  b.info[2] = t.seed;
  b.atmo2[3] = t.craters;
  const double relief = 0.05, fp = 1e-3;
  const int octaves = 7;  // for a footprint of 1e-3 at terrain quality 0
  std::vector<F4> inputs;
  std::mt19937 rng(5);
  std::normal_distribution<double> gauss;
  for (int i = 0; i < 24; ++i) {
    const D3 n = test::norm3({gauss(rng), gauss(rng), gauss(rng)});
    inputs.push_back({static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]), 0});
  }
  inputs.push_back({0.0f, 0.995f, static_cast<float>(std::sqrt(1.0 - 0.995 * 0.995)), 0});  // the polar basis
  Result<std::vector<F4>> got = test::probe_body_fn(
      renderer(), wgsl_body(b, "b") + fmt::format("  return vec4<f32>(terrain_normal(b, x.xyz, {}, {}), 0.0);", relief, fp),
      inputs);
  ASSERT_TRUE(got.ok()) << got.error();
  int tilted = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const D3 n = test::norm3({inputs[i][0], inputs[i][1], inputs[i][2]});
    const D3 up = std::fabs(n[1]) > 0.9 ? D3{1, 0, 0} : D3{0, 1, 0};
    const D3 tx = test::norm3(test::cross3d(up, n));
    const D3 ty = test::cross3d(n, tx);
    auto height = [&](const D3& d) {
      const D3 u = test::norm3(d);
      return relief * terrain_height(t, {static_cast<float>(u[0]), static_cast<float>(u[1]), static_cast<float>(u[2])}, octaves);
    };
    const double h0 = height(n);
    const double hx = height(test::add3(n, test::scale3(tx, fp)));
    const double hy = height(test::add3(n, test::scale3(ty, fp)));
    const D3 want = test::norm3(test::cross3d(test::add3(test::scale3(tx, fp), test::scale3(n, hx - h0)),
                                              test::add3(test::scale3(ty, fp), test::scale3(n, hy - h0))));
    if (test::dot3(want, n) < 0.995) ++tilted;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR((*got)[i][k], want[k], 2e-3) << "direction " << i << " component " << k;
  }
  EXPECT_GE(tilted, 8) << "the fixture's relief tilts the normal";
}

// The ocean of seas worlds: dark blue-green, deeper darker, with a glint and
// no ice when the ice caps are 0; land above the sea is no water.
TEST_F(BodyFunctions, OceanColourDeepensWithDepth) {
  const double sea_level = 0.7;  // the sea surface at (2 x 0.7 - 1) x 0.8 = 0.32
  const double sea = (2.0 * sea_level - 1.0) * 0.8;
  std::vector<F4> inputs;
  for (int kind : {3, 4}) {
    for (float h : {0.3f, 0.1f, -0.5f, 0.5f}) inputs.push_back({h, static_cast<float>(kind), 0, 0});
  }
  Body b = local_body(3, {1, 0, 0}, 1.0);
  b.col0[3] = static_cast<float>(sea_level);
  b.col2[3] = 0.0f;
  Result<std::vector<F4>> got =
      test::probe_body_fn(renderer(),
                          wgsl_body(b, "b") +
                              "  b.info.y = x.y;\n"
                              "  let s = surface_material(b, normalize(vec3<f32>(0.3, 0.2, 0.9)), x.x, 0.0);\n"
                              "  return vec4<f32>(s.albedo, s.glint + select(0.0, 10.0, s.is_water));",
                          inputs);
  ASSERT_TRUE(got.ok()) << got.error();
  const D3 shallow = {0.03, 0.12, 0.13}, deep = {0.006, 0.025, 0.06};
  for (size_t i = 0; i < inputs.size(); ++i) {
    const double h = inputs[i][0];
    if (h > sea) {
      EXPECT_LT((*got)[i][3], 10.0f) << "land at " << h;
      continue;
    }
    const double depth = std::clamp(3.0 * (sea - h), 0.0, 1.0);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR((*got)[i][k], shallow[k] + (deep[k] - shallow[k]) * depth, 1e-5) << "kind " << inputs[i][1] << " at " << h;
    }
    EXPECT_EQ((*got)[i][3], 11.0f) << "water with a full glint";
  }
}

}  // namespace
}  // namespace orvessa::render
