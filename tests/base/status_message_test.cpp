// The status line and the announcements: messages replace each other on the
// line, and an announcement is on screen from the moment it is made, for its
// own time, whatever the line shows before, during and after it.
#include "base/status_message.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvessa {
namespace {

// Each text seen from t = 0 in steps of dt, as (text, first time on screen,
// last time on screen) runs in the order they first showed; `at` runs the
// script's step for time t before the screen is looked at.
struct Run {
  std::string text;
  double from = 0.0, to = 0.0;
};

std::vector<Run> watch(StatusMessage& status, double seconds, const std::function<void(double)>& at = {},
                       double dt = 0.25) {
  std::vector<Run> runs;
  const auto seen = [&](const std::string& text, double t) {
    for (Run& r : runs)
      if (r.text == text && r.to + dt > t - 1e-9) {
        r.to = t;
        return;
      }
    runs.push_back({text, t, t});
  };
  for (int i = 0; i * dt < seconds; ++i) {
    const double t = i * dt;
    if (at) at(t);
    if (status.text) seen(*status.text, t);
    for (const StatusMessage::Announcement& a : status.announcements) seen(a.text, t);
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

TEST(StatusMessage, AnAnnouncementShowsAtOnceBesideTheMessage) {
  // A recording stopped after 3 s: its message and the achievement together,
  // each for its own time.
  StatusMessage status;
  status.show("Flight path recorded", 3.0);
  status.announce("Achievement unlocked: Director", 5.0);
  expect_runs(watch(status, 10.0),
              {{"Flight path recorded", 0.0, 2.75}, {"Achievement unlocked: Director", 0.0, 4.75}});
  EXPECT_FALSE(status.text);
  EXPECT_TRUE(status.announcements.empty());

  // Announcements made together show together, a line each, the earliest first.
  status.announce("Achievement unlocked: Event Horizon", 5.0);
  status.tick(1.5);
  status.announce("Achievement unlocked: Heart of the Galaxy", 5.0);
  ASSERT_EQ(status.announcements.size(), 2u);
  EXPECT_EQ(status.announcements[0].text, "Achievement unlocked: Event Horizon");
  EXPECT_DOUBLE_EQ(status.announcements[0].seconds_left, 3.5);
  EXPECT_EQ(status.announcements[1].text, "Achievement unlocked: Heart of the Galaxy");
  EXPECT_DOUBLE_EQ(status.announcements[1].seconds_left, 5.0);
}

TEST(StatusMessage, DuringATourNeitherTheCaptionsNorTheAnnouncementsWait) {
  // The line is never free on a tour: a trip's message, then the stop's
  // caption on arrival, then the next trip's message, every few seconds.
  // Arriving at Alpha Centauri at 4 s, while the trip's message still shows,
  // earns an achievement in the same frame as its caption; the next message
  // and caption come on time and in full, and the achievement shows from 4 s
  // to its end, 5 s later.
  StatusMessage status;
  const auto tour = [&](double t) {
    if (t == 2.0) status.show("Autopilot: flying to Alpha Centauri A", 3.0);
    if (t == 4.0) {
      status.announce("Achievement unlocked: Nearest Neighbour", 5.0);
      status.show("Alpha Centauri - the nearest star system, 4.3 light years away.", 8.0);
    }
    if (t == 12.0) status.show("Autopilot: flying to Sirius", 3.0);
    if (t == 13.0) status.show("Sirius - the brightest star in Earth's night sky.", 7.0);
  };
  expect_runs(watch(status, 25.0, tour),
              {{"Autopilot: flying to Alpha Centauri A", 2.0, 3.75},
               {"Alpha Centauri - the nearest star system, 4.3 light years away.", 4.0, 11.75},
               {"Achievement unlocked: Nearest Neighbour", 4.0, 8.75},
               {"Autopilot: flying to Sirius", 12.0, 12.75},
               {"Sirius - the brightest star in Earth's night sky.", 13.0, 19.75}});
}

}  // namespace
}  // namespace orvessa
