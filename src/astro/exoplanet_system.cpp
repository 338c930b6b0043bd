// Choosing a star's system, and building the known planets of a catalogued host:
//   sizes          mass and radius, each from the other when only one is known
//   surfaces       from size and temperature, no draws
//   orientation    the catalogued inclination measured against the line of sight
//   phase          transit time, or drawn
//   the note       "Real exoplanet, discovered ... ; surface imagined"
#include "astro/exoplanet_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "astro/object_identity.h"
#include "astro/physical_constants.h"
#include "astro/procedural_looks.h"
#include "astro/procedural_system.h"
#include "astro/solar_system.h"
#include "base/check.h"
#include "base/splitmix.h"
#include "base/text.h"
#include "base/units.h"
#include "data/catalogue_state.h"
#include "data/data_pack.h"

namespace orvessa {

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;
constexpr double J2000_JULIAN_DATE = 2451545.0;
constexpr double JUPITER_IN_EARTH_MASSES = JUPITER_MASS_KG / EARTH_MASS_KG;
constexpr double JUPITER_IN_EARTH_RADII = JUPITER_RADIUS_M / EARTH_RADIUS_M;

bool has_orbit(const ExoPlanet& p) { return p.a.has_value() || p.p.has_value(); }

struct Size {
  double radius_earths;
  double mass_earths;
};

// Radius and mass in Earth units. A missing one comes from the other by a
// mass-radius relation (and its inverse); with neither, the planet is Earth-sized.
Size planet_size(const ExoPlanet& p) {
  if (p.m) {
    const double mass = *p.m * JUPITER_IN_EARTH_MASSES;
    if (p.r) return {*p.r * JUPITER_IN_EARTH_RADII, mass};
    if (mass < 2.0) return {std::pow(mass, 0.279), mass};
    if (mass < 130.0) return {0.80811 * std::pow(mass, 0.589), mass};
    // Giants barely grow with mass; hot ones are puffed up.
    return {p.t && *p.t > 1000.0 ? 13.44 : 11.2, mass};
  }
  if (p.r) {
    const double radius = *p.r * JUPITER_IN_EARTH_RADII;
    if (radius < 1.23) return {radius, std::pow(radius, 3.584229390681003)};
    if (radius < 11.0) return {radius, std::pow(radius / 0.80811, 1.697792869269949)};
    return {radius, 318.0};
  }
  return {1.0, 1.0};
}

SurfaceKind known_surface(const Size& size, double t_eq) {
  if (size.radius_earths > 6.0 || size.mass_earths > 50.0) return SurfaceKind::GasGiant;
  if (size.radius_earths > 1.9 || size.mass_earths > 10.0) return SurfaceKind::IceGiant;
  if (t_eq > 1000.0) return SurfaceKind::Lava;
  if (t_eq > 420.0) return size.mass_earths > 0.5 ? SurfaceKind::Greenhouse : SurfaceKind::BarrenRock;
  if (t_eq > 320.0) return SurfaceKind::Desert;
  if (t_eq > 200.0) return size.radius_earths < 1.6 ? SurfaceKind::Habitable : SurfaceKind::Desert;
  return size.mass_earths >= 0.1 ? SurfaceKind::Icy : SurfaceKind::BarrenRock;
}

// "Real exoplanet, discovered 1995 (Radial Velocity) - mass is a minimum; surface imagined"
std::string discovery_note(const ExoPlanet& p) {
  std::string note = "Real exoplanet";
  if (p.y) note += fmt::format(", discovered {}", *p.y);
  if (!p.method.empty()) note += fmt::format(" ({})", p.method);
  // A radial-velocity mass is m sin i: only a lower bound without a transit radius.
  if (!p.r && ascii_lowercase(p.method).find("radial") != std::string::npos) note += " - mass is a minimum";
  note += "; surface imagined";
  return note;
}

// What every planet of one known system shares.
struct KnownSystemFrame {
  Vec3d line_of_sight;  // t: from the Sun toward the star
  Vec3d across;         // v: a random direction across the line of sight
  double mu;            // G x the host mass (at least 0.05 solar masses)
  double default_inclination_deg;  // for planets without one
  double temperature_scale;        // equilibrium temperature at 1 au
  double tidal_lock_m;
};

BodyRecord known_planet(uint64_t& s, const ExoPlanet& p, size_t position, const KnownSystemFrame& f,
                        const std::string& system_name) {
  const double a = p.a ? *p.a * AU_M : std::cbrt(f.mu * std::pow(*p.p * SECONDS_PER_DAY / TWO_PI, 2));
  const Size size = planet_size(p);
  const double t_eq = p.t ? *p.t : f.temperature_scale / std::sqrt(a / AU_M);
  const SurfaceKind surface = known_surface(size, t_eq);

  OrbitElements orbit;
  orbit.semi_major_axis_m = a;
  orbit.eccentricity = std::clamp(p.e.value_or(0.0), 0.0, 0.95);
  // The whole orientation lives in the frame: its pole is tilted by the
  // inclination away from the line of sight (90 degrees: edge-on from the
  // Sun), and its x axis points toward the Sun as nearly as the plane allows.
  const double u_inclination = splitmix_unit(s);
  const double inclination = (p.i ? *p.i : f.default_inclination_deg + 3.0 * u_inclination - 1.5) * DEGREE_RAD;
  const Vec3d& t = f.line_of_sight;
  const Vec3d n =
      vnormalise_or_zero(vadd(vscale(f.across, std::sin(inclination)), vscale(t, std::cos(inclination))));
  const Vec3d to_sun = vscale(t, -1.0);
  Vec3d reference = vsub(to_sun, vscale(n, vdot(to_sun, n)));
  if (vlength_sq(reference) <= 1e-12) reference = f.across;
  orbit.frame = orthonormal_frame(n, reference);
  orbit.period_s = p.p ? *p.p * SECONDS_PER_DAY : TWO_PI * std::sqrt(a * a * a / f.mu);
  if (p.p && p.tt) {
    // Periapsis toward the Sun, reached at the transit time: the planet then
    // crosses its star as seen from the Sun.
    orbit.periapsis_arg_rad = 0.0;
    double m0 = std::fmod((*p.tt - J2000_JULIAN_DATE) * SECONDS_PER_DAY * -TWO_PI / orbit.period_s, TWO_PI);
    if (m0 < 0.0) m0 += TWO_PI;
    orbit.mean_anomaly_rad = m0;
  } else {
    const double u_periapsis = splitmix_unit(s);
    orbit.periapsis_arg_rad = p.w ? *p.w * DEGREE_RAD : TWO_PI * u_periapsis;
    orbit.mean_anomaly_rad = TWO_PI * splitmix_unit(s);
  }

  BodyRecord b;
  const bool giant = surface == SurfaceKind::GasGiant || surface == SurfaceKind::IceGiant;
  if (a < f.tidal_lock_m) {
    b.rotation_period_s = orbit.period_s;
    b.tidally_locked = true;
  } else {
    const double u = splitmix_unit(s);
    b.rotation_period_s = (giant ? 8.0 + 10.0 * u : 10.0 + 50.0 * u) * SECONDS_PER_HOUR;
  }
  const auto kind = static_cast<uint8_t>(surface);
  b.appearance = giant ? procedural_appearance(s, kind, t_eq)
                       : procedural_rocky_appearance(s, kind, size.radius_earths * EARTH_RADIUS_M, size.mass_earths);
  b.rotation_phase_rad = TWO_PI * splitmix_unit(s);

  b.parent = 0;
  b.orbit = orbit;
  b.motion.kind = MotionKind::Kepler;
  // Unnamed planets take their list position's letter (b to j; j from the ninth on).
  b.name = !p.name.empty() ? p.name : system_name + " " + static_cast<char>('b' + std::min<size_t>(position, 8));
  b.kind_or_note = discovery_note(p);
  b.radius_m = size.radius_earths * EARTH_RADIUS_M;
  b.mass_kg = size.mass_earths * EARTH_MASS_KG;
  b.pole = n;  // spins about its orbit pole
  b.temperature_k = t_eq;
  b.surface = surface;
  return b;
}

}  // namespace

