// What each autopilot arrival unlocks, the count towards the grand tour and
// its file lines, and leaving the galaxy on every 30th frame.
#include "sim/achievement_triggers.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "astro/builtin_stars.h"
#include "data/catalogue_state.h"
#include "data/dso.h"
#include "sim_fixture.h"
#include "support/test_support.h"

namespace orvessa {
namespace {

using test::builtin_row;
using test::SimFixture;

const ObjectId SUN = ObjectId::builtin(0);
constexpr std::string_view EARLIER = "(earlier message)";

Target sun_body(const Sim& sim, std::string_view name) {
  for (size_t i = 0; i < sim.system->bodies.size(); ++i)
    if (sim.system->bodies[i].name == name) return BodyTarget{SUN, i};
  ADD_FAILURE() << "no body " << name;
  return BodyTarget{SUN, 0};
}

// A copy of the active system under another host: a planet of another star.
Target planet_of(Sim& sim, const ObjectId& host) {
  sim.system->host = host;
  return BodyTarget{host, 3};
}

std::set<std::string, std::less<>> ids(std::initializer_list<std::string_view> list) {
  return {list.begin(), list.end()};
}

struct Home {
  test::TempDir dir;
  test::ScopedEnv appdata{"APPDATA", dir.path().string()};
};

TEST(AchievementTriggers, WhatEachArrivalUnlocksAndShows) {
  const Home home;
  const std::shared_ptr<const DsoCatalogue> saved_dso = DSO_CATALOGUE.get();
  auto dso = std::make_shared<DsoCatalogue>();
  dso->objects.resize(1);
  dso->objects[0].names = {"Orion Nebula"};
  DSO_CATALOGUE.store(dso);

  struct Row {
    std::string name;
    std::function<Target(Sim&)> target;
    std::set<std::string, std::less<>> unlocked;  // afterwards, starting from none
    std::string status;
  };
  const auto body = [](std::string_view name) { return [name](Sim& s) { return sun_body(s, name); }; };
  const auto star = [](std::string_view name) {
    return [name](Sim&) -> Target { return StarTarget{ObjectId::builtin(builtin_row(name))}; };
  };
  const std::vector<Row> rows = {
      {"Earth", body("Earth"), ids({"FIRST_FLIGHT"}), "1 of 8 planets visited"},
      {"the Moon", body("Moon"), ids({"FIRST_FLIGHT", "ONE_SMALL_STEP"}), "Achievement unlocked: One Small Step"},
      {"Pluto, a dwarf planet that only counts as Pluto", body("Pluto"), ids({"FIRST_FLIGHT", "BEYOND_NEPTUNE"}),
       "Achievement unlocked: Beyond Neptune"},
      {"Ceres", body("Ceres"), ids({"FIRST_FLIGHT", "SMALL_WORLDS"}), "Achievement unlocked: Small Worlds"},
      {"Vesta", body("Vesta"), ids({"FIRST_FLIGHT", "SMALL_WORLDS"}), "Achievement unlocked: Small Worlds"},
      {"Bennu", body("Bennu"), ids({"FIRST_FLIGHT", "SMALL_WORLDS"}), "Achievement unlocked: Small Worlds"},
      {"Halley's comet", body("1P/Halley"), ids({"FIRST_FLIGHT", "DIRTY_SNOWBALL"}),
       "Achievement unlocked: Dirty Snowball"},
      {"Voyager 1", body("Voyager 1"), ids({"FIRST_FLIGHT", "PALE_BLUE_DOT"}), "Achievement unlocked: Pale Blue Dot"},
      {"a moon of no note", body("Titan"), ids({"FIRST_FLIGHT"}), "Achievement unlocked: Liftoff"},
      {"Proxima Centauri", star("Proxima Centauri"), ids({"FIRST_FLIGHT", "NEAREST_NEIGHBOUR"}),
       "Achievement unlocked: Nearest Neighbour"},
      {"Sagittarius A*, the second unlock shown", star("Sagittarius A*"),
       ids({"FIRST_FLIGHT", "EVENT_HORIZON", "HEART_OF_THE_GALAXY"}), "Achievement unlocked: Heart of the Galaxy"},
      {"another black hole", star("Cygnus X-1"), ids({"FIRST_FLIGHT", "EVENT_HORIZON"}),
       "Achievement unlocked: Event Horizon"},
      {"a pulsar", star("Crab Pulsar"), ids({"FIRST_FLIGHT", "LIGHTHOUSE"}), "Achievement unlocked: Cosmic Lighthouse"},
      {"the Sun as a star", [](Sim&) -> Target { return StarTarget{SUN}; }, ids({"FIRST_FLIGHT"}),
       "Achievement unlocked: Liftoff"},
      {"a deep-sky object", [](Sim&) -> Target { return DeepSkyTarget{0}; }, ids({"FIRST_FLIGHT", "DEEP_SKY"}),
       "Achievement unlocked: Deep-Sky Explorer"},
      {"a planet of a catalogue star", [](Sim& s) { return planet_of(s, ObjectId::catalogue(12)); },
       ids({"FIRST_FLIGHT", "NEW_WORLD"}), "Achievement unlocked: New World"},
      {"a planet of a generated star",
       [](Sim& s) { return planet_of(s, ObjectId::procedural(ObjectKind::Procedural, 3, {1, 2, 3})); },
       ids({"FIRST_FLIGHT"}), "Achievement unlocked: Liftoff"},
      {"a planet of a luminous generated star",
       [](Sim& s) { return planet_of(s, ObjectId::procedural(ObjectKind::Luminous, 3, {1, 2, 3})); },
       ids({"FIRST_FLIGHT"}), "Achievement unlocked: Liftoff"},
      {"Earth of a system that is not active", [](Sim&) -> Target { return BodyTarget{ObjectId::builtin(9), 3}; },
       ids({"FIRST_FLIGHT"}), "Achievement unlocked: Liftoff"},
      {"a body index past the list", [](Sim& s) -> Target { return BodyTarget{SUN, s.system->bodies.size()}; },
       ids({"FIRST_FLIGHT"}), "Achievement unlocked: Liftoff"},
  };
  for (const Row& row : rows) {
    SimFixture f;
    f.sim.achievements = {};
    f.sim.status.show(std::string(EARLIER));
    const Target target = row.target(f.sim);
    achievements_on_arrival(f.sim, target);
    EXPECT_EQ(f.sim.achievements.unlocked, row.unlocked) << row.name;
    EXPECT_EQ(f.sim.status.text, row.status) << row.name;
  }
  DSO_CATALOGUE.store(saved_dso);
}

TEST(AchievementTriggers, PlanetsCountUpToTheGrandTourAndAreKeptInTheFile) {
  const Home home;
  SimFixture f;
  f.sim.achievements = {};
  const auto arrive = [&](std::string_view planet) { achievements_on_arrival(f.sim, sun_body(f.sim, planet)); };

  arrive("Earth");
  EXPECT_EQ(f.sim.status.text, "1 of 8 planets visited");
  EXPECT_EQ(f.sim.status.seconds_left, 3.0);
  arrive("Earth");
  EXPECT_EQ(f.sim.status.text, "1 of 8 planets visited") << "a second visit shows the same count";
  EXPECT_EQ(load_achievements().visited_planets, ids({"Earth"})) << "the count carries across runs";

  for (std::string_view p : {"Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus"}) arrive(p);
  EXPECT_EQ(f.sim.status.text, "7 of 8 planets visited");
  arrive("Neptune");
  EXPECT_EQ(f.sim.status.text, "Achievement unlocked: Grand Tourist") << "no count after the eighth";
  EXPECT_TRUE(is_achievement_unlocked(f.sim.achievements, "GRAND_TOURIST"));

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
  for (const Row& row : {Row{67601.0, 29, true}, Row{67599.0, 29, false}, Row{67601.0, 30, false},
                         Row{-67601.0, 59, true}}) {
    SimFixture f;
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
