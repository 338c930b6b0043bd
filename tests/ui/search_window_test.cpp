// The search window: its geometry and the rows it shows, the low window, the
// empty list, the footers, the query line, the wheel and the click that
// flies.
#include "ui/search_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "astro/universe_guard.h"
#include "data/star_catalogue.h"
#include "sim/sim_fixture.h"
#include "support/https_server.h"
#include "ui/search.h"
#include "ui/ui_pass.h"
#include "ui/ui_readback.h"

namespace orvessa {
namespace {

// Opaque, so that nothing of the scene reads through the window.
constexpr Rgba WINDOW_FILL = {0.035f, 0.043f, 0.065f, 1.0f};
constexpr Rgba HIGHLIGHT = {0.14f, 0.3f, 0.55f, 1.0f};
constexpr Rgba HOVER = {0.09f, 0.12f, 0.19f, 0.95f};
constexpr Rgba DIM = {0.55f, 0.62f, 0.74f, 1.0f};
constexpr std::string_view COUNT_FOOTER = " | Planets fly directly to the selected world";
constexpr std::string_view BUILT_IN_FOOTER =
    "Solar System + built-in stars. Download real catalogues in Esc > Updates.";
constexpr std::string_view BUILT_IN_FOOTER_NO_HOST = "Solar System + built-in stars.";

Target body(uint64_t index) { return BodyTarget{ObjectId::builtin(0), index}; }

std::vector<SearchResult> numbered(size_t n) {
  std::vector<SearchResult> out;
  for (size_t i = 0; i < n; ++i) out.push_back({fmt::format("row {}", i), body(3)});
  return out;
}

// The start-up state (the Solar System) with the search window open in a
// window of W x H at scale 1, a loaded (empty) star catalogue and the
// reference Milky Way, the pointer away from everything.
struct Window : test::SimFixture {
  test::UniverseGuard guard;
  explicit Window(double W = 1600, double H = 900) {
    set_universe_seed(0);
    STAR_CATALOGUE.store(std::make_shared<const StarCatalogue>());
    EXOPLANET_CATALOGUE.clear();
    DSO_CATALOGUE.clear();
    sim.viewport = {W, H};
    sim.ui_input.x = -100;
    sim.ui_input.y = -100;
    sim.search_text = "";
  }
  // The whole interface pass.
  void pass(const UiInput& input) {
    sim.ui_input = input;
    draw_ui(sim);
  }
  // The window alone, at widget scale 1 whatever the window's size.
  UiContext draw_alone(float W, float H) {
    sim.ui_draw.instances.clear();
    sim.ui_draw.scale = 1.0f;
    UiContext ctx{sim.ui_draw, sim.ui_input, std::nullopt, 1.0f};
    draw_search_window(sim, ctx, W, H);
    return ctx;
  }
  test::Shown shown() const { return test::read_back(sim.ui_draw); }
  // The result rows' texts, top to bottom: size 14 at x + 14.
  std::vector<std::string> rows(float x) const {
    std::vector<std::string> out;
    for (const test::ShownText& t : shown().texts)
      if (t.x == x + 14 && t.height == 14) out.push_back(t.text);
    return out;
  }
  std::optional<test::ShownRect> rect(const Rgba& colour) const {
    for (const test::ShownRect& r : shown().rects)
      if (r.colour == colour) return r;
    return std::nullopt;
  }
};

bool same_rect(const UiRect& a, const UiRect& b) {
  return test::near(a.x, b.x) && test::near(a.y, b.y) && test::near(a.w, b.w) && test::near(a.h, b.h);
}

// At 1600 x 900 and scale 1: width min(1576, 760) = 760, left (1600 - 760) / 2
// = 420, top 64; floor((900 - 180) / 30) = 24 rows fit, 12 are allowed; the
// window is (12 + 3) x 30 = 450 high. Character budget: floor(720 / a) with a
// = 14 x 18 / 34 x 0.92 = 6.8188, so 105.
TEST(SearchWindow, ThirtyResultsShowTwelveRowsEndingAtTheHighlight) {
  Window f;
  f.sim.search_results = numbered(30);
  f.sim.search_highlight = 20;
  f.pass(UiInput{800, 64 + 2 * 30 + 15, 0.0f, false, false});  // over the first row
  std::vector<std::string> expected;
  for (int i = 9; i <= 20; ++i) expected.push_back(fmt::format("row {}", i));
  EXPECT_EQ(f.rows(420), expected);

  const test::Shown s = f.shown();
  const auto window = f.rect(WINDOW_FILL);
  ASSERT_TRUE(window);
  EXPECT_TRUE(same_rect(window->r, {420, 64, 760, 450}));
  const auto highlight = f.rect(HIGHLIGHT);
  ASSERT_TRUE(highlight);
  EXPECT_TRUE(same_rect(highlight->r, {424, 64 + 13 * 30, 752, 30})) << "result 20 in the bottom row";
  const auto hover = f.rect(HOVER);
  ASSERT_TRUE(hover);
  EXPECT_TRUE(same_rect(hover->r, {424, 124, 752, 30})) << "the row under the pointer";

  const auto first = s.find("row 9");
  ASSERT_TRUE(first);
  EXPECT_FLOAT_EQ(first->x, 434);
  EXPECT_FLOAT_EQ(first->y, 64 + 60 + 7);
  const auto placeholder = s.find("Find a planet, star, moon, galaxy...");
  ASSERT_TRUE(placeholder) << "an empty query";
  EXPECT_FLOAT_EQ(placeholder->x, 432);
  EXPECT_FLOAT_EQ(placeholder->y, 74);
  const auto hint = s.find("Type a name | Up/Down or wheel | Enter/click to fly | Esc closes");
  ASSERT_TRUE(hint);
  EXPECT_FLOAT_EQ(hint->y, 102);
  EXPECT_EQ(hint->colour, DIM);
  const auto footer = s.find(fmt::format("30 results{}", COUNT_FOOTER));
  ASSERT_TRUE(footer);
  EXPECT_FLOAT_EQ(footer->x, 432);
  EXPECT_FLOAT_EQ(footer->y, 64 + 450 - 22);
  EXPECT_TRUE(f.sim.pointer_over_ui) << "the pointer is over a panel";
  EXPECT_TRUE(f.sim.search_text) << "hovering picks nothing";

  // Back on the first page the list starts at the top.
  f.sim.search_highlight = 11;
  f.pass({});
  EXPECT_EQ(f.rows(420).front(), "row 0");
  EXPECT_EQ(f.rows(420).back(), "row 11");
}

TEST(SearchWindow, ALowWindowStillShowsOneRow) {
  // floor((200 - 180) / 30) = 0 and a negative quotient both become one row;
  // the window is then four bands high.
  for (const float H : {200.0f, 100.0f}) {
    Window f;
    f.sim.search_results = numbered(30);
    f.sim.search_highlight = 5;
    f.draw_alone(1600, H);
    EXPECT_EQ(f.rows(420), std::vector<std::string>{"row 5"}) << "H " << H;
    const auto window = f.rect(WINDOW_FILL);
    ASSERT_TRUE(window);
    EXPECT_FLOAT_EQ(window->r.h, 120);
  }
}

TEST(SearchWindow, NoResultsShowFourBandsAndTheMessage) {
  Window f;
  f.sim.search_text = "zzqx";
  f.draw_alone(1600, 900);
  EXPECT_TRUE(f.rows(420).empty());
  EXPECT_TRUE(same_rect(f.rect(WINDOW_FILL)->r, {420, 64, 760, 120}));
  const auto message = f.shown().find("No matching body. Try another name or catalogue ID.");
  ASSERT_TRUE(message);
  EXPECT_FLOAT_EQ(message->x, 434);
  EXPECT_FLOAT_EQ(message->y, 64 + 67.5f) << "in the third band";
  EXPECT_FLOAT_EQ(message->height, 13);
  EXPECT_EQ(message->colour, DIM);
  const auto footer = f.shown().find(fmt::format("0 results{}", COUNT_FOOTER));
  ASSERT_TRUE(footer);
  EXPECT_FLOAT_EQ(footer->y, 64 + 120 - 22);
  EXPECT_TRUE(f.shown().find("zzqx|"));
}

// Without the real catalogue the footer points to the download only in a
// build that has an update host to download from.
TEST(SearchWindow, FooterCountsResultsOnlyWithTheRealCatalogue) {
  struct Case {
    size_t n;
    uint64_t seed;
    bool catalogue;
    bool host;
    std::string footer;
  };
  for (const Case& c : {
           Case{1, 0, true, true, fmt::format("1 result{}", COUNT_FOOTER)},
           Case{0, 0, true, false, fmt::format("0 results{}", COUNT_FOOTER)},
           Case{2, 0, true, true, fmt::format("2 results{}", COUNT_FOOTER)},
           Case{1, 42, true, true, std::string(BUILT_IN_FOOTER)},
           Case{1, 0, false, true, std::string(BUILT_IN_FOOTER)},
           Case{1, 42, true, false, std::string(BUILT_IN_FOOTER_NO_HOST)},
           Case{1, 0, false, false, std::string(BUILT_IN_FOOTER_NO_HOST)},
       }) {
    UpdateConfig config;
    if (c.host) config.feed_url = "https://updates.example.org/orvessa/latest.json";
    const test::ScopedUpdateConfig scoped(std::move(config));
    Window f;
    set_universe_seed(c.seed);
    if (!c.catalogue) STAR_CATALOGUE.clear();
    f.sim.search_results = numbered(c.n);
    f.draw_alone(1600, 900);
    EXPECT_TRUE(f.shown().find(c.footer)) << c.footer;
  }
}

TEST(SearchWindow, TheQueryLineKeepsItsEndInView) {
  // At W 300 (scale 1) the window is 276 wide and the budget floor(236 / a) =
  // 34 characters: 33 of the query and the caret. At W 74 the budget is
  // floor(10 / a) = 1: the caret alone.
  std::string query;
  for (int i = 0; i < 50; ++i) query += static_cast<char>('a' + i % 26);
  query += "\xC2\xB0";  // a character of two bytes (the font's degree sign) ends the query
  Window f(300, 900);
  f.sim.search_text = query;
  f.sim.search_results = {{std::string(40, 'x'), body(3)}};
  f.draw_alone(300, 900);
  // The last 33 characters: 32 letters from index 18 and the degree sign.
  EXPECT_TRUE(f.shown().find(query.substr(18) + "|"));
  EXPECT_EQ(f.rows(12), std::vector<std::string>{std::string(31, 'x') + "..."}) << "rows are cut to the budget";
  EXPECT_TRUE(f.shown().find("1 result | Planets fly directly..."));

  f.draw_alone(74, 900);
  EXPECT_TRUE(f.shown().find("|"));
}

// A query selected with Ctrl+A lies on the selection mark of a text field,
// under its text: from 2 before it to 2 after the caret, 4 inside its band.
TEST(SearchWindow, ASelectedQueryLiesOnTheSelectionMark) {
  Window f;
  f.sim.search_text = "jupiter";
  f.sim.search_results = {{"Jupiter  (Gas giant, Sun system)", body(5)}};
  // A mark in the query's band, above the rows (which start at 64 + 60).
  const auto mark = [&f]() -> std::optional<test::ShownRect> {
    for (const test::ShownRect& r : f.shown().rects)
      if (r.colour == HIGHLIGHT && r.r.y < 124) return r;
    return std::nullopt;
  };
  f.draw_alone(1600, 900);
  EXPECT_FALSE(mark()) << "nothing selected";
  f.sim.search_selected = true;
  f.draw_alone(1600, 900);
  const auto query = f.shown().find("jupiter|");
  ASSERT_TRUE(query && mark());
  // 8 characters of size 14 (advance 6.8188) in the band from 64 + 3.
  EXPECT_TRUE(same_rect(mark()->r, {430, 71, 8 * 6.8188f + 4, 22})) << mark()->r.x << " " << mark()->r.w;
  EXPECT_LT(mark()->index, query->first) << "under the text";
}

TEST(SearchWindow, TheWheelMovesTheHighlightOneRowAFrameAndStaysOffTheScene) {
  struct Step {
    float y;
    float wheel;
    size_t highlight;
    bool taken;
  };
  Window f;
  f.sim.search_results = numbered(4);  // the window spans y 64 .. 274
  for (const Step& s : {
           Step{200, 1.0f, 0, true},     // up at the first row stays
           Step{200, -3.0f, 1, true},    // three notches down: one row
           Step{200, -0.1f, 2, true},    // a fraction of a notch: one row
           Step{200, -1.0f, 3, true},
           Step{200, -1.0f, 3, true},    // the last row stays
           Step{200, 7.5f, 2, true},
           Step{600, -1.0f, 2, false},   // below the window: the scene's wheel
           Step{200, 0.0f, 2, false},    // no wheel
       }) {
    f.sim.ui_input = UiInput{800, s.y, s.wheel, false, false};
    const UiContext ctx = f.draw_alone(1600, 900);
    EXPECT_EQ(f.sim.search_highlight, s.highlight) << "wheel " << s.wheel << " at y " << s.y;
    EXPECT_EQ(ctx.click_consumed, s.taken) << "wheel " << s.wheel << " at y " << s.y;
  }
  f.pass(UiInput{800, 200, -1.0f, false, false});
  EXPECT_TRUE(f.sim.pointer_over_ui) << "the frame's wheel is the interface's";
  f.sim.search_results.clear();
  f.pass(UiInput{800, 100, -1.0f, false, false});
  EXPECT_EQ(f.sim.search_highlight, 0u) << "no results: 0";
}

TEST(SearchWindow, AClickOnARowClosesTheWindowAndFliesThere) {
  Window f;
  f.sim.search_results = {{"Mercury", body(1)}, {"Venus", body(2)}, {"Mars", body(4)}};
  // Pressed or held over the window but on no row: taken, nothing picked.
  f.sim.ui_input = UiInput{800, 100, 0.0f, true, true};
  EXPECT_TRUE(f.draw_alone(1600, 900).click_consumed);
  EXPECT_TRUE(f.sim.search_text);
  f.sim.ui_input = UiInput{800, 100, 0.0f, false, true};
  EXPECT_TRUE(f.draw_alone(1600, 900).click_consumed) << "a held button";
  f.sim.ui_input = UiInput{800, 100, 0.0f, true, true};
  f.sim.ui_input.x = 100;  // beside the window
  EXPECT_FALSE(f.draw_alone(1600, 900).click_consumed);
  EXPECT_FALSE(f.sim.autopilot.target);

  f.pass(UiInput{800, 64 + 4 * 30 + 1, 0.0f, true, true});  // the third row, not the highlighted first
  EXPECT_FALSE(f.sim.search_text) << "closed in the same frame";
  EXPECT_EQ(f.sim.autopilot.target, body(4)) << "the flight starts at once";
  EXPECT_EQ(f.sim.selection, body(4));
  EXPECT_TRUE(f.sim.pointer_over_ui) << "the click picks nothing behind the window";
}

TEST(SearchWindow, TypedSaturnIsTheFirstRowAndItsClickFliesThere) {
  Window f;
  f.sim.search_text = "sat";
  run_search(f.sim);
  f.pass({});
  ASSERT_FALSE(f.rows(420).empty());
  EXPECT_EQ(f.rows(420).front(), "Saturn  (Gas giant, Sun system)");
  EXPECT_TRUE(f.shown().find("sat|"));
  f.pass(UiInput{800, 64 + 2 * 30 + 29.5f, 0.0f, true, true});
  EXPECT_EQ(f.sim.autopilot.target, body(6));
}

}  // namespace
}  // namespace orvessa