CatalogueBodies known_planet_body_indices(const ExoSystem& system) {
  CatalogueBodies indices;
  indices.reserve(system.planets.size());
  size_t next = 1;  // the root is body 0
  for (const ExoPlanet& p : system.planets) indices.push_back(has_orbit(p) ? std::optional(next++) : std::nullopt);
  return indices;
}

BuiltSystem build_known_system(const StarRecord& star, const ExoSystem& system) {
  BuiltSystem out;
  out.name = object_display_name(star);
  uint64_t s = splitmix_object_state(object_seed_hash(star.id));

  KnownSystemFrame f;
  f.line_of_sight = vnormalise_or_zero(vsub(star.position, SUN_POSITION_LY));
  const Vec3d e1 = vnormalise_or_zero(vcross(f.line_of_sight, fallback_axis(f.line_of_sight)));
  const Vec3d e2 = vcross(f.line_of_sight, e1);
  const double u1 = splitmix_unit(s);
  const double u2 = splitmix_unit(s);
  f.across = vnormalise_or_zero(vadd(vscale(e1, 2.0 * u1 - 1.0), vscale(e2, 2.0 * u2 - 1.0)));

  // The catalogue's host values take precedence over the star's modelled ones.
  StarRecord host = star;
  host.mass = system.mass.value_or(star.mass);
  host.radius = system.radius.value_or(star.radius);
  const auto root_seed = static_cast<float>(100.0 * splitmix_unit(s));
  out.bodies.push_back(
      star_body(host, out.name, vnormalise_or_zero(vcross(f.across, f.line_of_sight)), root_seed));

  f.mu = std::max(host.mass, 0.05) * SOLAR_MASS_KG * GRAVITATIONAL_CONSTANT;
  f.default_inclination_deg = 30.0 + 55.0 * splitmix_unit(s);
  f.temperature_scale = 278.6 * std::pow(std::max(star.luminosity, 1e-6), 0.25);
  f.tidal_lock_m = 0.1 * AU_M * std::cbrt(host.mass);

  out.catalogue_bodies = known_planet_body_indices(system);
  out.bodies.reserve(1 + system.planets.size());
  for (size_t j = 0; j < system.planets.size(); ++j) {
    // A planet without an orbit takes no draws, and its position is used up.
    if (!out.catalogue_bodies[j]) continue;
    out.bodies.push_back(known_planet(s, system.planets[j], j, f, out.name));
    ORV_CHECK(*out.catalogue_bodies[j] == out.bodies.size() - 1, "a known planet's body index is off its list entry");
  }
  return out;
}

BuiltSystem build_exoplanet_system(const StarRecord& star) {
  const ObjectId& id = star.id;
  if (id.kind == ObjectKind::Builtin && id.number == 0) {
    // The pack is held only while the Sun's bodies look up their maps.
    const std::shared_ptr<const DataPack> pack = current_data_pack();
    return build_solar_system(star, pack ? pack_texture_infos(*pack) : std::vector<PackTextureInfo>{});
  }
  if (id.kind == ObjectKind::Catalogue) {
    if (const std::shared_ptr<const ExoplanetCatalogue> catalogue = exoplanet_catalogue()) {
      const auto entry = catalogue->systems.find(id.catalogue_index());
      if (entry != catalogue->systems.end() && !entry->second.planets.empty())
        return build_known_system(star, entry->second);
    }
  }
  return build_procedural_system(star);
}

}  // namespace orvessa
