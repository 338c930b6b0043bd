// Building the Solar System's body list:
//   frames        the ecliptic frame and each planet's equator frame
//   the Sun       the star rule plus its IAU rotation
//   planets       PLANETS, bodies 1-9
//   moons         MOONS, bodies 10-49
//   small bodies  SMALL_BODIES, bodies 50-74
//   spacecraft    PROBES on straight lines, the Parker Solar Probe, the
//                 James Webb Space Telescope at L2, two Earth satellites
#include "astro/solar_system.h"

#include <cmath>
#include <numbers>

#include "astro/physical_constants.h"
#include "astro/solar_system_tables.h"
#include "base/check.h"

namespace orvessa {

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

double rad(double deg) { return deg * DEGREE_RAD; }

// A J2000 right ascension and declination (degrees) as a galactic direction.
Vec3d galactic_direction(double ra_deg, double dec_deg) {
  return equatorial_to_galactic(equatorial_direction(rad(ra_deg), rad(dec_deg)));
}

Mat3d ecliptic_frame() { return orthonormal_frame(ECLIPTIC_POLE, J2000_EQUINOX); }

// The equator of a planet, with its node on the J2000 equator as reference.
Mat3d planet_equator_frame(const BodyRecord& planet) {
  // A point 90 degrees of right ascension past the pole, at declination 0, lies at right angles to
  // the pole whatever its declination. It is therefore where the planet's equator crosses the
  // J2000 equator, and the node angles of the moons count from there. The x axis serves only a
  // record without an IAU rotation.
  const Vec3d reference = planet.iau_rotation ? galactic_direction(planet.iau_rotation->pole_ra_deg + 90.0, 0.0)
                                              : Vec3d{1.0, 0.0, 0.0};
  return orthonormal_frame(planet.pole, reference);
}

// Only the angles are converted: the axis must already be in metres and the period in seconds. The
// period is taken as given, not derived from the axis, because moons bring theirs from the table.
OrbitElements orbit_from_degrees(double a_m, double e, double i_deg, double node_deg, double w_deg, double m0_deg,
                                 double period_s, const Mat3d& frame) {
  OrbitElements o;
  o.semi_major_axis_m = a_m;
  o.eccentricity = e;
  o.inclination_rad = rad(i_deg);
  o.node_rad = rad(node_deg);
  o.periapsis_arg_rad = rad(w_deg);
  o.mean_anomaly_rad = rad(m0_deg);
  o.period_s = period_s;
  o.frame = frame;
  return o;
}

// Kepler's third law with the body's own mass added to the Sun's, which matters for the giants. At
// 1 au a light body gets about 3.156e7 s, a year.
double heliocentric_period(double a_m, double mass_kg) {
  return TWO_PI * std::sqrt(a_m * a_m * a_m / (SUN_GM + GRAVITATIONAL_CONSTANT * mass_kg));
}

BodyRecord make_sun(const StarRecord& sun) {
  // The pole is the IAU pole below, right ascension 286.13 and declination 63.87 degrees, written
  // in galactic axes. The period matches the rate in the same way, 360 / 14.1844 = 25.38 days, so
  // change each pair together.
  BodyRecord b = star_body(sun, "Sun", {-0.9192895067494707, 0.38701951192098744, 0.07157304114274571}, 0.37f);
  b.rotation_period_s = 2192832.0;  // 25.38 days
  b.iau_rotation = IauRotation{286.13, 63.87, 84.176, 14.1844};
  return b;
}

BodyRecord make_planet(const PlanetRow& row, size_t i, const Mat3d& ecliptic, std::span<const PackTextureInfo> pack) {
  BodyRecord b;
  b.parent = SUN_INDEX;
  b.motion.kind = MotionKind::Kepler;
  b.name = std::string(row.name);
  const double a_m = row.a_au * AU_M;
  // The table gives longitudes, the orbit wants angles: the periapsis argument is perihelion
  // longitude minus node, and the mean anomaly is mean longitude minus perihelion longitude. With
  // node 50, perihelion 80 and mean longitude 60 they are 30 and -20 degrees; negative results are
  // not wrapped here.
  b.orbit = orbit_from_degrees(a_m, row.e, row.i_deg, row.node_deg, row.perihelion_longitude_deg - row.node_deg,
                               row.mean_longitude_deg - row.perihelion_longitude_deg,
                               heliocentric_period(a_m, row.mass_kg), ecliptic);
  b.appearance = body_appearance(row.name, static_cast<float>(i), pack);
  b.iau_rotation = IauRotation{row.pole_ra_deg, row.pole_dec_deg, row.w0_deg, row.rate_deg_per_day};
  b.pole = galactic_direction(row.pole_ra_deg, row.pole_dec_deg);
  // A rate of 360.9856 degrees a day gives 86164 s. A negative rate gives a negative period, and a
  // rate of 0 has no finite one.
  b.rotation_period_s = 360.0 / row.rate_deg_per_day * SECONDS_PER_DAY;
  b.rotation_phase_rad = 0.0;
  b.radius_m = row.radius_km * 1000.0;
  b.mass_kg = row.mass_kg;
  // Falls with the square root of the distance alone: 278.6 K at 1 au, 139.3 K at 4 au. Albedo and
  // atmosphere play no part.
  b.temperature_k = 278.6 / std::sqrt(row.a_au);
  b.surface = static_cast<SurfaceKind>(row.surface);
  return b;
}

// Chooses the plane that a moon's inclination and node are measured from. A moon whose table
// elements refer to the ecliptic must be named here exactly, or its orbit is tilted with its
// planet's equator.
bool uses_ecliptic_frame(std::string_view moon) {
  return moon == "Moon" || moon == "Phoebe" || moon == "Nereid" || moon == "Himalia" || moon == "Elara";
}

// Returns an index into the body list, not a table row: row 0 gives 1. An unknown name fails the
// check.
size_t planet_index(std::string_view name) {
  for (size_t i = 0; i < PLANET_COUNT; ++i)
    if (PLANETS[i].name == name) return FIRST_PLANET_INDEX + i;
  ORV_CHECK(false, "a moon's parent is not one of the planets");
}

// Needs the planets already in `bodies`, since the frame, pole and temperature come from the
// parent's finished record.
BodyRecord make_moon(const MoonRow& row, size_t k, const std::vector<BodyRecord>& bodies, const Mat3d& ecliptic,
                     std::span<const PackTextureInfo> pack) {
  const size_t parent = planet_index(row.parent);
  const BodyRecord& planet = bodies[parent];
  BodyRecord b;
  b.parent = parent;
  b.name = std::string(row.name);
  const OrbitElements o =
      orbit_from_degrees(row.a_km * 1000.0, row.e, row.i_deg, row.node_deg, row.w_deg, row.m0_deg,
                         row.period_days * SECONDS_PER_DAY,
                         uses_ecliptic_frame(row.name) ? ecliptic : planet_equator_frame(planet));
  b.orbit = o;
  // The number passed on is 0 to 8 for planets, 20 to 59 for moons and 60 to 84 for small bodies,
  // so no two of them share one.
  b.appearance = body_appearance(row.name, static_cast<float>(20 + k), pack);
  // Small moons are lumpy: relief in proportion to their size.
  if (row.radius_km < 50.0) b.appearance.relief_m = row.radius_km * 1000.0 * 0.12;
  const bool is_moon = row.name == "Moon";
  // The Moon's pole lies within about 0.02 degrees of ECLIPTIC_POLE. Earth's pole, which the
  // general rule would copy, is more than 23 degrees away from it.
  b.pole = is_moon ? Vec3d{-0.8623099696622486, 0.4971780363008515, 0.09610159456245687} : planet.pole;
  // The moon table has no spin column; each moon turns once per orbit.
  b.rotation_period_s = o.period_s;
  b.rotation_phase_rad = 0.0;
  b.tidally_locked = true;
  b.motion.kind = is_moon ? MotionKind::Lunar : MotionKind::Kepler;
  b.radius_m = row.radius_km * 1000.0;
  b.mass_kg = row.mass_kg;
  b.temperature_k = planet.temperature_k;
  b.surface = static_cast<SurfaceKind>(row.surface);
  return b;
}

BodyRecord make_small_body(const SmallBodyRow& row, size_t j, const Mat3d& ecliptic,
                           std::span<const PackTextureInfo> pack) {
  BodyRecord b;
  b.parent = SUN_INDEX;
  b.motion.kind = MotionKind::Kepler;
  b.name = std::string(row.name);
  b.kind_or_note = std::string(row.kind_word);
  const double a_m = row.a_au * AU_M;
  b.orbit = orbit_from_degrees(a_m, row.e, row.i_deg, row.node_deg, row.w_deg, row.m0_deg,
                               heliocentric_period(a_m, row.mass_kg), ecliptic);
  b.appearance = body_appearance(row.name, static_cast<float>(60 + j), pack);
  // Has to follow body_appearance, whose result would overwrite these fields. A radius of 200 km
  // gives 24000 m of relief; at 300 km and above the look stays as it came.
  if (row.radius_km < 300.0) {
    b.appearance.relief_m = row.radius_km * 1000.0 * 0.12;
    b.appearance.craters = 1.0f;
  }
  // ECLIPTIC_POLE to about seven decimals: the table gives small bodies no pole, so they all spin
  // upright on the ecliptic.
  b.pole = {-0.8622858768304855, 0.49714719173188265, 0.09647661067882979};
  b.rotation_period_s = row.rotation_h * SECONDS_PER_HOUR;
  b.radius_m = row.radius_km * 1000.0;
  b.mass_kg = row.mass_kg;
  b.temperature_k = 278.6 / std::sqrt(row.a_au);
  b.surface = static_cast<SurfaceKind>(row.surface);
  return b;
}

// What every spacecraft shares.
BodyRecord make_spacecraft(std::string_view name, double radius_m, double mass_kg) {
  BodyRecord b;
  // A default that make_earth_satellite replaces. The kind of motion is not set here, so each
  // caller has to choose it.
  b.parent = SUN_INDEX;
  b.name = std::string(name);
  b.appearance = SPACECRAFT_LOOK;
  b.kind_or_note = "spacecraft";
  b.surface = SurfaceKind::BarrenRock;
  b.pole = {0.0, 1.0, 0.0};
  b.rotation_period_s = 0.0;
  b.temperature_k = 280.0;
  b.radius_m = radius_m;
  b.mass_kg = mass_kg;
  return b;
}

// Rotations keep lengths, so one function serves positions and velocities, with `scale` changing
// the unit. A speed of 0.01 au per day at AU_M / SECONDS_PER_DAY becomes about 17315 m/s.
Vec3d ecliptic_au_to_galactic_m(double x, double y, double z, double scale) {
  return vscale(equatorial_to_galactic(ecliptic_to_equatorial({x, y, z})), scale);
}

BodyRecord make_probe(const ProbeRow& row) {
  BodyRecord b = make_spacecraft(row.name, 4.0, row.mass_kg);
  b.motion.kind = MotionKind::Line;
  b.motion.line_origin = ecliptic_au_to_galactic_m(row.x_au, row.y_au, row.z_au, AU_M);
  b.motion.line_velocity =
      ecliptic_au_to_galactic_m(row.vx_au_per_day, row.vy_au_per_day, row.vz_au_per_day, AU_M / SECONDS_PER_DAY);
  b.motion.line_epoch = PROBE_EPOCH_S;
  return b;
}

BodyRecord make_parker_solar_probe(const Mat3d& ecliptic) {
  BodyRecord b = make_spacecraft("Parker Solar Probe", 1.5, 685.0);
  b.motion.kind = MotionKind::Kepler;
  OrbitElements o;
  // These are already radians and seconds, so they bypass orbit_from_degrees. The period follows
  // from the axis and has to change with it.
  o.semi_major_axis_m = 58118758699.9342;  // 0.3885 au
  o.eccentricity = 0.8819269025072448;
  o.inclination_rad = 0.059187297353150016;   // 3.391 degrees
  o.node_rad = 1.3349218217152663;            // 76.485 degrees
  o.periapsis_arg_rad = 1.1977192007578552;   // 68.624 degrees
  o.mean_anomaly_rad = 5.293758434228766;     // 303.310 degrees
  o.period_s = 7641735.121128633;             // 88.446 days
  o.frame = ecliptic;
  b.orbit = o;
  return b;
}

// A satellite on Earth's equator frame, its node measured from the galactic x
// axis; the periapsis argument is 0.
BodyRecord make_earth_satellite(std::string_view name, double radius_m, double mass_kg, double a_m, double e,
                                double i_deg, double node_deg, double m0_deg, size_t earth_index,
                                const BodyRecord& earth) {
  BodyRecord b = make_spacecraft(name, radius_m, mass_kg);
  b.parent = earth_index;
  b.motion.kind = MotionKind::Kepler;
  // Uses Earth's mass alone, the satellite's being negligible. An axis of 6788 km gives about 5566
  // s, or 93 minutes.
  const double period = TWO_PI * std::sqrt(a_m * a_m * a_m / (GRAVITATIONAL_CONSTANT * earth.mass_kg));
  b.orbit = orbit_from_degrees(a_m, e, i_deg, node_deg, 0.0, m0_deg, period,
                               orthonormal_frame(earth.pole, {1.0, 0.0, 0.0}));
  return b;
}

}  // namespace

