// The streamer's cells, a generated planetary system and a known exoplanet
// system against values worked out from the written recipes by an
// independent calculation (draw_order_reference.py, which writes
// draw_order_expected.h): taking a random draw in another order than the
// recipe's changes these values, however consistent the program stays with
// itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "astro/draw_order_expected.h"
#include "astro/exoplanet_system.h"
#include "astro/procedural_system.h"
#include "astro/star_streamer.h"
#include "astro/universe_guard.h"
#include "platform/worker_pool.h"

namespace orvessa {
namespace {

// The reference uses the same arithmetic in another order in places (a power
// where the program may use an exponential, a constant folded differently),
// so values agree to rounding, not to the bit; a draw taken out of turn
// changes them completely.
::testing::AssertionResult close(double actual, double expected) {
  // The tolerance is relative for values above 1 and absolute below: an expected 6.4e6 allows an
  // error of 0.0064, while an expected 0 allows 1e-9. A NaN result fails, because the comparison
  // is then false.
  if (std::fabs(actual - expected) <= 1e-9 * std::max(1.0, std::fabs(expected))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "actual " << actual << ", expected " << expected;
}

TEST(DrawOrder, FirstStarsOfStreamerCells) {
  test::UniverseGuard guard;
  STAR_CATALOGUE.store(nullptr);  // the reference galaxy without its catalogue: no star is left to it
  const LuminousClassStats stats = build_luminous_class_stats();
  platform::WorkerPool pool("test-cells", 3);
  for (const test::ExpectedCell& c : test::EXPECTED_CELLS) {
    SCOPED_TRACE(::testing::Message() << "universe " << c.universe << ", layer " << c.layer << ", cell (" << c.cell[0]
                                      << ", " << c.cell[1] << ", " << c.cell[2] << ")");
    const StarBatch batch = build_star_batch({c.camera, 20000.0, c.universe, 0}, stats, nullptr, &pool);
    // These pointers lead into batch.stars, so they are valid only while this batch lives, which
    // is until the end of the loop turn.
    std::vector<const StarRecord*> in_cell;
    for (const StarRecord& s : batch.stars) {
      // The expected layer is the numeric value of the id's kind, so kind and cell together select
      // the stars of one cell.
      if (static_cast<int>(s.id.kind) == c.layer && s.id.cell == c.cell) in_cell.push_back(&s);
    }
    ASSERT_EQ(in_cell.size(), c.kept) << "of " << c.drawn << " drawn";
    // Stars are found by the number in their id, so their order within the batch does not matter
    // here.
    auto numbered = [&](uint16_t number) -> const StarRecord* {
      for (const StarRecord* s : in_cell)
        if (s->id.number == number) return s;
      return nullptr;
    };
    // A dropped star's number stays unused instead of passing to the next star; closing the gaps
    // would change the ids of the stars after it.
    for (uint16_t number : c.dropped) EXPECT_EQ(numbered(number), nullptr) << "star " << number << " is dropped";
    for (const test::ExpectedCellStar& e : c.stars) {
      SCOPED_TRACE(::testing::Message() << "star " << e.number);
      const StarRecord* s = numbered(e.number);
      // This stops the test before the null pointer is read, so the remaining stars and cells go
      // unchecked after such a failure.
      ASSERT_NE(s, nullptr);
      for (int a = 0; a < 3; ++a) EXPECT_TRUE(close(s->position[a], e.position[a])) << "axis " << a;
      EXPECT_TRUE(close(s->mass, e.mass));
      EXPECT_TRUE(close(s->radius, e.radius));
      EXPECT_TRUE(close(s->luminosity, e.luminosity));
      EXPECT_TRUE(close(s->temperature, e.temperature));
      EXPECT_EQ(static_cast<int>(s->kind), e.kind);
    }
  }
}

// Bodies are compared by index, which makes their order part of the expected result; parents are
// indices into the same list. A fatal assertion leaves only this helper, and the test that called
// it carries on.
void expect_bodies(const BuiltSystem& system, const std::vector<test::ExpectedBody>& expected) {
  ASSERT_EQ(system.bodies.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const BodyRecord& b = system.bodies[i];
    const test::ExpectedBody& e = expected[i];
    SCOPED_TRACE(::testing::Message() << "body " << i << " (" << e.name << ")");
    EXPECT_EQ(b.name, e.name);
    // The table writes -1 for a body without a parent.
    EXPECT_EQ(b.parent ? static_cast<int>(*b.parent) : -1, e.parent);
    EXPECT_EQ(static_cast<int>(b.surface), e.surface);
    EXPECT_EQ(b.kind_or_note, e.note);
    EXPECT_TRUE(close(b.radius_m, e.radius_m)) << "radius";
    EXPECT_TRUE(close(b.mass_kg, e.mass_kg)) << "mass";
    for (int a = 0; a < 3; ++a) EXPECT_TRUE(close(b.pole[a], e.pole[a])) << "pole axis " << a;
    EXPECT_TRUE(close(b.rotation_period_s, e.rotation_period_s)) << "rotation period";
    EXPECT_TRUE(close(b.rotation_phase_rad, e.rotation_phase_rad)) << "rotation phase";
    EXPECT_TRUE(close(b.temperature_k, e.temperature_k)) << "temperature";
    EXPECT_EQ(b.tidally_locked, e.tidally_locked);
    // The seed must match exactly, unlike the values around it. Widening a float to double loses
    // nothing, so the expected number has to be one that a float can hold.
    EXPECT_EQ(static_cast<double>(b.appearance.seed), e.look_seed) << "look seed";
    EXPECT_TRUE(close(b.appearance.relief_m, e.relief_m)) << "relief";
    // Both sides must agree that an orbit exists before the optional is opened; the ring below is
    // handled in the same way.
    ASSERT_EQ(b.orbit.has_value(), e.has_orbit);
    if (b.orbit) {
      const OrbitElements& o = *b.orbit;
      // This order has to match the order of e.orbit, since the elements are compared by position.
      const double actual[7] = {o.semi_major_axis_m, o.eccentricity, o.inclination_rad, o.node_rad,
                                o.periapsis_arg_rad, o.mean_anomaly_rad, o.period_s};
      for (int k = 0; k < 7; ++k) EXPECT_TRUE(close(actual[k], e.orbit[k])) << "orbit element " << k;
      // The nine expected entries are stored row by row, so k = 5 is frame[1][2].
      for (int k = 0; k < 9; ++k) EXPECT_TRUE(close(o.frame[k / 3][k % 3], e.frame[k])) << "frame entry " << k;
    }
    ASSERT_EQ(b.appearance.ring.has_value(), e.has_ring);
    if (b.appearance.ring) {
      EXPECT_TRUE(close(b.appearance.ring->inner_radius_m, e.ring_inner_m)) << "ring inner radius";
      EXPECT_TRUE(close(b.appearance.ring->outer_radius_m, e.ring_outer_m)) << "ring outer radius";
      EXPECT_TRUE(close(b.appearance.ring->opacity, e.ring_opacity)) << "ring opacity";
    }
  }
}

TEST(DrawOrder, EveryBodyOfAGeneratedSystem) {
  test::UniverseGuard guard;
  set_universe_seed(0);
  StarRecord star;
  // The star is written out by hand and not taken from a streamed batch, so this test does not
  // depend on the cell draws checked above.
  star.id = ObjectId::procedural(ObjectKind::Procedural, 36, {1, -2, 3});
  star.mass = 1.1;
  star.radius = 1.05;
  star.luminosity = 1.3;
  star.temperature = 5900.0;
  star.kind = StarKind::MainSequence;
  const BuiltSystem system = build_procedural_system(star);
  // The system carries the same name as its first body, the star.
  EXPECT_EQ(system.name, test::EXPECTED_PROCEDURAL_SYSTEM.front().name);
  expect_bodies(system, test::EXPECTED_PROCEDURAL_SYSTEM);
}

TEST(DrawOrder, EveryBodyOfAKnownSystem) {
  test::UniverseGuard guard;
  STAR_CATALOGUE.store(nullptr);  // the host is named by its index
  StarRecord star;
  star.id = ObjectId::catalogue(7);
  star.position = {-12.5, 70.25, 26040.0};
  star.mass = 0.9;
  star.radius = 0.95;
  star.luminosity = 0.7;
  star.temperature = 5300.0;
  star.kind = StarKind::MainSequence;
  ExoSystem host;
  // This differs from the star record's 0.9, so using the wrong mass would change the values
  // derived from it.
  host.mass = 0.92;
  // The planets differ in which fields are given, so distance, period, mass and radius are each
  // read from the catalogue in one place and derived in another.
  ExoPlanet p0;
  p0.a = 1.2;
  p0.e = 0.3;
  p0.i = 85.0;
  p0.w = 120.0;
  p0.m = 2.5;
  p0.t = 260.0;
  p0.y = 2001;
  p0.method = "Radial Velocity";
  // It stands second in the list, so the names and draws of the three planets after it are checked
  // across a gap.
  ExoPlanet p1;  // neither distance nor period: left out
  p1.m = 0.5;
  p1.y = 2010;
  p1.method = "Imaging";
  ExoPlanet p2;
  p2.p = 3.5;
  p2.tt = 2455000.25;
  p2.r = 1.1;
  p2.method = "Transit";
  ExoPlanet p3;
  p3.p = 400.0;
  ExoPlanet p4;
  // At 0.02 au this planet is well inside the tidal lock limit of 0.1 * cbrt(0.92), about 0.097
  // au.
  p4.a = 0.02;
  p4.name = "Close One";
  p4.r = 0.1;
  // No closed orbit has an eccentricity of 1.5, so this value exercises the upper clamp.
  p4.e = 1.5;
  host.planets = {p0, p1, p2, p3, p4};
  const BuiltSystem system = build_known_system(star, host);
  EXPECT_EQ(system.name, "Star 7");
  expect_bodies(system, test::EXPECTED_KNOWN_SYSTEM);
}

}  // namespace
}  // namespace orvessa
