#pragma once
// The one simulation state as the program starts: the Sun's system active,
// the camera 3.4 Earth radii from Earth looking at it, Earth selected and
// followed, the welcome (or the settings warning) on the status line, and
// after it the warning that the settings cannot be saved.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "sim/sim.h"

namespace orvessa {

// What the start-up hands over.
struct SimStart {
  Settings settings;  // as loaded, with the start-up's in-memory adjustments
  std::vector<Bookmark> bookmarks;
  Achievements achievements;
  Sender<StreamRequest> star_requests;  // to the "star-streamer" thread
  Receiver<StarBatch> star_batches;     // from it
  double time = 0.0;  // the wall clock, seconds since J2000 (0 for a clock before 1970, platform::j2000_time_now)
  std::chrono::steady_clock::time_point now;  // the monotonic clock, the updater's first "last check"
  // Why the settings cannot be saved in this run (settings_folder_unwritable);
  // said at start on a line of its own beside the welcome.
  std::optional<std::string> settings_unwritable;
};

inline constexpr const char* WELCOME_TEXT = "Welcome to Orvessa - F1 controls, Esc menu, Ctrl+F search";
inline constexpr double WELCOME_SECONDS = 7.0;
// The camera starts this many Earth radii from Earth's centre.
inline constexpr double START_DISTANCE_RADII = 3.4;

// Builds the state; starts the first update check when `check_updates` is
// on. Never fails.
Sim build_initial_sim(SimStart start);

// Where the camera starts for a planet at `planet` (metres from the star)
// with radius `radius`: on the day side, a little above the plane, offset
// sideways, looking at the planet with galactic +y up.
struct StartView {
  Vec3d offset{};  // metres from the system origin
  Quat orientation = QUAT_IDENTITY;
};
StartView start_view(const Vec3d& planet, double radius);

// The random state from the start time: the SplitMix64 start of the whole
// seconds since J2000 (negative times count as 0).
uint64_t initial_random_state(double j2000_seconds);

}  // namespace orvessa
