#include "sim/achievement_triggers.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "astro/builtin_stars.h"
#include "astro/object_identity.h"
#include "data/builtin_stand_ins.h"
#include "data/catalogue_state.h"
#include "sim/star_set.h"

namespace orvessa {

namespace {

constexpr double ANNOUNCEMENT_SECONDS = 5.0;
// Past the outer disc, so only a flight out of the galaxy earns it.
constexpr double INTERGALACTIC_LY = 67600.0;

// The built-in name of the row a catalogue star stands for ("Alpha Centauri
// A" for what the catalogue calls "Rigil Kentaurus"); empty for other stars.
std::string builtin_name_of(const StarRecord& star) {
  if (star.id.kind != ObjectKind::Catalogue) return {};
  const std::shared_ptr<const StarCatalogue> catalogue = star_catalogue();
  if (!catalogue) return {};
  const std::optional<size_t> row = builtin_row_of(*catalogue, star.id.catalogue_index());
  return row ? BUILTIN_STARS[*row].name : std::string();
}

void on_star(Sim& sim, const ObjectId& id) {
  const std::optional<StarRecord> star = lookup_star(sim, id);
  if (!star) return;
  const std::string name = object_display_name(*star);
  if (star->kind == StarKind::BlackHole) {
    announce_achievement(sim, "EVENT_HORIZON");
    if (name == "Sagittarius A*") announce_achievement(sim, "HEART_OF_THE_GALAXY");
  } else if (star->kind == StarKind::NeutronStar) {
    announce_achievement(sim, "LIGHTHOUSE");
  }
  if (name.find("Centauri") != std::string::npos || builtin_name_of(*star).find("Centauri") != std::string::npos)
    announce_achievement(sim, "NEAREST_NEIGHBOUR");
}

// One of the eight planets: counted towards the grand tour, and the count
// shown until that is earned.
void on_planet(Sim& sim, const std::string& name) {
  Achievements& a = sim.achievements;
  if (a.visited_planets.insert(name).second) {
    if (a.visited_planets.size() == GRAND_TOUR_PLANETS.size()) announce_achievement(sim, "GRAND_TOURIST");
    // The unlock saved the file already when it happened; otherwise the new
    // planet still has to reach it, so the count carries across runs.
    if (!is_achievement_unlocked(a, "GRAND_TOURIST")) save_achievements(a);
  }
  if (!is_achievement_unlocked(a, "GRAND_TOURIST"))
    sim.status.show(fmt::format("{} of 8 planets visited", a.visited_planets.size()));
}

void on_solar_system_body(Sim& sim, const BodyRecord& body) {
  const std::string& name = body.name;
  const std::string& kind = body.kind_or_note;
  if (std::find(GRAND_TOUR_PLANETS.begin(), GRAND_TOUR_PLANETS.end(), name) != GRAND_TOUR_PLANETS.end()) {
    on_planet(sim, name);
  } else if (name == "Moon") {
    announce_achievement(sim, "ONE_SMALL_STEP");
  } else if (name == "Pluto") {
    announce_achievement(sim, "BEYOND_NEPTUNE");
  } else if (name == "Voyager 1") {
    announce_achievement(sim, "PALE_BLUE_DOT");
  } else if (kind == "comet") {
    announce_achievement(sim, "DIRTY_SNOWBALL");
  } else if (kind == "asteroid" || kind == "dwarf planet" || kind == "near-Earth asteroid") {
    announce_achievement(sim, "SMALL_WORLDS");
  }
}

void on_body(Sim& sim, const BodyTarget& target) {
  if (!sim.system || sim.system->host != target.host || target.index >= sim.system->bodies.size()) return;
  if (target.host.kind == ObjectKind::Catalogue) {
    announce_achievement(sim, "NEW_WORLD");
  } else if (target.host == ObjectId::builtin(0)) {
    on_solar_system_body(sim, sim.system->bodies[target.index]);
  }
}

}  // namespace

void announce_achievement(Sim& sim, std::string_view id) {
  if (const std::optional<std::string_view> title = unlock_achievement(sim.achievements, id))
    sim.status.announce(fmt::format("Achievement unlocked: {}", *title), ANNOUNCEMENT_SECONDS);
}

void check_leaving_galaxy(Sim& sim) {
  const std::array<double, 3> ly = cell_pos_to_light_years(sim.camera);
  if (std::hypot(ly[0], ly[1], ly[2]) > INTERGALACTIC_LY) announce_achievement(sim, "INTERGALACTIC");
}

void achievements_on_arrival(Sim& sim, const Target& target) {
  announce_achievement(sim, "FIRST_FLIGHT");
  if (const auto* star = std::get_if<StarTarget>(&target)) on_star(sim, star->star);
  else if (std::holds_alternative<DeepSkyTarget>(target)) announce_achievement(sim, "DEEP_SKY");
  else on_body(sim, std::get<BodyTarget>(target));
}

}  // namespace orvessa
