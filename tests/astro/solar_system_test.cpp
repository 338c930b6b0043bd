/*
 * Checks the solar system built from fixed tables, first through the built bodies and then by spot
 * values in the tables themselves. One shared system is built on first use and read by index, so
 * index order is the contract: the Sun at 0, planets 1 to 9, moons 10 to 49, small bodies 50 to 74
 * and spacecraft 75 to 83. For planets, moons, small bodies and probes, the table row is the body
 * index less the start of its group. Positions come out in galactic axes, so ecliptic and
 * equatorial expectations are converted before they are compared. Times count seconds from J2000.
 */
#include "astro/solar_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "astro/orbit.h"
#include "astro/solar_system_tables.h"

namespace orvessa {
namespace {

constexpr double DEG = std::numbers::pi / 180.0;
constexpr double AU = 149597870700.0;

StarRecord the_sun() {
  StarRecord sun;
  sun.id = ObjectId::builtin(0);
  sun.mass = 1.0;
  sun.radius = 1.0;
  sun.luminosity = 1.0;
  sun.temperature = 5772.0;
  sun.color = {1.0f, 0.95f, 0.9f};
  return sun;
}

// A function-local static is built once, on the first call, and handed out as const, so no test
// can alter what the next one reads.
const BuiltSystem& solar_system() {
  static const BuiltSystem system = build_solar_system(the_sun());
  return system;
}

// An index past the end makes at() throw, which fails the test that asked instead of reading stray
// memory.
const BodyRecord& body(size_t i) { return solar_system().bodies.at(i); }

TEST(SolarSystem, EightyFourBodiesInIndexOrder) {
  const char* const names[] = {
      "Sun", "Mercury", "Venus", "Earth", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto",
      "Moon", "Phobos", "Deimos", "Io", "Europa", "Ganymede", "Callisto", "Mimas", "Enceladus", "Tethys",
      "Dione", "Rhea", "Titan", "Iapetus", "Miranda", "Titania", "Oberon", "Triton", "Charon", "Metis",
      "Adrastea", "Amalthea", "Thebe", "Himalia", "Elara", "Prometheus", "Pandora", "Epimetheus", "Janus",
      "Hyperion", "Phoebe", "Puck", "Ariel", "Umbriel", "Proteus", "Nereid", "Styx", "Nix", "Kerberos", "Hydra",
      "Ceres", "Vesta", "Pallas", "Hygiea", "Juno", "Psyche", "Eros", "Bennu", "Apophis", "Ryugu", "Itokawa",
      "Eris", "Haumea", "Makemake", "Gonggong", "Quaoar", "Sedna", "Orcus", "1P/Halley", "2P/Encke",
      "67P/Churyumov-Gerasimenko", "109P/Swift-Tuttle", "9P/Tempel 1", "Hale-Bopp (C/1995 O1)",
      "21P/Giacobini-Zinner", "Voyager 1", "Voyager 2", "New Horizons", "Pioneer 10", "Pioneer 11",
      "Parker Solar Probe", "James Webb Space Telescope", "International Space Station", "Hubble Space Telescope",
  };
  const auto& bodies = solar_system().bodies;
  EXPECT_EQ(solar_system().name, "Sun");
  ASSERT_EQ(bodies.size(), std::size(names));
  ASSERT_EQ(bodies.size(), SOLAR_SYSTEM_BODY_COUNT);
  for (size_t i = 0; i < bodies.size(); ++i) {
    EXPECT_EQ(bodies[i].name, names[i]) << "index " << i;
    if (i == 0) continue;
    ASSERT_TRUE(bodies[i].parent) << i;
    EXPECT_LT(*bodies[i].parent, i) << "parents come first: " << names[i];
    EXPECT_EQ(bodies[i].luminosity_w, 0.0) << names[i];
  }
  EXPECT_EQ(*body(28).parent, 9u);  // Charon orbits Pluto
  // Index 3 is Earth: the Moon, the space station and Hubble orbit it, while the Webb telescope at
  // 81 is tied to the Sun.
  EXPECT_EQ(*body(10).parent, 3u);
  EXPECT_EQ(*body(82).parent, 3u);
  EXPECT_EQ(*body(83).parent, 3u);
}

TEST(SolarSystem, TheSun) {
  const BodyRecord& sun = body(0);
  EXPECT_FALSE(sun.parent);
  EXPECT_FALSE(sun.orbit);
  EXPECT_EQ(sun.surface, SurfaceKind::Star);
  // This is 25.38 days. The rate below would give 360 / 14.1844 days, about 2192831.6 s, so the
  // exact comparison fails if the period is ever worked out from the rate.
  EXPECT_EQ(sun.rotation_period_s, 2192832.0);
  ASSERT_TRUE(sun.iau_rotation);
  EXPECT_EQ(sun.iau_rotation->pole_ra_deg, 286.13);
  EXPECT_EQ(sun.iau_rotation->pole_dec_deg, 63.87);
  EXPECT_EQ(sun.iau_rotation->w0_deg, 84.176);
  EXPECT_EQ(sun.iau_rotation->rate_deg_per_day, 14.1844);
  EXPECT_EQ(sun.appearance.seed, 0.37f);
  EXPECT_DOUBLE_EQ(sun.luminosity_w, 3.828e26);
  EXPECT_EQ(sun.temperature_k, 5772.0);
  // The pole is the direction of RA 286.13, Dec 63.87.
  const Vec3d pole = equatorial_to_galactic(equatorial_direction(286.13 * DEG, 63.87 * DEG));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(sun.pole[k], pole[k], 1e-12);
}

TEST(SolarSystem, EarthOrbitPoleAndSpin) {
  const BodyRecord& earth = body(3);
  ASSERT_TRUE(earth.orbit);
  EXPECT_NEAR(earth.orbit->period_s, 31557795.0, 0.5);
  // Temperature is 278.6 K at 1 au and falls with the square root of the semi-major axis: 278.6 /
  // sqrt(1.00000261) is 278.5996.
  EXPECT_NEAR(earth.temperature_k, 278.5996, 5e-5);
  // The sidereal day, about 236 s shorter than 86400, since spin is measured against the stars.
  EXPECT_NEAR(earth.rotation_period_s, 86164.096, 5e-4);
  // Wrapped into 0 to 360 this would be 357.52688973.
  EXPECT_NEAR(earth.orbit->mean_anomaly_rad / DEG, -2.47311027, 1e-9);  // kept negative
  EXPECT_NEAR(earth.orbit->periapsis_arg_rad / DEG, 102.93768193, 1e-9);
  EXPECT_NEAR(earth.orbit->semi_major_axis_m, 1.00000261 * AU, 1e-3);
  EXPECT_EQ(earth.radius_m, 6371000.0);
  EXPECT_EQ(earth.surface, SurfaceKind::EarthLike);
  // The pole at declination 90 degrees is the celestial north pole.
  const Vec3d north = {-0.7469822445, 0.4559837762, 0.4838350155};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(earth.pole[k], north[k], 1e-12);
  ASSERT_TRUE(earth.iau_rotation);
  EXPECT_EQ(earth.iau_rotation->w0_deg, 190.147);
  EXPECT_TRUE(earth.kind_or_note.empty());
  EXPECT_FALSE(earth.tidally_locked);
  // Heliocentric orbits lie in the ecliptic frame: its pole is the third column
  // (normalised; the published pole is unit to about 1e-11).
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(earth.orbit->frame[k][2], ECLIPTIC_POLE[k], 1e-10);
}

// Earth's node is 0, where the periapsis argument and the longitude of
// perihelion coincide; Mars's is not. JPL Horizons (DE405), Mars from the Sun
// at 2000-01-01 12:00 TDB in the J2000 ecliptic: (1.390716, -0.013416,
// -0.034466) AU. The table's mean elements hold that to about 1e-4 AU.
TEST(SolarSystem, MarsAtJ2000WhereTheEphemerisHasIt) {
  const Vec3d p = vscale(orbit_position(body(4), 0.0), 1.0 / AU);
  // Turning the ecliptic unit vectors into galactic axes and taking dot products reads off the
  // ecliptic components without an inverse transform. This works because the turned axes stay unit
  // length and at right angles.
  const Vec3d ecliptic_x = equatorial_to_galactic(ecliptic_to_equatorial({1, 0, 0}));
  const Vec3d ecliptic_y = equatorial_to_galactic(ecliptic_to_equatorial({0, 1, 0}));
  const Vec3d ecliptic_z = equatorial_to_galactic(ecliptic_to_equatorial({0, 0, 1}));
  const Vec3d got = {vdot(p, ecliptic_x), vdot(p, ecliptic_y), vdot(p, ecliptic_z)};
  const Vec3d want = {1.390716, -0.013416, -0.034466};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 3e-4) << "component " << k;
}

TEST(SolarSystem, RetrogradeSpinners) {
  // A negative period marks backward spin; Venus takes about 243 days per turn.
  EXPECT_NEAR(body(2).rotation_period_s, -20996797.0, 0.5);  // Venus
  EXPECT_LT(body(7).rotation_period_s, 0.0);                 // Uranus
  for (size_t i : {1, 3, 4, 5, 6, 8, 9}) EXPECT_GT(body(i).rotation_period_s, 0.0) << body(i).name;
}

TEST(SolarSystem, MoonsShareTheirPlanetsPoleTemperatureAndSpinOncePerOrbit) {
  for (size_t i = FIRST_MOON_INDEX; i < FIRST_SMALL_BODY_INDEX; ++i) {
    const BodyRecord& moon = body(i);
    const BodyRecord& planet = body(*moon.parent);
    EXPECT_TRUE(moon.tidally_locked) << moon.name;
    EXPECT_EQ(moon.temperature_k, planet.temperature_k) << moon.name;
    EXPECT_EQ(moon.rotation_period_s, moon.orbit->period_s) << moon.name;
    EXPECT_FALSE(moon.iau_rotation) << moon.name;
    // The Moon has a pole and a motion of its own, checked after the loop; the checks above still
    // hold for it.
    if (i == 10) continue;
    EXPECT_EQ(moon.pole, planet.pole) << moon.name;
    EXPECT_EQ(moon.motion.kind, MotionKind::Kepler) << moon.name;
  }
  const BodyRecord& moon = body(10);
  EXPECT_EQ(moon.motion.kind, MotionKind::Lunar);
  EXPECT_EQ(moon.pole, (Vec3d{-0.8623099696622486, 0.4971780363008515, 0.09610159456245687}));
  EXPECT_NEAR(moon.rotation_period_s, 27.321662 * 86400.0, 1e-6);
}

// An orbit's plane is read from the third column of its frame, the pole. The five ecliptic moons
// are the Moon, Himalia, Elara, Phoebe and Nereid, so their inclinations are measured from a
// different plane than Titan's.
TEST(SolarSystem, MoonFrames) {
  // Most moons orbit in their planet's equator; five use the ecliptic.
  for (size_t i : {10, 33, 34, 40, 45})
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(body(i).orbit->frame[k][2], ECLIPTIC_POLE[k], 1e-10) << body(i).name;
  const BodyRecord& titan = body(22);
  const BodyRecord& saturn = body(6);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(titan.orbit->frame[k][2], saturn.pole[k], 1e-10);
  // The reference x axis is the node of Saturn's equator on the J2000 equator.
  const Vec3d node = equatorial_to_galactic(equatorial_direction((40.589 + 90.0) * DEG, 0.0));
  // A plane whose pole has right ascension 40.589 crosses the equator 90 degrees further on, at
  // 130.589, and that point lies at declination 0.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(titan.orbit->frame[k][0], node[k], 1e-9);
}

TEST(SolarSystem, SmallMoonsAndSmallBodiesGetReliefFromTheirSize) {
  struct Case {
    size_t index;
    double relief;
    float craters;
  };
  // Relief scaled from size is 0.12 of the radius: 11270 m gives 1352.4 and 242 m gives 29.04. The
  // size limit is not the same for moons and small bodies: Himalia, a moon of 69.8 km, keeps its
  // listed relief, while Vesta at 261.385 km is still scaled.
  const Case cases[] = {
      {11, 1352.4, 0.9f},  // Phobos, 11.27 km
      {12, 744.0, 0.9f},   // Deimos
      {32, 5916.0, 1.0f},  // Thebe, 49.3 km
      {33, 4000.0, 1.0f},  // Himalia, 69.8 km: keeps its look
      {57, 29.04, 1.0f},   // Bennu, 0.242 km: craters raised to 1
      {51, 31366.2, 1.0f},  // Vesta, 261.385 km: below 300 km
      {61, 3000.0, 0.8f},  // Eris, 1163 km: keeps its look
      {50, 6000.0, 1.0f},  // Ceres, 469.7 km
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(body(c.index).appearance.relief_m, c.relief, 1e-9) << body(c.index).name;
    EXPECT_EQ(body(c.index).appearance.craters, c.craters) << body(c.index).name;
  }
}

TEST(SolarSystem, KindWords) {
  EXPECT_EQ(body(9).kind_or_note, "dwarf planet");
  for (size_t i = 0; i < 9; ++i) EXPECT_TRUE(body(i).kind_or_note.empty()) << body(i).name;
  EXPECT_EQ(body(50).kind_or_note, "dwarf planet");
  EXPECT_EQ(body(51).kind_or_note, "asteroid");
  EXPECT_EQ(body(56).kind_or_note, "near-Earth asteroid");
  EXPECT_EQ(body(73).kind_or_note, "comet");
  for (size_t i = FIRST_SPACECRAFT_INDEX; i < SOLAR_SYSTEM_BODY_COUNT; ++i)
    EXPECT_EQ(body(i).kind_or_note, "spacecraft") << body(i).name;
}

TEST(SolarSystem, SmallBodiesOrbitTheSunInTheEcliptic) {
  const BodyRecord& halley = body(68);
  EXPECT_EQ(*halley.parent, 0u);
  EXPECT_EQ(halley.orbit->eccentricity, 0.967935996);
  // Above 90 degrees, so the comet goes round the Sun against the planets.
  EXPECT_NEAR(halley.orbit->inclination_rad / DEG, 162.19053, 1e-12);
  EXPECT_NEAR(halley.rotation_period_s, 52.8 * 3600.0, 1e-9);
  // One temperature serves the whole orbit, taken from the semi-major axis and not from the
  // current distance: 278.6 / 4.234 is about 65.8 K.
  EXPECT_NEAR(halley.temperature_k, 278.6 / std::sqrt(17.928635049), 1e-12);
  EXPECT_EQ(halley.pole, (Vec3d{-0.8622858768304855, 0.49714719173188265, 0.09647661067882979}));
  // Halley's period is about 75.9 years.
  EXPECT_NEAR(halley.orbit->period_s / (365.25 * 86400.0), 75.9, 0.1);
  EXPECT_EQ(halley.appearance.colours, COMET_LOOK.colours);
}

TEST(SolarSystem, SpacecraftShareOneLook) {
  for (size_t i = FIRST_SPACECRAFT_INDEX; i < SOLAR_SYSTEM_BODY_COUNT; ++i) {
    const BodyRecord& craft = body(i);
    EXPECT_EQ(craft.surface, SurfaceKind::BarrenRock) << craft.name;
    EXPECT_EQ(craft.appearance.seed, 7.0f) << craft.name;
    EXPECT_EQ(craft.appearance.colours[1], (Rgb{0.75f, 0.72f, 0.62f})) << craft.name;
    EXPECT_EQ(craft.pole, (Vec3d{0, 1, 0})) << craft.name;
    EXPECT_EQ(craft.rotation_period_s, 0.0) << craft.name;
    EXPECT_EQ(craft.temperature_k, 280.0) << craft.name;
  }
  EXPECT_EQ(body(75).mass_kg, 722.0);
  EXPECT_EQ(body(75).radius_m, 4.0);
  EXPECT_EQ(body(80).radius_m, 1.5);
  EXPECT_EQ(body(81).mass_kg, 6161.0);
  EXPECT_EQ(body(82).radius_m, 55.0);
  EXPECT_EQ(body(83).mass_kg, 11110.0);
}

TEST(SolarSystem, ProbesMoveOnStraightLines) {
  const BodyRecord& voyager = body(75);
  EXPECT_EQ(voyager.motion.kind, MotionKind::Line);
  EXPECT_FALSE(voyager.orbit);
  // This is 9496.5 days after 2000-01-01 12:00, times 86400.
  const double epoch = 820497600.0;  // 2026-01-01 00:00 UTC
  EXPECT_EQ(voyager.motion.line_epoch, epoch);
  const Vec3d at_epoch = orbit_position(voyager, epoch);
  // At its epoch no time has passed, so the position equals the origin exactly and needs no
  // tolerance. The probe has no orbit, so its motion rests on the line's own values.
  EXPECT_EQ(at_epoch, voyager.motion.line_origin);
  EXPECT_NEAR(vlength(at_epoch) / AU, 169.26, 0.005);
  const Vec3d year_later = orbit_position(voyager, epoch + 365.25 * 86400.0);
  EXPECT_NEAR((vlength(year_later) - vlength(at_epoch)) / AU, 3.56, 0.005);
  // The state is ecliptic: converted back it gives the table's coordinates.
  const Vec3d pole = equatorial_to_galactic(ecliptic_to_equatorial({0, 0, 1}));
  EXPECT_NEAR(vdot(at_epoch, pole) / AU, 97.44480620314309, 1e-6);
  // Stops before 80, because the Parker probe follows an ellipse.
  for (size_t i = 75; i < 80; ++i) {
    EXPECT_EQ(body(i).motion.kind, MotionKind::Line) << body(i).name;
    EXPECT_EQ(*body(i).parent, 0u);
  }
}

TEST(SolarSystem, ParkerJwstAndEarthSatellites) {
  const BodyRecord& parker = body(80);
  EXPECT_EQ(parker.motion.kind, MotionKind::Kepler);
  EXPECT_EQ(parker.orbit->eccentricity, 0.8819269025072448);
  EXPECT_EQ(parker.orbit->period_s, 7641735.121128633);
  const BodyRecord& jwst = body(81);
  // The L2 point goes round the Sun in step with Earth. The telescope therefore carries Earth's
  // period and mean anomaly, and a change to Earth's orbit has to reach it as well.
  EXPECT_EQ(jwst.motion.kind, MotionKind::L2);
  EXPECT_EQ(*jwst.parent, 0u);
  EXPECT_EQ(jwst.orbit->period_s, body(3).orbit->period_s);
  EXPECT_EQ(jwst.orbit->mean_anomaly_rad, body(3).orbit->mean_anomaly_rad);
  const BodyRecord& iss = body(82);
  // About 92.7 minutes at 6,788 km from Earth's centre.
  EXPECT_NEAR(iss.orbit->period_s / 60.0, 92.7, 0.1);
  // Measured from Earth's equator, because the orbit's frame has Earth's pole as its third column.
  EXPECT_NEAR(iss.orbit->inclination_rad / DEG, 51.64, 1e-12);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(iss.orbit->frame[k][2], body(3).pole[k], 1e-10);
  const BodyRecord& hubble = body(83);
  EXPECT_NEAR(hubble.orbit->node_rad / DEG, 120.0, 1e-12);
  EXPECT_NEAR(hubble.orbit->mean_anomaly_rad / DEG, 200.0, 1e-12);
  EXPECT_EQ(hubble.orbit->eccentricity, 0.0003);
}

// Colours stand in for the whole look: a body counts as listed when its colours differ from the
// default. The Sun and the spacecraft are outside the loop.
TEST(SolarSystem, EveryNamedBodyHasItsOwnLook) {
  // A misspelt name in the look table would leave a body with the grey default.
  for (size_t i = 1; i < FIRST_SPACECRAFT_INDEX; ++i)
    EXPECT_NE(body(i).appearance.colours, DEFAULT_LOOK.colours) << body(i).name;
  EXPECT_TRUE(body(3).appearance.atmosphere);
  EXPECT_TRUE(body(22).appearance.atmosphere);  // Titan
  EXPECT_FALSE(body(10).appearance.atmosphere);
  EXPECT_TRUE(body(6).appearance.ring);
  EXPECT_FALSE(body(5).appearance.ring);
}

TEST(SolarSystem, BuildingIsDeterministic) {
  const BuiltSystem again = build_solar_system(the_sun());
  // Positions at 1e8 s, a little over three years after J2000, are compared without tolerance,
  // since the same input has to give the same numbers.
  const auto a = system_body_positions(solar_system().bodies, 1e8);
  const auto b = system_body_positions(again.bodies, 1e8);
  EXPECT_EQ(a, b);
}

// Spot checks of the tables against the published rows.
TEST(SolarSystemTables, PlanetRows) {
  // The planet table has no Sun, so row 3 is body 4.
  const PlanetRow& mars = PLANETS[3];
  EXPECT_EQ(mars.name, "Mars");
  EXPECT_EQ(mars.a_au, 1.52371034);
  EXPECT_EQ(mars.e, 0.0933941);
  EXPECT_EQ(mars.mean_longitude_deg, -4.55343205);
  // Angles keep their sign. Mean longitude less perihelion longitude is the mean anomaly:
  // -4.55343205 + 23.94362959 = 19.39019754 degrees.
  EXPECT_EQ(mars.perihelion_longitude_deg, -23.94362959);
  EXPECT_EQ(mars.pole_ra_deg, 317.269202);
  EXPECT_EQ(mars.rate_deg_per_day, 350.891982443);
  EXPECT_EQ(mars.surface, 2);
  const PlanetRow& neptune = PLANETS[7];
  EXPECT_EQ(neptune.node_deg, 131.78422574);
  EXPECT_EQ(neptune.mass_kg, 1.024e26);
  EXPECT_EQ(neptune.w0_deg, 249.978);
  EXPECT_EQ(PLANETS[2].i_deg, -1.531e-05);
  EXPECT_EQ(PLANETS[8].pole_dec_deg, -6.163);
}

TEST(SolarSystemTables, MoonRows) {
  // Row 17 is body 27, since moons start at 10. The parent is given by name, not by index.
  const MoonRow& triton = MOONS[17];
  EXPECT_EQ(triton.name, "Triton");
  EXPECT_EQ(triton.parent, "Neptune");
  EXPECT_EQ(triton.a_km, 354759.0);
  EXPECT_EQ(triton.e, 1.6e-05);
  // Above 90 degrees, so Triton runs backward relative to Neptune's equator.
  EXPECT_EQ(triton.i_deg, 156.885);
  EXPECT_EQ(triton.period_days, 5.876854);
  const MoonRow& nereid = MOONS[35];
  EXPECT_EQ(nereid.name, "Nereid");
  EXPECT_EQ(nereid.e, 0.751);
  EXPECT_EQ(nereid.w_deg, 296.8);
  EXPECT_EQ(nereid.m0_deg, 318.5);
  EXPECT_EQ(nereid.period_days, 360.133039);
  const MoonRow& hydra = MOONS[39];
  EXPECT_EQ(hydra.name, "Hydra");
  EXPECT_EQ(hydra.node_deg, 114.3);
  EXPECT_EQ(hydra.mass_kg, 4.8e16);
  EXPECT_EQ(MOONS[1].radius_km, 11.27);
  EXPECT_EQ(MOONS[12].surface, 7);  // Titan
}

TEST(SolarSystemTables, SmallBodyAndProbeRows) {
  const SmallBodyRow& hale_bopp = SMALL_BODIES[23];
  EXPECT_EQ(hale_bopp.name, "Hale-Bopp (C/1995 O1)");
  EXPECT_EQ(hale_bopp.a_au, 177.433383912);
  // The perihelion is 177.43 times (1 - 0.994981), about 0.89 au, so a small slip in the
  // eccentricity moves it far: 0.995981 would give about 0.71 au.
  EXPECT_EQ(hale_bopp.e, 0.994981003);
  EXPECT_EQ(hale_bopp.m0_deg, 0.420294);
  EXPECT_EQ(hale_bopp.rotation_h, 11.4);
  const SmallBodyRow& sedna = SMALL_BODIES[16];
  EXPECT_EQ(sedna.name, "Sedna");
  EXPECT_EQ(sedna.a_au, 543.71952891);
  EXPECT_EQ(sedna.w_deg, 311.098773);
  EXPECT_EQ(sedna.surface, 5);
  const SmallBodyRow& apophis = SMALL_BODIES[8];
  EXPECT_EQ(apophis.kind_word, "near-Earth asteroid");
  EXPECT_EQ(apophis.node_deg, 203.893651);
  EXPECT_EQ(apophis.mass_kg, 5.9934e10);
  EXPECT_EQ(SMALL_BODIES[1].rotation_h, 5.3421276322);
  // Probe rows hold a state in ecliptic au and au per day, while the built line's origin is in
  // metres and galactic axes.
  const ProbeRow& pioneer = PROBES[3];
  EXPECT_EQ(pioneer.name, "Pioneer 10");
  EXPECT_EQ(pioneer.y_au, 137.8204177825478);
  EXPECT_EQ(pioneer.vz_au_per_day, 0.0003484995083322415);
  EXPECT_EQ(pioneer.mass_kg, 258.0);
  EXPECT_EQ(PROBES[1].vz_au_per_day, -0.006538419574529805);
}

TEST(SolarSystemTables, LookAtmosphereAndRingRows) {
  const BodyLookRow& earth = BODY_LOOKS[2];
  EXPECT_EQ(earth.names, "Earth");
  EXPECT_EQ(earth.relief_m, 8800.0);
  EXPECT_EQ(earth.colours[0], (Rgb{0.1f, 0.22f, 0.07f}));
  EXPECT_EQ(earth.sea_level, 0.56f);
  EXPECT_EQ(earth.city_lights, 1.0f);
  const BodyLookRow& dark = BODY_LOOKS[15];
  // One row serves a whole list of names, twenty bodies here, so a change to it can reach them
  // all. For some of them, such as Thebe and Bennu, relief scaled from size takes the place of the
  // listed value.
  EXPECT_EQ(dark.names,
            "Metis, Adrastea, Thebe, Himalia, Elara, Hyperion, Phoebe, Puck, Umbriel, Proteus, Nereid, Pallas, "
            "Hygiea, Juno, Psyche, Eros, Bennu, Apophis, Ryugu, Itokawa");
  EXPECT_EQ(dark.colours[2], (Rgb{0.4f, 0.38f, 0.36f}));
  const BodyLookRow& titan = BODY_LOOKS[14];
  EXPECT_EQ(titan.cloud_colour, (Rgb{0.85f, 0.6f, 0.25f}));
  EXPECT_EQ(BODY_LOOKS[19].names, "Makemake, Gonggong, Sedna");
  EXPECT_EQ(BODY_LOOKS[19].relief_m, 2500.0);
  EXPECT_EQ(COMET_LOOK.colours[1], (Rgb{0.08f, 0.075f, 0.07f}));
  EXPECT_EQ(COMET_LOOK.craters, 0.4f);

  const Atmosphere& mars = ATMOSPHERES[2].atmosphere;
  EXPECT_EQ(ATMOSPHERES[2].name, "Mars");
  EXPECT_EQ(mars.rayleigh_beta, (Rgb{1.99e-06f, 1.36e-06f, 5.8e-07f}));
  EXPECT_EQ(mars.mie_colour, (Rgb{1.0f, 0.72f, 0.45f}));
  const Atmosphere& titan_air = ATMOSPHERES[7].atmosphere;
  EXPECT_EQ(titan_air.top_height_m, 600000.0);
  EXPECT_EQ(titan_air.mie_scale_height_m, 60000.0);
  EXPECT_EQ(titan_air.mie_beta, 1.2e-05f);
  // The top is eight scale heights. Multiplying by 8 just shifts the binary exponent, so an exact
  // comparison is fair.
  EXPECT_EQ(ATMOSPHERES[4].atmosphere.top_height_m, 8 * ATMOSPHERES[4].atmosphere.rayleigh_scale_height_m);

  EXPECT_EQ(RINGS[1].name, "Uranus");
  EXPECT_EQ(RINGS[1].ring.inner_radius_m, 41800000.0);
  EXPECT_EQ(RINGS[1].ring.outer_radius_m, 51150000.0);
  EXPECT_EQ(RINGS[1].ring.opacity, 0.15f);
  EXPECT_EQ(RINGS[0].ring.outer_radius_m, 136780000.0);
}

}  // namespace
}  // namespace orvessa
