// The status line: messages replace each other, announcements take their
// turn, and none of them is cut short by what comes after it.
#include "base/status_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvessa {
namespace {

// What the line shows from t = 0 in steps of dt, as (text, first time shown,
// last time shown) runs.
struct Run {
  std::string text;
  double from = 0.0, to = 0.0;
};

std::vector<Run> watch(StatusMessage& status, double seconds, double dt = 0.25) {
  std::vector<Run> runs;
  for (double t = 0.0; t < seconds; t += dt) {
    if (status.text) {
      if (runs.empty() || runs.back().text != *status.text || runs.back().to + dt < t - 1e-9)
        runs.push_back({*status.text, t, t});
      else
        runs.back().to = t;
    }
    status.tick(dt);
  }
  return runs;
}

void expect_runs(const std::vector<Run>& runs, const std::vector<Run>& expected) {
  ASSERT_EQ(runs.size(), expected.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].text, expected[i].text) << i;
    EXPECT_NEAR(runs[i].from, expected[i].from, 1e-9) << runs[i].text;
    EXPECT_NEAR(runs[i].to, expected[i].to, 1e-9) << runs[i].text;
  }
}

TEST(StatusMessage, AnAnnouncementWaitsForTheMessageShown) {
  // A recording stopped after 3 s: its message, then the achievement.
  StatusMessage status;
  status.show("Flight path recorded", 3.0);
  status.announce("Achievement unlocked: Director", 5.0);
  status.announce("Achievement unlocked: Tour Guide", 5.0);
  expect_runs(watch(status, 20.0), {{"Flight path recorded", 0.0, 2.75},
                                    {"Achievement unlocked: Director", 3.0, 7.75},
                                    {"Achievement unlocked: Tour Guide", 8.0, 12.75}});
}

TEST(StatusMessage, AMessageAfterAnAnnouncementLetsItFinishLater) {
  // An arrival's achievement, then the planet count of the same arrival; a
  // second message replaces the first as ever, and the announcement comes back
  // for the 4 s it had left.
  StatusMessage status;
  status.announce("Achievement unlocked: First Flight", 5.0);
  status.tick(1.0);
  status.show("1 of 8 planets visited", 3.0);
  status.tick(1.0);
  status.show("Time rate x10", 3.0);
  expect_runs(watch(status, 10.0), {{"Time rate x10", 0.0, 2.75}, {"Achievement unlocked: First Flight", 3.0, 6.75}});
  EXPECT_FALSE(status.text);

  // In its last second it has been seen: the message after it takes the line.
  status.announce("Achievement unlocked: Deep Sky", 5.0);
  status.tick(4.5);
  status.show("Autopilot: flying to M31", 3.0);
  expect_runs(watch(status, 5.0), {{"Autopilot: flying to M31", 0.0, 2.75}});
}

TEST(StatusMessage, AnAnnouncementReadForTwoSecondsDoesNotComeBack) {
  // A tour: the first flight's achievement shows between two captions for
  // 2.5 s, the next caption takes the line, and the achievement earned at
  // that stop follows the caption; the first one is not shown again.
  StatusMessage status;
  status.announce("Achievement unlocked: Liftoff", 5.0);
  status.tick(2.5);
  status.show("Alpha Centauri - the nearest star system", 3.0);
  status.announce("Achievement unlocked: Nearest Neighbour", 5.0);
  expect_runs(watch(status, 10.0), {{"Alpha Centauri - the nearest star system", 0.0, 2.75},
                                    {"Achievement unlocked: Nearest Neighbour", 3.0, 7.75}});

  // Back on the line, it counts its time there afresh: 1.5 s of it, cut
  // short again, still comes back.
  status.announce("Achievement unlocked: Event Horizon", 5.0);
  status.tick(1.5);
  status.show("Cygnus X-1 - the first black hole", 3.0);
  status.tick(3.0);
  status.tick(1.5);
  status.show("Sagittarius A*", 3.0);
  expect_runs(watch(status, 6.0), {{"Sagittarius A*", 0.0, 2.75}, {"Achievement unlocked: Event Horizon", 3.0, 4.75}});
}

}  // namespace
}  // namespace orvessa
