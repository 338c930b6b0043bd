#pragma once
// The one simulation state: the camera, time, the active planetary system,
// the resolved stars, the target slots, the journeys, the status line and the
// open panels, the working copy of the settings, what the renderer draws this
// frame and the ends of the channels to the worker threads. It lives on the
// main thread; workers reach it only through those channels and the
// process-wide slots.
//
// Sections: trip and journey records; Sim (persistence, camera and flight,
// time, active system, resolved stars, look, renderer data and the flags the
// redraw driver takes, interface, journeys, science panels, updates).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "astro/body.h"
#include "astro/galaxy_model.h"
#include "astro/star_index.h"
#include "astro/star_record.h"
#include "astro/vec_math.h"
#include "base/cell_pos.h"
#include "base/channel.h"
#include "base/clipboard_bridge.h"
#include "base/status_message.h"
#include "platform/paths.h"
#include "render/frame.h"
#include "render/gpu_records.h"
#include "science/workbench.h"
#include "settings/achievements.h"
#include "settings/bookmark.h"
#include "settings/settings.h"
#include "settings/settings_writer.h"
#include "sim/target.h"
#include "sim/ui_records.h"
#include "update/updater.h"

namespace orvessa {

// ---- Trip and journey records ---------------------------------------------------

// The autopilot's running trip; no target means no trip.
struct AutopilotState {
  std::optional<Target> target;
  double elapsed = 0.0;           // s since the start
  double duration = 0.0;          // s
  double start_distance = 0.0;    // m, at least 1
  double arrival_distance = 0.0;  // m
  Vec3d direction{};              // unit, from the target to the camera at the start
  Quat start_orientation = QUAT_IDENTITY;
};

enum class TourPhase : uint8_t { Flying = 0, Dwelling = 1, None = 2 };

struct TourState {
  uint64_t index = 0;  // 0..4
  uint64_t step = 0;
  double dwell_left = 0.0;  // s
  bool started = false;     // the step's trip was started
  TourPhase phase = TourPhase::None;
};

// One recorded point of the flight path.
struct FlightSample {
  Quat orientation = QUAT_IDENTITY;
  CellPos camera;
  double time = 0.0;  // simulation time
};

enum class PlaybackMode : uint8_t { Idle, Playing, SavingVideo };

// How a video save ended: its message waits until the images before the end
// have been answered, so the count it gives is the count on disk.
enum class VideoEnd : uint8_t {
  None,       // still saving, or no video
  Finished,   // the path played to its end
  Stopped,    // the user stopped it
  Failed,     // an image could not be saved: the save stopped there
};

class VideoFrames;  // the images of one save on disk (sim/flight_path.h)

struct Playback {
  PlaybackMode mode = PlaybackMode::Idle;
  platform::Path video_folder;  // where SavingVideo writes its frames
  double time = 0.0;            // s into the path
  uint32_t frame = 0;           // video frames asked of the redraw driver so far
  // Raised by every playback; the redraw driver's answers about video frames
  // carry it, so answers for an earlier playback are told apart.
  uint64_t session = 0;
  // Shared with the writer threads of this save, which keep the images on
  // disk a run without a gap; it holds the count of them and the first failure.
  std::shared_ptr<VideoFrames> frames_on_disk;
  uint32_t frames_answered = 0;  // video frames whose writer has answered
  bool failure_answered = false;  // an image could not be saved: the save has stopped for it
  VideoEnd ending = VideoEnd::None;  // set when the save ends; cleared once its message is shown
};

// The resolved star nearest to the camera at the last scan.
struct NearestStar {
  size_t index = 0;  // into resolved_stars
  double distance_ly = 0.0;
};

using StarList = std::vector<StarRecord>;

inline constexpr double INITIAL_STAR_SET_RADIUS_LY = 150.0;
// The frame rate shown until frames are measured.
inline constexpr double INITIAL_FPS = 60.0;
// The frame rate shown is an average over about this many seconds of the
// latest frames, however few they are.
inline constexpr double FPS_TIME_CONSTANT = 0.3;

// ---- Sim -------------------------------------------------------------------------

struct Sim {
  // Persistence. `achievements.visited_planets` counts towards the grand tour.
  Settings settings;  // the working copy the Esc menu edits
  SharedList<Bookmark> bookmarks;  // shared with the settings writer while it saves them
  double autosave_countdown = 0.0;  // s until the pending settings save; 0 none
  SettingsSaves settings_saves;     // the saves handed to the settings writer
  Achievements achievements;

  // Camera and flight.
  CellPos camera;
  Quat orientation = QUAT_IDENTITY;  // local -Z forward, +Y up, +X right
  double fov = 0.0;                  // vertical field of view, radians; the setting fov every frame
  Vec3d velocity{};                  // m/s, galactic axes
  double speed = 0.0;                // |velocity|, shown by the HUD
  double pending_zoom = 0.0;         // wheel notches not yet applied
  double cruise_factor = 1.0;        // keyboard thrust multiplier; not saved
  std::optional<Target> selection;
  std::optional<Target> follow_target;
  std::optional<CellPos> follow_anchor;  // the followed object's position at the previous frame
  std::optional<Target> pivot_target;    // what the wheel zoomed toward last
  AutopilotState autopilot;
  bool home_pending = false;  // run the Home command once the autopilot is idle

