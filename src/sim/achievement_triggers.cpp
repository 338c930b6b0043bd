#include "sim/achievement_triggers.h"

#include <fmt/format.h>

namespace orvessa {

namespace {
constexpr double ANNOUNCEMENT_SECONDS = 5.0;
}  // namespace

void announce_achievement(Sim& sim, std::string_view id) {
  if (const std::optional<std::string_view> title = unlock_achievement(sim.achievements, id))
    sim.status.show(fmt::format("Achievement unlocked: {}", *title), ANNOUNCEMENT_SECONDS);
}

void check_leaving_galaxy(Sim& /*sim*/) {}

void achievements_on_arrival(Sim& /*sim*/, const Target& /*target*/) {}

}  // namespace orvessa
