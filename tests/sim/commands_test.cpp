/*
 * Sends commands through handle_command_key and checks the sim state and status line they leave.
 * The big test is a table: each row gets a new fixture, runs one frame, applies its setup, sends
 * one command, lets any save end and then runs its check. Panels that live in the interface layer
 * are replaced by lambdas that count their calls in globals. The smaller tests cover what one row
 * cannot show: a clock before 1970, several Esc presses in a row, and the layer that a frame
 * update leaves behind for later commands.
 */
#include "sim/commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "base/units.h"
#include "platform/process.h"
#include "settings/settings_store.h"
#include "sim/autopilot.h"
#include "sim/targets.h"
#include "sim_fixture.h"
#include "support/system_faults.h"
#include "support/test_support.h"

namespace orvessa {
namespace {

using test::SimFixture;

const ObjectId SUN = ObjectId::builtin(0);
// The number is an index into the system's bodies. Stepping treats body 1, Mercury, as the first
// after the star, and the star itself is reached as a StarTarget, not as a body.
const Target EARTH = BodyTarget{SUN, 3};
const Target MARS = BodyTarget{SUN, 4};
// Put on the status line ahead of the command, so a row that expects it proves that the command
// showed no message.
constexpr const char* BEFORE = "(earlier message)";

// Counts the calls of the panels handed down through the interface layer.
int search_runs = 0;
// The counters outlive a row, so a row that checks one sets it to 0 in its setup.
int workspace_calls = 0;
int snapshot_refreshes = 0;
UiLayer counting_layer() {
  UiLayer layer;
  layer.run_search = [](Sim&) { ++search_runs; };
  // Flips the flag itself, as the command is expected to leave that to the layer. If the command
  // flipped it too, the two changes would cancel out and the atmosphere row would find the
  // workspace closed.
  layer.open_spectroscopy_workspace = [](Sim& s) {
    ++workspace_calls;
    s.workspace_open = !s.workspace_open;
  };
  layer.refresh_science_snapshot = [](Sim&) { ++snapshot_refreshes; };
  return layer;
}

// The camera looks along its own negative z axis; rotating that by the orientation gives the view
// direction in world axes.
Vec3d forward_axis(const Sim& sim) { return quat_rotate(sim.orientation, {0.0, 0.0, -1.0}); }

// Places stars along +x from the camera at the given distances, in the order given, so a row can
// name the star it expects by its position in the list. The running number, from 1, tells them
// apart.
std::vector<StarRecord> stars_at(const Sim& sim, std::initializer_list<double> distances_ly) {
  std::vector<StarRecord> stars;
  const Vec3d camera = cell_pos_to_light_years(sim.camera);
  uint16_t number = 1;
  for (double d : distances_ly) stars.push_back(test::star_at(vadd(camera, {d, 0.0, 0.0}), number++));
  return stars;
}

void set_stars(Sim& sim, std::vector<StarRecord> stars) {
  // The index has to be built first, since the next line moves the list away. Both must describe
  // the same stars in the same order.
  sim.star_index = build_star_index(stars);
  sim.resolved_stars = std::make_shared<const StarList>(std::move(stars));
}

// Every command against the state the program starts in (the Solar System,
// Earth selected and followed, real time), each row from a fresh state: what
// it changes and what the status line says afterwards ("(earlier message)"
// when the command shows none).
TEST(Commands, EveryCommandOfTheKeyMap) {
  const test::TempDir home;
  // Keeps the settings file that the bookmark row writes inside the temporary folder; USERPROFILE
  // below does the same for the video frames.
  const test::ScopedEnv appdata("APPDATA", home.path().string());
  const test::ScopedEnv profile("USERPROFILE", (home.path() / "profile").string());
  const std::filesystem::path pictures = home.path() / "profile" / "Pictures" / "Orvessa";

  struct Row {
    std::string name;
    Command command;
    std::function<void(Sim&)> setup;
    std::function<void(const Sim&)> check;
    // An empty text skips the comparison. It serves rows whose message depends on the star, the
    // last body or a folder name; where the message matters, their check looks at it.
    std::string status;
  };
  const auto nothing = [](Sim&) {};
  const auto playing = [](Sim& s) { s.playback.mode = PlaybackMode::Playing; };
  // Leaves a recording in progress with n samples, which are 1/30 s apart: 90 samples span 89 / 30
  // = 2.97 s and 91 span exactly 3 s. The achievement needs the full 3 s, while the message rounds
  // both to "3 s".
  const auto samples = [](size_t n) {
    return [n](Sim& s) {
      s.recording = true;
      s.flight_path.assign(n, FlightSample{});
    };
  };
  // Also pauses the clock, so that rate_is can show that a change of rate sets it running again.
  const auto rate = [](double r) { return [r](Sim& s) { s.time_rate = r, s.paused = true; }; };
  // The rates form a ladder from -1e6 to 1e7 that steps from 1 straight to -1. A rate between two
  // rungs moves as if it stood on a rung: 2.5 behaves like 1, so faster gives 10 and slower gives
  // -1.
  const auto rate_is = [](double r) {
    return [r](const Sim& s) {
      EXPECT_EQ(s.time_rate, r);
      EXPECT_FALSE(s.paused);
    };
  };
  // One step is 0.5 EV, held within -8 to 8: 7.8 + 0.5 = 8.3 becomes 8. From 0.46 a step down
  // gives -0.04, which must read "+0.0" and not "-0.0" once rounded to one decimal.
  const auto exposure = [](double ev) { return [ev](Sim& s) { s.settings.exposure_bias = ev; }; };
  const auto exposure_is = [](double ev) {
    return [ev](const Sim& s) {
      EXPECT_DOUBLE_EQ(s.settings.exposure_bias, ev);
      // Exactly the full delay, because no frame runs between the command and the check to count
      // it down.
      EXPECT_EQ(s.autosave_countdown, 0.6);
    };
  };
  // One step multiplies or divides by 1.4, held within 0.02 to 20: 15 x 1.4 = 21 becomes 20, and
  // 0.025 / 1.4 = 0.018 becomes 0.02.
  const auto brightness = [](double b) { return [b](Sim& s) { s.settings.star_brightness = b; }; };
  const auto brightness_is = [](double b) {
    return [b](const Sim& s) {
      EXPECT_NEAR(s.settings.star_brightness, b, 1e-12);
      EXPECT_EQ(s.autosave_countdown, 0.6);
    };
  };
  // The switches start on; every change schedules the autosave.
  const auto switch_off = [](bool Settings::*key) { return [key](Sim& s) { s.settings.*key = false; }; };
  // The pointer to member lets one helper serve the orbits, labels, frame rate and fullscreen
  // switches.
  const auto switched = [](bool Settings::*key, bool on) {
    return [key, on](const Sim& s) {
      EXPECT_EQ(s.settings.*key, on);
      EXPECT_EQ(s.autosave_countdown, 0.6);
    };
  };
  // A trip also selects its destination, so both fields are compared.
  const auto flying_to = [](Target t) {
    return [t](const Sim& s) {
      EXPECT_EQ(s.autopilot.target, t);
      EXPECT_EQ(s.selection, t);
    };
  };
  // Starting a trip writes its own status message and changes the selection. A setup that needs
  // BEFORE or another selection has to set it again afterwards.
  const auto on_a_trip = [](Sim& s) { go_to_target(s, MARS); };
  const auto all_panels_open = [](Sim& s) {
    s.workbench_open = s.workspace_open = s.help_shown = s.menu_open = true;
    s.search_text = "mar";
  };

  // Some rows capture the helpers above by reference, so these must stay declared ahead of the
  // table and live as long as it does.
  const std::vector<Row> rows = {
      // Go to, centre, follow, home.
      {"go to the selection", Command::GoTo, nothing, flying_to(EARTH), "Autopilot: flying to Earth"},
      {"go to without a selection", Command::GoTo, [](Sim& s) { s.selection.reset(); },
       [](const Sim& s) { EXPECT_FALSE(s.autopilot.target); }, "Nothing selected - click an object first"},
      {"centre turns to the selection and keeps up", Command::Centre,
       [](Sim& s) {
         s.selection = MARS;
         s.home_pending = true;
         go_to_target(s, EARTH);
         // Set again because go_to_target has just selected Earth.
         s.selection = MARS;
         s.status.show(BEFORE);
       },
       [](const Sim& s) {
         const Vec3d to_mars = position_delta(target_position(s, MARS)->position, s.camera);
         // Both vectors have length 1, so a dot product of 1 means that the view points straight
         // at Mars.
         EXPECT_NEAR(vdot(vnormalise_or_zero(to_mars), forward_axis(s)), 1.0, 1e-12);
         // A dot product of 0 puts the rotation axis at right angles to the line of sight.
         EXPECT_NEAR(vdot(rotate_axis(s.orientation), vnormalise_or_zero(to_mars)), 0.0, 1e-12);
         EXPECT_FALSE(s.autopilot.target);
         EXPECT_FALSE(s.home_pending);
       },
       BEFORE},
      {"follow off", Command::Follow, nothing,
       [](const Sim& s) {
         // No setup is needed: the sim starts out following Earth, and the command is a switch
         // that turns an active follow off.
         EXPECT_FALSE(s.follow_target);
         EXPECT_FALSE(s.follow_anchor);
       },
       "Follow: off"},
      {"follow the selection", Command::Follow,
       [](Sim& s) {
         // Following has to be off first, or the command would switch it off instead of taking up
         // Mars.
         s.follow_target.reset();
         s.selection = MARS;
         s.pending_zoom = 3.0;
       },
       [](const Sim& s) {
         EXPECT_EQ(s.follow_target, MARS);
         // The anchor is the target's position at this moment, the reference for following its
         // motion from here on.
         EXPECT_EQ(s.follow_anchor, target_position(s, MARS)->position);
         EXPECT_EQ(s.pending_zoom, 0.0);
       },
       "Following Mars"},
      {"follow without a selection", Command::Follow,
       [](Sim& s) {
         s.follow_target.reset();
         s.selection.reset();
       },
       [](const Sim& s) { EXPECT_FALSE(s.follow_target); }, BEFORE},
      {"home flies to Earth", Command::Home,
       [](Sim& s) {
         // Home goes to Earth whatever is selected, so another body is selected first.
         s.selection = MARS;
         s.home_pending = true;
       },
       [](const Sim& s) {
         EXPECT_EQ(s.autopilot.target, EARTH);
         EXPECT_FALSE(s.home_pending);
       },
       "Autopilot: flying to Earth"},

      // Next and previous body.
      {"next from the root star goes to body 1", Command::NextBody,
       [](Sim& s) { s.selection = StarTarget{SUN}; }, flying_to(BodyTarget{SUN, 1}), "Autopilot: flying to Mercury"},
      {"next from Earth", Command::NextBody, nothing, flying_to(MARS), "Autopilot: flying to Mars"},
      {"next on the last body wraps to the star", Command::NextBody,
       [](Sim& s) { s.selection = BodyTarget{SUN, s.system->bodies.size() - 1}; }, flying_to(StarTarget{SUN}),
       "Autopilot: flying to Sun"},
      {"previous without a selection goes to the last body", Command::PreviousBody,
       [](Sim& s) { s.selection.reset(); },
       [](const Sim& s) { EXPECT_EQ(s.autopilot.target, (Target{BodyTarget{SUN, s.system->bodies.size() - 1}})); },
       ""},
      {"previous from Mercury goes to the star", Command::PreviousBody,
       [](Sim& s) { s.selection = BodyTarget{SUN, 1}; }, flying_to(StarTarget{SUN}), "Autopilot: flying to Sun"},
      {"next outside a system", Command::NextBody, [](Sim& s) { s.system.reset(); },
       [](const Sim& s) { EXPECT_FALSE(s.autopilot.target); }, BEFORE},

      // Random star.
      {"random star in an empty set", Command::RandomStar, nothing,
       [](const Sim& s) { EXPECT_FALSE(s.autopilot.target); }, BEFORE},
      {"random star only between 3 and 80 ly", Command::RandomStar,
       [](Sim& s) { set_stars(s, stars_at(s, {0.5, 3.0, 80.0, 200.0, 10.0, 1.0})); },
       [](const Sim& s) { EXPECT_EQ(s.autopilot.target, (Target{StarTarget{(*s.resolved_stars)[4].id}})); }, ""},
      {"random star with none in range", Command::RandomStar,
       [](Sim& s) { set_stars(s, stars_at(s, {0.5, 3.0, 80.0})); },
       [](const Sim& s) { EXPECT_FALSE(s.autopilot.target); }, BEFORE},

      // Back.
      {"back closes the search window first", Command::Back, all_panels_open,
       [](const Sim& s) {
         // These rows trace the order search, workbench, workspace, help. One press closes just
         // the first of them that is open, so the rest are checked to be still open.
         EXPECT_FALSE(s.search_text);
         EXPECT_TRUE(s.workbench_open && s.workspace_open && s.help_shown && s.menu_open);
       },
       BEFORE},
      {"back closes the workbench next", Command::Back,
       [&](Sim& s) {
         all_panels_open(s);
         s.search_text.reset();
       },
       [](const Sim& s) { EXPECT_TRUE(!s.workbench_open && s.workspace_open && s.help_shown && s.menu_open); },
       BEFORE},
      {"back closes the workspace next", Command::Back,
       [](Sim& s) { s.workspace_open = s.help_shown = true; },
       [](const Sim& s) { EXPECT_TRUE(!s.workspace_open && s.help_shown && !s.menu_open); }, BEFORE},
      {"back closes the help next", Command::Back, [](Sim& s) { s.help_shown = true; },
       [](const Sim& s) { EXPECT_TRUE(!s.help_shown && !s.menu_open); }, BEFORE},
      {"back stops a playback", Command::Back,
       [&](Sim& s) {
         playing(s);
         s.playback.video_folder = "frames";
         s.video_frame_path = "frames/frame_00001.png";
         // A tour under way next to the playback shows that one press ends the playback alone.
         s.tour.phase = TourPhase::Flying;
       },
       [](const Sim& s) {
         EXPECT_EQ(s.playback.mode, PlaybackMode::Idle);
         EXPECT_TRUE(s.playback.video_folder.empty());
         EXPECT_FALSE(s.video_frame_path);
         EXPECT_EQ(s.tour.phase, TourPhase::Flying);
       },
       "Playback stopped"},
      {"back stops a tour and its trip", Command::Back,
       [&](Sim& s) {
         on_a_trip(s);
         s.tour.phase = TourPhase::Dwelling;
       },
       [](const Sim& s) {
         // The tour and the trip it was making end on the same press, and that press must not open
         // the menu as well.
         EXPECT_EQ(s.tour.phase, TourPhase::None);
         EXPECT_FALSE(s.autopilot.target);
         EXPECT_FALSE(s.menu_open);
       },
       "Tour stopped"},
      {"back opens the menu", Command::Back, nothing, [](const Sim& s) { EXPECT_TRUE(s.menu_open); }, BEFORE},
      {"back closes the menu", Command::Back, [](Sim& s) { s.menu_open = true; },
       [](const Sim& s) { EXPECT_FALSE(s.menu_open); }, BEFORE},
      {"back stops a trip and leaves the menu closed", Command::Back,
       [&](Sim& s) {
         on_a_trip(s);
         // A pending flight home counts as part of the trip and must go with it, or the sim could
         // set off again after the stop.
         s.home_pending = true;
         s.status.show(BEFORE);
       },
       [](const Sim& s) {
         EXPECT_FALSE(s.autopilot.target);
         EXPECT_FALSE(s.home_pending);
         EXPECT_FALSE(s.menu_open);
       },
       BEFORE},

      // Time.
      {"pause", Command::Pause, nothing, [](const Sim& s) { EXPECT_TRUE(s.paused); }, "Time paused"},
      {"resume", Command::Pause, [](Sim& s) { s.paused = true; }, [](const Sim& s) { EXPECT_FALSE(s.paused); },
       "Time running"},
      {"faster from 1", Command::Faster, rate(1.0), rate_is(10.0), "Time rate x10"},
      {"faster at the top stays", Command::Faster, rate(1e7), rate_is(1e7), "Time rate x10000000"},
      {"faster from a rate off the ladder", Command::Faster, rate(2.5), rate_is(10.0), "Time rate x10"},
      {"faster in reverse", Command::Faster, rate(-1000.0), rate_is(-100.0), "Time rate x-100"},
      {"slower from 1 reverses with no stop at 0", Command::Slower, rate(1.0), rate_is(-1.0), "Time rate x-1"},
      {"slower at the bottom stays", Command::Slower, rate(-1e6), rate_is(-1e6), "Time rate x-1000000"},
      {"slower from a rate off the ladder", Command::Slower, rate(2.5), rate_is(-1.0), "Time rate x-1"},
      {"real time", Command::RealTime, rate(1e5), rate_is(1.0), "Real-time rate"},
      {"now", Command::Now,
       [&](Sim& s) {
         s.time = 0.0;
         // Calls the function that rate returns, which sets the rate and pauses the clock.
         rate(1e3)(s);
       },
       [&](const Sim& s) {
         // The real clock moves on between the command and this line, hence the 5 s of tolerance.
         EXPECT_NEAR(s.time, platform::unix_time_now() - J2000_UNIX_S, 5.0);
         rate_is(1.0)(s);
       },
       "Time set to now"},

      // Look settings, with the autosave.
      {"exposure up", Command::ExposureUp, exposure(0.0), exposure_is(0.5), "Exposure +0.5 EV"},
      {"exposure up stops at 8", Command::ExposureUp, exposure(7.8), exposure_is(8.0), "Exposure +8.0 EV"},
      {"exposure down", Command::ExposureDown, exposure(0.0), exposure_is(-0.5), "Exposure -0.5 EV"},
      {"exposure down stops at -8", Command::ExposureDown, exposure(-7.9), exposure_is(-8.0), "Exposure -8.0 EV"},
      {"exposure down to a hair below zero", Command::ExposureDown, exposure(0.46), exposure_is(-0.04),
       "Exposure +0.0 EV"},
      {"brighter stars", Command::BrighterStars, brightness(1.0), brightness_is(1.4), "Star brightness x1.40"},
      {"brighter stars stop at 20", Command::BrighterStars, brightness(15.0), brightness_is(20.0),
       "Star brightness x20.00"},
      {"fainter stars", Command::FainterStars, brightness(1.4), brightness_is(1.0), "Star brightness x1.00"},
      {"fainter stars stop at 0.02", Command::FainterStars, brightness(0.025), brightness_is(0.02),
       "Star brightness x0.02"},
      {"orbits hidden", Command::Orbits, nothing, switched(&Settings::orbits, false), "Orbits hidden"},
      {"orbits shown", Command::Orbits, switch_off(&Settings::orbits), switched(&Settings::orbits, true),
       "Orbits shown"},
      {"labels hidden", Command::Labels, nothing, switched(&Settings::labels, false), "Labels hidden"},
      {"labels shown", Command::Labels, switch_off(&Settings::labels), switched(&Settings::labels, true),
       "Labels shown"},
      {"frame rate hidden", Command::FrameRate, nothing, switched(&Settings::show_fps, false), "Frame rate hidden"},
      {"frame rate shown", Command::FrameRate, switch_off(&Settings::show_fps), switched(&Settings::show_fps, true),
       "Frame rate shown"},
      {"fullscreen off", Command::Fullscreen, nothing, switched(&Settings::fullscreen, false), BEFORE},
      {"fullscreen on", Command::Fullscreen, switch_off(&Settings::fullscreen), switched(&Settings::fullscreen, true),
       BEFORE},

      // Panels.
      {"help", Command::Help, nothing, [](const Sim& s) { EXPECT_TRUE(s.help_shown); }, BEFORE},
      {"HUD", Command::Hud, nothing, [](const Sim& s) { EXPECT_FALSE(s.hud_shown); }, BEFORE},
      {"menu closes the other panels and opens", Command::Menu, all_panels_open,
       [](const Sim& s) {
         // The setup left the menu open, so the command closes it along with the search, workbench
         // and workspace. Help is not among the panels it closes.
         EXPECT_FALSE(s.workbench_open || s.workspace_open || s.search_text || s.menu_open);
         EXPECT_TRUE(s.help_shown);
       },
       BEFORE},
      {"search opens empty and runs", Command::Search,
       [](Sim& s) {
         s.menu_open = s.workbench_open = s.workspace_open = true;
         search_runs = 0;
       },
       [](const Sim& s) {
         // The text is optional: no value means that the window is closed, while an empty string
         // means open with nothing typed yet.
         EXPECT_EQ(s.search_text, "");
         EXPECT_FALSE(s.menu_open || s.workbench_open || s.workspace_open);
         EXPECT_EQ(search_runs, 1);
       },
       BEFORE},
      {"atmosphere calls the workspace", Command::Atmosphere, [](Sim&) { workspace_calls = 0; },
       [](const Sim& s) {
         EXPECT_EQ(workspace_calls, 1);
         EXPECT_TRUE(s.workspace_open);
       },
       BEFORE},
      {"atmosphere without a workspace to call", Command::Atmosphere, [](Sim& s) { s.ui_layer = {}; },
       [](const Sim& s) { EXPECT_FALSE(s.workspace_open); }, BEFORE},
      {"science opens the workbench over the others", Command::Science,
       [&](Sim& s) {
         all_panels_open(s);
         // Just the workbench starts closed, so the command opens it, closes the other panels and
         // asks the layer for one fresh snapshot.
         s.workbench_open = false;
         snapshot_refreshes = 0;
       },
       [](const Sim& s) {
         EXPECT_TRUE(s.workbench_open);
         EXPECT_FALSE(s.search_text || s.menu_open || s.workspace_open || s.help_shown);
         EXPECT_EQ(snapshot_refreshes, 1);
       },
       BEFORE},
      {"science closes only the workbench", Command::Science,
       [&](Sim& s) {
         all_panels_open(s);
         snapshot_refreshes = 0;
       },
       [](const Sim& s) {
         // Closing is not the reverse of opening: the other panels stay as they are and no
         // snapshot is asked for.
         EXPECT_FALSE(s.workbench_open);
         EXPECT_TRUE(s.search_text && s.menu_open && s.workspace_open && s.help_shown);
         EXPECT_EQ(snapshot_refreshes, 0);
       },
       BEFORE},

      // Bookmark, screenshot, deselect.
      {"bookmark", Command::Bookmark, nothing, [](const Sim& s) { EXPECT_EQ(s.bookmarks.size(), 1u); },
       "Bookmarked: Earth - 2026-03-05"},
      {"screenshot", Command::Screenshot, nothing, [](const Sim& s) { EXPECT_TRUE(s.screenshot_requested); },
       BEFORE},
      {"deselect", Command::Deselect,
       [&](Sim& s) {
         on_a_trip(s);
         s.follow_anchor = s.camera;
         // Every kind of motion is set up at once (trip, follow, flight home, zoom), since losing
         // the selection has to end them together.
         s.follow_target = MARS;
         s.home_pending = true;
         s.pending_zoom = 2.0;
         s.status.show(BEFORE);
       },
       [](const Sim& s) {
         EXPECT_FALSE(s.selection || s.follow_target || s.follow_anchor || s.autopilot.target || s.home_pending);
         EXPECT_EQ(s.pending_zoom, 0.0);
       },
       BEFORE},

      // Pick: the object under the pointer (the table's pointer is the top-left corner).
      {"pick", Command::Pick,
       [](Sim& s) {
         // The ray through the top-left corner of the view, at depth 1: up by the tangent of half
         // the field of view, left by that times the 1280:720 aspect ratio.
         const Vec3d corner = quat_rotate(s.orientation, {-std::tan(s.fov / 2.0) * 1280.0 / 720.0,
                                                          std::tan(s.fov / 2.0), -1.0});
         s.camera = target_position(s, MARS)->position;
         // Starting at Mars, the camera backs off 1e9 m along that ray. Mars then appears right
         // under the pointer in the corner.
         add_metres(s.camera, vscale(vnormalise_or_zero(corner), -1e9));
       },
       [](const Sim& s) { EXPECT_EQ(s.selection, MARS); }, BEFORE},

      // Flight path.
      {"record", Command::Record,
       [&](Sim& s) {
         playing(s);
         // Five old samples and a part-run timer show that a new recording starts afresh: the old
         // path is dropped, the current view is stored at once as the first sample, and the timer
         // returns to 0.
         s.flight_path.assign(5, FlightSample{});
         s.flight_sample_timer = 0.02;
       },
       [](const Sim& s) {
         EXPECT_TRUE(s.recording);
         EXPECT_EQ(s.playback.mode, PlaybackMode::Idle);
         ASSERT_EQ(s.flight_path.size(), 1u);
         EXPECT_EQ(s.flight_path[0].camera, s.camera);
         EXPECT_EQ(s.flight_path[0].orientation, s.orientation);
         EXPECT_EQ(s.flight_path[0].time, s.time);
         EXPECT_EQ(s.flight_sample_timer, 0.0);
       },
       "Recording flight path - fly around, then press F7 again to stop"},
      {"stop recording at 2.97 s", Command::Record, samples(90),
       [](const Sim& s) {
         EXPECT_FALSE(s.recording);
         EXPECT_FALSE(is_achievement_unlocked(s.achievements, "DIRECTOR"));
       },
       "Flight path recorded (3 s) - F8 plays it, Ctrl+F8 saves video frames"},
      // The achievement shows beside the message: it does not hide it.
      {"stop recording at 3 s", Command::Record, samples(91),
       [](const Sim& s) {
         EXPECT_TRUE(is_achievement_unlocked(s.achievements, "DIRECTOR"));
         ASSERT_EQ(s.status.announcements.size(), 1u);
         EXPECT_EQ(s.status.announcements[0].text, "Achievement unlocked: Director");
       },
       "Flight path recorded (3 s) - F8 plays it, Ctrl+F8 saves video frames"},
      {"play with one sample stops the recording", Command::Play, samples(1),
       [](const Sim& s) {
         // The recording ends before the path is judged, so it is off even though one sample is
         // too few to play.
         EXPECT_FALSE(s.recording);
         EXPECT_EQ(s.playback.mode, PlaybackMode::Idle);
       },
       "No flight path yet - press F7 to record one"},
      {"play", Command::Play,
       [&](Sim& s) {
         samples(2)(s);
         on_a_trip(s);
         s.tour.phase = TourPhase::Flying;
         // A position left by an earlier playback; playing has to start again from 0.
         s.playback.time = 4.0;
         s.status.show(BEFORE);
       },
       [](const Sim& s) {
         EXPECT_FALSE(s.recording);
         EXPECT_EQ(s.playback.mode, PlaybackMode::Playing);
         EXPECT_EQ(s.playback.time, 0.0);
         EXPECT_EQ(s.playback.frame, 0u);
         // Playback moves the camera itself, so the autopilot and the follow that the sim starts
         // with both have to let go.
         EXPECT_FALSE(s.autopilot.target || s.follow_target);
         EXPECT_EQ(s.tour.phase, TourPhase::None);
       },
       "Playing flight path - Esc stops"},
      {"play and save video frames", Command::PlayAndSave, samples(2),
       [&](const Sim& s) {
         EXPECT_EQ(s.playback.mode, PlaybackMode::SavingVideo);
         EXPECT_EQ(s.playback.video_folder.parent_path(), pictures);
         EXPECT_TRUE(s.playback.video_folder.filename().string().starts_with("flight-"));
         // The folder exists as soon as the command returns, before any frame is saved.
         EXPECT_TRUE(std::filesystem::is_directory(s.playback.video_folder));
         EXPECT_EQ(*s.status.text, "Saving video frames to " + s.playback.video_folder.string());
       },
       ""},
      {"play and save without a folder", Command::PlayAndSave,
       [&](Sim& s) {
         samples(2)(s);
         // The home folder is shared by the rows, and the row above has created this directory. A
         // plain file in its place makes creating the folder fail. The file stays there, so a row
         // that saves video has to come before this one.
         std::filesystem::remove_all(pictures);
         test::write_text(pictures, "a file where the folder goes");
       },
       [](const Sim& s) {
         EXPECT_EQ(s.playback.mode, PlaybackMode::Idle);
         EXPECT_FALSE(s.recording) << "the recording stopped before";
         EXPECT_TRUE(s.follow_target) << "nothing else changes";
         EXPECT_EQ(s.status.text->rfind("Cannot create the video folder: ", 0), 0u);
       },
       ""},
  };

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new sim for each row, so what one command changes cannot reach the next row.
    SimFixture f;
    f.frame();
    // Set after the frame, because a frame update replaces the sim's layer with the one passed to
    // it.
    f.sim.ui_layer = counting_layer();
    f.sim.status.show(BEFORE);
    row.setup(f.sim);
    handle_command_key(f.sim, row.command, false, {});
    // A save the command asked for ends, as the next frames would see it.
    f.sim.settings_saves.wait();
    // The wait lets the save finish, and this call brings its result into the sim. Without it the
    // bookmark row would not yet find its "Bookmarked" message.
    take_settings_saves(f.sim);
    row.check(f.sim);
    if (!row.status.empty()) {
      EXPECT_EQ(f.sim.status.text, row.status);
    }
  }
}

// The two Esc sequences that close one thing at a time.
// A clock set before 1970 reads 0, which is J2000 itself, not 1970.
TEST(Commands, NowWithAClockBefore1970IsJ2000) {
  SimFixture f;
  // Any value other than 0 would do; it shows that the command really sets the time.
  f.sim.time = 5e8;
  {
    // One day before 1970. Without the floor the result would be about -9.47e8, the distance from
    // J2000 back to that day. The inner block puts the clock back before the check.
    test::WallClockAt before_1970({-86400, 0});
    handle_command_key(f.sim, Command::Now, false, {});
  }
  EXPECT_EQ(f.sim.time, 0.0);
}

TEST(Commands, EscapeClosesOneThingAtATime) {
  SimFixture f;
  // An open search window with no text still counts as open, so the first press closes it and
  // leaves the menu for the second.
  f.sim.search_text = "";
  f.sim.menu_open = true;
  handle_command_key(f.sim, Command::Back, false, {});
  EXPECT_FALSE(f.sim.search_text);
  EXPECT_TRUE(f.sim.menu_open);
  handle_command_key(f.sim, Command::Back, false, {});
  EXPECT_FALSE(f.sim.menu_open);

  go_to_target(f.sim, MARS);
  handle_command_key(f.sim, Command::Back, false, {});
  EXPECT_FALSE(f.sim.autopilot.target);
  EXPECT_FALSE(f.sim.menu_open);
  // With the trip stopped and nothing else open, the same key now opens the menu.
  handle_command_key(f.sim, Command::Back, false, {});
  EXPECT_TRUE(f.sim.menu_open);
}

// The frame update hands its interface layer to the commands that follow.
TEST(Commands, TheFrameUpdateKeepsTheInterfaceLayer) {
  SimFixture f;
  search_runs = 0;
  f.frame({}, 1.0 / 60.0, counting_layer());
  // The test does not set the layer on the sim itself, so a count of 1 proves that the frame
  // stored it.
  handle_command_key(f.sim, Command::Search, false, {});
  EXPECT_EQ(search_runs, 1);
}

}  // namespace
}  // namespace orvessa
