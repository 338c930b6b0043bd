// What each autopilot arrival unlocks, the count towards the grand tour and
// its file lines, and leaving the galaxy on every 30th frame.
#include "sim/achievement_triggers.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "astro/builtin_stars.h"
#include "data/catalogue_state.h"
#include "data/dso.h"
#include "data/star_catalogue.h"
#include "sim_fixture.h"
#include "support/pack_builder.h"
#include "support/test_support.h"

namespace orvessa {
namespace {

using test::builtin_row;
using test::SimFixture;

// The builtin row that the tests use as host of the loaded solar system.
const ObjectId SUN = ObjectId::builtin(0);
constexpr std::string_view EARLIER = "(earlier message)";

// Finds the index by name, so the tests do not depend on the order of the bodies. A missing name
// records a failure and still returns body 0, because ADD_FAILURE does not leave the function.
Target sun_body(const Sim& sim, std::string_view name) {
  for (size_t i = 0; i < sim.system->bodies.size(); ++i)
    if (sim.system->bodies[i].name == name) return BodyTarget{SUN, i};
  ADD_FAILURE() << "no body " << name;
  return BodyTarget{SUN, 0};
}

// A copy of the active system under another host: a planet of another star.
Target planet_of(Sim& sim, const ObjectId& host) {
  // Only the host id changes; the bodies stay those already loaded, so index 3 still names one of
  // them. This alters the Sim passed in, which is why each row below builds its own.
  sim.system->host = host;
  return BodyTarget{host, 3};
}

// The std::less<> comparator is part of the set's type and has to match that of the sets in
// Achievements, or the two could not be compared.
std::set<std::string, std::less<>> ids(std::initializer_list<std::string_view> list) {
  return {list.begin(), list.end()};
}

// Points APPDATA at a temporary folder, so the achievements file written on arrival lands there.
// dir must be declared first, since appdata reads its path while being built.
struct Home {
  test::TempDir dir;
  test::ScopedEnv appdata{"APPDATA", dir.path().string()};
};

// The status line and the announcements on screen beside it, the earliest first.
std::vector<std::string> messages(const StatusMessage& status) {
  std::vector<std::string> out;
  if (status.text) out.push_back(*status.text);
  for (const StatusMessage::Announcement& a : status.announcements) out.push_back(a.text);
  return out;
}

TEST(AchievementTriggers, WhatEachArrivalUnlocksAndShows) {
  const Home home;
  // Both catalogues are shared by the whole process, so the current ones are held here and stored
  // back after the loop for the tests that follow.
  const std::shared_ptr<const DsoCatalogue> saved_dso = DSO_CATALOGUE.get();
  const std::shared_ptr<const StarCatalogue> saved_stars = STAR_CATALOGUE.get();
  auto dso = std::make_shared<DsoCatalogue>();
  // One object is enough, as the deep-sky row targets index 0.
  dso->objects.resize(1);
  dso->objects[0].names = {"Orion Nebula"};
  DSO_CATALOGUE.store(dso);
  // Alpha Centauri A as a real catalogue names it: "Rigil Kentaurus".
  const test::PackContents pack = test::named_sky_pack();
  Result<StarCatalogue> named = decode_star_catalogue(test::encode_stars(pack.stars), test::encode_names(pack.names));
  ASSERT_TRUE(named.ok());
  STAR_CATALOGUE.store(std::make_shared<const StarCatalogue>(std::move(*named)));

  struct Row {
    std::string name;
    // A function and not a ready target, because the lookup needs the row's own Sim, which does
    // not exist until the loop runs.
    std::function<Target(Sim&)> target;
    std::set<std::string, std::less<>> unlocked;  // afterwards, starting from none
    std::vector<std::string> shown;               // what the line shows, one after the other
  };
  // The name is captured as a view, which is fine for the string literals passed here; a temporary
  // string would be gone before the loop calls the function.
  const auto body = [](std::string_view name) { return [name](Sim& s) { return sun_body(s, name); }; };
  const auto star = [](std::string_view name) {
    return [name](Sim&) -> Target { return StarTarget{ObjectId::builtin(builtin_row(name))}; };
  };
  // Each arrival's announcements show beside the message shown before it.
  const auto after = [](std::initializer_list<std::string_view> titles) {
    // Every row starts with nothing unlocked, so the first flight is announced each time, ahead of
    // the titles given. after({"One Small Step"}) therefore expects three messages: the earlier
    // one, Liftoff and One Small Step.
    std::vector<std::string> out = {std::string(EARLIER), "Achievement unlocked: Liftoff"};
    for (std::string_view t : titles) out.push_back("Achievement unlocked: " + std::string(t));
    return out;
  };
  // The rows that expect only FIRST_FLIGHT fix what must not count: a generated host, index 3
  // under a host that is not the active system, or an index equal to bodies.size(), one past the
  // last body.
  const std::vector<Row> rows = {
      // The count replaces the message before it; the announcement shows beside it.
      {"Earth", body("Earth"), ids({"FIRST_FLIGHT"}), {"1 of 8 planets visited", "Achievement unlocked: Liftoff"}},
      {"the Moon", body("Moon"), ids({"FIRST_FLIGHT", "ONE_SMALL_STEP"}), after({"One Small Step"})},
      {"Pluto, a dwarf planet that only counts as Pluto", body("Pluto"), ids({"FIRST_FLIGHT", "BEYOND_NEPTUNE"}),
       after({"Beyond Neptune"})},
      {"Ceres", body("Ceres"), ids({"FIRST_FLIGHT", "SMALL_WORLDS"}), after({"Small Worlds"})},
      {"Vesta", body("Vesta"), ids({"FIRST_FLIGHT", "SMALL_WORLDS"}), after({"Small Worlds"})},
      {"Bennu", body("Bennu"), ids({"FIRST_FLIGHT", "SMALL_WORLDS"}), after({"Small Worlds"})},
      {"Halley's comet", body("1P/Halley"), ids({"FIRST_FLIGHT", "DIRTY_SNOWBALL"}), after({"Dirty Snowball"})},
      {"Voyager 1", body("Voyager 1"), ids({"FIRST_FLIGHT", "PALE_BLUE_DOT"}), after({"Pale Blue Dot"})},
      {"a moon of no note", body("Titan"), ids({"FIRST_FLIGHT"}), after({})},
      {"Proxima Centauri", star("Proxima Centauri"), ids({"FIRST_FLIGHT", "NEAREST_NEIGHBOUR"}),
       after({"Nearest Neighbour"})},
      {"Alpha Centauri A under the catalogue's name", [](Sim&) -> Target { return StarTarget{ObjectId::catalogue(0)}; },
       ids({"FIRST_FLIGHT", "NEAREST_NEIGHBOUR"}), after({"Nearest Neighbour"})},
      {"Sagittarius A*, both unlocks shown in turn", star("Sagittarius A*"),
       ids({"FIRST_FLIGHT", "EVENT_HORIZON", "HEART_OF_THE_GALAXY"}), after({"Event Horizon", "Heart of the Galaxy"})},
      {"another black hole", star("Cygnus X-1"), ids({"FIRST_FLIGHT", "EVENT_HORIZON"}), after({"Event Horizon"})},
      {"a pulsar", star("Crab Pulsar"), ids({"FIRST_FLIGHT", "LIGHTHOUSE"}), after({"Cosmic Lighthouse"})},
      {"the Sun as a star", [](Sim&) -> Target { return StarTarget{SUN}; }, ids({"FIRST_FLIGHT"}), after({})},
      {"a deep-sky object", [](Sim&) -> Target { return DeepSkyTarget{0}; }, ids({"FIRST_FLIGHT", "DEEP_SKY"}),
       after({"Deep-Sky Explorer"})},
      {"a planet of a catalogue star", [](Sim& s) { return planet_of(s, ObjectId::catalogue(12)); },
       ids({"FIRST_FLIGHT", "NEW_WORLD"}), after({"New World"})},
      {"a planet of a generated star",
       [](Sim& s) { return planet_of(s, ObjectId::procedural(ObjectKind::Procedural, 3, {1, 2, 3})); },
       ids({"FIRST_FLIGHT"}), after({})},
      {"a planet of a luminous generated star",
       [](Sim& s) { return planet_of(s, ObjectId::procedural(ObjectKind::Luminous, 3, {1, 2, 3})); },
       ids({"FIRST_FLIGHT"}), after({})},
      {"Earth of a system that is not active", [](Sim&) -> Target { return BodyTarget{ObjectId::builtin(9), 3}; },
       ids({"FIRST_FLIGHT"}), after({})},
      {"a body index past the list", [](Sim& s) -> Target { return BodyTarget{SUN, s.system->bodies.size()}; },
       ids({"FIRST_FLIGHT"}), after({})},
  };
  for (const Row& row : rows) {
    SimFixture f;
    f.sim.achievements = {};
    // Shown first so that the result tells a replaced status line from one that was left alone.
    f.sim.status.show(std::string(EARLIER));
    const Target target = row.target(f.sim);
    achievements_on_arrival(f.sim, target);
    EXPECT_EQ(f.sim.achievements.unlocked, row.unlocked) << row.name;
    EXPECT_EQ(messages(f.sim.status), row.shown) << row.name;
  }
  // Puts back the catalogues held at the start.
  DSO_CATALOGUE.store(saved_dso);
  STAR_CATALOGUE.store(saved_stars);
}

TEST(AchievementTriggers, PlanetsCountUpToTheGrandTourAndAreKeptInTheFile) {
  const Home home;
  SimFixture f;
  f.sim.achievements = {};
  const auto arrive = [&](std::string_view planet) { achievements_on_arrival(f.sim, sun_body(f.sim, planet)); };

  arrive("Earth");
  EXPECT_EQ(f.sim.status.text, "1 of 8 planets visited");
  EXPECT_EQ(f.sim.status.seconds_left, 3.0);
  // The planets are kept as a set, so a repeated arrival leaves the count at 1.
  arrive("Earth");
  EXPECT_EQ(f.sim.status.text, "1 of 8 planets visited") << "a second visit shows the same count";
  // Reading the file back in mid-run shows that an arrival saves at once and does not wait for the
  // end of the run.
  EXPECT_EQ(load_achievements().visited_planets, ids({"Earth"})) << "the count carries across runs";

  // Six more planets after Earth bring the count to 7, one short of the tour.
  for (std::string_view p : {"Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus"}) arrive(p);
  EXPECT_EQ(f.sim.status.text, "7 of 8 planets visited");
  arrive("Neptune");
  // The line still holds the text from the seventh planet; the eighth adds an announcement in
  // place of a new count.
  EXPECT_EQ(f.sim.status.text, "7 of 8 planets visited") << "no count after the eighth";
  EXPECT_EQ(messages(f.sim.status).back(), "Achievement unlocked: Grand Tourist");
  EXPECT_TRUE(is_achievement_unlocked(f.sim.achievements, "GRAND_TOURIST"));

  // Replaces the old count, so that a new one from Mars would be noticed.
  f.sim.status.show(std::string(EARLIER));
  arrive("Mars");
  EXPECT_EQ(f.sim.status.text, EARLIER) << "later planets show no count";

  const Achievements saved = load_achievements();
  EXPECT_EQ(saved.visited_planets.size(), 8u);
  EXPECT_TRUE(is_achievement_unlocked(saved, "GRAND_TOURIST"));
}

TEST(AchievementTriggers, PlanetsSavedInAnEarlierRunCount) {
  const Home home;
  SimFixture f;
  // Two planets come from the parsed text and Venus is the third, so the count must go on from the
  // stored set and not start again at 1.
  f.sim.achievements = parse_achievements("P:Earth\nP:Mars\n");
  achievements_on_arrival(f.sim, sun_body(f.sim, "Venus"));
  EXPECT_EQ(f.sim.status.text, "3 of 8 planets visited");
}

TEST(AchievementTriggers, LeavingTheGalaxyIsCheckedEveryThirtiethFrame) {
  const Home home;
  struct Row {
    double distance_ly;  // from the galactic centre, in the plane
    uint64_t frame;      // the frame counter before the frame
    bool unlocked;
  };
  // The limit lies between 67599 and 67601 light years. Counters of 29 and 59 make the next frame
  // the 30th and the 60th, which are checked; a counter of 30 makes it the 31st, which is not,
  // although the camera is far enough out. The negative distance shows that the direction does not
  // matter.
  for (const Row& row : {Row{67601.0, 29, true}, Row{67599.0, 29, false}, Row{67601.0, 30, false},
                         Row{-67601.0, 59, true}}) {
    SimFixture f;
    // Emptied so that an unlock found after the frame must come from that frame.
    f.sim.achievements = {};
    f.sim.camera = cell_pos_from_light_years({0.0, 0.0, row.distance_ly});
    f.sim.frame_counter = row.frame;
    f.frame();
    EXPECT_EQ(is_achievement_unlocked(f.sim.achievements, "INTERGALACTIC"), row.unlocked)
        << row.distance_ly << " ly on frame " << f.sim.frame_counter;
  }
}

}  // namespace
}  // namespace orvessa
