#include "astro/orbit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "astro/lunar_series.h"
#include "astro/solar_system.h"

namespace orvessa {
namespace {

constexpr double PI = std::numbers::pi;
constexpr double DEG = PI / 180.0;

const BuiltSystem& solar_system() {
  static const BuiltSystem system = [] {
    StarRecord sun;
    sun.mass = 1.0;
    sun.radius = 1.0;
    sun.luminosity = 1.0;
    sun.temperature = 5772.0;
    return build_solar_system(sun);
  }();
  return system;
}

double wrap_degrees(double d) {
  d = std::fmod(d, 360.0);
  return d < 0 ? d + 360.0 : d;
}

// Every eccentricity the tables hold, from the circular moons to Hale-Bopp.
TEST(Kepler, SolvedToToleranceForEveryEccentricityInTheTables) {
  std::set<double> eccentricities;
  for (const BodyRecord& b : solar_system().bodies)
    if (b.orbit) eccentricities.insert(b.orbit->eccentricity);
  ASSERT_GT(eccentricities.size(), 60u);
  ASSERT_EQ(*eccentricities.rbegin(), 0.994981003);
  for (double e : eccentricities) {
    std::vector<double> anomalies = {0.0, 1e-12, 1e-6, PI, 2 * PI - 1e-12};
    for (int k = 0; k < 4000; ++k) anomalies.push_back(2 * PI * (k + 0.5) / 4000);
    for (double m : anomalies) {
      const double E = solve_kepler(e, m);
      const double residual = E - e * std::sin(E) - m;
      ASSERT_LT(std::fabs(residual), 1e-13) << "e " << e << " M " << m << " E " << E;
    }
  }
}

TEST(Kepler, PositionAtPeriapsisAndApoapsisOfAFlatOrbit) {
  OrbitElements o;
  o.semi_major_axis_m = 1e11;
  o.eccentricity = 0.5;
  o.frame = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const Vec3d peri = kepler_position(o, 0.0);
  EXPECT_NEAR(peri[0], 0.5e11, 1e-3);
  EXPECT_NEAR(peri[1], 0.0, 1e-3);
  const Vec3d apo = kepler_position(o, PI);
  EXPECT_NEAR(apo[0], -1.5e11, 1e-3);
  // Node 90 degrees, inclination 90 degrees, periapsis argument 90 degrees:
  // periapsis along the reference pole.
  o.node_rad = PI / 2;
  o.inclination_rad = PI / 2;
  o.periapsis_arg_rad = PI / 2;
  const Vec3d up = kepler_position(o, 0.0);
  EXPECT_NEAR(up[0], 0.0, 1e-3);
  EXPECT_NEAR(up[1], 0.0, 1e-3);
  EXPECT_NEAR(up[2], 0.5e11, 1e-3);
}

// An orbit tilted out of the reference plane, with node, inclination and
// periapsis all different, worked by hand through the argument of latitude
// u = w + v (Roy, Orbital Motion, 4.7; Meeus, Astronomical Algorithms, 33.8)
// rather than through the rotation matrix:
//   a = 2e11 m, e = 0.25, i = 25 deg, node = 40 deg, w = 115 deg, E = 60 deg,
//   so M = E - e sin E = pi / 3 - 0.25 sin 60 deg = 0.8306912003 rad;
//   x' = a (cos E - e) = 0.25 a, y' = a sqrt(1 - e^2) sin E = 0.8385254916 a,
//   r = a (1 - e cos E) = 0.875 a, true anomaly v = atan2(y', x') = 73.3984504 deg;
//   u = 188.3984504 deg: cos u = -0.9892762835, sin u = -0.1460562730;
//   x = r (cos node cos u - sin node sin u cos i) = -0.5886497385 a
//   y = r (sin node cos u + cos node sin u cos i) = -0.6451351592 a
//   z = r sin u sin i                            = -0.0540102922 a.
// Node and periapsis exchanged, the same orbit would put the body at
// (-0.513, -0.623, +0.339) a: on the other side of the reference plane.
TEST(Kepler, InclinedOrbitMatchesTheArgumentOfLatitudeByHand) {
  OrbitElements o;
  const double a = 2e11;
  o.semi_major_axis_m = a;
  o.eccentricity = 0.25;
  o.inclination_rad = 25 * DEG;
  o.node_rad = 40 * DEG;
  o.periapsis_arg_rad = 115 * DEG;
  o.frame = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const Vec3d p = kepler_position(o, PI / 3 - 0.25 * std::sin(PI / 3));
  const Vec3d want = {-0.5886497385 * a, -0.6451351592 * a, -0.0540102922 * a};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], want[k], 1e-9 * a) << "component " << k;

  // The frame's columns carry the reference axes into the program's: here
  // x to y, y to z and z to x.
  o.frame = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
  const Vec3d turned = kepler_position(o, PI / 3 - 0.25 * std::sin(PI / 3));
  EXPECT_NEAR(turned[0], want[2], 1e-9 * a);
  EXPECT_NEAR(turned[1], want[0], 1e-9 * a);
  EXPECT_NEAR(turned[2], want[1], 1e-9 * a);
}

