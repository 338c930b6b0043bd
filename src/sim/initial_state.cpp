/*
 * Assembles the state the program begins with and returns it by value. The Sun's system is
 * instantiated first, because the camera is placed from Earth's position and radius in it. The
 * start-up's data is then moved in, the live values are derived from the settings, and the status
 * line is filled last. The random state depends on the start time alone.
 */
#include "sim/initial_state.h"

#include <cmath>

#include "astro/builtin_stars.h"
#include "base/splitmix.h"
#include "data/star_physics.h"
#include "settings/settings_store.h"
#include "sim/star_set.h"

namespace orvessa {

StartView start_view(const Vec3d& planet, double radius) {
  const Vec3d s = vnormalise_or_zero(vscale(planet, -1.0));  // from the planet toward the star
  const Vec3d p = vnormalise_or_zero({-s[2], 0.0, s[0]});     // horizontal, at right angles to s
  // For a planet in the plane the three parts are at right angles and their sum has a length of
  // about 1.0025, so the camera stands about 37 degrees off the line to the star and 14 degrees
  // above the plane.
  const Vec3d d = vnormalise_or_zero(vadd(vadd(vscale(s, 0.8), vscale(p, 0.55)), {0.0, 0.25, 0.0}));
  return {vadd(planet, vscale(d, START_DISTANCE_RADII * radius)), rotation_between(vscale(d, -1.0), {0.0, 1.0, 0.0})};
}

uint64_t initial_random_state(double j2000_seconds) {
  uint64_t u = 0;
  // Converting a double outside the range of uint64_t is undefined, so 2^64 and above saturate
  // first.
  if (j2000_seconds >= 18446744073709551616.0) u = ~uint64_t{0};
  else if (j2000_seconds > 0.0) u = static_cast<uint64_t>(j2000_seconds);  // NaN stays 0
  return splitmix_object_state(u);
}

Sim build_initial_sim(SimStart start) {
  Sim sim;
  const double t = start.time;

  const StarRecord sun = place_star(BUILTIN_STARS[0], 0);
  sim.system = instantiate_system_at(sun, t);
  const StarSystem& system = *sim.system;
  // Without an Earth the view falls back to body 0, the root.
  const size_t earth = find_earth(system.bodies).value_or(0);
  const StartView view = start_view(system.positions[earth], system.bodies[earth].radius_m);
  sim.camera = system.origin;
  add_metres(sim.camera, view.offset);
  sim.orientation = view.orientation;
  sim.selection = BodyTarget{sun.id, earth};
  sim.follow_target = sim.selection;  // no anchor yet: following starts without a jump

  sim.time = t;
  sim.random_state = initial_random_state(t);

  sim.settings = std::move(start.settings);
  sim.bookmarks = std::move(start.bookmarks);
  sim.achievements = std::move(start.achievements);
  sim.star_requests = std::move(start.star_requests);
  sim.star_batches = std::move(start.star_batches);
  sim.updater = Updater::create(start.now);

  // Read from `sim`, because start.settings has been moved from.
  const Settings& s = sim.settings;
  sim.fov = s.fov * 0.017453292519943295;
  sim.exposure_bias = s.exposure_bias;
  sim.star_brightness = s.star_brightness;
  sim.milky_way_brightness = s.galaxy_brightness * 0.003;
  sim.show_orbits = s.orbits;
  sim.show_labels = s.labels;
  sim.last_seed = s.universe_seed;
  sim.last_star_count = s.star_count;
  sim.ui_draw.instances.reserve(UI_DRAW_RESERVE);

  sim.status.show(WELCOME_TEXT, WELCOME_SECONDS);
  if (s.check_updates) start_update_check(sim.updater);
  if (!s.start_at_now && !sim.bookmarks.empty()) sim.time = sim.bookmarks.back().time;
  if (s.load_failed) {
    sim.status.show(std::string(SETTINGS_LOAD_FAILED_TEXT), SETTINGS_LOAD_FAILED_SECONDS);
  } else if (start.settings_unwritable) {
    // On a line of its own, so that it neither replaces the welcome unread nor waits for it.
    sim.status.announce(settings_unwritable_warning(*start.settings_unwritable), SETTINGS_UNWRITABLE_SECONDS);
  }
  return sim;
}

}  // namespace orvessa
