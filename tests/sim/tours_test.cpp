// Guided tours flown in 0.1 s frames: every stop's trip and caption with its
// timing, a stop that finds nothing, a trip the user cuts short, a dwell
// shorter than the caption, the end of a tour and Esc.
#include "sim/tours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "astro/universe_guard.h"
#include "data/dso.h"
#include "astro/object_identity.h"
#include "sim/commands.h"
#include "sim/search_query.h"
#include "sim/ui_actions.h"
#include "sim_fixture.h"
#include "support/pack_builder.h"
#include "support/test_support.h"

namespace orvessa {
namespace {

using test::SimFixture;

constexpr double DT = 0.1;  // the longest frame the redraw driver hands over

// A message as it appeared on the status line.
struct Shown {
  double at = 0.0;  // s since the tour started, at the end of the frame that showed it
  std::string text;
  double seconds = 0.0;  // how long it is to stay
};

struct TourRun {
  std::vector<Shown> shown;
  double seconds = 0.0;  // until the tour ended
};

// Frames of DT until the tour ends (or `limit` seconds), noting every message
// the status line took; `frame` runs one frame.
template <class Frame>
TourRun run_tour(SimFixture& f, Frame frame, double limit = 900.0) {
  TourRun run;
  int n = 0;
  while (f.sim.tour.phase != TourPhase::None && n * DT < limit) {
    const std::optional<std::string> before = f.sim.status.text;
    const double left = f.sim.status.seconds_left;
    frame();
    ++n;
    const StatusMessage& s = f.sim.status;
    if (s.text && (s.text != before || s.seconds_left > left)) run.shown.push_back({n * DT, *s.text, s.seconds_left});
  }
  run.seconds = n * DT;
  return run;
}

TourRun run_tour(SimFixture& f, double limit = 900.0) {
  return run_tour(f, [&] { f.frame({}, DT); }, limit);
}

bool is_caption(const Tour& tour, const std::string& text) {
  for (const TourStep& s : tour.steps)
    if (s.caption == text) return true;
  return false;
}

// The trips and captions of a run, in order, without the other messages.
std::vector<Shown> trips_and_captions(const Tour& tour, const TourRun& run) {
  std::vector<Shown> out;
  for (const Shown& s : run.shown)
    if (s.text.starts_with("Autopilot: flying to ") || is_caption(tour, s.text)) out.push_back(s);
  return out;
}

// A per-user folder of the test's own and no catalogue stars or exoplanets,
// whatever an earlier test in this process stored; the slots come back after.
struct Home {
  test::TempDir dir;
  test::ScopedEnv appdata{"APPDATA", dir.path().string()};
  test::UniverseGuard universe;
  Home() {
    STAR_CATALOGUE.clear();
    EXOPLANET_CATALOGUE.clear();
  }
};

// Every stop of `expected` (indices into the tour) must show "Autopilot:
// flying to {name}", then its caption for max(dwell, 3) s on arrival, and the
// next trip must start when the dwell has run out (`extra` seconds later
// where skipped stops lie between).
void expect_stops(const Tour& tour, const TourRun& run, const std::vector<std::pair<size_t, std::string>>& expected,
                  const std::vector<double>& extra) {
  const std::vector<Shown> seen = trips_and_captions(tour, run);
  ASSERT_EQ(seen.size(), 2 * expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const TourStep& step = tour.steps[expected[i].first];
    const Shown& trip = seen[2 * i];
    const Shown& caption = seen[2 * i + 1];
    EXPECT_EQ(trip.text, "Autopilot: flying to " + expected[i].second);
    EXPECT_EQ(caption.text, step.caption);
    EXPECT_EQ(caption.seconds, std::max(step.dwell, 3.0)) << step.query;
    // A trip takes 2 to 14 s at the default speed.
    EXPECT_GE(caption.at - trip.at, 2.0 - 1e-9) << step.query;
    EXPECT_LE(caption.at - trip.at, 14.0 + DT + 1e-9) << step.query;
    // The dwell counts down from the frame after the caption; the next step
    // starts one frame after it ran out.
    const double next = i + 1 < expected.size() ? seen[2 * i + 2].at : run.seconds;
    const double wanted = step.dwell + DT + (i + 1 < expected.size() ? extra[i] : 0.0);
    EXPECT_NEAR(next - caption.at, wanted, DT + 1e-9) << step.query;
  }
}

TEST(Tours, TheGrandTourFliesToEveryStopAndCaptionsEachOnArrival) {
  const Home home;
  SimFixture f;
  f.sim.achievements = {};
  const UiAction start{UiAction::StartTour, 0};
  apply_ui_actions(f.sim, std::span(&start, 1));
  EXPECT_EQ(f.sim.status.text, "Guided tour: Grand tour of the Solar System - Esc stops it");
  EXPECT_EQ(f.sim.status.seconds_left, 5.0);

  const TourRun run = run_tour(f);
  const Tour& tour = TOURS[0];
  std::vector<std::pair<size_t, std::string>> stops;
  for (size_t i = 0; i < tour.steps.size(); ++i) stops.push_back({i, std::string(tour.steps[i].query)});
  // The last stop's dwell ends the tour one frame after it ran out.
  expect_stops(tour, run, stops, std::vector<double>(stops.size(), 0.0));

  EXPECT_EQ(f.sim.tour.phase, TourPhase::None);
  // "Tour finished" shows, and the new achievement's announcement beside it.
  EXPECT_EQ(f.sim.status.text, "Tour finished: Grand tour of the Solar System");
  ASSERT_FALSE(f.sim.status.announcements.empty());
  EXPECT_EQ(f.sim.status.announcements.back().text, "Achievement unlocked: Tour Guide");
  EXPECT_EQ(f.sim.status.announcements.back().seconds_left, 5.0);
  EXPECT_TRUE(is_achievement_unlocked(f.sim.achievements, "TOUR_GUIDE"));
}

TEST(Tours, AStopThatFindsNothingIsSkippedWithoutItsCaption) {
  const Home home;
  const std::shared_ptr<const DsoCatalogue> saved = DSO_CATALOGUE.get();
  DSO_CATALOGUE.clear();  // no deep-sky catalogue: the Orion Nebula cannot be found
  SimFixture f;
  start_tour(f.sim, 1);
  const TourRun run = run_tour(f);
  DSO_CATALOGUE.store(saved);

  const Tour& tour = TOURS[1];
  ASSERT_EQ(tour.steps[4].query, "Orion Nebula");
  // The skipped stop starts one frame after Betelgeuse's dwell and waits no
  // time, so the next trip comes two frames later than otherwise.
  expect_stops(tour, run,
               {{0, "Earth"},
                {1, "Alpha Centauri A"},
                {2, "Sirius A"},
                {3, "Betelgeuse"},
                {5, "Cygnus X-1"},
                {6, "Sagittarius A*"}},
               {0.0, 0.0, 0.0, 2 * DT, 0.0});
}

// The journey to the galaxy's heart earns an achievement at most stops while
// the status line is never free (each trip's message, then the stop's
// caption). Each is on screen from the frame that earns it, for its 5 s,
// beside the captions, which all still show in full.
TEST(Tours, EveryAchievementOfATourShowsFromTheFrameThatEarnsIt) {
  const Home home;
  const std::shared_ptr<const DsoCatalogue> saved = DSO_CATALOGUE.get();
  Result<DsoCatalogue> dso = decode_dso_catalogue(test::named_sky_pack().dso_json);  // the Orion Nebula
  ASSERT_TRUE(dso.ok());
  DSO_CATALOGUE.store(std::make_shared<const DsoCatalogue>(std::move(*dso)));
  SimFixture f;
  f.sim.achievements = {};
  start_tour(f.sim, 1);
  std::set<std::string, std::less<>> unlocked;
  std::vector<std::string> announced;
  const TourRun run = run_tour(f, [&] {
    f.frame({}, DT);
    for (const std::string& id : f.sim.achievements.unlocked) {
      if (!unlocked.insert(id).second) continue;
      const auto row = std::find_if(ACHIEVEMENTS.begin(), ACHIEVEMENTS.end(), [&](const auto& r) { return r.id == id; });
      ASSERT_NE(row, ACHIEVEMENTS.end());
      const std::string text = "Achievement unlocked: " + std::string(row->title);
      const std::vector<StatusMessage::Announcement>& on = f.sim.status.announcements;
      const auto it = std::find_if(on.begin(), on.end(), [&](const auto& a) { return a.text == text; });
      ASSERT_NE(it, on.end()) << text << " not on screen when earned";
      EXPECT_EQ(it->seconds_left, 5.0) << text;
      announced.push_back(text);
    }
  });
  DSO_CATALOGUE.store(saved);
  const std::vector<std::string> expected = {
      "Achievement unlocked: Liftoff",           "Achievement unlocked: Nearest Neighbour",
      "Achievement unlocked: Deep-Sky Explorer", "Achievement unlocked: Event Horizon",
      "Achievement unlocked: Heart of the Galaxy", "Achievement unlocked: Tour Guide"};
  std::vector<std::string> sorted = announced, want = expected;
  std::sort(sorted.begin(), sorted.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(sorted, want);
  expect_stops(TOURS[1], run,
               {{0, "Earth"},
                {1, "Alpha Centauri A"},
                {2, "Sirius A"},
                {3, "Betelgeuse"},
                {4, "Orion Nebula"},
                {5, "Cygnus X-1"},
                {6, "Sagittarius A*"}},
               std::vector<double>(7, 0.0));
}

TEST(Tours, WithTheGuideEarnedTheEndSaysTheTourFinished) {
  const Home home;
  SimFixture f;
  f.sim.achievements = parse_achievements("A:TOUR_GUIDE\n");
  start_tour(f.sim, 0);
  f.sim.tour.step = TOURS[0].steps.size();  // past the last stop
  f.frame({}, DT);
  EXPECT_EQ(f.sim.tour.phase, TourPhase::None);
  EXPECT_EQ(f.sim.status.text, "Tour finished: Grand tour of the Solar System");
  EXPECT_EQ(f.sim.status.seconds_left, 5.0);
}

TEST(Tours, ATripTheUserCutsShortCountsAsAnArrival) {
  const Home home;
  SimFixture f;
  start_tour(f.sim, 0);
  for (int i = 0; i < 5; ++i) f.frame({}, DT);
  ASSERT_TRUE(f.sim.autopilot.target) << "on the way to the Sun";
  FrameInput thrust;
  thrust.forward = 1.0;
  f.frame(thrust, DT);
  EXPECT_FALSE(f.sim.autopilot.target);
  EXPECT_EQ(f.sim.status.text, TOURS[0].steps[0].caption);
  EXPECT_EQ(f.sim.status.seconds_left, 8.0);
  EXPECT_EQ(f.sim.tour.phase, TourPhase::Dwelling);
  EXPECT_EQ(f.sim.tour.step, 0u);
}

// A tour of the test's own: the real ones all dwell longer than a caption
// shows. The frame update steps the real table, so the tour is held back
// during the frame and stepped with this table at its end, where it sees
// what the real step would: nothing after that step touches the tour.
constexpr TourStep SHORT_STEPS[] = {
    {"Mars", "Mars for two seconds.", 2},
    {"No such object anywhere", "Never shown.", 9},
    {"No such object anywhere", "Never shown.", 9},
    {"No such object anywhere", "Never shown.", 9},
    {"No such object anywhere", "Never shown.", 9},
    {"No such object anywhere", "Never shown.", 9},
    {"No such object anywhere", "Never shown.", 9},
    {"No such object anywhere", "Never shown.", 9},
};
constexpr Tour SHORT_TOURS[] = {{"Short", "Two seconds at Mars.", SHORT_STEPS}};

TEST(Tours, ATwoSecondDwellMovesOnAfterTwoSecondsWhileItsCaptionStaysThree) {
  const Home home;
  SimFixture f;
  // So that the end says so, and no announcement waits for the caption to end.
  f.sim.achievements = parse_achievements("A:TOUR_GUIDE\nA:FIRST_FLIGHT\n");
  start_tour(f.sim, 0, SHORT_TOURS);
  EXPECT_EQ(f.sim.status.text, "Guided tour: Short - Esc stops it");
  const auto frame = [&] {
    const TourState held = f.sim.tour;
    f.sim.tour.phase = TourPhase::None;
    f.frame({}, DT);
    f.sim.tour = held;
    tour_step(f.sim, DT, SHORT_TOURS);
  };
  const std::string caption = "Mars for two seconds.";
  int n = 0;
  while (f.sim.status.text != caption && n++ < 200) frame();
  ASSERT_EQ(f.sim.status.text, caption);
  EXPECT_EQ(f.sim.status.seconds_left, 3.0);

  std::optional<int> moved_on, caption_gone, finished;  // frames after the caption
  for (int i = 1; i <= 60; ++i) {
    frame();
    if (!moved_on && f.sim.tour.step > 0) moved_on = i;
    if (!caption_gone && f.sim.status.text != caption) caption_gone = i;
    if (!finished && f.sim.tour.phase == TourPhase::None) finished = i;
    if (f.sim.status.text && *f.sim.status.text != caption) {
      EXPECT_EQ(f.sim.status.text, "Tour finished: Short") << "the stops that find nothing show nothing";
    }
  }
  ASSERT_TRUE(moved_on && caption_gone && finished);
  EXPECT_NEAR(*moved_on * DT, 2.0, DT + 1e-9);
  EXPECT_NEAR(*caption_gone * DT, 3.0, DT + 1e-9);
  // Seven stops that find nothing, two frames each, then the end.
  EXPECT_EQ(*finished, *moved_on + 7 * 2 + 1);
}

// A stop whose object the search finds but the autopilot cannot reach (a
// generated star whose record cannot be looked up: the set came without its
// index) waits at most 2 s instead of its dwell, and shows no caption.
TEST(Tours, AStopFoundButNotReachedMovesOnAfterTwoSeconds) {
  const Home home;
  SimFixture f;
  const StarRecord star = test::star_at(vadd(cell_pos_to_light_years(f.sim.camera), {0.0, 0.0, 3.0}), 4);
  f.sim.resolved_stars = std::make_shared<const StarList>(StarList{star});
  const std::string name = object_display_name(star);
  ASSERT_EQ(search_objects(name, &*f.sim.system, *f.sim.resolved_stars, 1).size(), 1u) << name;
  const TourStep steps[] = {{name, "Never shown.", 9.0}};
  const Tour tours[] = {{"Out of reach", "One stop the autopilot cannot reach.", steps}};
  start_tour(f.sim, 0, tours);
  tour_step(f.sim, DT, tours);
  EXPECT_FALSE(f.sim.autopilot.target);
  EXPECT_EQ(f.sim.status.text, "Target not reachable");
  EXPECT_EQ(f.sim.tour.phase, TourPhase::Dwelling);
  EXPECT_EQ(f.sim.tour.dwell_left, 2.0);
  int frames = 0;
  while (f.sim.tour.step == 0 && frames < 200) {
    tour_step(f.sim, DT, tours);
    ++frames;
    EXPECT_NE(f.sim.status.text, "Never shown.");
  }
  EXPECT_NEAR(frames * DT, 2.0, DT + 1e-9);
}

TEST(Tours, EscEndsTheTourAndItsTrip) {
  const Home home;
  SimFixture f;
  start_tour(f.sim, 0);
  for (int i = 0; i < 3; ++i) f.frame({}, DT);
  ASSERT_TRUE(f.sim.autopilot.target);
  handle_command_key(f.sim, Command::Back, false, {0.0, 0.0});
  EXPECT_EQ(f.sim.tour.phase, TourPhase::None);
  EXPECT_FALSE(f.sim.autopilot.target);
  EXPECT_EQ(f.sim.status.text, "Tour stopped");
  for (int i = 0; i < 20; ++i) f.frame({}, DT);
  EXPECT_FALSE(f.sim.autopilot.target) << "no later stop starts";
  EXPECT_EQ(f.sim.status.text, "Tour stopped");
}

}  // namespace
}  // namespace orvessa
