#include "sim/tours.h"

#include <algorithm>

#include <fmt/format.h>

#include "sim/achievement_triggers.h"
#include "sim/autopilot.h"
#include "sim/search_query.h"

namespace orvessa {

namespace {

constexpr double TOUR_MESSAGE_SECONDS = 5.0;
constexpr double CAPTION_MIN_SECONDS = 3.0;  // long enough to read, whatever the dwell
constexpr double UNREACHED_DWELL_MAX = 2.0;

// Searches the step's object and flies there. Without a trip under way the
// step only waits (at most 2 s, none without a hit) and shows no caption.
void begin_step(Sim& sim, const TourStep& step) {
  TourState& t = sim.tour;
  const std::vector<SearchResult> hits =
      search_objects(step.query, sim.system ? &*sim.system : nullptr, *sim.resolved_stars, 1);
  t.started = true;
  t.phase = TourPhase::Flying;
  t.dwell_left = step.dwell;
  if (!hits.empty()) go_to_target(sim, hits.front().target);
  if (!sim.autopilot.target) {
    t.phase = TourPhase::Dwelling;
    t.dwell_left = hits.empty() ? 0.0 : std::min(t.dwell_left, UNREACHED_DWELL_MAX);
  }
}

}  // namespace

void start_tour(Sim& sim, uint64_t index, std::span<const Tour> tours) {
  if (index >= tours.size()) return;
  sim.tour = TourState{index, 0, 0.0, false, TourPhase::Flying};
  sim.status.show(fmt::format("Guided tour: {} - Esc stops it", tours[index].name), TOUR_MESSAGE_SECONDS);
}

void stop_tour(Sim& sim) {
  sim.tour.phase = TourPhase::None;
  sim.autopilot.target.reset();
}

void tour_step(Sim& sim, double dt, std::span<const Tour> tours) {
  TourState& t = sim.tour;
  if (t.phase == TourPhase::None) return;
  if (t.index >= tours.size()) {
    t.phase = TourPhase::None;
    return;
  }
  const Tour& tour = tours[t.index];
  if (t.step >= tour.steps.size()) {
    t.phase = TourPhase::None;
    sim.status.show(fmt::format("Tour finished: {}", tour.name), TOUR_MESSAGE_SECONDS);
    announce_achievement(sim, "TOUR_GUIDE");
    return;
  }
  const TourStep& step = tour.steps[t.step];
  if (!t.started) {
    begin_step(sim, step);
    return;
  }
  if (sim.autopilot.target) return;  // still flying
  if (t.phase == TourPhase::Flying) {
    // Arrived, or the user took over: either way the object is in view.
    sim.status.show(std::string(step.caption), std::max(step.dwell, CAPTION_MIN_SECONDS));
    t.phase = TourPhase::Dwelling;
    return;
  }
  t.dwell_left -= dt;
  if (t.dwell_left <= 0.0) {
    ++t.step;
    t.started = false;
    t.phase = TourPhase::Flying;
  }
}

}  // namespace orvessa
