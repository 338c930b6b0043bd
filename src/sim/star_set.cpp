#include "sim/star_set.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "astro/active_system.h"
#include "astro/builtin_stars.h"
#include "astro/object_identity.h"
#include "astro/orbit.h"
#include "astro/star_batch.h"
#include "data/catalogue_state.h"
#include "data/star_physics.h"
#include "platform/memory.h"
#include "sim/autopilot.h"
#include "sim/camera_queries.h"
#include "sim/nearest_star.h"
#include "sim/targets.h"

namespace orvessa {

void reset_star_set(Sim& sim) {
  sim.resolved_stars = std::make_shared<const StarList>();
  sim.star_index = StarIndex();
  sim.star_instances = std::make_shared<const std::vector<render::StarIn>>();
  sim.star_meter = {};
  sim.nearest_star.reset();
  sim.request_in_flight = false;
  ++sim.star_generation;
  sim.stars_changed = true;
  sim.sky_moved = true;
}

void receive_star_batches(Sim& sim) {
  if (!sim.star_batches.valid()) return;
  for (;;) {
    Polled<StarBatch> polled = sim.star_batches.try_recv();
    if (polled.status != Poll::Value) return;  // empty, or the streamer has ended: keep the set
    StarBatch& batch = *polled.value;
    if (batch.generation != sim.star_generation) continue;  // answers a request from before a reset
    sim.request_in_flight = false;
    // The streamer prepares its batches; one made otherwise is prepared here.
    if (!batch.prepared) prepare_star_batch(batch);
    // The set let go of here was made in the pools of the streamer's threads.
    const platform::FreedGoesBack given_back;
    sim.star_index = std::move(batch.index);
    sim.star_instances = std::make_shared<const std::vector<render::StarIn>>(std::move(batch.instances));
    sim.star_meter = std::move(batch.meter);
    sim.resolved_stars = std::make_shared<const StarList>(std::move(batch.stars));
    sim.star_set_center = batch.center;
    if (std::fabs(batch.radius - sim.star_set_radius) > 0.1 * sim.star_set_radius || sim.sky_camera_radius == 0.0)
      sim.sky_moved = true;
    sim.star_set_radius = batch.radius;
    sim.stars_changed = true;
    sim.nearest_star.reset();
  }
}

void request_stars(Sim& sim) {
  if (sim.request_in_flight) return;
  // A trip asks for the stars of the place where it ends. The sets of the
  // places it passes would each be left within a second: near the galaxy's
  // centre, half a dozen sets of three quarters of a million stars were built
  // one after another in a trip's last seconds, each beside the set on show,
  // on the CPUs that the arrival's sky was waiting for.
  const std::optional<CellPos> end = trip_end(sim);
  const Vec3d place = end ? cell_pos_to_light_years(*end) : camera_position_ly(sim);
  const bool empty = !sim.resolved_stars || sim.resolved_stars->empty();
  if (!empty && !(vlength(vsub(place, sim.star_set_center)) > STAR_SET_REQUEST_FRACTION * sim.star_set_radius))
    return;
  StreamRequest request;
  request.camera = place;
  request.star_count = sim.settings.star_count;
  request.seed = sim.settings.universe_seed;
  request.generation = sim.star_generation;
  // A closed channel (the streamer has ended) drops the request; the next frame tries again.
  if (sim.star_requests.send(request)) sim.request_in_flight = true;
}

namespace {

void measure_nearest_star(Sim& sim) {
  const StarList& stars = *sim.resolved_stars;
  if (stars.empty()) return;
  sim.nearest_star = nearest_by_offsets(camera_position_ly(sim), sim.star_set_center, *sim.star_instances, stars);
}

}  // namespace

void update_nearest_star(Sim& sim) {
  if (sim.frame_counter % 8 != 0 && sim.nearest_star) return;
  measure_nearest_star(sim);
}

namespace {

void clear_body_targets(Sim& sim) {
  if (is_body_target(sim.follow_target)) {
    sim.follow_target.reset();
    sim.follow_anchor.reset();
  }
  if (is_body_target(sim.selection)) sim.selection.reset();
}

// True when another star than the active system's host is within entering
// distance and nearer than the host (`d`, light-years): the camera has come to
// that star, as it does at Alpha Centauri A after passing near Proxima. A star
// whose centre lies inside the host's own body is the host listed twice.
bool nearer_star_than_host(const Sim& sim, double d) {
  const StarSystem& system = *sim.system;
  const StarRecord* star = nearest_resolved_star(sim);
  if (!star || star->id == system.host) return false;
  const double to_star = vlength(vsub(star->position, camera_position_ly(sim)));
  if (!(to_star < SYSTEM_ENTER_LY) || !(to_star < d)) return false;
  const double host_radius_ly = system.bodies.empty() ? 0.0 : system.bodies[0].radius_m / LIGHT_YEAR_M;
  return vlength(vsub(star->position, cell_pos_to_light_years(system.origin))) > host_radius_ly;
}

// The star a running trip flies to, with its distance from the camera in
// light-years; nothing without such a trip or when the star cannot be found.
struct TripStar {
  StarRecord record;
  double distance_ly = 0.0;
};

std::optional<TripStar> trip_star(const Sim& sim) {
  const auto* trip = sim.autopilot.target ? std::get_if<StarTarget>(&*sim.autopilot.target) : nullptr;
  if (!trip) return std::nullopt;
  std::optional<StarRecord> record = lookup_star(sim, trip->star);
  if (!record) return std::nullopt;
  const double d = vlength(vsub(record->position, camera_position_ly(sim)));
  return TripStar{std::move(*record), d};
}

}  // namespace

std::string body_count_text(size_t n) {
  if (n == 0) return "no planets";
  if (n == 1) return "1 planet";
  return fmt::format("{} planets and moons", n);
}

void leave_or_enter_system(Sim& sim) {
  // On the way to a star the camera may pass within entering distance of a
  // neighbour first (Proxima Centauri before Alpha Centauri A): the trip
  // enters no system but its destination's, once that is in reach.
  const std::optional<TripStar> destination = trip_star(sim);
  const bool destination_in_reach = destination && destination->distance_ly < SYSTEM_ENTER_LY;
  if (sim.system) {
    const double d = vlength(position_delta(sim.camera, sim.system->origin)) / LIGHT_YEAR_M;
    const auto* trip = sim.autopilot.target ? std::get_if<BodyTarget>(&*sim.autopilot.target) : nullptr;
    const bool flying_to_a_body = trip && trip->host == sim.system->host;
    // Nor is the destination's system given up for a nearer neighbour.
    const bool at_destination = destination && destination->record.id == sim.system->host;
    const bool leave = !(d <= SYSTEM_LEAVE_LY) || (!at_destination && nearer_star_than_host(sim, d));
    if (leave && !flying_to_a_body) {
      const std::string name = std::move(sim.system->name);
      sim.system.reset();
      clear_body_targets(sim);
      sim.status.show(fmt::format("Left the {} system", name));
      // The stored distance may be several frames old: at speed it can still
      // say the star just left is within entering distance.
      measure_nearest_star(sim);
    }
  }
  if (sim.system) return;
  if (destination) {
    if (!destination_in_reach) return;
    sim.system = instantiate_system(destination->record);
  } else if (sim.nearest_star && sim.nearest_star->distance_ly < SYSTEM_ENTER_LY &&
             sim.nearest_star->index < sim.resolved_stars->size()) {
    sim.system = instantiate_system((*sim.resolved_stars)[sim.nearest_star->index]);
  }
  if (sim.system) {
    const size_t n = sim.system->bodies.empty() ? 0 : sim.system->bodies.size() - 1;
    sim.status.show(fmt::format("Entered the {} system - {}", sim.system->name, body_count_text(n)));
  }
}

void update_body_positions(Sim& sim) {
  if (sim.system) sim.system->positions = system_body_positions(sim.system->bodies, sim.time);
}

std::optional<StarRecord> lookup_star(const Sim& sim, const ObjectId& id) {
  if (sim.resolved_stars && !sim.star_index.empty())
    if (std::optional<uint32_t> i = sim.star_index.find(*sim.resolved_stars, id)) return (*sim.resolved_stars)[*i];
  switch (id.kind) {
    case ObjectKind::Builtin:
      if (id.number >= BUILTIN_STARS.size()) return std::nullopt;
      return place_star(BUILTIN_STARS[id.number], id.number);
    case ObjectKind::Catalogue: {
      const std::shared_ptr<const StarCatalogue> catalogue = star_catalogue();
      if (!catalogue || id.catalogue_index() >= catalogue->star_count()) return std::nullopt;
      return star_physics(*catalogue, id.catalogue_index(), exoplanet_catalogue().get());
    }
    default: return std::nullopt;  // procedural stars exist only in the resolved set
  }
}

std::optional<size_t> find_earth(std::span<const BodyRecord> bodies) {
  for (size_t i = 0; i < bodies.size(); ++i)
    if (bodies[i].name == "Earth") return i;
  return std::nullopt;
}

StarSystem instantiate_system_at(const StarRecord& star, double time) {
  StarSystem system = instantiate_system(star);
  system.positions = system_body_positions(system.bodies, time);
  return system;
}

}  // namespace orvessa
