/*
 * Turns a selected, followed or flown-to target into a place, a size and a name, and words the
 * camera's whereabouts for display. Targets hold identities and indices rather than pointers, so
 * each call resolves them afresh against the active system, the resolved stars or the loaded
 * deep-sky catalogue. A target that no longer resolves gives no position and the name "?". Nothing
 * here changes the simulation state.
 */
#include "sim/targets.h"

#include <limits>

#include <fmt/format.h>

#include "astro/object_identity.h"
#include "astro/physical_constants.h"
#include "base/format.h"
#include "data/catalogue_state.h"
#include "data/dso.h"
#include "sim/camera_queries.h"
#include "sim/star_set.h"

namespace orvessa {

namespace {

// Past this distance from the galactic centre (light-years) the camera is in
// intergalactic space: 1.1 times the galaxy's 52,000 ly radius, computed in
// f64 as the text's threshold is (one unit in the last place above 57200).
constexpr double INTERGALACTIC_RADIUS_LY = 52000.0 * 1.1;

// The active system when its host is `host`.
const StarSystem* system_of(const Sim& sim, const ObjectId& host) {
  // Points into sim.system, so the result must not be kept past a change of the active system.
  return sim.system && sim.system->host == host ? &*sim.system : nullptr;
}

}  // namespace

std::string distance_text(const Sim& sim, double metres) {
  return sim.settings.imperial ? format_distance_imperial(metres) : format_distance(metres);
}

// The radius returned is in metres for every kind of target: stars are converted from solar radii,
// deep-sky objects from light-years.
std::optional<TargetPosition> target_position(const Sim& sim, const Target& target) {
  if (const auto* star = std::get_if<StarTarget>(&target)) {
    // The active system's host is answered from the system itself, where body 0 is the star, so it
    // agrees with the origin its planets are placed from and needs no lookup.
    if (const StarSystem* system = system_of(sim, star->star); system && !system->bodies.empty())
      return TargetPosition{system->origin, system->bodies[0].radius_m};
    const std::optional<StarRecord> record = lookup_star(sim, star->star);
    if (!record) return std::nullopt;
    return TargetPosition{cell_pos_from_light_years(record->position), record->radius * SOLAR_RADIUS_M};
  }
  if (const auto* deep = std::get_if<DeepSkyTarget>(&target)) {
    // The local shared pointer keeps the catalogue alive while `object` refers into it.
    const std::shared_ptr<const DsoCatalogue> catalogue = dso_catalogue();
    if (!catalogue || deep->index >= catalogue->size()) return std::nullopt;
    const DsoObject& object = catalogue->objects[deep->index];
    return TargetPosition{cell_pos_from_light_years(object.position), object.radius * LIGHT_YEAR_M};
  }
  const auto& body = std::get<BodyTarget>(target);
  const StarSystem* system = system_of(sim, body.host);
  // Positions are filled separately from the bodies, so both lengths are checked.
  if (!system || body.index >= system->bodies.size() || body.index >= system->positions.size()) return std::nullopt;
  CellPos position = system->origin;
  // Body positions are metres from the system's origin; they are added to a copy.
  add_metres(position, system->positions[body.index]);
  return TargetPosition{position, system->bodies[body.index].radius_m};
}

double distance_from_camera_m(const Sim& sim, const CellPos& point) {
  return vlength(position_delta(point, sim.camera));
}

std::string target_name(const Sim& sim, const Target& target) {
  if (const auto* star = std::get_if<StarTarget>(&target)) {
    if (const std::optional<StarRecord> record = lookup_star(sim, star->star)) return object_display_name(*record);
    return "?";
  }
  if (const auto* deep = std::get_if<DeepSkyTarget>(&target)) {
    const std::shared_ptr<const DsoCatalogue> catalogue = dso_catalogue();
    if (!catalogue || deep->index >= catalogue->size()) return "?";
    const DsoObject& object = catalogue->objects[deep->index];
    return object.names.empty() ? "?" : object.names.front();
  }
  const auto& body = std::get<BodyTarget>(target);
  const StarSystem* system = system_of(sim, body.host);
  // A name needs no position, so a body not yet placed still has one.
  if (!system || body.index >= system->bodies.size()) return "?";
  return system->bodies[body.index].name;
}

std::string location_name(const Sim& sim) {
  if (sim.system) {
    const StarSystem& system = *sim.system;
    const Vec3d c = position_delta(sim.camera, system.origin);
    const size_t n = std::min(system.bodies.size(), system.positions.size());
    std::optional<size_t> nearest;
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < n; ++i) {
      // Height above the surface decides, not distance to the centre: 60,000 km from the centre of
      // a 55,000 km planet (altitude 5,000 km) beats 10,000 km from that of a 1,000 km moon (9,000
      // km).
      const double altitude = vlength(vsub(system.positions[i], c)) - system.bodies[i].radius_m;
      if (!nearest || altitude < best) {
        nearest = i;
        best = altitude;
      }
    }
    // "Near" scales with the body: for a radius of 6,371 km it ends at an altitude of 127,420 km.
    if (nearest && best < 20.0 * system.bodies[*nearest].radius_m)
      return fmt::format("{} system - near {} (altitude {})", system.name, system.bodies[*nearest].name,
                         distance_text(sim, best));
    return fmt::format("{} system - {} from {}", system.name, distance_text(sim, vlength(c)), system.name);
  }
  const double r = vlength(camera_position_ly(sim));
  if (r > INTERGALACTIC_RADIUS_LY)
    return fmt::format("Intergalactic space - {} from the galactic core", distance_text(sim, r * LIGHT_YEAR_M));
  if (const StarRecord* star = nearest_resolved_star(sim)) {
    // Which star is nearest is measured every few frames, before the camera
    // moves; its distance is measured now, as the object panel measures it,
    // since at speed the stored one is frames behind.
    const double d = distance_from_camera_m(sim, cell_pos_from_light_years(star->position)) / LIGHT_YEAR_M;
    // Given in light-years whatever the imperial setting, unlike the distances above.
    return fmt::format("Interstellar space - nearest star {} at {} ly", object_display_name(*star), format_fixed(d, 2));
  }
  return "Interstellar space";
}

}  // namespace orvessa
