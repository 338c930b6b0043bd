/*
 * Checks how run_search turns the query text in a Sim into result rows. Each case plants old
 * state, runs the search and compares the row texts in order; a final partial query also checks
 * the target behind the first row.
 */
#include "ui/search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "astro/universe_guard.h"
#include "sim/sim_fixture.h"

namespace orvessa {
namespace {

std::vector<std::string> lines(const Sim& sim) {
  std::vector<std::string> out;
  for (const SearchResult& r : sim.search_results) out.push_back(r.text);
  return out;
}

// Order counts: the comparison is element by element, so Jupiter must come before Mars.
const std::vector<std::string> SUGGESTIONS = {
    "Earth  (Terra (life-bearing), Sun system)", "Jupiter  (Gas giant, Sun system)",  "Saturn  (Gas giant, Sun system)",
    "Mars  (Desert world, Sun system)",          "Moon  (moon of Earth, Sun system)", "Sun  (star, Sun system)"};

TEST(RunSearch, SuggestionsQueriesAndTheClosedWindow) {
  test::UniverseGuard guard;
  STAR_CATALOGUE.clear();
  DSO_CATALOGUE.clear();
  // In another system: it is searched for queries, but the suggestions
  // always name the Solar System's bodies.
  test::OneBody f(1000.0);
  // An empty text is an open window with nothing typed and yields the suggestions; nullopt is a
  // closed window and yields no rows.
  struct Case {
    std::optional<std::string> text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", SUGGESTIONS},
      {" -*- ", SUGGESTIONS},  // no letter or digit
      {"rock", {"Rock  (Barren world, Test system)"}},
      {"saturn", {"Saturn  (Gas giant, Sun system)"}},
      {std::nullopt, {}},
  };
  for (const Case& c : cases) {
    f.sim.search_text = c.text;
    // The old highlight and the stale row prove that the search resets both; without them the
    // closed case would pass even if run_search did nothing.
    f.sim.search_highlight = 3;
    f.sim.search_results = {{"stale", StarTarget{}}};
    run_search(f.sim);
    EXPECT_EQ(lines(f.sim), c.lines) << c.text.value_or("(closed)");
    EXPECT_EQ(f.sim.search_highlight, 0u);
  }
  f.sim.search_text = "sat";
  run_search(f.sim);
  // Ends the test here on an empty list, before element 0 is read.
  ASSERT_FALSE(f.sim.search_results.empty());
  EXPECT_EQ(f.sim.search_results[0].text, "Saturn  (Gas giant, Sun system)");
  const Target saturn = BodyTarget{ObjectId::builtin(0), 6};
  EXPECT_TRUE(f.sim.search_results[0].target == saturn);
}

}  // namespace
}  // namespace orvessa