  // Time.
  double time = 0.0;       // simulation seconds since J2000
  double time_rate = 1.0;  // simulation seconds per real second; negative runs backwards
  bool paused = false;
  double wall_time = 0.0;  // the system clock, seconds since J2000, read by this frame's update
  uint64_t frame_counter = 0;  // update_frame calls so far
  uint64_t random_state = 0;   // SplitMix64 state for random choices
  double fps = INITIAL_FPS;    // smoothed frame rate
  bool fps_measured = false;   // fps comes from measured frames; the next frame otherwise sets it
  // The wall-clock time in seconds, unclamped, since the simulation last
  // advanced, as the redraw driver measured it; taken by the frame update.
  // Absent where only the simulation is stepped, which then counts the frame
  // time it is handed.
  std::optional<double> frame_seconds;

  // The active planetary system.
  std::optional<StarSystem> system;

  // Resolved stars and the star streamer.
  std::shared_ptr<const StarList> resolved_stars = std::make_shared<const StarList>();  // replaced whole
  StarIndex star_index;  // ObjectId -> position in resolved_stars
  std::optional<NearestStar> nearest_star;
  Sender<StreamRequest> star_requests;
  Receiver<StarBatch> star_batches;
  Vec3d star_set_center = SUN_POSITION_LY;  // galactocentric light-years
  double star_set_radius = INITIAL_STAR_SET_RADIUS_LY;
  bool request_in_flight = false;
  // Raised by every reset of the star set and carried by each request, so a
  // batch answering a request from before the reset is recognised and dropped.
  uint64_t star_generation = 0;
  uint64_t last_seed = 0;           // universe seed the star set was made for
  double last_star_count = 0.0;     // star count the star set was made for
  uint32_t last_generation = 0;     // CATALOGUE_GENERATION last seen
  uint32_t last_pack_notice = 0;    // PACK_NOTICE_GENERATION last seen

  // Look.
  double exposure = 0.002;  // eye adaptation, linear
  double exposure_bias = 0.0;
  double star_brightness = 1.0;
  double milky_way_brightness = 0.003;  // the setting galaxy_brightness x 0.003
  double sky_gain = 1.0;
  // The sky's radiance at brightness 1 where it was last estimated (absent:
  // not yet), for the sky gain near a black hole.
  std::optional<SkyLevel> sky_estimate;
  Vec3d sky_estimate_at{};
  // The sky the renderer shows (absent: a black one), as the redraw driver
  // last took it from the renderer: what the exposure's meter sees. It was
  // drawn from where the camera was then, which a trip leaves far behind
  // until the new sky is drawn.
  std::optional<DrawnSky> shown_sky;
  bool show_orbits = true;
  bool show_labels = true;

  // What the renderer draws this frame, and the flags the redraw driver takes
  // (and clears) when it builds the frame record.
  render::Globals globals{};
  render::DsoU dso_uniform{};
  std::vector<render::Body> body_draws;  // farthest first
  std::vector<render::LIn> line_vertices;
  // Of resolved_stars, taken with them; handed on when stars_changed, and
  // shared with the renderer, which draws from the list without a copy.
  render::SharedStars star_instances = std::make_shared<const std::vector<render::StarIn>>();
  StarMeter star_meter;                           // of resolved_stars, taken with them: what the exposure meters
  std::vector<render::Inst> deep_sky_instances;   // handed on when deep_sky_changed
  render::Mat4f ui_view_proj{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // for labels and picking
  std::array<double, 2> viewport{1280.0, 720.0};     // surface pixels, each at least 1
  std::array<double, 2> render_size{1280.0, 720.0};  // "hdr" target pixels, set by the redraw driver
  Vec3d sky_camera = SUN_POSITION_LY;  // camera (ly) when the last sky refresh was adopted
  double sky_camera_radius = INITIAL_STAR_SET_RADIUS_LY;
  bool stars_changed = false;
  bool deep_sky_changed = false;
  bool sky_restart = true;  // the first frame draws the sky at once
  bool sky_moved = false;
  bool screenshot_requested = false;
  std::optional<platform::Path> video_frame_path;  // this frame's flight-path video image
  bool quit_requested = false;
  bool restart_requested = false;

  // Interface.
  StatusMessage status;
  UiDrawList ui_draw;
  StarLabelCandidates star_label_candidates;  // kept by the interface pass
  UiInput ui_input;
  bool pointer_over_ui = false;  // set by the interface pass
  std::optional<std::string> search_text;  // absent: the search window is closed
  std::vector<SearchResult> search_results;
  size_t search_highlight = 0;
  bool search_selected = false;  // the whole query is selected (Ctrl+A): the next edit replaces it
  bool help_shown = false;
  bool hud_shown = true;
  bool menu_open = false;
  uint64_t menu_tab = 0;  // 0..5
  MenuState menu_state;
  std::string gpu_name;  // the adapter, once the renderer exists
  // Workers' clipboard requests, served by the event loop once per frame.
  ClipboardBridge clipboard;
  // The interface's entry points for the commands that arrive between frames:
  // the layer last handed to the frame update.
  UiLayer ui_layer;

  // Journeys.
  TourState tour;
  std::vector<FlightSample> flight_path;
  double flight_sample_timer = 0.0;
  bool recording = false;
  Playback playback;

  // Science panels.
  ScienceWorkbench workbench;
  bool workbench_open = false;
  SpectroscopyWorkspace spectroscopy;
  bool workspace_open = false;
  std::optional<Target> workspace_body;

  // Updates and the data pack.
  Updater updater;
  bool data_offer_done = false;
  bool data_offer_watching = false;  // the offered download runs; its failure goes to the status line
};

}  // namespace orvessa
