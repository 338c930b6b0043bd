// Which panel a key or a paste goes to, and the search box's keys: typing
// up to the limit, pasting, Backspace, Enter, Escape, Up and Down, and the
// key values and bytes that never enter the query.
#include "ui/panel_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "astro/universe_guard.h"
#include "base/text.h"
#include "sim/sim_fixture.h"
#include "ui/search.h"

namespace orvessa {
namespace {

struct Panels {
  bool workbench = false;
  bool workspace = false;
  bool search = false;
  bool menu = false;
};

Panels panels_of(const Sim& sim) {
  return {sim.workbench_open, sim.workspace_open, sim.search_text.has_value(), sim.menu_open};
}

// Escape closes the first open of the workbench, the workspace and the search
// box; the workbench takes no other key yet, and what the panels in front
// take never reaches the search box behind them.
TEST(PanelInput, KeysGoToTheFirstOpenPanelOnly) {
  struct Case {
    const char* name;
    uint32_t key;
    Panels before;
    Panels after;
  };
  for (const Case& c : {
           Case{"workbench first", KEY_ESCAPE, {true, true, true, true}, {false, true, true, true}},
           Case{"then the workspace", KEY_ESCAPE, {false, true, true, true}, {false, false, true, true}},
           Case{"then the search box", KEY_ESCAPE, {false, false, true, true}, {false, false, false, true}},
           Case{"never the menu", KEY_ESCAPE, {false, false, false, true}, {false, false, false, true}},
           Case{"a letter over the workbench", 'a', {true, false, true, false}, {true, false, true, false}},
           Case{"Enter over the workspace", KEY_ENTER, {false, true, true, false}, {false, true, true, false}},
           Case{"Backspace over the workbench", KEY_BACKSPACE, {true, false, true, false}, {true, false, true, false}},
           Case{"Down with nothing open", KEY_DOWN, {false, false, false, false}, {false, false, false, false}},
       }) {
    SCOPED_TRACE(c.name);
    Sim sim;
    sim.workbench_open = c.before.workbench;
    sim.workspace_open = c.before.workspace;
    if (c.before.search) sim.search_text = "sat";
    sim.menu_open = c.before.menu;
    handle_panel_input(sim, c.key);
    const Panels after = panels_of(sim);
    EXPECT_EQ(after.workbench, c.after.workbench);
    EXPECT_EQ(after.workspace, c.after.workspace);
    EXPECT_EQ(after.search, c.after.search);
    EXPECT_EQ(after.menu, c.after.menu);
    if (after.search) {
      EXPECT_EQ(sim.search_text, "sat");
    }
  }
  for (const bool workbench : {true, false}) {
    Sim sim;
    sim.workbench_open = workbench;
    sim.workspace_open = !workbench;
    sim.search_text = "sat";
    handle_text_input(sim, "urn");
    EXPECT_EQ(sim.search_text, "sat") << "a paste goes to the panel in front";
  }
  Sim closed;
  handle_text_input(closed, "urn");
  EXPECT_FALSE(closed.search_text) << "nothing open: the paste goes nowhere";
}

// The start-up state (the Solar System) with the search box open, catalogues
// and deep-sky objects cleared so the lists depend on the Solar System only.
struct SearchBox : test::SimFixture {
  test::UniverseGuard guard;
  explicit SearchBox(std::string text = "") {
    STAR_CATALOGUE.clear();
    EXOPLANET_CATALOGUE.clear();
    DSO_CATALOGUE.clear();
    sim.search_text = std::move(text);
    run_search(sim);
  }
  // A stale list and highlight, to see whether the search ran again.
  void mark_stale() {
    sim.search_results = {{"stale", StarTarget{}}, {"stale", StarTarget{}}};
    sim.search_highlight = 1;
  }
  bool searched_again() const {
    return sim.search_highlight == 0 && (sim.search_results.empty() || sim.search_results[0].text != "stale");
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const SearchResult& r : sim.search_results) out.push_back(r.text);
    return out;
  }
};

const Target SATURN = BodyTarget{ObjectId::builtin(0), 6};

TEST(SearchBoxKeys, TypingStopsAt96CharactersAndSearchesEveryTime) {
  // 6 letters and 90 spaces: 96 characters that still find Saturn.
  const std::string full = "saturn" + std::string(90, ' ');
  SearchBox box(full.substr(0, 95));
  box.mark_stale();
  handle_panel_input(box.sim, ' ');
  EXPECT_EQ(box.sim.search_text, full) << "the 96th character fits";
  EXPECT_TRUE(box.searched_again());

  box.mark_stale();
  handle_panel_input(box.sim, 'x');
  EXPECT_EQ(box.sim.search_text, full) << "the 97th is dropped";
  EXPECT_TRUE(box.searched_again()) << "but the search runs again";
  ASSERT_FALSE(box.sim.search_results.empty());
  EXPECT_EQ(box.sim.search_results[0].target, SATURN);

  // The limit counts characters, not bytes.
  SearchBox wide;
  for (int i = 0; i < 100; ++i) handle_panel_input(wide.sim, i % 2 ? 0xE9 : 0x1F600);
  EXPECT_EQ(utf8_char_count(*wide.sim.search_text), 96u);
  EXPECT_EQ(wide.sim.search_text->size(), 48u * 4 + 48u * 2);
}

TEST(SearchBoxKeys, ValuesThatAreNoTypableCharacterChangeNothingButSearch) {
  // Control characters, and the mended case: surrogates and values past the
  // last code point that are not one of the six special keys.
  for (const uint32_t key : {0x00u, 0x01u, 0x1Fu, 0x7Fu, 0x85u, 0x9Fu, 0xD800u, 0xDBFFu, 0xDFFFu, 0x110006u,
                             0x7FFFFFFFu, 0xFFFFFFFFu}) {
    SearchBox box("sat");
    box.mark_stale();
    handle_panel_input(box.sim, key);
    EXPECT_EQ(box.sim.search_text, "sat") << std::hex << key;
    EXPECT_TRUE(box.searched_again()) << std::hex << key;
  }
  // Their neighbours are typed.
  for (const uint32_t key : {0x20u, 0x7Eu, 0xA0u, 0xD7FFu, 0xE000u, 0x10FFFFu}) {
    SearchBox box;
    handle_panel_input(box.sim, key);
    std::string expected;
    utf8_append(expected, key);
    EXPECT_EQ(box.sim.search_text, expected) << std::hex << key;
  }
}

TEST(SearchBoxKeys, APasteKeepsItsFirstNonControlCharactersUpToTheLimit) {
  // 200 characters with control characters among them (a line feed, a tab,
  // DEL and the C1 "next line"), which do not count.
  std::string pasted, kept;
  for (int i = 0; i < 200; ++i) {
    const char32_t c = 'a' + i % 26;
    utf8_append(pasted, c);
    if (utf8_char_count(kept) < 96) utf8_append(kept, c);
    if (i % 7 == 3) pasted += "\n\t\x7F\xC2\x85";
  }
  SearchBox box;
  box.mark_stale();
  handle_text_input(box.sim, pasted);
  EXPECT_EQ(box.sim.search_text, kept);
  EXPECT_TRUE(box.searched_again());

  // Into a box that holds 95 characters only one more fits; a full box
  // takes nothing but searches again.
  SearchBox nearly(std::string(95, 'x'));
  handle_text_input(nearly.sim, "yz");
  EXPECT_EQ(nearly.sim.search_text, std::string(95, 'x') + "y");
  nearly.mark_stale();
  handle_text_input(nearly.sim, "");
  EXPECT_TRUE(nearly.searched_again()) << "also when nothing was appended";
}

TEST(SearchBoxKeys, PastedBytesThatAreNotUtf8BecomeReplacementCharacters) {
  SearchBox box("a");
  handle_text_input(box.sim, "b\xFF" "c\xE2\x82" "d\xED\xA0\x80");  // a stray byte, a cut sequence, a surrogate
  const std::string expected = "ab\xEF\xBF\xBD" "c\xEF\xBF\xBD" "d\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
  EXPECT_EQ(box.sim.search_text, expected);
  EXPECT_TRUE(is_valid_utf8(*box.sim.search_text));
}

TEST(SearchBoxKeys, BackspaceRemovesOneWholeCharacter) {
  SearchBox box("s\xC3\xA9");
  handle_panel_input(box.sim, KEY_BACKSPACE);
  EXPECT_EQ(box.sim.search_text, "s");
  handle_panel_input(box.sim, KEY_BACKSPACE);
  EXPECT_EQ(box.sim.search_text, "");
  EXPECT_EQ(box.lines().size(), 6u) << "an empty query shows the six suggestions";
  box.mark_stale();
  handle_panel_input(box.sim, KEY_BACKSPACE);
  EXPECT_EQ(box.sim.search_text, "") << "on an empty query";
  EXPECT_TRUE(box.searched_again());
  ASSERT_EQ(box.lines().size(), 6u);
  EXPECT_EQ(box.lines().front(), "Earth  (Terra (life-bearing), Sun system)");
  EXPECT_EQ(box.lines().back(), "Sun  (star, Sun system)");
}

// Ctrl+A selects the whole query; the next character typed, a paste or
// Backspace replaces it, while Up and Down leave it selected.
TEST(SearchBoxKeys, SelectAllLetsTheNextEditReplaceTheQuery) {
  SearchBox typed("jupiter");
  handle_panel_input(typed.sim, KEY_SELECT_ALL);
  EXPECT_TRUE(typed.sim.search_selected);
  handle_panel_input(typed.sim, KEY_DOWN);
  EXPECT_TRUE(typed.sim.search_selected);
  for (const char c : std::string("sat")) handle_panel_input(typed.sim, static_cast<uint32_t>(c));
  EXPECT_EQ(typed.sim.search_text, "sat");
  EXPECT_FALSE(typed.sim.search_selected);
  ASSERT_FALSE(typed.lines().empty());
  EXPECT_EQ(typed.lines().front(), "Saturn  (Gas giant, Sun system)");

  SearchBox pasted("jupiter");
  handle_panel_input(pasted.sim, KEY_SELECT_ALL);
  handle_text_input(pasted.sim, "mars");
  EXPECT_EQ(pasted.sim.search_text, "mars");

  SearchBox erased("jupiter");
  handle_panel_input(erased.sim, KEY_SELECT_ALL);
  handle_panel_input(erased.sim, KEY_BACKSPACE);
  EXPECT_EQ(erased.sim.search_text, "");
  EXPECT_EQ(erased.lines().size(), 6u) << "the suggestions";
  handle_panel_input(erased.sim, static_cast<uint32_t>('m'));
  EXPECT_EQ(erased.sim.search_text, "m") << "selected no longer";

  SearchBox empty;
  handle_panel_input(empty.sim, KEY_SELECT_ALL);
  EXPECT_FALSE(empty.sim.search_selected) << "nothing to select";
}

TEST(SearchBoxKeys, EnterFliesToTheHighlightedRowOrDoesNothing) {
  SearchBox none("zzqxj");
  ASSERT_TRUE(none.sim.search_results.empty());
  handle_panel_input(none.sim, KEY_ENTER);
  EXPECT_EQ(none.sim.search_text, "zzqxj") << "no results: the window stays open";
  EXPECT_FALSE(none.sim.autopilot.target);

  SearchBox beyond("sat");
  beyond.sim.search_highlight = beyond.sim.search_results.size();
  handle_panel_input(beyond.sim, KEY_ENTER);
  EXPECT_TRUE(beyond.sim.search_text) << "a highlight beyond the list";
  EXPECT_FALSE(beyond.sim.autopilot.target);

  SearchBox box("sat");
  ASSERT_FALSE(box.sim.search_results.empty());
  ASSERT_EQ(box.sim.search_results[0].target, SATURN);
  handle_panel_input(box.sim, KEY_ENTER);
  EXPECT_FALSE(box.sim.search_text) << "the window closes";
  EXPECT_EQ(box.sim.autopilot.target, SATURN);
  EXPECT_EQ(box.sim.selection, SATURN);
}

TEST(SearchBoxKeys, UpAndDownStayInTheListAndEscapeKeepsIt) {
  SearchBox box("sat");
  box.sim.search_results.resize(5);
  box.sim.search_results[4].text = "fifth";
  handle_panel_input(box.sim, KEY_UP);
  EXPECT_EQ(box.sim.search_highlight, 0u) << "Up at row 0";
  for (int i = 0; i < 6; ++i) handle_panel_input(box.sim, KEY_DOWN);
  EXPECT_EQ(box.sim.search_highlight, 4u) << "Down stops at row 4 of 5";
  handle_panel_input(box.sim, KEY_UP);
  EXPECT_EQ(box.sim.search_highlight, 3u);

  handle_panel_input(box.sim, KEY_ESCAPE);
  EXPECT_FALSE(box.sim.search_text);
  EXPECT_EQ(box.sim.search_results.size(), 5u) << "the list stays";
  EXPECT_EQ(box.sim.search_results[4].text, "fifth");
  EXPECT_EQ(box.sim.search_highlight, 3u);

  SearchBox empty("zzqxj");
  handle_panel_input(empty.sim, KEY_DOWN);
  EXPECT_EQ(empty.sim.search_highlight, 0u) << "an empty list keeps row 0";
}

// The workspace takes keys and pastes before the search box, after the workbench.
TEST(PanelInput, TheWorkspaceComesAfterTheWorkbenchAndBeforeTheSearchBox) {
  Sim sim;
  sim.workbench_open = true;
  sim.workspace_open = true;
  sim.search_text = "sat";
  sim.spectroscopy.active_field = WORKSPACE_FIELD_SOURCE;
  handle_panel_input(sim, 'a');
  handle_text_input(sim, "bc");
  EXPECT_EQ(sim.spectroscopy.source_text, "") << "the workbench has the keyboard";

  sim.workbench_open = false;
  handle_panel_input(sim, 'a');
  handle_text_input(sim, "bc");
  handle_panel_input(sim, KEY_BACKSPACE);
  EXPECT_EQ(sim.spectroscopy.source_text, "ab");
  EXPECT_EQ(sim.search_text, "sat");
}

}  // namespace
}  // namespace orvessa