BuiltSystem build_solar_system(const StarRecord& sun, std::span<const PackTextureInfo> pack) {
  BuiltSystem system;
  system.name = "Sun";
  std::vector<BodyRecord>& bodies = system.bodies;
  bodies.reserve(SOLAR_SYSTEM_BODY_COUNT);
  const Mat3d ecliptic = ecliptic_frame();

  // The order of the appends fixes the body indices that the header's constants name, so a new
  // body in the middle shifts all later ones.
  bodies.push_back(make_sun(sun));
  for (size_t i = 0; i < PLANET_COUNT; ++i) bodies.push_back(make_planet(PLANETS[i], i, ecliptic, pack));
  for (size_t k = 0; k < MOON_COUNT; ++k) bodies.push_back(make_moon(MOONS[k], k, bodies, ecliptic, pack));
  for (size_t j = 0; j < SMALL_BODY_COUNT; ++j)
    bodies.push_back(make_small_body(SMALL_BODIES[j], j, ecliptic, pack));
  bodies[planet_index("Pluto")].kind_or_note = "dwarf planet";

  for (const ProbeRow& row : PROBES) bodies.push_back(make_probe(row));
  bodies.push_back(make_parker_solar_probe(ecliptic));

  const size_t earth_index = planet_index("Earth");
  // A copy, because the appends below could move the list's storage and leave a reference dangling
  // if the reserved count were too small.
  const BodyRecord earth = bodies[earth_index];
  BodyRecord jwst = make_spacecraft("James Webb Space Telescope", 10.0, 6161.0);
  jwst.motion.kind = MotionKind::L2;
  jwst.orbit = earth.orbit;  // 1.5e9 m beyond Earth on the Sun-Earth line
  bodies.push_back(std::move(jwst));
  bodies.push_back(make_earth_satellite("International Space Station", 55.0, 420000.0, 6788000.0, 0.0005, 51.64, 0.0,
                                        0.0, earth_index, earth));
  bodies.push_back(make_earth_satellite("Hubble Space Telescope", 7.0, 11110.0, 6886000.0, 0.0003, 28.47, 120.0,
                                        200.0, earth_index, earth));
  return system;
}

}  // namespace orvessa
