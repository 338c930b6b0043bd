// Generating a star's planetary system:
//   scales         the star's values that size the system
//   planet count   by the star's kind
//   planets        class and size, orbit, spin, look, ring, pole
//   moons          inside 0.45 of the planet's Hill radius at periapsis
//
// Every draw comes from one generator, taken in a fixed order; changing the
// order changes every system in every universe, so keep it.
#include "astro/procedural_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "astro/object_identity.h"
#include "astro/physical_constants.h"
#include "astro/procedural_looks.h"
#include "base/splitmix.h"
#include "base/units.h"

namespace orvessa {

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;
// Only a first planet inside this distance can be a hot giant.
constexpr double HOT_GIANT_LIMIT_M = 0.1 * AU_M;
// Planets lighter than 0.3 Earth masses have no moons.
constexpr double MOON_HOST_MIN_KG = 1.79166e24;

struct StarScales {
  double mu;                 // G x the star's mass, m^3 s^-2
  double snow_line_m;        // rocky worlds inside, giants and icy bodies outside
  double innermost_m;        // a_min: four stellar radii, or hotter stars push it out
  double temperature_scale;  // K_T: equilibrium temperature at 1 au
  double tidal_lock_m;
  double mass_solar;
};

StarScales star_scales(const StarRecord& star) {
  const double root_l = std::sqrt(star.luminosity);
  return {
      .mu = GRAVITATIONAL_CONSTANT * SOLAR_MASS_KG * star.mass,
      .snow_line_m = 2.7 * AU_M * root_l,
      .innermost_m = std::max(4.0 * SOLAR_RADIUS_M * star.radius, 0.01 * AU_M * root_l),
      .temperature_scale = 278.6 * std::pow(star.luminosity, 0.25),
      .tidal_lock_m = 0.08 * AU_M * std::cbrt(star.mass),
      .mass_solar = star.mass,
  };
}

bool is_giant(SurfaceKind s) { return s == SurfaceKind::GasGiant || s == SurfaceKind::IceGiant; }

uint64_t planet_count(uint64_t& s, const StarRecord& star) {
  switch (star.kind) {
    case StarKind::MainSequence: {
      const uint64_t x = splitmix_next(s);
      return star.mass > 3.0 ? x % 7 : x % 10 + 1;
    }
    case StarKind::Giant: return splitmix_next(s) % 7;
    case StarKind::Supergiant: return splitmix_next(s) % 5;
    case StarKind::WhiteDwarf: return splitmix_next(s) & 3;
    case StarKind::BlackHole:
    case StarKind::NeutronStar: break;
  }
  return 0;
}

// The surface of a rocky planet; draws once only in the rows that choose at random.
SurfaceKind rocky_surface(uint64_t& s, double mass_earths, double t_eq, StarKind star_kind) {
  if (mass_earths < 0.08) return t_eq < 180.0 ? SurfaceKind::Icy : SurfaceKind::BarrenRock;
  if (t_eq > 1000.0) return SurfaceKind::Lava;
  if (t_eq > 420.0) {
    if (mass_earths <= 0.5) return SurfaceKind::BarrenRock;
    return splitmix_unit(s) < 0.7 ? SurfaceKind::Greenhouse : SurfaceKind::BarrenRock;
  }
  if (t_eq > 330.0) return splitmix_unit(s) >= 0.5 ? SurfaceKind::Greenhouse : SurfaceKind::Desert;
  if (t_eq > 235.0) {
    if (star_kind == StarKind::MainSequence && mass_earths > 0.3 && mass_earths < 6.0)
      return splitmix_unit(s) >= 0.6 ? SurfaceKind::Habitable : SurfaceKind::EarthLike;
    return SurfaceKind::Desert;
  }
  if (t_eq > 170.0) return splitmix_unit(s) < 0.6 ? SurfaceKind::Desert : SurfaceKind::Icy;
  return splitmix_unit(s) < 0.6 ? SurfaceKind::Icy : SurfaceKind::BarrenRock;
}

std::string roman_numeral(unsigned n) {
  static constexpr std::pair<unsigned, const char*> DIGITS[] = {
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"},
  };
  std::string out;
  for (const auto& [value, text] : DIGITS)
    for (; n >= value; n -= value) out += text;
  return out;
}

// The five orbit draws: eccentricity max_e u^3, inclination up to
// max_inclination_deg, node, argument of periapsis and mean anomaly.
OrbitElements draw_orbit(uint64_t& s, double max_e, double max_inclination_deg, double a_m, double gm,
                         const Mat3d& frame) {
  OrbitElements o;
  o.semi_major_axis_m = a_m;
  o.eccentricity = max_e * std::pow(splitmix_unit(s), 3);
  o.inclination_rad = max_inclination_deg * DEGREE_RAD * splitmix_unit(s);
  o.node_rad = TWO_PI * splitmix_unit(s);
  o.periapsis_arg_rad = TWO_PI * splitmix_unit(s);
  o.mean_anomaly_rad = TWO_PI * splitmix_unit(s);
  o.period_s = TWO_PI * std::sqrt(a_m * a_m * a_m / gm);
  o.frame = frame;
  return o;
}

void append_moons(uint64_t& s, std::vector<BodyRecord>& bodies, size_t planet_index, const StarScales& scales) {
  const BodyRecord& planet = bodies[planet_index];
  const bool giant = is_giant(planet.surface);
  uint64_t count = 0;
  if (planet.surface == SurfaceKind::GasGiant) {
    count = splitmix_next(s) % 7 + 1;
  } else if (planet.surface == SurfaceKind::IceGiant) {
    count = splitmix_next(s) % 6;
  } else if (planet.mass_kg > MOON_HOST_MIN_KG) {
    if (splitmix_unit(s) < 0.35) count = (splitmix_next(s) & 1) + 1;
  }

  const OrbitElements& orbit = *planet.orbit;
  // 0.45 of the Hill radius at periapsis: beyond it the star would strip the moon.
  const double limit = 0.45 * orbit.semi_major_axis_m * (1.0 - orbit.eccentricity) *
                       std::cbrt(planet.mass_kg / (3.0 * SOLAR_MASS_KG * scales.mass_solar));
  double d = planet.radius_m * (3.0 + 5.0 * splitmix_unit(s));
  // The planet's equator is the moons' reference plane.
  const Mat3d frame = orthonormal_frame(planet.pole, {1.0, 0.0, 0.0});
  // Copies: `planet` dangles once the first moon is appended.
  const std::string planet_name = planet.name;
  const Vec3d planet_pole = planet.pole;
  const double planet_mass = planet.mass_kg;
  const double planet_t_eq = planet.temperature_k;

  for (uint64_t j = 0; j < count && d <= limit; ++j) {
    BodyRecord moon;
    const double u_mass = splitmix_unit(s);
    moon.mass_kg = giant ? 0.0005 * std::pow(60.0, u_mass) * EARTH_MASS_KG : (0.002 + 0.028 * u_mass) * planet_mass;
    const double mass_earths = moon.mass_kg / EARTH_MASS_KG;
    moon.radius_m = std::pow(mass_earths, 0.3) * EARTH_RADIUS_M;
    const double u_surface = splitmix_unit(s);
    if (planet_t_eq < 200.0)
      moon.surface = u_surface < 0.6 ? SurfaceKind::Icy : SurfaceKind::BarrenRock;
    else
      moon.surface = u_surface < 0.15 ? SurfaceKind::Desert : SurfaceKind::BarrenRock;
    moon.orbit = draw_orbit(s, 0.1, 3.0, d, GRAVITATIONAL_CONSTANT * (planet_mass + moon.mass_kg), frame);
    moon.appearance =
        procedural_rocky_appearance(s, static_cast<uint8_t>(moon.surface), moon.radius_m, mass_earths);
    moon.parent = planet_index;
    moon.motion.kind = MotionKind::Kepler;
    moon.name = planet_name + " " + roman_numeral(static_cast<unsigned>(j + 1));
    moon.pole = planet_pole;
    moon.rotation_period_s = moon.orbit->period_s;
    moon.temperature_k = planet_t_eq;
    bodies.push_back(std::move(moon));
    d *= 1.5 + 0.9 * splitmix_unit(s);
  }
}

// Planet `i` at distance `a`, appended with its moons.
void append_planet(uint64_t& s, std::vector<BodyRecord>& bodies, int i, double a, const StarRecord& star,
                   const StarScales& scales, const Vec3d& system_pole, const Mat3d& system_frame,
                   const std::string& system_name) {
  const bool hot_giant = i == 0 && a < HOT_GIANT_LIMIT_M && splitmix_unit(s) < 0.12;
  const double u_type = splitmix_unit(s);
  const double t_eq = scales.temperature_scale / std::sqrt(a / AU_M);

  BodyRecord p;
  double mass_earths = 0.0;  // rocky and icy worlds; their looks take it
  if (a < scales.snow_line_m && !hot_giant) {
    mass_earths = 0.03 * std::pow(300.0, u_type);  // the type draw doubles as the mass draw
    p.surface = rocky_surface(s, mass_earths, t_eq, star.kind);
    p.radius_m = std::pow(mass_earths, 0.27) * EARTH_RADIUS_M;
    p.mass_kg = mass_earths * EARTH_MASS_KG;
  } else if (hot_giant || u_type < 0.55) {
    p.surface = SurfaceKind::GasGiant;
    const double u_mass = splitmix_unit(s);
    const double u_radius = splitmix_unit(s);
    p.mass_kg = 0.1 * std::pow(120.0, u_mass) * JUPITER_MASS_KG;
    p.radius_m = (0.85 + 0.27 * u_radius) * JUPITER_RADIUS_M * (t_eq > 1000.0 ? 1.3 : 1.0);  // inflated when hot
  } else if (u_type < 0.85) {
    p.surface = SurfaceKind::IceGiant;
    const double u_mass = splitmix_unit(s);
    const double u_radius = splitmix_unit(s);
    p.mass_kg = (9.0 + 16.0 * u_mass) * EARTH_MASS_KG;
    p.radius_m = (3.4 + 0.9 * u_radius) * EARTH_RADIUS_M;
  } else {
    p.surface = SurfaceKind::Icy;
    mass_earths = 0.01 + 0.49 * splitmix_unit(s);
    p.radius_m = std::pow(mass_earths, 0.27) * EARTH_RADIUS_M;
    p.mass_kg = mass_earths * EARTH_MASS_KG;
  }

  p.orbit = draw_orbit(s, 0.35, 4.0, a, GRAVITATIONAL_CONSTANT * p.mass_kg + scales.mu, system_frame);

  const bool giant = is_giant(p.surface);
  if (a < scales.tidal_lock_m) {
    // Spins once per orbit, though its zero longitude is not held toward the star.
    p.rotation_period_s = p.orbit->period_s;
  } else if (giant) {
    p.rotation_period_s = (8.0 + 10.0 * splitmix_unit(s)) * SECONDS_PER_HOUR;
  } else {
    p.rotation_period_s = (8.0 + 72.0 * splitmix_unit(s)) * SECONDS_PER_HOUR;
    if (splitmix_unit(s) < 0.1) p.rotation_period_s = -p.rotation_period_s;
  }

  const auto surface = static_cast<uint8_t>(p.surface);
  p.appearance = giant ? procedural_appearance(s, surface, t_eq)
                       : procedural_rocky_appearance(s, surface, p.radius_m, mass_earths);
  if (giant && splitmix_unit(s) < (p.surface == SurfaceKind::GasGiant ? 0.35 : 0.3)) {
    Ring ring;
    ring.inner_radius_m = p.radius_m * (1.2 + 0.4 * splitmix_unit(s));
    ring.outer_radius_m = p.radius_m * (1.8 + 0.8 * splitmix_unit(s));
    ring.opacity = static_cast<float>(0.2 + 0.7 * splitmix_unit(s));
    const double hue = 0.05 + 0.07 * splitmix_unit(s);
    const double saturation = 0.05 + 0.3 * splitmix_unit(s);
    const double value = 0.6 + 0.3 * splitmix_unit(s);
    ring.colour = hsv_color(hue, saturation, value);
    p.appearance.ring = ring;
  }
  p.pole = random_tilted_pole(s, system_pole, 30.0);
  p.rotation_phase_rad = TWO_PI * splitmix_unit(s);

  p.parent = 0;
  p.motion.kind = MotionKind::Kepler;
  p.name = system_name + " " + static_cast<char>('b' + i);
  p.temperature_k = t_eq;
  bodies.push_back(std::move(p));
  append_moons(s, bodies, bodies.size() - 1, scales);
}

}  // namespace

