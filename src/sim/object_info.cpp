/*
 * Turns a selected target into the coloured text lines of an information panel. The target is
 * first resolved to a position, from which the distance to the camera is taken; its type then
 * picks the function that appends lines for a star, a deep-sky object or a body. Each of these
 * looks its record up again and appends nothing when that fails, so the list may be empty. Values
 * are worked out from the records on each call, and nothing is kept between calls.
 */
#include "sim/object_info.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "astro/object_identity.h"
#include "astro/physical_constants.h"
#include "astro/stellar_class.h"
#include "astro/vec_math.h"
#include "base/format.h"
#include "base/text.h"
#include "data/catalogue_state.h"
#include "data/dso.h"
#include "data/exoplanets.h"
#include "data/star_catalogue.h"
#include "sim/star_set.h"
#include "sim/targets.h"

namespace orvessa {

namespace {

// Twice the gravitational constant, so that TWO_G * M / C_SQUARED is the Schwarzschild radius:
// about 2.95 km for one solar mass.
constexpr double TWO_G = 1.33486e-10;
constexpr double C_SQUARED = 89875517873681760.0;  // m^2/s^2
constexpr double TEN_PARSECS_LY = 32.6156;
constexpr double STANDARD_GRAVITY = 9.80665;  // m/s^2
// Orbits up to a hundredth of an astronomical unit read better in kilometres.
constexpr double ORBIT_KM_LIMIT_M = 1495978707.0;
// Bodies larger than this get their radius in Earth radii too.
constexpr double EARTH_RATIO_RADIUS_M = 5e5;

struct Lines {
  std::vector<TextLine> lines;
  void title(std::string text) { lines.push_back({std::move(text), INFO_TITLE_COLOUR}); }
  void heading(std::string text) { lines.push_back({std::move(text), INFO_HEADING_COLOUR}); }
  void detail(std::string text) { lines.push_back({std::move(text), INFO_DETAIL_COLOUR}); }
};

// "Also" and the names after the first, at most `most` of them; a name shown
// alike to one before it ("\u03b1 Cen C" after "Alpha Cen C") is left out.
// Nothing when no other name remains.
std::optional<std::string> also_line(const std::vector<std::string>& names, size_t most) {
  // Names are compared as spelled out but listed as given. The first only enters `seen`, so that a
  // later name shown like it is dropped too; with names A, B, B, C and `most` 2 the line lists B
  // and C.
  std::vector<std::string> seen;  // as shown
  std::vector<std::string_view> others;
  for (const std::string& name : names) {
    if (others.size() == most) break;
    std::string shown = spell_out_greek(name);
    if (std::find(seen.begin(), seen.end(), shown) != seen.end()) continue;
    if (!seen.empty()) others.push_back(name);
    seen.push_back(std::move(shown));
  }
  if (others.empty()) return std::nullopt;
  return fmt::format("Also         {}", fmt::join(others, ", "));
}

void catalogue_lines(Lines& out, uint32_t i) {
  // Holding the shared pointer keeps this catalogue alive until the lines are built, even if
  // another takes its place.
  const std::shared_ptr<const StarCatalogue> catalogue = star_catalogue();
  // A star of an earlier, longer catalogue may still be resolved: it has no
  // entry in this one.
  if (!catalogue || i >= catalogue->star_count()) return;
  const StarCatalogue& c = *catalogue;
  const double d = star_distance_from_sun_ly(c.positions, i);
  // Magnitudes are stored in thousandths. The distance modulus turns absolute into apparent: a
  // stored 4830 at 326.156 light-years gives 4.83 + 5 = 9.83. The floor on the distance keeps the
  // logarithm finite for a star at the Sun's place.
  const double m = c.abs_magnitudes[i] / 1000.0 + 5.0 * std::log10(std::max(d, 1e-6) / TEN_PARSECS_LY);
  out.detail(fmt::format("From Earth   {} away, magnitude {}", format_light_years(d), format_fixed(m, 2)));
  if (std::optional<std::string> also = also_line(star_names(c, i), 4)) out.detail(std::move(*also));
  if (const std::optional<size_t> planets = exoplanet_count_for_star(i, exoplanet_catalogue()))
    out.title(fmt::format("Known exoplanets {}", *planets));
  const bool from_exoplanet_list = (c.flags[i] & 8) != 0;
  out.detail(fmt::format("Real star ({})",
                         from_exoplanet_list ? "Open Exoplanet Catalogue" : "AT-HYG: Hipparcos, Tycho-2, Gaia DR3"));
}

void star_lines(Lines& out, const Sim& sim, const ObjectId& id, double h) {
  const std::optional<StarRecord> found = lookup_star(sim, id);
  if (!found) return;
  const StarRecord& s = *found;
  out.title(object_display_name(s));
  if (s.kind == StarKind::BlackHole) {
    out.heading("Black hole (Schwarzschild, non-rotating)");
    out.detail(fmt::format("Mass         {} x Sun", format_quantity(s.mass)));
    // Without rotation the other two radii are fixed multiples of this one: ten solar masses give
    // about 29.5 km for the horizon, 44 km for the photon sphere and 89 km for the innermost
    // stable orbit.
    const double rs = TWO_G * s.mass * SOLAR_MASS_KG / C_SQUARED;
    out.detail(fmt::format("Event horizon radius  {}", distance_text(sim, rs)));
    out.detail(fmt::format("Photon sphere  {}", distance_text(sim, 1.5 * rs)));
    out.detail(fmt::format("Innermost stable orbit  {}", distance_text(sim, 3.0 * rs)));
    out.detail(s.luminosity > 0.0 ? fmt::format("Accretion luminosity  {} x Sun", format_quantity(s.luminosity))
                                  : std::string("Dormant - no accretion disk"));
    out.heading(fmt::format("Distance     {}", distance_text(sim, h)));
    if (id.kind == ObjectKind::Builtin) out.detail("Real object (catalog data)");
    // A black hole ends here, so it gets no spectral type and no planet count.
    return;
  }
  out.heading(fmt::format("Star - {}", spectral_type(s.temperature, s.kind)));
  out.detail(fmt::format("Temperature  {} K", format_fixed(s.temperature, 0)));
  out.detail(fmt::format("Luminosity   {} x Sun", format_quantity(s.luminosity)));
  out.detail(fmt::format("Radius       {} x Sun", format_quantity(s.radius)));
  out.detail(fmt::format("Mass         {} x Sun", format_quantity(s.mass)));
  out.heading(fmt::format("Distance     {}", distance_text(sim, h)));
  switch (id.kind) {
    case ObjectKind::Builtin:
      out.detail("Real star (catalog data)");
      break;
    case ObjectKind::Catalogue:
      catalogue_lines(out, id.catalogue_index());
      break;
    case ObjectKind::Procedural:
    case ObjectKind::Luminous:
      out.detail("Procedural star");
      break;
  }
  // Only the host of the active system has its bodies at hand; the root at index 0 is the star
  // itself and is not counted.
  if (sim.system && sim.system->host == id) out.detail(fmt::format("Planets/moons {}", sim.system->bodies.size() - 1));
}

void deep_sky_lines(Lines& out, uint32_t index, double h) {
  const std::shared_ptr<const DsoCatalogue> catalogue = dso_catalogue();
  if (!catalogue || index >= catalogue->size()) return;
  const DsoObject& o = catalogue->objects[index];
  out.title(o.names.empty() ? "?" : o.names.front());
  const std::string_view kind = dso_kind_name(o.kind);
  // Kinds 0 to 2 are treated as galaxies, and only they show a morphology.
  const bool galaxy = o.kind <= 2;
  out.heading(galaxy && !o.morphology.empty() ? fmt::format("{} ({})", kind, o.morphology) : std::string(kind));
  if (std::optional<std::string> also = also_line(o.names, 3)) out.detail(std::move(*also));
  out.detail(fmt::format("Diameter     {}", format_light_years(2.0 * o.radius)));
  out.detail(fmt::format("From Earth   {} away, magnitude {}, {}' across", format_light_years(o.distance),
                         format_fixed(o.magnitude, 1), format_fixed(o.major_arcmin, 1)));
  out.heading(fmt::format("Distance     {}", format_light_years(h / LIGHT_YEAR_M)));
  out.detail("Real object (OpenNGC) - appearance is procedural");
}

void body_lines(Lines& out, const Sim& sim, const BodyTarget& target, double h) {
  // The index has a meaning only within the system of its own host, so a target from another
  // system must not be looked up here.
  if (!sim.system || sim.system->host != target.host || target.index >= sim.system->bodies.size()) return;
  const std::vector<BodyRecord>& bodies = sim.system->bodies;
  const BodyRecord& b = bodies[target.index];
  const bool has_parent = b.parent && *b.parent < bodies.size();
  const bool around_root = has_parent && *b.parent == 0;
  const std::string parent_name = has_parent ? bodies[*b.parent].name : std::string();
  // Spacecraft apart, `kind_or_note` holds either a known kind word, which goes into the heading,
  // or a free note, which gets a line of its own. With a note or nothing, the kind follows from
  // the parent: a planet when that is the root, otherwise a moon.
  const bool kind_word = is_body_kind_word(b.kind_or_note);

  out.title(b.name);
  if (b.kind_or_note == "spacecraft") {
    out.heading(fmt::format("Spacecraft (in orbit around {})", around_root ? std::string("the Sun") : parent_name));
  } else {
    const std::string kind = kind_word ? b.kind_or_note : (around_root ? "planet" : "moon");
    out.heading(fmt::format("{} ({} of {})", surface_kind_name(b.surface), kind, parent_name));
  }
  if (!b.kind_or_note.empty() && !kind_word) out.title(b.kind_or_note);
  if (b.appearance.map_slot) out.detail("Surface: real spacecraft map");
  const double r = b.radius_m;
  // The Moon, at 1737 km, also gets 0.27 x Earth; a body of 500 km or less gets one decimal
  // instead.
  out.detail(r > EARTH_RATIO_RADIUS_M ? fmt::format("Radius       {} km ({} x Earth)", format_fixed(r / 1000.0, 0),
                                                    format_fixed(r / EARTH_RADIUS_M, 2))
                                      : fmt::format("Radius       {} km", format_fixed(r / 1000.0, 1)));
  out.detail(fmt::format("Mass         {} x Earth", format_quantity(b.mass_kg / EARTH_MASS_KG)));
  // Surface gravity G M / r^2 in units of standard gravity, so Earth comes out at about 1.00.
  out.detail(fmt::format("Gravity      {} g",
                         format_fixed(b.mass_kg * GRAVITATIONAL_CONSTANT / (r * r) / STANDARD_GRAVITY, 2)));
  if (b.orbit) {
    const double a = b.orbit->semi_major_axis_m;
    const std::string axis =
        a > ORBIT_KM_LIMIT_M ? format_fixed(a / AU_M, 3) + " AU" : format_fixed(a / 1000.0, 0) + " km";
    out.detail(fmt::format("Orbit        a={}  e={}", axis, format_fixed(b.orbit->eccentricity, 3)));
    out.detail(fmt::format("Period       {}", format_duration(b.orbit->period_s)));
  }
  out.detail(fmt::format("Day length   {}", format_duration(std::fabs(b.rotation_period_s))));
  out.detail(fmt::format("Temperature  {} K (equilibrium)", format_fixed(b.temperature_k, 0)));
  if (b.appearance.atmosphere) out.detail("Atmosphere   yes");
  if (b.appearance.ring) out.detail("Ring system  yes");
  // `h` runs to the body's centre, so the radius is taken off to measure from the surface.
  out.heading(fmt::format("Altitude     {}", distance_text(sim, h - r)));
}

}  // namespace

std::vector<TextLine> object_info_text(const Sim& sim, const Target& target) {
  const std::optional<TargetPosition> where = target_position(sim, target);
  if (!where) return {};
  const double h = distance_from_camera_m(sim, where->position);
  Lines out;
  if (const auto* star = std::get_if<StarTarget>(&target)) {
    star_lines(out, sim, star->star, h);
  } else if (const auto* deep = std::get_if<DeepSkyTarget>(&target)) {
    deep_sky_lines(out, deep->index, h);
  } else {
    // std::get throws for any other alternative, so a new target type needs a branch of its own
    // above.
    body_lines(out, sim, std::get<BodyTarget>(target), h);
  }
  // A member is not moved implicitly on return; without the move the vector would be copied.
  return std::move(out.lines);
}

}  // namespace orvessa
