// The guided tours' table: five tours in menu order with their step counts.
#include "sim/tour_table.h"

#include <gtest/gtest.h>

namespace orvessa {
namespace {

TEST(TourTable, FiveToursInMenuOrderWithTheirStops) {
  struct Want {
    std::string_view name;
    size_t steps;
    std::string_view first, last;
  };
  // The array takes its size from TOUR_COUNT: a tour added to the table without a row here meets
  // an empty row and fails the name comparison, and a tour removed makes this list too long to
  // compile.
  const Want want[TOUR_COUNT] = {{"Grand tour of the Solar System", 15, "Sun", "Eris"},
                                 {"Journey to the heart of the Milky Way", 7, "Earth", "Sagittarius A*"},
                                 {"Extreme stars", 8, "Gaia BH1", "Sagittarius A*"},
                                 {"Robotic explorers", 7, "International Space Station", "Voyager 1"},
                                 {"Small worlds", 8, "Vesta", "Sedna"}};
  for (size_t i = 0; i < TOUR_COUNT; ++i) {
    const Tour& t = TOURS[i];
    EXPECT_EQ(t.name, want[i].name);
    // Stops the test on a wrong count, so front() and back() below are not called on an empty
    // list.
    ASSERT_EQ(t.steps.size(), want[i].steps) << t.name;
    EXPECT_EQ(t.steps.front().query, want[i].first);
    EXPECT_EQ(t.steps.back().query, want[i].last);
    EXPECT_FALSE(t.description.empty());
    for (const TourStep& s : t.steps) {
      EXPECT_FALSE(s.caption.empty()) << s.query;
      EXPECT_GE(s.dwell, 6.0) << s.query;
    }
  }
  // The loop bounds dwells from below; this one is pinned to its exact value.
  EXPECT_EQ(TOURS[1].steps.back().dwell, 12.0);
}

}  // namespace
}  // namespace orvessa