Vec3d random_tilted_pole(uint64_t& s, const Vec3d& n, double max_tilt_deg) {
  const double u1 = splitmix_unit(s);
  const double u2 = splitmix_unit(s);
  const double u3 = splitmix_unit(s);
  const double tilt_deg = u1 < 0.06 ? 60.0 + 50.0 * u2 : max_tilt_deg * u2;
  const double theta = tilt_deg * DEGREE_RAD;
  const double psi = TWO_PI * u3;
  const Vec3d e1 = vnormalise_or_zero(vcross(n, fallback_axis(n)));
  const Vec3d e2 = vcross(n, e1);
  const Vec3d across = vadd(vscale(e1, std::cos(psi)), vscale(e2, std::sin(psi)));
  return vnormalise_or_zero(vadd(vscale(n, std::cos(theta)), vscale(across, std::sin(theta))));
}

BuiltSystem build_procedural_system(const StarRecord& star) {
  BuiltSystem system;
  system.name = object_display_name(star);
  uint64_t s = splitmix_object_state(object_seed_hash(star.id));
  const StarScales scales = star_scales(star);

  // A uniformly random system pole; all planets orbit near its plane.
  const double z = 2.0 * splitmix_unit(s) - 1.0;
  const double phi = TWO_PI * splitmix_unit(s);
  const double rho = std::sqrt(std::max(1.0 - z * z, 0.0));
  const Vec3d pole = {rho * std::cos(phi), z, rho * std::sin(phi)};
  const Mat3d frame = orthonormal_frame(pole, vnormalise_or_zero(vcross(pole, fallback_axis(pole))));

  const auto root_seed = static_cast<float>(100.0 * splitmix_unit(s));
  const Vec3d root_pole = random_tilted_pole(s, pole, 10.0);
  system.bodies.push_back(star_body(star, system.name, root_pole, root_seed));

  const auto count = static_cast<int>(planet_count(s, star));
  system.bodies.reserve(1 + 4 * static_cast<size_t>(count));
  double a = scales.innermost_m * (1.2 + 4.8 * splitmix_unit(s));
  for (int i = 0; i < count; ++i) {
    append_planet(s, system.bodies, i, a, star, scales, pole, frame, system.name);
    a *= 1.4 + 0.7 * splitmix_unit(s);
  }
  return system;
}

}  // namespace orvessa
