#include "sim/orbit_lines.h"

#include <gtest/gtest.h>

#include <cmath>

#include "astro/orbit.h"
#include "sim_fixture.h"
#include "test_system.h"

namespace orvessa {
namespace {

using test::put_system;
using test::test_body;

constexpr double AU = 1.495978707e11;
constexpr double YEAR = 3.15576e7;
constexpr Mat3d IDENTITY = {{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};

OrbitElements orbit(double a, double e = 0.0, double period = YEAR) {
  OrbitElements o;
  o.semi_major_axis_m = a;
  o.eccentricity = e;
  o.period_s = period;
  o.mean_anomaly_rad = 0.7;
  o.periapsis_arg_rad = 0.3;
  o.frame = IDENTITY;
  return o;
}

BodyRecord orbiting(std::string name, double a, uint64_t parent = 0, double e = 0.0, double radius = 6e6) {
  BodyRecord b = test_body(std::move(name), SurfaceKind::BarrenRock, radius, parent);
  b.orbit = orbit(a, e);
  return b;
}

// A system of `bodies` placed where their orbits put them, the camera at `camera`.
void put_orbiting(Sim& sim, std::vector<BodyRecord> bodies, const Vec3d& camera) {
  put_system(sim, bodies, system_body_positions(bodies, sim.time), camera);
}

Target body(uint64_t index) { return BodyTarget{ObjectId::builtin(9), index}; }

// The alpha of each drawn orbit in body order (one entry per run of 2 N vertices).
std::vector<float> alphas(const Sim& sim, size_t vertices_each) {
  std::vector<float> out;
  for (size_t i = 0; i < sim.line_vertices.size(); i += vertices_each) out.push_back(sim.line_vertices[i].color[3]);
  return out;
}

struct Orbits : test::SimFixture {
  Orbits() {
    sim.selection.reset();
    sim.follow_target.reset();
    sim.orientation = QUAT_IDENTITY;
    sim.time = 1e6;
  }
  void build() {
    sim.line_vertices.clear();
    build_orbit_lines(sim);
  }
};

// 180 segments, or 720 above e = 0.5; two vertices a segment, in body order;
// the path starts at the body and closes on itself.
TEST(OrbitLines, SegmentsAndVertices) {
  Orbits f;
  const Vec3d camera = {0.0, 0.0, 3.0 * AU};
  put_orbiting(f.sim, {test::test_root(), orbiting("Half", AU, 0, 0.5), orbiting("More", 1.5 * AU, 0, 0.6)}, camera);
  f.build();
  ASSERT_EQ(f.sim.line_vertices.size(), 360u + 1440u);
  const auto& v = f.sim.line_vertices;
  for (size_t k = 2; k + 1 < 360; k += 2) {
    EXPECT_EQ(v[k].pos, v[k - 1].pos) << "segment " << k / 2 << " starts where the last ended";
  }
  for (size_t k : {size_t{0}, size_t{359}, size_t{360}, size_t{1799}}) EXPECT_EQ(v[k].pos[3], 1.0f);
  // Both paths start at their body's place now and come back to it.
  const StarSystem& s = *f.sim.system;
  for (auto [first, last, index] : {std::tuple{0, 359, 1}, std::tuple{360, 1799, 2}}) {
    const Vec3d want = vscale(vsub(s.positions[index], camera), 1.0 / AU);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(v[first].pos[k], want[k], 1e-6) << "body " << index;
      EXPECT_NEAR(v[last].pos[k], want[k], 1e-6) << "body " << index;
    }
  }
}

// What gets drawn and how strongly: comets only when marked, Pluto always;
// the fade with the orbit's size on screen; the highlight and the colours.
TEST(OrbitLines, WhichOrbitsAndTheirColours) {
  Orbits f;
  BodyRecord comet = orbiting("Halley", AU);
  comet.kind_or_note = "comet";
  BodyRecord pluto = orbiting("Pluto", AU);
  pluto.kind_or_note = "dwarf planet";
  BodyRecord noted = orbiting("Noted", AU);
  noted.kind_or_note = "a moon of note";
  const std::vector<BodyRecord> bodies = {test::test_root(), orbiting("Planet", AU), comet, pluto, noted,
                                          orbiting("Moon", 2e9, 1)};
  // Seen from 10 AU, a 1 AU orbit spans 0.1 of the distance: full strength.
  put_orbiting(f.sim, bodies, {0.0, 0.0, 10.0 * AU});
  f.build();
  // The moon's orbit about the planet, 2e9 m across from 10 AU, is too small (0.0013).
  EXPECT_EQ(alphas(f.sim, 360), (std::vector<float>{0.3f, 0.3f * 0.45f, 0.3f * 0.45f}));
  const render::Vec4f planet_colour = f.sim.line_vertices[0].color;
  EXPECT_FLOAT_EQ(planet_colour[0], 0.25f * 0.3f);
  EXPECT_FLOAT_EQ(planet_colour[1], 0.5f * 0.3f);
  EXPECT_FLOAT_EQ(planet_colour[2], 1.0f * 0.3f);

  // The comet marked by the selection, then by following: highlighted, not dimmed.
  for (bool follow : {false, true}) {
    (follow ? f.sim.follow_target : f.sim.selection) = body(2);
    (follow ? f.sim.selection : f.sim.follow_target).reset();
    f.build();
    ASSERT_EQ(alphas(f.sim, 360), (std::vector<float>{0.3f, 0.3f, 0.3f * 0.45f, 0.3f * 0.45f}));
    const render::Vec4f c = f.sim.line_vertices[360].color;
    EXPECT_FLOAT_EQ(c[0], 1.0f * 0.3f);
    EXPECT_FLOAT_EQ(c[1], 0.75f * 0.3f);
    EXPECT_FLOAT_EQ(c[2], 0.3f * 0.3f);
  }
  f.sim.follow_target.reset();

  // Size on screen q = a / distance to the parent: nothing below 0.004, full from 0.044.
  const double qs[] = {0.0039, 0.004 + 0.02, 0.05};
  const float want[] = {-1.0f, 0.3f * 0.5f, 0.3f};
  for (size_t i = 0; i < std::size(qs); ++i) {
    put_orbiting(f.sim, {test::test_root(), orbiting("Planet", AU)}, {0.0, 0.0, AU / qs[i]});
    f.build();
    if (want[i] < 0.0f) {
      EXPECT_TRUE(f.sim.line_vertices.empty()) << "q " << qs[i];
    } else {
      ASSERT_EQ(f.sim.line_vertices.size(), 360u) << "q " << qs[i];
      EXPECT_NEAR(f.sim.line_vertices[0].color[3], want[i], 1e-6) << "q " << qs[i];
    }
  }

  // A moon's orbit about a planet of the root, in the moons' colour.
  const std::vector<BodyRecord> with_moon = {test::test_root(), orbiting("Planet", AU), orbiting("Moon", 4e8, 1)};
  put_orbiting(f.sim, with_moon, vadd(system_body_positions(with_moon, f.sim.time)[1], {0.0, 0.0, 5e9}));
  f.build();
  ASSERT_EQ(f.sim.line_vertices.size(), 720u);
  const render::Vec4f moon = f.sim.line_vertices[360].color;
  EXPECT_NEAR(moon[0] / moon[3], 0.55f, 1e-6);
  EXPECT_NEAR(moon[2] / moon[3], 0.7f, 1e-6);
}

// Only a body that its Kepler orbit moves gets an orbit line: one moved by
// the lunar series, pushed out to the L2 point or flying a straight escape
// path draws none, though it carries orbital elements.
TEST(OrbitLines, OnlyKeplerMotionIsDrawn) {
  Orbits f;
  for (const MotionKind kind : {MotionKind::Kepler, MotionKind::Lunar, MotionKind::L2, MotionKind::Line}) {
    BodyRecord planet = orbiting("Planet", AU);
    planet.motion.kind = kind;
    put_system(f.sim, {test::test_root(), planet}, {{}, {AU, 0.0, 0.0}}, {0.0, 0.0, 10.0 * AU});
    f.build();
    EXPECT_EQ(f.sim.line_vertices.size(), kind == MotionKind::Kepler ? 360u : 0u) << static_cast<int>(kind);
  }
}

// Close to a body: the orbits of others fade between 400 and 40 of its radii
// (its own and its moons' stay), and its own fades between 30 and 2 radii.
TEST(OrbitLines, FadesNearBodies) {
  Orbits f;
  const double r = 6e6;
  const std::vector<BodyRecord> bodies = {test::test_root(), orbiting("Planet", AU, 0, 0.0, r),
                                          orbiting("Moon", 3e8, 1, 0.0, 1e6), orbiting("Other", 2 * AU)};
  const std::vector<Vec3d> places = system_body_positions(bodies, f.sim.time);
  const Vec3d planet = places[1];
  const Vec3d out = {0.0, 0.0, 1.0};  // above the orbits' plane
  struct Case {
    double radii;  // camera distance from the planet
    float planet, moon, other;  // alpha of each orbit, -1 none
  };
  auto s = [](double t) { return t * t * (3.0 - 2.0 * t); };
  const Case cases[] = {
      {1000.0, 0.3f, 0.3f, 0.3f},
      {400.0, 0.3f, 0.3f, 0.3f},
      {220.0, 0.3f, 0.3f, static_cast<float>(0.3 * s(0.5))},
      {40.0, 0.3f, 0.3f, -1.0f},
      {16.0, static_cast<float>(0.3 * s(0.5)), 0.3f, -1.0f},
      {2.0, -1.0f, 0.3f, -1.0f},
  };
  for (const Case& c : cases) {
    put_system(f.sim, bodies, places, vadd(planet, vscale(out, c.radii * r)));
    f.build();
    std::vector<float> want;
    for (float a : {c.planet, c.moon, c.other}) {
      if (a >= 0.0f) want.push_back(a);
    }
    const std::vector<float> got = alphas(f.sim, 360);
    ASSERT_EQ(got.size(), want.size()) << c.radii << " radii";
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 2e-6) << c.radii << " radii, orbit " << i;
  }
}

// Drivers drop a line with an end behind the camera: a segment across the
// camera's plane ends in front of it instead, on the same line, where it
// leaves the cone of twice the view's half-diagonal (or at its front end when
// it lies wholly outside that cone); the count of vertices stays 2 N.
TEST(OrbitLines, SegmentsAcrossTheCameraPlaneEndJustOffTheImage) {
  Orbits f;
  // The camera 1e-3 AU inside a circular orbit, looking along it (+y, up +z):
  // the circle crosses the camera's plane beside the camera and on its far side.
  BodyRecord planet = orbiting("Planet", AU);
  planet.orbit->mean_anomaly_rad = 2.0;
  planet.orbit->periapsis_arg_rad = 0.0;
  f.sim.time = 0.0;
  put_orbiting(f.sim, {test::test_root(), planet}, {AU - 1e-3 * AU, 0.0, 0.0});
  // Looking along -z, square to the circle's plane: every point lies in the
  // camera's plane, none in front, nothing to cut.
  f.build();
  ASSERT_EQ(f.sim.line_vertices.size(), 360u);
  const std::vector<render::LIn> uncut = f.sim.line_vertices;
  f.sim.orientation = rotation_between({0.0, 1.0, 0.0}, {0.0, 0.0, 1.0});
  const Vec3d forward = quat_rotate(f.sim.orientation, {0.0, 0.0, -1.0});
  f.build();
  ASSERT_EQ(f.sim.line_vertices.size(), 360u);

  const double aspect = f.sim.viewport[0] / f.sim.viewport[1];
  const double reach = 2.0 * std::tan(f.sim.fov / 2.0) * std::sqrt(1.0 + aspect * aspect);
  auto point = [](const render::LIn& v) { return Vec3d{v.pos[0], v.pos[1], v.pos[2]}; };
  auto depth = [&](const Vec3d& p) { return vdot(p, forward); };
  auto off_axis = [&](const Vec3d& p) { return vlength(vsub(p, vscale(forward, depth(p)))) / depth(p); };
  int on_cone = 0, collapsed = 0;
  for (size_t k = 0; k < 360; k += 2) {
    const Vec3d a = point(f.sim.line_vertices[k]), b = point(f.sim.line_vertices[k + 1]);
    EXPECT_FALSE((depth(a) > 0.0) != (depth(b) > 0.0)) << "segment " << k / 2 << " still crosses";
    for (size_t i : {k, k + 1}) {
      const Vec3d moved = point(f.sim.line_vertices[i]), kept = point(f.sim.line_vertices[i == k ? k + 1 : k]);
      const Vec3d was = point(uncut[i]);
      if (moved == was) continue;
      if (moved == kept) {
        ++collapsed;
        EXPECT_GT(off_axis(kept), reach) << "a segment shrinks to its front end only when that is outside the cone";
        continue;
      }
      ++on_cone;
      EXPECT_LT(vlength(vcross(vsub(moved, kept), vsub(was, kept))), 1e-4 * vlength(vsub(was, kept)) * vlength(vsub(moved, kept)))
          << "on the segment";
      EXPECT_NEAR(off_axis(moved), reach, 1e-4 * reach);
    }
  }
  EXPECT_EQ(on_cone, 1) << "the crossing beside the camera";
  EXPECT_EQ(collapsed, 1) << "the crossing 2 AU away, far off the axis";
}

}  // namespace
}  // namespace orvessa