TEST(OrbitPosition, TimesBeforeJ2000WrapIntoOneTurn) {
  const BodyRecord& mars = solar_system().bodies[4];
  const double p = mars.orbit->period_s;
  const Vec3d before = orbit_position(mars, -0.25 * p);
  const Vec3d after = orbit_position(mars, 0.75 * p);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(before[k], after[k], 1.0) << k;
}

TEST(OrbitPosition, KeplerWithoutAnOrbitIsTheOrigin) {
  BodyRecord b;
  b.parent = 0;
  EXPECT_EQ(orbit_position(b, 12345.0), (Vec3d{0, 0, 0}));
  b.motion.kind = MotionKind::L2;
  EXPECT_EQ(orbit_position(b, 12345.0), (Vec3d{0, 0, 0}));
}

TEST(OrbitPosition, LineBodyIsAtItsOriginAtTheEpoch) {
  BodyRecord b;
  b.motion.kind = MotionKind::Line;
  b.motion.line_origin = {1.5, -2.25, 3e12};
  b.motion.line_velocity = {10.0, 20.0, -30.0};
  b.motion.line_epoch = 820497600.0;
  EXPECT_EQ(orbit_position(b, 820497600.0), b.motion.line_origin);
  const Vec3d later = orbit_position(b, 820497600.0 + 2.0);
  EXPECT_EQ(later[0], 21.5);
  EXPECT_EQ(later[1], 37.75);
}

// Meeus, Astronomical Algorithms (2nd ed.), chapter 47, with the 28 rows of
// Table 47.A: at J2000 the series gives 223.3216 deg, 5.1755 deg, 402,427.9 km.
TEST(LunarSeries, J2000Values) {
  const LunarEcliptic moon = lunar_ecliptic(0.0);
  EXPECT_NEAR(wrap_degrees(moon.longitude_deg), 223.3216, 5e-5);
  EXPECT_NEAR(moon.latitude_deg, 5.1755, 5e-5);
  EXPECT_NEAR(moon.distance_m, 402427.9e3, 50.0);
  // The ten-digit galactic rotation is orthonormal to about 1e-10.
  EXPECT_NEAR(vlength(lunar_position(0.0)), moon.distance_m, 1e-9 * moon.distance_m);
}

// Meeus example 47.a, 1992 April 12 0h TD: longitude 133.162655 deg (of date),
// latitude -3.229126 deg, distance 368,409.7 km, from the full tables. The
// truncated series agrees to the size of the omitted terms (the rows of
// Table 47.A past the 28th hold cosine terms of up to 10 km each).
TEST(LunarSeries, AgreesWithTheBookExample) {
  const double t = (2448724.5 - 2451545.0) * 86400.0;
  const double T = t / 3155760000.0;
  const LunarEcliptic moon = lunar_ecliptic(t);
  EXPECT_NEAR(wrap_degrees(moon.longitude_deg + 1.3969713 * T), 133.162655, 0.005);
  EXPECT_NEAR(moon.latitude_deg, -3.229126, 0.001);
  EXPECT_NEAR(moon.distance_m / 1000.0, 368409.7, 40.0);
}

TEST(LunarSeries, PositionFollowsTheEclipticAngles) {
  const double t = 7.5e8;
  const LunarEcliptic moon = lunar_ecliptic(t);
  const Vec3d p = vscale(lunar_position(t), 1.0 / moon.distance_m);
  // Back from galactic axes to the ecliptic: the ecliptic pole and the equinox.
  const Vec3d pole = equatorial_to_galactic(ecliptic_to_equatorial({0, 0, 1}));
  const Vec3d x = equatorial_to_galactic(ecliptic_to_equatorial({1, 0, 0}));
  const Vec3d y = equatorial_to_galactic(ecliptic_to_equatorial({0, 1, 0}));
  EXPECT_NEAR(std::asin(vdot(p, pole)) / DEG, moon.latitude_deg, 1e-7);
  EXPECT_NEAR(wrap_degrees(std::atan2(vdot(p, y), vdot(p, x)) / DEG), wrap_degrees(moon.longitude_deg), 1e-7);
}

TEST(SystemBodyPositions, ChildrenIncludeTheirParentsPositions) {
  const auto& bodies = solar_system().bodies;
  const double t = 3.0e8;
  const auto positions = system_body_positions(bodies, t);
  ASSERT_EQ(positions.size(), bodies.size());
  EXPECT_EQ(positions[0], (Vec3d{0, 0, 0}));
  const Vec3d moon = vadd(positions[3], lunar_position(t));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(positions[10][k], moon[k], 1e-3) << k;
  const Vec3d titan = vadd(positions[6], orbit_position(bodies[22], t));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(positions[22][k], titan[k], 1e-3) << k;
}

