// The selected object's science snapshot. Sections: the common part (the
// epoch, the distance from the camera, the geometry seen from Earth); stars;
// bodies of the active system; deep-sky objects.
#include "sim/science_snapshot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "astro/orbit.h"
#include "astro/physical_constants.h"
#include "astro/solar_system.h"
#include "astro/stellar_class.h"
#include "base/format.h"
#include "data/catalogue_state.h"
#include "data/dso.h"
#include "data/exoplanets.h"
#include "science/calc_constants.h"
#include "sim/star_set.h"
#include "sim/targets.h"

namespace orvessa {

namespace {

constexpr double SPEED_OF_LIGHT = 299792458.0;
// The square of the speed above, written out; the two must change together. It divides 2GM in the
// horizon radius.
constexpr double SPEED_OF_LIGHT_SQ = 8.987551787368176e16;
constexpr double FOUR_THIRDS_PI = 4.1887902047863905;
// The Julian date at simulation time zero. The capture adds it to the elapsed days, so a time of
// 43200 s gives 2451545.5.
constexpr double J2000_JULIAN_DATE = 2451545.0;

constexpr std::string_view SOLAR_FACT_SHEET = "https://nssdc.gsfc.nasa.gov/planetary/factsheet/sunfact.html";
constexpr std::string_view STAR_CATALOGUE_SOURCE = "https://github.com/astronexus/ATHYG-Database";
constexpr std::string_view EXOPLANET_CATALOGUE_SOURCE =
    "https://github.com/OpenExoplanetCatalogue/open_exoplanet_catalogue";
constexpr std::string_view PLANET_POSITIONS_SOURCE = "https://ssd.jpl.nasa.gov/planets/approx_pos.html";
constexpr std::string_view PLANET_FACT_SHEETS = "https://nssdc.gsfc.nasa.gov/planetary/factsheet/";
constexpr std::string_view DEEP_SKY_SOURCE = "https://github.com/mattiaverga/OpenNGC";

constexpr std::string_view FIRST_NOTE =
    "Captured snapshot; Refresh updates it. Calculators also accept independent hypothetical inputs.";
constexpr std::string_view EARTH_NOTE =
    "Earth geometric J2000 direction from the simulation: no light-time correction, precession, aberration or "
    "proper-motion propagation. Not a precision telescope ephemeris; Alt/az needs mean-of-observing-date "
    "coordinates entered separately; these J2000 presets feed only J2000 transformations.";
constexpr std::string_view BLACK_HOLE_NOTE =
    "Ideal nonrotating black-hole model; horizon radius is not a solid surface. No Newtonian surface or "
    "bulk-density preset is supplied.";
constexpr std::string_view SATELLITE_NOTE =
    "Satellite orbital elements are relative to its parent planet. Stellar transit/RV orbital presets are "
    "withheld; equilibrium uses geometric distance to the host star.";
constexpr std::string_view HOST_STAR_NOTE =
    "Host-star presets may be inferred. Use selected deliberately copies available fields, including model "
    "estimates; review inputs before calculating. Atmosphere spectra and composition are in F4.";
constexpr std::string_view DEEP_SKY_NOTE =
    "Missing size or brightness can use renderer defaults. No redshift, spectral composition or precise "
    "cosmological distance is inferred from this visualization.";

// Decides two things below: whether the active system can supply Earth's position directly, and
// whether values are labelled as Solar System references rather than as catalogue or model values.
const ObjectId SUN_ID = ObjectId::builtin(0);

// Stores the value as given: the caller converts it to the unit first. Rows keep the order in
// which they are added.
void add_row(ScienceSnapshot& s, std::string_view label, double value, std::string_view unit) {
  s.rows.push_back(make_result_row(label, value, unit));
}

// Values go in unconverted, in the SI unit that the key's ending names, while rows use units that
// are easier to read. An earlier entry with the same key is not replaced, so each path through the
// capture adds a key at most once.
void add_preset(ScienceSnapshot& s, std::string_view key, double value) {
  s.presets.push_back(SnapshotPreset{std::string(key), value});
}

// ---- the common part ----------------------------------------------------------

// Earth's galactic position now: from the active system when it is the Sun's,
// else from a Solar System built for the purpose and dropped again.
std::optional<CellPos> earth_position(const Sim& sim) {
  // The active system already holds its bodies' positions, so nothing has to be built when it is
  // the Sun's.
  if (sim.system && sim.system->host == SUN_ID) {
    const StarSystem& system = *sim.system;
    const std::optional<size_t> earth = find_earth(system.bodies);
    // The position list can be shorter than the body list, so the index is checked against it. A
    // failure here ends the search; the built Solar System below is not tried.
    if (!earth || *earth >= system.positions.size()) return std::nullopt;
    // A copy, because add_metres changes it in place. Body positions are metres from the system's
    // origin.
    CellPos p = system.origin;
    add_metres(p, system.positions[*earth]);
    return p;
  }
  // From here on the Sun is not the active system's host. Its star record supplies both the input
  // for the build and the place the bodies are offset from.
  const std::optional<StarRecord> sun = lookup_star(sim, SUN_ID);
  if (!sun) return std::nullopt;
  const BuiltSystem solar = build_solar_system(*sun);
  const std::optional<size_t> earth = find_earth(solar.bodies);
  if (!earth) return std::nullopt;
  CellPos p = cell_pos_from_light_years(sun->position);
  // Evaluated at the simulation's time, so that Earth's place belongs to the same moment as the
  // snapshot's epoch.
  add_metres(p, body_position(solar.bodies, *earth, sim.time));
  return p;
}

// Right ascension and declination (radians) of the target seen from Earth, and
// the distance between them; none when Earth cannot be placed or the two are
// not more than a metre apart.
void add_earth_geometry(ScienceSnapshot& s, const Sim& sim, const CellPos& target) {
  const std::optional<CellPos> earth = earth_position(sim);
  if (!earth) return;
  // The vector runs from Earth to the target. Swapping the arguments would give the opposite point
  // of the sky at the same distance.
  const Vec3d d = position_delta(target, *earth);
  const double l = vlength(d);
  // Written as a negated comparison so that NaN is rejected too; infinity needs the second test.
  // Earth itself as the target has a distance near zero and so no direction, and then neither rows
  // nor presets nor the note are added.
  if (!(l > 1.0) || !std::isfinite(l)) return;
  const Vec3d e = galactic_to_equatorial(d);
  double ra = std::atan2(e[1], e[0]);
  // atan2 returns -pi to pi, while right ascension runs from 0 to 2 pi. An angle of -pi/2 becomes
  // 3 pi/2, which is 270 degrees and shows as 18 h in the row below.
  if (ra < 0.0) ra += 2.0 * std::numbers::pi;
  // Rounding can carry the ratio slightly past 1 for a target near a pole, where asin would return
  // NaN; the clamp prevents that.
  const double dec = std::asin(std::clamp(e[2] / vlength(e), -1.0, 1.0));
  add_row(s, "Earth geometric distance", l / LIGHT_YEAR_M, "ly");
  add_row(s, "Earth geometric J2000 RA", ra / DEGREE_RAD / 15.0, "h");
  add_row(s, "Earth geometric J2000 declination", dec / DEGREE_RAD, "deg");
  add_row(s, "Geometric light travel time", l / SPEED_OF_LIGHT / SECONDS_PER_DAY, "d");
  // The presets repeat the rows' quantities in metres and radians, taken before the conversion for
  // display, so they carry no rounding from it.
  add_preset(s, "distance_m", l);
  add_preset(s, "ra_rad", ra);
  add_preset(s, "dec_rad", dec);
  s.notes.emplace_back(EARTH_NOTE);
}

// ---- stars --------------------------------------------------------------------

std::string star_provenance(const ObjectId& id) {
  switch (id.kind) {
    case ObjectKind::Builtin:
      // The Sun is a built-in object as well, so it has to be told apart before the general text
      // for built-in stars.
      if (id == SUN_ID) return fmt::format("Sun: rounded physical references, {}", SOLAR_FACT_SHEET);
      return "Built-in reference star: approximate physical model and catalogue position; physical values are "
             "estimates.";
    case ObjectKind::Catalogue:
      return fmt::format(
          "AT-HYG catalogue position/photometry with inferred stellar mass, radius, luminosity and temperature. {}",
          STAR_CATALOGUE_SOURCE);
    default: return "Procedural star: deterministic model properties, not an observed detection.";
  }
}

// The exoplanet catalogue's entry for a catalogue star that lists planets.
const ExoSystem* listed_system(const ExoplanetCatalogue* catalogue, const ObjectId& id) {
  // The kind is tested before catalogue_index() is called, so only catalogue stars are looked up
  // by that index.
  if (!catalogue || id.kind != ObjectKind::Catalogue) return nullptr;
  const auto it = catalogue->systems.find(id.catalogue_index());
  if (it == catalogue->systems.end() || it->second.planets.empty()) return nullptr;
  // Points into the catalogue, so the caller must keep the catalogue alive for as long as it uses
  // the entry.
  return &it->second;
}

// Adds the star's part of the snapshot. A star that cannot be looked up adds nothing, and the
// title and the common part stay as they are.
void add_star(ScienceSnapshot& s, const Sim& sim, const ObjectId& id) {
  const std::optional<StarRecord> star = lookup_star(sim, id);
  if (!star) return;
  s.classification = spectral_type(star->temperature, star->kind);
  s.provenance = star_provenance(id);

  double mass = star->mass;  // solar masses
  double radius = star->radius;  // solar radii
  // Each label travels with its value: where a catalogue field replaces the number below, the
  // label is replaced in the same step, so a row does not name the wrong source.
  std::string_view mass_label = "Mass (reference / model estimate)";
  std::string_view radius_label = "Radius (reference / model estimate)";
  // Held in a local for the whole method, since the host entry found below points into this
  // catalogue.
  const std::shared_ptr<const ExoplanetCatalogue> exoplanets = exoplanet_catalogue();
  if (const ExoSystem* host = listed_system(exoplanets.get(), id)) {
    // Mass and radius are replaced independently, so one can come from the catalogue while the
    // other stays a model estimate.
    if (host->mass) {
      mass = *host->mass;
      mass_label = "Mass (OEC host field)";
    }
    if (host->radius) {
      radius = *host->radius;
      radius_label = "Radius (OEC host field)";
    }
    s.provenance +=
        fmt::format(" Available OEC host mass/radius fields take precedence; {}", EXOPLANET_CATALOGUE_SOURCE);
  }

  const double mass_kg = mass * SOLAR_MASS_KG;
  add_row(s, mass_label, mass, "M_sun");
  // The same mass is stored under three keys, so that it is available whether a calculation treats
  // the star as the body, the star or the parent.
  add_preset(s, "body_mass_kg", mass_kg);
  add_preset(s, "star_mass_kg", mass_kg);
  add_preset(s, "parent_mass_kg", mass_kg);
  if (star->kind == StarKind::BlackHole) {
    // The horizon radius is 2GM/c². One solar mass gives about 2.95 km, and from it a photon
    // sphere at 1.5 times that, 4.43 km, and an innermost stable orbit at 3 times, 8.86 km.
    const double r_s = 2.0 * GRAVITATIONAL_CONSTANT * mass_kg / SPEED_OF_LIGHT_SQ;
    add_row(s, "Schwarzschild horizon radius", r_s / 1000.0, "km");
    add_row(s, "Schwarzschild photon-sphere radius", 1.5 * r_s / 1000.0, "km");
    add_row(s, "Schwarzschild ISCO radius", 3.0 * r_s / 1000.0, "km");
    s.notes.emplace_back(BLACK_HOLE_NOTE);
    // Leaves before the radius, luminosity and temperature are added, so a black hole offers only
    // its mass as a preset here.
    return;
  }
  add_row(s, radius_label, radius, "R_sun");
  add_row(s, "Luminosity (reference / model estimate)", star->luminosity, "L_sun");
  add_row(s, "Effective temperature (reference / model estimate)", star->temperature, "K");
  add_preset(s, "body_radius_m", radius * SOLAR_RADIUS_M);
  add_preset(s, "star_radius_m", radius * SOLAR_RADIUS_M);
  add_preset(s, "star_lum_w", star->luminosity * SOLAR_LUMINOSITY_W);
  add_preset(s, "star_temp_k", star->temperature);
}

// ---- bodies of the active system ----------------------------------------------

// The catalogue planet a body of a catalogued host's system stands for.
const ExoPlanet* catalogue_planet(const ExoplanetCatalogue* catalogue, const ObjectId& host, const BodyRecord& body) {
  // Systems of other kinds of host have no catalogue entry, so their bodies keep the values of the
  // body record.
  if (!catalogue || host.kind != ObjectKind::Catalogue) return nullptr;
  const auto it = catalogue->systems.find(host.catalogue_index());
  if (it == catalogue->systems.end()) return nullptr;
  for (const ExoPlanet& planet : it->second.planets)
    if (planet.name == body.name) return &planet;
  // The names have to match exactly. A body without a match, such as one the catalogue does not
  // list, is treated as modelled throughout.
  return nullptr;
}

// How a body's labels say where each value comes from.
struct BodyLabels {
  // When set, this outranks the catalogue flag: a mass reads "Mass (rounded reference)" in the
  // Sun's system, and elsewhere "Mass (OEC field)" or "Mass (model estimate)".
  bool sun_system = false;
  std::string operator()(std::string_view base, bool from_catalogue) const {
    if (sun_system) return fmt::format("{} (rounded reference)", base);
    return fmt::format("{} ({})", base, from_catalogue ? "OEC field" : "model estimate");
  }
};

// The Solar System is tested first here too, in step with the labels.
std::string body_provenance(bool sun_system, bool catalogue) {
  if (sun_system)
    return fmt::format("Rounded Solar System physical references and approximate J2000 Keplerian orbits; {} ; {}",
                       PLANET_POSITIONS_SOURCE, PLANET_FACT_SHEETS);
  if (catalogue)
    return fmt::format(
        "Open Exoplanet Catalogue fields where present; missing properties are inferred renderer model values. {}",
        EXOPLANET_CATALOGUE_SOURCE);
  return "Deterministic procedural system: all planet properties and habitability classes are simulation models, "
         "not detections.";
}

// The body must have an orbit, since it is dereferenced unchecked; add_body tests for it. Each
// element is chosen separately between catalogue and model, so one orbit can mix the two, and the
// labels show which is which.
void add_orbit(ScienceSnapshot& s, const BodyRecord& body, const ExoPlanet* planet, const BodyLabels& label) {
  const OrbitElements& orbit = *body.orbit;
  const bool cat_a = planet && planet->a;
  const bool cat_p = planet && planet->p;
  // Only the eccentricity of a closed orbit is accepted. A value of 1.0, a negative one or NaN
  // falls back to the model's.
  const bool cat_e = planet && planet->e && *planet->e >= 0.0 && *planet->e < 1.0;
  const double a = cat_a ? *planet->a * AU_M : orbit.semi_major_axis_m;
  const double period = cat_p ? *planet->p * SECONDS_PER_DAY : orbit.period_s;
  const double e = cat_e ? *planet->e : orbit.eccentricity;
  add_row(s, label("Semi-major axis", cat_a), a / AU_M, "AU");
  add_row(s, label("Orbital period", cat_p), period / SECONDS_PER_DAY, "d");
  add_row(s, label("Eccentricity", cat_e), e, "");
  add_preset(s, "orbit_a_m", a);
  add_preset(s, "orbit_period_s", period);
  add_preset(s, "eccentricity", e);
  // Parent 0 is the system's root, so only then is this an orbit around the star. A moon's orbit
  // is around its planet and must not fill the stellar inputs.
  if (body.parent == 0u) {
    add_preset(s, "star_orbit_a_m", a);
    add_preset(s, "star_orbit_period_s", period);
  }
}

std::string discovery_note(const ExoPlanet& planet) {
  const std::string method = planet.method.empty() ? std::string("not recorded") : planet.method;
  const std::string year = planet.y ? fmt::format("{}", *planet.y) : std::string("not recorded");
  return fmt::format(
      "OEC discovery method: {}; year: {}. Catalogue masses may be minimum masses; uncertainties and inclination "
      "degeneracy are not fitted.",
      method, year);
}

void add_body(ScienceSnapshot& s, const Sim& sim, const BodyTarget& target) {
  // A selection can name a system that is not the active one. The index test also guarantees at
  // least one body, which makes reading the root below valid.
  if (!sim.system || !(sim.system->host == target.host) || target.index >= sim.system->bodies.size()) return;
  const StarSystem& system = *sim.system;
  const size_t index = static_cast<size_t>(target.index);
  const BodyRecord& body = system.bodies[index];
  const BodyRecord& root = system.bodies[0];
  // Bodies and positions are separate lists that can differ in length, so every use of a position
  // below asks this first.
  const auto has_position = [&](size_t i) { return i < system.positions.size(); };

  const bool sun_system = system.host == SUN_ID;
  const std::shared_ptr<const ExoplanetCatalogue> exoplanets = exoplanet_catalogue();
  const ExoPlanet* planet = catalogue_planet(exoplanets.get(), system.host, body);
  s.classification = std::string(surface_kind_name(body.surface));
  s.provenance = body_provenance(sun_system, planet != nullptr);
  const BodyLabels label{sun_system};

  // Each flag steers both the choice of value and the label of its row, which keeps the two in
  // agreement.
  const bool cat_m = planet && planet->m;
  const bool cat_r = planet && planet->r;
  const bool cat_t = planet && planet->t;
  // The catalogue gives the mass in Jupiter masses: taken in the calculators'
  // Jupiter mass, "Use selected" gives back the catalogue's own figure.
  const double mass = cat_m ? *planet->m * calc::JUPITER_MASS : body.mass_kg;
  const double radius = cat_r ? *planet->r * JUPITER_RADIUS_M : body.radius_m;
  const double temperature = cat_t ? *planet->t : body.temperature_k;
  add_row(s, label("Mass", cat_m), mass, "kg");
  add_row(s, label("Radius", cat_r), radius / 1000.0, "km");
  add_row(s, sun_system ? std::string("Temperature (equilibrium model; moons inherit parent)")
                        : label("Temperature", cat_t),
          temperature, "K");
  // This and the next two rows use the mass and radius chosen above, so they agree with the rows
  // shown. For 5.97e24 kg and 6371 km they give about 9.82 m/s², 5510 kg/m³ and 11.2 km/s.
  add_row(s, "Derived Newtonian surface gravity", GRAVITATIONAL_CONSTANT * mass / (radius * radius), "m/s^2");
  add_row(s, "Derived mean bulk density", mass / (FOUR_THIRDS_PI * radius * radius * radius), "kg/m^3");
  add_row(s, "Derived Newtonian escape speed", std::sqrt(2.0 * GRAVITATIONAL_CONSTANT * mass / radius) / 1000.0,
          "km/s");
  add_preset(s, "body_mass_kg", mass);
  add_preset(s, "body_radius_m", radius);

  if (body.parent && *body.parent < system.bodies.size()) {
    const size_t parent = static_cast<size_t>(*body.parent);
    const double parent_mass = system.bodies[parent].mass_kg;
    add_preset(s, "parent_mass_kg", parent_mass);
    add_preset(s, "total_mass_kg", mass + parent_mass);
    if (has_position(index) && has_position(parent)) {
      // The distance at this moment, not the semi-major axis: with an axis of 1 AU and an
      // eccentricity of 0.2 it varies between 0.8 and 1.2 AU.
      const double separation = vlength(vsub(system.positions[index], system.positions[parent]));
      if (separation > 0.0) {
        add_preset(s, "orbital_radius_m", separation);
        add_row(s, "Parent separation (instantaneous orbit model)", separation / 1000.0, "km");
      }
    }
  }
  if (body.orbit) add_orbit(s, body, planet, label);
  if (has_position(index)) {
    // Measured from the system's origin, not from the parent, so a moon gets its distance to the
    // host rather than to its planet. A body exactly at the origin adds no preset.
    const double from_host = vlength(system.positions[index]);
    if (from_host > 0.0) add_preset(s, "star_distance_m", from_host);
  }
  if (body.parent != 0u) s.notes.emplace_back(SATELLITE_NOTE);
  // The star's presets come from the system's own root record, even when the planet's values come
  // from the catalogue.
  add_preset(s, "star_mass_kg", root.mass_kg);
  add_preset(s, "star_radius_m", root.radius_m);
  add_preset(s, "star_lum_w", root.luminosity_w);
  add_preset(s, "star_temp_k", root.temperature_k);
  s.notes.emplace_back(HOST_STAR_NOTE);
  if (planet) s.notes.push_back(discovery_note(*planet));
}

// ---- deep-sky objects ---------------------------------------------------------

void add_deep_sky(ScienceSnapshot& s, const DeepSkyTarget& target) {
  const std::shared_ptr<const DsoCatalogue> catalogue = dso_catalogue();
  // Without a loaded catalogue, or with an index beyond its end, the snapshot keeps only its title
  // and common part.
  if (!catalogue || target.index >= catalogue->size()) return;
  const DsoObject& object = catalogue->objects[target.index];
  s.classification = std::string(dso_kind_name(object.kind));
  s.provenance = fmt::format(
      "Packaged OpenNGC / curated distance data with rendering fallbacks; distances and morphology are "
      "approximate. {}",
      DEEP_SKY_SOURCE);
  // The object's own data goes into rows only. Presets for a deep-sky object come from the common
  // part alone.
  add_row(s, "Packaged heliocentric distance", object.distance, "ly");
  add_row(s, "Packaged major angular diameter", object.major_arcmin, "arcmin");
  add_row(s, "Derived major physical radius", object.radius, "ly");
  add_row(s, "Packaged visual magnitude (may be fallback)", object.magnitude, "mag");
  s.notes.emplace_back(DEEP_SKY_NOTE);
}

}  // namespace

// Fills the snapshot in stages: the epoch and first note, then the title and geometry of the
// selection, then the part for its kind. A stage that finds no data adds nothing and does not stop
// the later ones, so a partly filled snapshot is a normal result.
ScienceSnapshot capture_science_snapshot(const Sim& sim) {
  ScienceSnapshot s;
  s.title = std::string(SNAPSHOT_NO_SELECTION);
  s.epoch = fmt::format("{} (simulation UTC approximation)", format_utc(sim.time));
  add_preset(s, "julian_date", sim.time / SECONDS_PER_DAY + J2000_JULIAN_DATE);
  s.notes.emplace_back(FIRST_NOTE);
  // With nothing selected the result still carries the epoch, the Julian date and the first note,
  // under the title set above.
  if (!sim.selection) return s;
  const Target& selection = *sim.selection;

  s.title = target_name(sim, selection);
  // Without a position both the camera distance and the Earth geometry are left out, but the part
  // for the object's kind is still added.
  if (const std::optional<TargetPosition> where = target_position(sim, selection)) {
    add_row(s, "Distance from camera (simulation geometry)",
            vlength(position_delta(where->position, sim.camera)) / LIGHT_YEAR_M, "ly");
    add_earth_geometry(s, sim, where->position);
  }
  // Whatever is neither a star nor a body is read as a deep-sky target. A further kind of target
  // would need its own branch, since std::get throws on a mismatch.
  if (const auto* star = std::get_if<StarTarget>(&selection)) add_star(s, sim, star->star);
  else if (const auto* body = std::get_if<BodyTarget>(&selection)) add_body(s, sim, *body);
  else add_deep_sky(s, std::get<DeepSkyTarget>(selection));
  return s;
}

}  // namespace orvessa
