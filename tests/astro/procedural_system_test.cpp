/*
 * Checks the generator that turns a star record into a system of bodies: its first random draws
 * are worked out again by hand, then planet counts, names and repeatability are tested, and last
 * the physical limits of thousands of random systems. Body lists are read in order, the star at
 * index 0 and moons straight after their planet, so loops carry the current planet's index along.
 * The universe seed is shared state that changes procedural stars, so tests that set it hold a
 * UniverseGuard and set it before building. A splitmix state carries the random sequence, so the
 * order of draws matters.
 */
#include "astro/procedural_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "astro/object_identity.h"
#include "astro/star_sampling.h"
#include "astro/system_fingerprint.h"
#include "astro/universe_guard.h"
#include "base/splitmix.h"

namespace orvessa {
namespace {

constexpr double AU = 149597870700.0;
constexpr double EARTH_MASS = 5.9722e24;
constexpr double JUPITER_RADIUS = 69911000.0;

// The clamp keeps a cosine that rounding has pushed just past 1 or -1 from turning into NaN in
// acos. Neither vector may be zero, since their lengths are the divisor.
double angle_deg(const Vec3d& a, const Vec3d& b) {
  return std::acos(std::clamp(vdot(a, b) / (vlength(a) * vlength(b)), -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

// Radius, luminosity and temperature stay solar whatever kind or mass is passed, so a supergiant
// made here still has a radius of 1 and the tests vary kind and mass alone.
StarRecord sunlike(ObjectId id, StarKind kind = StarKind::MainSequence, double mass = 1.0) {
  StarRecord s;
  s.id = id;
  s.mass = mass;
  s.radius = 1.0;
  s.luminosity = 1.0;
  s.temperature = 5772.0;
  s.kind = kind;
  s.position = {3.0, 60.0, 25990.0};
  s.color = {1.0f, 0.95f, 0.9f};
  return s;
}

ObjectId near_star(uint16_t number, int32_t x) { return ObjectId::procedural(ObjectKind::Procedural, number, {x, 2, -7}); }

TEST(RandomTiltedPole, TiltsWithinTheLimitOrSteeplyAndAdvancesByThree) {
  int steep = 0;
  const int trials = 20000;
  for (const Vec3d& axis : {Vec3d{0, 1, 0}, Vec3d{1, 0, 0}, vnormalise_or_zero(Vec3d{0.7, -0.2, 0.68})}) {
    uint64_t s = 99;
    for (int k = 0; k < trials; ++k) {
      const uint64_t before = s;
      const Vec3d pole = random_tilted_pole(s, axis, 30.0);
      // A splitmix state moves on by one SPLITMIX_GAMMA per draw, so this counts the draws. The
      // count has to be three for steep and mild poles alike, or whatever is drawn next from the
      // same state would shift.
      ASSERT_EQ(s, before + 3 * SPLITMIX_GAMMA);
      ASSERT_NEAR(vlength(pole), 1.0, 1e-12);
      const double tilt = angle_deg(pole, axis);
      // Tilts fall in two bands, 0 to 30 degrees and 60 to 110, with nothing between. The small
      // margins absorb the rounding of acos.
      if (tilt > 30.0 + 1e-9) {
        ++steep;
        ASSERT_GE(tilt, 60.0 - 1e-9);
        ASSERT_LE(tilt, 110.0 + 1e-9);
      }
    }
  }
  // About 6 % of axes are steep.
  EXPECT_NEAR(steep / (3.0 * trials), 0.06, 0.01);
}

// The first draws fix the system's plane, the star's seed and pole, the
// planet count and the first orbit; changing their order would change every
// generated system, so they are checked against the generator directly.
TEST(ProceduralSystem, FirstDrawsFollowTheRecipe) {
  test::UniverseGuard guard;
  // The seed must be in place before the state is derived, because the hand-made draws and the
  // build below have to start from the same universe.
  set_universe_seed(0);
  const StarRecord star = sunlike(near_star(4, 11));
  uint64_t s = splitmix_object_state(object_seed_hash(star.id));
  // A height uniform in -1 to 1 with a uniform azimuth spreads poles evenly over the sphere. The
  // height goes into y.
  const double z = 2.0 * splitmix_unit(s) - 1.0;
  const double phi = 2.0 * std::numbers::pi * splitmix_unit(s);
  const double rho = std::sqrt(1.0 - z * z);
  const Vec3d system_pole = {rho * std::cos(phi), z, rho * std::sin(phi)};
  const auto seed = static_cast<float>(100.0 * splitmix_unit(s));
  const Vec3d star_pole = random_tilted_pole(s, system_pole, 10.0);
  const uint64_t planets = splitmix_next(s) % 10 + 1;
  // a_min is 4 solar radii here: 0.01 au x sqrt(1) is smaller.
  const double first_a = 4.0 * 6.957e8 * (1.2 + 4.8 * splitmix_unit(s));

  const BuiltSystem system = build_procedural_system(star);
  ASSERT_GE(system.bodies.size(), 2u);
  const BodyRecord& root = system.bodies[0];
  EXPECT_EQ(system.name, object_display_name(star));
  EXPECT_EQ(root.name, system.name);
  EXPECT_EQ(root.appearance.seed, seed);
  EXPECT_EQ(root.pole, star_pole);
  EXPECT_EQ(root.surface, SurfaceKind::Star);
  size_t count = 0;
  // The star's parent is an empty optional, which never equals 0, and a moon's parent is its
  // planet, so this adds up planets alone.
  for (const BodyRecord& b : system.bodies) count += b.parent == 0u;
  EXPECT_EQ(count, planets);
  const OrbitElements& first = *system.bodies[1].orbit;
  // The factor 1.2 + 4.8u lies between 1.2 and 6, so with an inner limit of 2.78e9 m the first
  // orbit falls between about 3.3e9 and 1.67e10 m.
  EXPECT_DOUBLE_EQ(first.semi_major_axis_m, first_a);
  // Every planet orbits in the system's frame, whose pole is the third column.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(first.frame[k][2], system_pole[k], 1e-15);
}

TEST(ProceduralSystem, BlackHolesAndNeutronStarsHaveNoPlanets) {
  for (StarKind kind : {StarKind::BlackHole, StarKind::NeutronStar}) {
    for (uint16_t n = 0; n < 50; ++n) {
      StarRecord star = sunlike(near_star(n, 3), kind, 8.0);
      star.radius = 3.4e-5;
      const BuiltSystem system = build_procedural_system(star);
      ASSERT_EQ(system.bodies.size(), 1u);
      const BodyRecord& root = system.bodies[0];
      if (kind == StarKind::BlackHole) {
        EXPECT_EQ(root.surface, SurfaceKind::BlackHole);
        ASSERT_TRUE(root.appearance.ring);
        EXPECT_EQ(root.appearance.ring->outer_radius_m, 14.0 * root.radius_m);
      } else {
        EXPECT_EQ(root.surface, SurfaceKind::Star);
      }
    }
  }
}

TEST(ProceduralSystem, PlanetCountsByKindOfStar) {
  struct Case {
    StarKind kind;
    double mass;
    size_t least, most;
  };
  // The rows at 3 and 3.5 solar masses straddle a change of rule: the lighter main-sequence star
  // has 1 to 10 planets, the heavier 0 to 6.
  const Case cases[] = {
      {StarKind::MainSequence, 3.0, 1, 10}, {StarKind::MainSequence, 3.5, 0, 6}, {StarKind::Giant, 1.5, 0, 6},
      {StarKind::Supergiant, 15.0, 0, 4},   {StarKind::WhiteDwarf, 0.6, 0, 3},
  };
  for (const Case& c : cases) {
    std::set<size_t> seen;
    for (uint16_t n = 0; n < 400; ++n) {
      const BuiltSystem system = build_procedural_system(sunlike(near_star(n, 40), c.kind, c.mass));
      size_t planets = 0;
      for (const BodyRecord& b : system.bodies) planets += b.parent == 0u;
      seen.insert(planets);
    }
    // The set is sorted, so its ends are the smallest and largest counts. The 400 stars have to
    // reach both limits as well as stay within them, so a range that became narrower fails too.
    EXPECT_EQ(*seen.begin(), c.least) << "kind " << int(c.kind) << " mass " << c.mass;
    EXPECT_EQ(*seen.rbegin(), c.most) << "kind " << int(c.kind) << " mass " << c.mass;
  }
}

TEST(ProceduralSystem, PlanetsAreLetteredAndMoonsNumbered) {
  // A star with several planets, some with moons.
  const char* const numerals[] = {"I", "II", "III", "IV", "V", "VI", "VII"};
  bool saw_moons = false;
  for (uint16_t n = 0; n < 50; ++n) {
    const BuiltSystem system = build_procedural_system(sunlike(near_star(n, -5)));
    // Letters start at b and advance once per planet, so ten planets end at k. The second moon of
    // the third planet ends in d II.
    char letter = 'b';
    size_t moon = 0, planet = 0;
    for (size_t i = 1; i < system.bodies.size(); ++i) {
      const BodyRecord& b = system.bodies[i];
      if (b.parent == 0u) {
        EXPECT_EQ(b.name, system.name + " " + letter);
        ++letter;
        planet = i;
        moon = 0;
      } else {
        ASSERT_EQ(b.parent, planet) << "moons follow their planet directly";
        EXPECT_EQ(b.name, system.bodies[planet].name + " " + numerals[moon]);
        ++moon;
        saw_moons = true;
      }
    }
  }
  EXPECT_TRUE(saw_moons);
}

TEST(ProceduralSystem, SameStarSameSystemWhateverCameBefore) {
  test::UniverseGuard guard;
  set_universe_seed(7);
  const StarRecord procedural = sunlike(near_star(9, 21));
  const StarRecord builtin = sunlike(ObjectId::builtin(3));
  const StarRecord catalogue = sunlike(ObjectId::catalogue(12345));
  const std::string first_procedural = test::fingerprint(build_procedural_system(procedural));
  const std::string first_builtin = test::fingerprint(build_procedural_system(builtin));
  const std::string first_catalogue = test::fingerprint(build_procedural_system(catalogue));

  // Other systems in between leave nothing behind.
  for (uint16_t n = 0; n < 20; ++n) build_procedural_system(sunlike(near_star(n, 1)));
  EXPECT_EQ(test::fingerprint(build_procedural_system(procedural)), first_procedural);

  // Another universe: procedural stars change, built-in and catalogue stars do not.
  set_universe_seed(8);
  EXPECT_NE(test::fingerprint(build_procedural_system(procedural)), first_procedural);
  StarRecord luminous = procedural;
  // Same number and cell as the procedural star, with just the kind changed. Its fingerprint is
  // taken in universe 8 and compared in universe 7, to show that luminous stars follow the seed as
  // well.
  luminous.id.kind = ObjectKind::Luminous;
  const std::string luminous_in_8 = test::fingerprint(build_procedural_system(luminous));
  EXPECT_EQ(test::fingerprint(build_procedural_system(builtin)), first_builtin);
  EXPECT_EQ(test::fingerprint(build_procedural_system(catalogue)), first_catalogue);
  set_universe_seed(7);
  EXPECT_NE(test::fingerprint(build_procedural_system(luminous)), luminous_in_8);
  EXPECT_EQ(test::fingerprint(build_procedural_system(procedural)), first_procedural);
}

// A random star of any identity kind and any class, under a random universe.
StarRecord random_star(uint64_t& s) {
  StarRecord star;
  // One draw serves twice: the low two bits choose the identity kind and bits 16 to 31 the number,
  // so the two do not overlap.
  const uint64_t pick = splitmix_next(s);
  const auto number = static_cast<uint16_t>(pick >> 16);
  // Braced initialisers are evaluated left to right, so the three draws go to x, y and z in a
  // fixed order.
  const std::array<int32_t, 3> cell = {static_cast<int32_t>(splitmix_next(s) % 20001) - 10000,
                                       static_cast<int32_t>(splitmix_next(s) % 201) - 100,
                                       static_cast<int32_t>(splitmix_next(s) % 20001) - 10000};
  switch (pick % 4) {
    case 0: star.id = ObjectId::builtin(static_cast<uint16_t>(number % 60)); break;
    case 1: star.id = ObjectId::catalogue(static_cast<uint32_t>(splitmix_next(s) % 2500000)); break;
    case 2: star.id = ObjectId::procedural(ObjectKind::Procedural, number, cell); break;
    default: star.id = ObjectId::procedural(ObjectKind::Luminous, number % 8, cell); break;
  }
  const SampledStar sampled = sample_star(s, static_cast<uint8_t>(splitmix_next(s) % 11));
  star.mass = sampled.mass;
  star.radius = sampled.radius;
  star.luminosity = sampled.luminosity;
  star.temperature = sampled.temperature;
  star.kind = sampled.kind;
  star.color = {1.0f, 0.9f, 0.8f};
  return star;
}

bool finite(const Vec3d& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Every generated system is physically sane, for thousands of random stars.
TEST(ProceduralSystem, EveryGeneratedSystemIsSane) {
  test::UniverseGuard guard;
  uint64_t s = 20260701;
  std::map<SurfaceKind, int> surfaces;
  // Several rules below apply only when their case turns up; these counters prove afterwards that
  // it did.
  int moons = 0, hill_capped_giants = 0, tidal = 0, hot_giants = 0, rings = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    set_universe_seed(splitmix_next(s) % 1000000000);
    const StarRecord star = random_star(s);
    const BuiltSystem system = build_procedural_system(star);
    SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << system.name << ", kind " << int(star.kind)
                                    << ", mass " << star.mass);
    ASSERT_FALSE(system.bodies.empty());
    ASSERT_FALSE(system.bodies[0].parent);
    // Inner limit of the orbits, the larger of two terms. At radius 1 and luminosity 1 the stellar
    // radii win, 2.78e9 m against 1.50e9; at luminosity 4 the light term does, with 2.99e9 m.
    const double a_min = std::max(4.0 * 6.957e8 * star.radius, 0.01 * AU * std::sqrt(star.luminosity));
    const double snow_line = 2.7 * AU * std::sqrt(star.luminosity);
    const double tidal_lock = 0.08 * AU * std::cbrt(star.mass);

    size_t planet = 0, planet_number = 0, moons_of_planet = 0;
    double previous_a = 0.0;
    for (size_t i = 1; i < system.bodies.size(); ++i) {
      const BodyRecord& b = system.bodies[i];
      ASSERT_TRUE(b.parent && b.orbit) << b.name;
      ASSERT_LT(*b.parent, i) << "parents come before children: " << b.name;
      const OrbitElements& o = *b.orbit;
      // Tested first, because a NaN makes the conditions further down false and would quietly skip
      // the checks inside them.
      for (double v : {b.radius_m, b.mass_kg, b.rotation_period_s, b.rotation_phase_rad, b.temperature_k,
                       o.semi_major_axis_m, o.eccentricity, o.inclination_rad, o.node_rad, o.periapsis_arg_rad,
                       o.mean_anomaly_rad, o.period_s, b.appearance.relief_m})
        ASSERT_TRUE(std::isfinite(v)) << b.name;
      ASSERT_TRUE(finite(b.pole)) << b.name;
      ASSERT_NEAR(vlength(b.pole), 1.0, 1e-9) << b.name;
      ASSERT_GT(b.radius_m, 0.0);
      ASSERT_GT(o.period_s, 0.0);
      EXPECT_EQ(b.luminosity_w, 0.0);
      // The flag stays false even for generated worlds that are locked; locking shows as a
      // rotation period equal to the orbital period.
      EXPECT_FALSE(b.tidally_locked);
      const bool giant = b.surface == SurfaceKind::GasGiant || b.surface == SurfaceKind::IceGiant;
      // A ring implies a giant: without a ring both sides are false, and with one the left side is
      // true only for a giant.
      EXPECT_EQ(b.appearance.ring.has_value() && giant, b.appearance.ring.has_value());
      ++surfaces[b.surface];

      if (*b.parent == 0) {
        ++planet_number;
        planet = i;
        moons_of_planet = 0;
        const double a = o.semi_major_axis_m;
        if (planet_number == 1) {
          EXPECT_GE(a, 1.2 * a_min);
          EXPECT_LE(a, 6.0 * a_min * (1 + 1e-12));
        } else {
          // Spacing is geometric: after a planet at 1 au the next lies between 1.4 and 2.1 au, and
          // the one after that between 1.96 and 4.41.
          EXPECT_GE(a / previous_a, 1.4 - 1e-12);
          EXPECT_LE(a / previous_a, 2.1 + 1e-12);
        }
        previous_a = a;
        EXPECT_LT(o.eccentricity, 0.35);
        EXPECT_LE(o.inclination_rad, 4.0 * std::numbers::pi / 180.0);
        const double mass_earths = b.mass_kg / EARTH_MASS;
        // Giants inside the snow line are hot giants: the first planet only, within 0.1 au.
        if (b.surface == SurfaceKind::GasGiant && a < snow_line) {
          ++hot_giants;
          EXPECT_EQ(planet_number, 1u);
          EXPECT_LT(a, 0.1 * AU);
        }
        if (b.surface == SurfaceKind::GasGiant) {
          // Giants above 1000 K are swollen by 1.3, so their upper bound is 1.456 Jupiter radii
          // instead of 1.12.
          const double scale = b.temperature_k > 1000.0 ? 1.3 : 1.0;
          EXPECT_GE(b.radius_m, 0.85 * JUPITER_RADIUS * scale * (1 - 1e-12));
          EXPECT_LE(b.radius_m, 1.12 * JUPITER_RADIUS * scale * (1 + 1e-12));
        }
        if (mass_earths < 0.08) {
          EXPECT_TRUE(b.surface == SurfaceKind::Icy || b.surface == SurfaceKind::BarrenRock);
        }
        if (b.surface == SurfaceKind::EarthLike || b.surface == SurfaceKind::Habitable) {
          EXPECT_EQ(star.kind, StarKind::MainSequence);
          EXPECT_GT(b.temperature_k, 235.0);
          EXPECT_LE(b.temperature_k, 330.0);
          EXPECT_GT(mass_earths, 0.3);
          EXPECT_LT(mass_earths, 6.0);
        }
        if (a < tidal_lock) {
          ++tidal;
          EXPECT_EQ(b.rotation_period_s, o.period_s);
        } else {
          EXPECT_GE(std::fabs(b.rotation_period_s), 8.0 * 3600.0);
        }
        rings += b.appearance.ring.has_value();
        // A gas giant always draws at least one moon; none means the Hill limit took them.
        const bool has_moons = i + 1 < system.bodies.size() && system.bodies[i + 1].parent == i;
        if (b.surface == SurfaceKind::GasGiant && !has_moons) {
          ++hill_capped_giants;
          // This is 0.45 of the Hill radius at periapsis, where the star pulls hardest. For a
          // Jupiter-mass planet on a circular orbit at 0.05 au from one solar mass it is near
          // 230000 km: a first moon 8 Jupiter radii out, at 559000 km, lies beyond it, while one
          // at 3 radii, 210000 km, fits.
          const double limit = 0.45 * a * (1 - o.eccentricity) * std::cbrt(b.mass_kg / (3 * 1.98847e30 * star.mass));
          EXPECT_GT(8.0 * b.radius_m, limit);  // the first moon lies 3 to 8 planet radii out
        }
      } else {
        ++moons;
        ASSERT_EQ(*b.parent, planet) << "moons follow their planet directly";
        ++moons_of_planet;
        EXPECT_LE(moons_of_planet, 7u);
        const BodyRecord& host = system.bodies[planet];
        const OrbitElements& ho = *host.orbit;
        const double limit = 0.45 * ho.semi_major_axis_m * (1 - ho.eccentricity) *
                             std::cbrt(host.mass_kg / (3 * 1.98847e30 * star.mass));
        EXPECT_LE(o.semi_major_axis_m, limit) << b.name << " lies beyond 0.45 of the Hill radius";
        EXPECT_GE(o.semi_major_axis_m, 3.0 * host.radius_m);
        EXPECT_LT(o.eccentricity, 0.1);
        EXPECT_EQ(b.pole, host.pole);
        EXPECT_EQ(b.rotation_period_s, o.period_s);
        EXPECT_EQ(b.temperature_k, host.temperature_k);
        EXPECT_LT(b.mass_kg, host.mass_kg);
      }
    }
  }
  // The run reached every family of generated world and every limit.
  for (int k = 1; k <= 9; ++k) EXPECT_GT(surfaces[static_cast<SurfaceKind>(k)], 0) << "surface " << k;
  EXPECT_GT(moons, 0);
  EXPECT_GT(hill_capped_giants, 0);
  EXPECT_GT(tidal, 0);
  EXPECT_GT(hot_giants, 0);
  EXPECT_GT(rings, 0);
}

}  // namespace
}  // namespace orvessa