// One body placed alone lands on the same bits as the whole list, a moon
// of a moon and a body whose parent comes after it included.
TEST(SystemBodyPositions, OneBodyAloneLandsWhereTheWholeListPutsIt) {
  std::vector<BodyRecord> bodies = solar_system().bodies;
  bodies.push_back(bodies[10]);  // a moon of the Moon
  bodies.back().parent = 10;
  bodies.push_back(bodies[10]);
  bodies.back().parent = bodies.size();  // its parent would come after it
  for (double t : {-4e8, 0.0, 8.2e8}) {
    const auto positions = system_body_positions(bodies, t);
    for (size_t i = 0; i < bodies.size(); ++i) EXPECT_EQ(body_position(bodies, i, t), positions[i]) << i << " at " << t;
  }
}

TEST(SystemBodyPositions, L2BodySitsBeyondEarthOnTheSunEarthLine) {
  const auto& bodies = solar_system().bodies;
  for (double t : {-4e8, 0.0, 1.23e7, 8.2e8}) {
    const auto positions = system_body_positions(bodies, t);
    const Vec3d earth = positions[3];
    const Vec3d jwst = positions[81];
    EXPECT_NEAR(vlength(vsub(jwst, earth)), 1.5e9, 1e-3) << t;
    EXPECT_NEAR(vlength(jwst), vlength(earth) + 1.5e9, 1e-3) << t;
  }
}

TEST(BodyOrientation, EarthTurnsOncePerSiderealDay) {
  const BodyRecord& earth = solar_system().bodies[3];
  const BodyAxes a = body_orientation(earth, 0.0);
  EXPECT_NEAR(vlength(a.zero_longitude), 1.0, 1e-12);
  EXPECT_NEAR(vdot(a.zero_longitude, a.pole), 0.0, 1e-12);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(vcross(a.zero_longitude, a.pole)[k], a.third[k], 1e-15);
  // At J2000 longitude 0 is 190.147 degrees past the node of the equator.
  const Vec3d node = equatorial_to_galactic({0, 1, 0});
  EXPECT_NEAR(vdot(a.zero_longitude, node), std::cos(190.147 * DEG), 1e-9);
  const BodyAxes b = body_orientation(earth, earth.rotation_period_s);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.zero_longitude[k], a.zero_longitude[k], 1e-9) << k;
  const BodyAxes quarter = body_orientation(earth, earth.rotation_period_s / 4);
  EXPECT_NEAR(vdot(quarter.zero_longitude, a.zero_longitude), 0.0, 1e-9);
}

BodyRecord spinner(double period) {
  BodyRecord b;
  b.pole = {0, 2, 0};  // normalised on use
  b.rotation_period_s = period;
  b.rotation_phase_rad = 0.3;
  return b;
}

TEST(BodyOrientation, SpinByPeriodPhaseAndDirection) {
  const BodyAxes still0 = body_orientation(spinner(0.0), 0.0);
  const BodyAxes still1 = body_orientation(spinner(0.0), 1e6);
  EXPECT_EQ(still0.zero_longitude, still1.zero_longitude);
  EXPECT_EQ(still0.pole, (Vec3d{0, 1, 0}));
  // Reference r = normalise(p x (1, 0, 0)) = (0, 0, -1); m = cos th r + sin th (p x r).
  EXPECT_NEAR(still0.zero_longitude[2], -std::cos(0.3), 1e-15);
  EXPECT_NEAR(still0.zero_longitude[0], -std::sin(0.3), 1e-15);
  // A quarter turn forward and backward end on opposite sides.
  const BodyAxes fwd = body_orientation(spinner(100.0), 25.0);
  const BodyAxes back = body_orientation(spinner(-100.0), 25.0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(fwd.zero_longitude[k], -back.zero_longitude[k], 1e-12) << k;
}

TEST(BodyOrientation, TidallyLockedMoonFacesItsParent) {
  const auto& bodies = solar_system().bodies;
  const BodyRecord& phobos = bodies[11];
  const double t = 4.4e7;
  const BodyAxes a = body_orientation(phobos, t);
  Vec3d to_mars = vscale(orbit_position(phobos, t), -1.0);
  to_mars = vsub(to_mars, vscale(a.pole, vdot(to_mars, a.pole)));
  const Vec3d want = vnormalise_or_zero(to_mars);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.zero_longitude[k], want[k], 1e-12) << k;

  // Seen straight along the pole there is no direction to face: the spin holds.
  BodyRecord odd = spinner(100.0);
  odd.parent = 0;
  odd.tidally_locked = true;
  odd.motion.kind = MotionKind::Line;
  odd.motion.line_origin = {0, 5e6, 0};
  const BodyAxes held = body_orientation(odd, 25.0);
  const BodyAxes spun = body_orientation(spinner(100.0), 25.0);
  EXPECT_EQ(held.zero_longitude, spun.zero_longitude);
}

TEST(BodyOrientation, ZeroPoleGivesZeroVectors) {
  BodyRecord b = spinner(10.0);
  b.pole = {0, 0, 0};
  const BodyAxes a = body_orientation(b, 3.0);
  EXPECT_EQ(a.pole, (Vec3d{0, 0, 0}));
  EXPECT_EQ(a.third, (Vec3d{0, 0, 0}));
}

}  // namespace
}  // namespace orvessa
