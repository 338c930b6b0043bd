/*
 * Checks which source a star's system comes from and how sparse catalogue data becomes full
 * bodies. The Sun gets its fixed system, a catalogue star with listed planets gets those, and
 * other stars get a generated one. Most later tests build a known system directly, often with one
 * planet through only_planet, and read the derived fields. Whole systems are compared by
 * fingerprint. Tests that change the shared stores take a UniverseGuard first.
 */
#include "astro/exoplanet_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "astro/orbit.h"
#include "astro/procedural_system.h"
#include "astro/solar_system.h"
#include "astro/system_fingerprint.h"
#include "astro/universe_guard.h"
#include "data/star_physics.h"

namespace orvessa {
namespace {

// These values are written out here so that a changed constant in the program shows up as a
// mismatch.
constexpr double AU = 149597870700.0;
constexpr double G = 6.6743e-11;
constexpr double SOLAR_MASS = 1.98847e30;
constexpr double EARTH_MASS = 5.9722e24;
constexpr double EARTH_RADIUS = 6371000.0;
constexpr double JUPITER_MASS = 1.8982e27;
constexpr double JUPITER_RADIUS = 69911000.0;
constexpr double TWO_PI = 2.0 * std::numbers::pi;

constexpr uint32_t HOST = 42;
// Unit vector from the Sun to the host, the line of sight against which inclinations and transits
// are measured.
const Vec3d TOWARD_HOST = vnormalise_or_zero(Vec3d{30.0, -12.0, 20.0});

StarRecord host_star(uint32_t index = HOST) {
  StarRecord s;
  s.id = ObjectId::catalogue(index);
  s.mass = 1.0;
  s.radius = 1.0;
  s.luminosity = 1.0;
  s.temperature = 5772.0;
  // The offset (30, -12, 20) has a length of 38, so the host stands 38 light years from the Sun.
  s.position = vadd(SUN_POSITION_LY, vscale(TOWARD_HOST, vlength(Vec3d{30.0, -12.0, 20.0})));
  s.color = {1.0f, 0.95f, 0.9f};
  return s;
}

ExoPlanet at(double a_au) {
  ExoPlanet p;
  p.a = a_au;
  return p;
}

ExoSystem system_of(std::vector<ExoPlanet> planets) {
  ExoSystem s;
  s.planets = std::move(planets);
  return s;
}

// The first planet of a one-planet known system around the host.
BodyRecord only_planet(const ExoPlanet& p, ExoSystem system = {}) {
  system.planets = {p};
  const BuiltSystem built = build_known_system(host_star(), system);
  EXPECT_EQ(built.bodies.size(), 2u);
  return built.bodies.at(1);
}

// Replaces the whole catalogue, so hosts published earlier are gone unless they are listed again.
void publish(std::unordered_map<uint32_t, ExoSystem> systems) {
  auto catalogue = std::make_shared<ExoplanetCatalogue>();
  catalogue->systems = std::move(systems);
  EXOPLANET_CATALOGUE.store(catalogue);
}

double angle_deg(const Vec3d& a, const Vec3d& b) {
  // Both vectors must have unit length. Rounding can push their dot product slightly past 1, where
  // acos would return NaN, hence the clamp.
  return std::acos(std::clamp(vdot(a, b), -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

// The third column of the frame is where it sends the z axis, which is the normal of the orbital
// plane.
Vec3d frame_pole(const OrbitElements& o) { return {o.frame[0][2], o.frame[1][2], o.frame[2][2]}; }

TEST(ExoplanetSystem, EachStarGetsItsSource) {
  test::UniverseGuard guard;
  set_universe_seed(0);
  STAR_CATALOGUE.clear();
  DATA_PACK.clear();
  ExoPlanet no_orbit;
  no_orbit.name = "lost";
  no_orbit.m = 2.0;
  publish({
      {HOST, system_of({at(0.05), at(1.5)})},
      {5, system_of({at(1.0)})},  // the row number of a built-in star
      {43, system_of({})},
      {44, system_of({no_orbit, no_orbit})},
  });
  auto procedural = [](const StarRecord& s) { return test::fingerprint(build_procedural_system(s)); };

  const BuiltSystem sun = build_exoplanet_system(place_star(BUILTIN_STARS[0], 0));
  EXPECT_EQ(sun.name, "Sun");
  EXPECT_EQ(sun.bodies.size(), SOLAR_SYSTEM_BODY_COUNT);
  EXPECT_TRUE(sun.catalogue_bodies.empty());

  // Other built-in stars are generated even where a catalogue index matches their row.
  const StarRecord builtin = place_star(BUILTIN_STARS[5], 5);
  EXPECT_EQ(test::fingerprint(build_exoplanet_system(builtin)), procedural(builtin));

  const BuiltSystem known = build_exoplanet_system(host_star());
  EXPECT_EQ(test::fingerprint(known), test::fingerprint(build_known_system(host_star(), system_of({at(0.05), at(1.5)}))));
  ASSERT_EQ(known.bodies.size(), 3u);
  EXPECT_EQ(known.name, "Star 42");
  EXPECT_EQ(known.bodies[1].kind_or_note, "Real exoplanet; surface imagined");
  EXPECT_EQ(known.catalogue_bodies, (CatalogueBodies{1, 2}));

  // An empty planet list, or no entry at all: a generated system.
  EXPECT_EQ(test::fingerprint(build_exoplanet_system(host_star(43))), procedural(host_star(43)));
  EXPECT_EQ(test::fingerprint(build_exoplanet_system(host_star(45))), procedural(host_star(45)));

  // Known planets without orbits: the star alone, not a generated system.
  const BuiltSystem lonely = build_exoplanet_system(host_star(44));
  EXPECT_EQ(lonely.bodies.size(), 1u);
  // Both planets keep an empty entry, so the map stays as long as the catalogue's planet list.
  EXPECT_EQ(lonely.catalogue_bodies, (CatalogueBodies{std::nullopt, std::nullopt}));

  EXOPLANET_CATALOGUE.clear();
  // The host that had known planets above now gets a generated system, so the choice follows the
  // catalogue as it stands at each call.
  EXPECT_EQ(test::fingerprint(build_exoplanet_system(host_star())), procedural(host_star()));
}

TEST(ExoplanetSystem, TheSunTakesTheDataPacksPlanetMaps) {
  test::UniverseGuard guard;
  auto pack = std::make_shared<DataPack>();
  PackTexture ceres;  // no colour map: stays procedural
  ceres.name = "ceres";
  PackTexture earth;
  earth.name = "earth";
  earth.color = "earth.ovtx";
  earth.clouds = "earth-clouds.ovtx";
  earth.mean = {0.2f, 0.3f, 0.4f};
  pack->textures = {ceres, earth};
  DATA_PACK.store(pack);
  const BuiltSystem sun = build_exoplanet_system(place_star(BUILTIN_STARS[0], 0));
  const BodyAppearance& look = sun.bodies[EARTH_INDEX].appearance;
  // Ceres holds slot 0 even though it has no colour map, so Earth's slot is 1.
  EXPECT_EQ(look.map_slot, 1u);
  EXPECT_EQ(look.colours[1], (Rgb{0.2f, 0.3f, 0.4f}));
  EXPECT_FALSE(sun.bodies[FIRST_SMALL_BODY_INDEX].appearance.map_slot) << sun.bodies[FIRST_SMALL_BODY_INDEX].name;
}

TEST(ExoplanetSystem, SizesFromMassRadiusRelations) {
  auto planet = [](std::optional<double> m, std::optional<double> r, std::optional<double> t = {}) {
    ExoPlanet p = at(1.0);
    p.m = m;
    p.r = r;
    p.t = t;
    return p;
  };
  // The catalogue gives masses and radii in Jupiter units, while the relations work in Earth
  // units: one Jupiter is about 317.8 Earth masses and 10.97 Earth radii.
  const double jupiter_in_earths = JUPITER_MASS / EARTH_MASS;
  const double jupiter_radius_in_earths = JUPITER_RADIUS / EARTH_RADIUS;
  struct Case {
    const char* what;
    ExoPlanet p;
    double radius_earths, mass_earths;
  };
  // A missing radius is derived from the mass and a missing mass from the radius. The exponents
  // 1.6978 and 3.5842 are the inverses of 0.589 and 0.279. Giants get a flat 11.2 Earth radii,
  // times 1.2 when hot, which is 13.44. A flat radius cannot be inverted, so a very large one gets
  // a fixed 318 Earth masses. With neither value the planet counts as one Earth.
  const Case cases[] = {
      {"one Jupiter mass", planet(1.0, {}), 11.2, jupiter_in_earths},
      {"one hot Jupiter mass", planet(1.0, {}, 1200.0), 13.44, jupiter_in_earths},
      {"five Earth masses", planet(5.0 / jupiter_in_earths, {}), 0.80811 * std::pow(5.0, 0.589), 5.0},
      {"one Earth mass", planet(1.0 / jupiter_in_earths, {}), 1.0, 1.0},
      {"mass and radius", planet(0.5, 0.9), 0.9 * jupiter_radius_in_earths, 0.5 * jupiter_in_earths},
      {"one Jupiter radius", planet({}, 1.0), jupiter_radius_in_earths,
       std::pow(jupiter_radius_in_earths / 0.80811, 1.697792869269949)},
      {"a small radius", planet({}, 0.1), 0.1 * jupiter_radius_in_earths,
       std::pow(0.1 * jupiter_radius_in_earths, 3.584229390681003)},
      {"a huge radius", planet({}, 1.2), 1.2 * jupiter_radius_in_earths, 318.0},
      {"neither", planet({}, {}), 1.0, 1.0},
  };
  for (const Case& c : cases) {
    const BodyRecord b = only_planet(c.p);
    EXPECT_NEAR(b.radius_m / EARTH_RADIUS, c.radius_earths, 1e-9 * c.radius_earths) << c.what;
    EXPECT_NEAR(b.mass_kg / EARTH_MASS, c.mass_earths, 1e-9 * c.mass_earths) << c.what;
  }
}

TEST(ExoplanetSystem, SurfacesFromSizeAndTemperature) {
  auto planet = [](double mass_earths, double t, std::optional<double> radius_earths = {}) {
    ExoPlanet p = at(1.0);
    // Cases are written in Earth units and converted here, because the catalogue fields are in
    // Jupiter units.
    p.m = mass_earths * EARTH_MASS / JUPITER_MASS;
    if (radius_earths) p.r = *radius_earths * EARTH_RADIUS / JUPITER_RADIUS;
    p.t = t;
    return p;
  };
  struct Case {
    ExoPlanet p;
    SurfaceKind expected;
  };
  // Size comes before temperature: a large mass or a large radius alone makes a giant. For the
  // rest the temperature picks the surface, but small planets drop to bare rock where larger ones
  // would be greenhouse or icy. At 250 K the planet of 3.5 Earth masses and 1.7 radii is a desert,
  // not habitable.
  const Case cases[] = {
      {planet(60.0, 100.0), SurfaceKind::GasGiant},
      {planet(1.0, 100.0, 6.5), SurfaceKind::GasGiant},
      {planet(12.0, 100.0), SurfaceKind::IceGiant},
      {planet(1.0, 100.0, 2.0), SurfaceKind::IceGiant},
      {planet(1.0, 1100.0), SurfaceKind::Lava},
      {planet(1.0, 500.0), SurfaceKind::Greenhouse},
      {planet(0.3, 500.0), SurfaceKind::BarrenRock},
      {planet(1.0, 350.0), SurfaceKind::Desert},
      {planet(1.0, 250.0), SurfaceKind::Habitable},
      {planet(3.5, 250.0, 1.7), SurfaceKind::Desert},
      {planet(1.0, 150.0), SurfaceKind::Icy},
      {planet(0.05, 150.0), SurfaceKind::BarrenRock},
  };
  for (const Case& c : cases) {
    const BodyRecord b = only_planet(c.p);
    EXPECT_EQ(b.surface, c.expected) << "mass " << b.mass_kg / EARTH_MASS << ", radius " << b.radius_m / EARTH_RADIUS
                                     << ", T " << *c.p.t;
    EXPECT_EQ(b.temperature_k, *c.p.t);
  }
  // Without a catalogued temperature: 278.6 K at 1 au from a star of one solar luminosity.
  EXPECT_NEAR(only_planet(at(4.0)).temperature_k, 278.6 / 2.0, 1e-9);
}

TEST(ExoplanetSystem, DistanceAndPeriodFromEachOther) {
  ExoPlanet by_period;
  by_period.p = 365.25;
  const BodyRecord year = only_planet(by_period);
  const double mu_sun = G * SOLAR_MASS;
  // Kepler's third law solved for the distance: a is the cube root of mu * (P / 2 pi)^2.
  EXPECT_NEAR(year.orbit->semi_major_axis_m, std::cbrt(mu_sun * std::pow(365.25 * 86400.0 / TWO_PI, 2)), 1.0);
  EXPECT_NEAR(year.orbit->semi_major_axis_m / AU, 1.0, 1e-4);
  EXPECT_EQ(year.orbit->period_s, 365.25 * 86400.0);

  // The host mass counts as at least 0.05 solar masses.
  ExoSystem tiny_host;
  tiny_host.mass = 0.01;
  const double mu_floor = 0.05 * SOLAR_MASS * G;
  EXPECT_NEAR(only_planet(by_period, tiny_host).orbit->semi_major_axis_m,
              std::cbrt(mu_floor * std::pow(365.25 * 86400.0 / TWO_PI, 2)), 1.0);
  // With the floor at 0.05 the period at 1 au is 1 / sqrt(0.05), about 4.47 years; a mass of 0.01
  // would give 10 years.
  EXPECT_NEAR(only_planet(at(1.0), tiny_host).orbit->period_s, TWO_PI * std::sqrt(AU * AU * AU / mu_floor), 1e-3);
}

TEST(ExoplanetSystem, EccentricityIsClamped) {
  // Values are held between 0 and 0.95 and a missing one counts as a circle. The upper limit keeps
  // the ellipse closed, with a periapsis of at least 5 percent of the semi-major axis.
  const std::pair<std::optional<double>, double> cases[] = {{0.99, 0.95}, {-0.3, 0.0}, {std::nullopt, 0.0}, {0.2, 0.2}};
  for (const auto& [given, stored] : cases) {
    ExoPlanet p = at(1.0);
    p.e = given;
    EXPECT_EQ(only_planet(p).orbit->eccentricity, stored) << given.value_or(-1);
  }
}

TEST(ExoplanetSystem, DiscoveryNotes) {
  auto planet = [](std::optional<uint32_t> year, std::string method, std::optional<double> r = {}) {
    ExoPlanet p = at(1.0);
    p.y = year;
    p.method = std::move(method);
    p.r = r;
    return p;
  };
  // Radial velocity alone gives only a lower limit for the mass, so the note says so unless a
  // radius is also known. The method is matched without regard to case but printed as given. A
  // missing year or an empty method drops its part of the sentence.
  const std::pair<ExoPlanet, const char*> cases[] = {
      {planet(1995, "Radial Velocity"),
       "Real exoplanet, discovered 1995 (Radial Velocity) - mass is a minimum; surface imagined"},
      {planet({}, "RADIAL velocity"), "Real exoplanet (RADIAL velocity) - mass is a minimum; surface imagined"},
      {planet(2004, "Radial Velocity", 1.1), "Real exoplanet, discovered 2004 (Radial Velocity); surface imagined"},
      {planet(2010, "Transit"), "Real exoplanet, discovered 2010 (Transit); surface imagined"},
      {planet({}, ""), "Real exoplanet; surface imagined"},
  };
  for (const auto& [p, note] : cases) {
    const BodyRecord b = only_planet(p);
    EXPECT_EQ(b.kind_or_note, note);
    // Kind words and notes share one field, so a note must never pass for a kind word.
    EXPECT_FALSE(is_body_kind_word(b.kind_or_note));
  }
}

// A transit time with a period puts the planet at periapsis, between its
// star and the Sun, at that moment, whatever the eccentricity.
TEST(ExoplanetSystem, TransitTimeFacesTheSun) {
  for (double e : {0.0, 0.3, 0.9}) {
    ExoPlanet p = at(0.045);
    p.p = 3.5;
    p.tt = 2458000.5;
    p.i = 90.0;
    p.e = e;
    p.w = 123.0;  // ignored: the transit fixes the phase
    const BodyRecord b = only_planet(p);
    const OrbitElements& o = *b.orbit;
    EXPECT_EQ(o.periapsis_arg_rad, 0.0);
    EXPECT_EQ(o.inclination_rad, 0.0);
    EXPECT_EQ(o.node_rad, 0.0);
    for (int orbits : {0, 3}) {
      // Transit times are Julian dates, while orbits count seconds from 2451545.0, the J2000
      // epoch. This transit falls 6455.5 days later, at 557755200 s. Adding three whole periods
      // must bring the planet back to the same point.
      const double t = (2458000.5 - 2451545.0) * 86400.0 + orbits * o.period_s;
      const Vec3d pos = orbit_position(b, t);
      // Periapsis is at a * (1 - e), so an eccentricity of 0.9 brings the planet to 0.0045 au.
      EXPECT_NEAR(vlength(pos), 0.045 * AU * (1.0 - e), 1e-6 * AU) << "e " << e;
      // The Sun lies opposite to TOWARD_HOST as seen from the host. A dot product this close to 1
      // allows an angle of only about 0.003 degrees.
      EXPECT_GT(vdot(vnormalise_or_zero(pos), vscale(TOWARD_HOST, -1.0)), 1.0 - 1e-9) << "e " << e;
    }
  }
}

TEST(ExoplanetSystem, InclinationIsMeasuredFromTheLineOfSight) {
  ExoPlanet tilted = at(1.0), edge_on = at(2.0), free1 = at(3.0), free2 = at(4.0);
  tilted.i = 60.0;
  edge_on.i = 90.0;
  const BuiltSystem s = build_known_system(host_star(), system_of({tilted, edge_on, free1, free2}));
  ASSERT_EQ(s.bodies.size(), 5u);
  std::vector<double> angles;
  for (size_t k = 1; k < 5; ++k) {
    const BodyRecord& b = s.bodies[k];
    const Vec3d n = frame_pole(*b.orbit);
    EXPECT_NEAR(vlength(n), 1.0, 1e-12);
    EXPECT_LT(vlength(vsub(b.pole, n)), 1e-15) << "planets spin about their orbit poles";
    // An inclination is the angle between the orbit's pole and the line of sight, so 90 degrees
    // means the orbit is seen edge-on.
    angles.push_back(angle_deg(n, TOWARD_HOST));
  }
  EXPECT_NEAR(angles[0], 60.0, 1e-9);
  EXPECT_NEAR(angles[1], 90.0, 1e-9);
  // Planets without an inclination share one drawn between 30 and 85 degrees, each within 1.5 of it.
  for (double a : {angles[2], angles[3]}) {
    EXPECT_GE(a, 28.5);
    EXPECT_LE(a, 86.5);
  }
  // Each planet may stray 1.5 degrees from the shared value, so two of them differ by 3 at most.
  EXPECT_LE(std::fabs(angles[2] - angles[3]), 3.0);
  // The star's pole lies across the line of sight.
  EXPECT_NEAR(vdot(s.bodies[0].pole, TOWARD_HOST), 0.0, 1e-12);
  EXPECT_NEAR(vlength(s.bodies[0].pole), 1.0, 1e-12);
}

TEST(ExoplanetSystem, TidalLockInsideATenthOfAnAuPerCubeRootOfMass) {
  ExoSystem heavy;
  // 0.1 * cbrt(8) = 0.2, and the planets at 0.19 and 0.21 au lie on either side. The star record's
  // own mass of 1 would put the limit at 0.1 au and leave both unlocked.
  heavy.mass = 8.0;  // lock radius 0.2 au
  heavy.radius = 2.5;
  const BodyRecord locked = only_planet(at(0.19), heavy);
  EXPECT_TRUE(locked.tidally_locked);
  // A locked planet turns once per orbit.
  EXPECT_EQ(locked.rotation_period_s, locked.orbit->period_s);
  const BodyRecord free_rocky = only_planet(at(0.21), heavy);
  EXPECT_FALSE(free_rocky.tidally_locked);
  EXPECT_GE(free_rocky.rotation_period_s, 10.0 * 3600.0);
  EXPECT_LE(free_rocky.rotation_period_s, 60.0 * 3600.0);
  ExoPlanet giant = at(0.21);
  // One Jupiter mass makes this planet a giant, and giants draw their day from a shorter range
  // than rocky planets.
  giant.m = 1.0;
  const BodyRecord free_giant = only_planet(giant, heavy);
  EXPECT_GE(free_giant.rotation_period_s, 8.0 * 3600.0);
  EXPECT_LE(free_giant.rotation_period_s, 18.0 * 3600.0);

  // The catalogue's host values replace the star's, but its light stays the star's.
  const BuiltSystem s = build_known_system(host_star(), heavy);
  EXPECT_EQ(s.bodies[0].mass_kg, 8.0 * SOLAR_MASS);
  EXPECT_EQ(s.bodies[0].radius_m, 2.5 * 6.957e8);
  EXPECT_EQ(s.bodies[0].luminosity_w, 3.828e26);
}

// A planet without an orbit is left out, but the others keep their own
// positions: in names, in the generator's draws and in the catalogue map.
TEST(ExoplanetSystem, SkippedPlanetsShiftNothing) {
  ExoPlanet lost;
  lost.name = "no orbit";
  lost.m = 0.3;
  ExoPlanet named = at(0.1);
  named.name = "Kepler-x c";
  ExoPlanet by_period;
  by_period.p = 20.0;
  // Letters follow the position in this list, starting at b: the unnamed planets at positions 2
  // and 4 become d and f. Body numbers count only the planets that were kept, so the same two are
  // bodies 2 and 3.
  const ExoSystem with_gaps = system_of({lost, named, by_period, lost, at(2.0)});
  const BuiltSystem s = build_known_system(host_star(), with_gaps);
  ASSERT_EQ(s.bodies.size(), 4u);
  EXPECT_EQ(s.bodies[1].name, "Kepler-x c");
  EXPECT_EQ(s.bodies[2].name, "Star 42 d");
  EXPECT_EQ(s.bodies[3].name, "Star 42 f");
  const CatalogueBodies expected = {std::nullopt, 1, 2, std::nullopt, 3};
  EXPECT_EQ(s.catalogue_bodies, expected);
  // This function works out the map from the planet list alone, so its rule for skipping planets
  // must stay in step with the builder's.
  EXPECT_EQ(known_planet_body_indices(with_gaps), expected);

  // The skipped planet took no draws: the first real planet is the same without it.
  const BuiltSystem without = build_known_system(host_star(), system_of({named}));
  // The planet moves from position 1 to position 0 but brings its own name, so the change of
  // letter cannot affect the comparison.
  EXPECT_EQ(test::fingerprint(s.bodies[1]), test::fingerprint(without.bodies[1]));

  // Unnamed planets from the ninth position on all take the letter j.
  const BuiltSystem many = build_known_system(host_star(), system_of(std::vector<ExoPlanet>(10, at(1.0))));
  ASSERT_EQ(many.bodies.size(), 11u);
  EXPECT_EQ(many.bodies[1].name, "Star 42 b");
  EXPECT_EQ(many.bodies[8].name, "Star 42 i");
  EXPECT_EQ(many.bodies[9].name, "Star 42 j");
  EXPECT_EQ(many.bodies[10].name, "Star 42 j");
}

TEST(ExoplanetSystem, SameHostSameSystem) {
  test::UniverseGuard guard;
  STAR_CATALOGUE.clear();
  ExoPlanet p = at(0.7);
  p.m = 0.02;
  const ExoSystem system = system_of({p, at(1.4), at(5.2)});
  set_universe_seed(0);
  const std::string first = test::fingerprint(build_known_system(host_star(), system));
  // Building for other hosts in between shows that no generator state carries over from one call
  // to the next.
  for (uint32_t k = 0; k < 10; ++k) build_known_system(host_star(k), system);
  set_universe_seed(99);  // catalogue stars do not depend on the universe
  EXPECT_EQ(test::fingerprint(build_known_system(host_star(), system)), first);
}

}  // namespace
}  // namespace orvessa
