// Every text of the Esc menu and of the panels in the smallest window
// (800 x 500), at the default HUD scale and the largest: each shows whole,
// wrapped onto lines below when it is too wide, or ends in "..." where its
// lines are limited; none loses characters silently at an edge, and no text
// runs into another or out of its window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "sim/object_info.h"
#include "sim/tour_table.h"
#include "ui/menu_forms.h"
#include "ui/menu_fixture.h"
#include "ui/workbench_fixture.h"

namespace orvessa {
namespace {

using test::MenuRun;
using test::ShownText;

// Runs of white space as one space, none at the ends: how wrapping joins words.
std::string collapsed(std::string_view text) {
  std::string out;
  size_t i = 0;
  for (TextWord w = next_word(text, i); !w.text.empty(); w = next_word(text, i)) {
    if (!out.empty()) out += ' ';
    out.append(w.text);
  }
  return out;
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

enum class Fit { Whole, Marked, Cut };

// How `source` shows among the lines (in reading order): whole on one line or
// on lines that follow one another at one x, or its beginning and "...".
// Cut when its lines stop short of its end with no sign, or it is missing.
Fit shown_as(const std::vector<ShownText>& lines, std::string_view source) {
  const std::string want = collapsed(source);
  // The line under line i that goes on from it, if any.
  auto below = [&](size_t i) {
    for (size_t j = i + 1; j < lines.size(); ++j)
      if (lines[j].x == lines[i].x && lines[j].height == lines[i].height && lines[j].y > lines[i].y) return j;
    return lines.size();
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].text == source) return Fit::Whole;
    std::string got;
    for (size_t j = i; j < lines.size(); j = below(j)) {
      const std::string line = collapsed(lines[j].text);
      const std::string next = got + (got.empty() ? "" : " ") + line;
      if (line.ends_with("...")) {
        std::string head = next.substr(0, next.size() - 3);
        while (head.ends_with(' ')) head.pop_back();  // " ..." after a whole word
        if (!head.empty() && starts_with(want, head)) return Fit::Marked;
      }
      if (!starts_with(want, next)) break;
      got = next;
      if (got == want) return Fit::Whole;
    }
  }
  return Fit::Cut;
}

const char* name(Fit f) { return f == Fit::Whole ? "whole" : f == Fit::Marked ? "marked" : "cut"; }

// The cell of each glyph of a line: no two lines' boxes may overlap.
UiRect line_box(const ShownText& t) {
  const float w = t.height * 18.0f / 34.0f;
  const float chars = static_cast<float>(utf8_char_count(t.text));
  return {t.x, t.y, (chars - 1) * 0.92f * w + w, t.height};
}

// Longer than any line of the form at 800 x 500.
const std::string LONG_NAME =
    "A bookmark whose name goes on and on past the buttons of its row, so long that it cannot end on one line";
const std::string LONG_PATH =
    "/home/someone/a/very/deeply/nested/folder/for/configuration/files/of/this/program/Orvessa/settings.cfg";

MenuView long_view() {
  MenuView v;
  v.version = "0.8.0";
  v.bookmark_names = {"Home", LONG_NAME};
  v.tour_name = "Journey to the heart of the Milky Way, with a tour name longer than its row";
  v.settings_path = LONG_PATH;
  v.gpu_name = "llvmpipe (LLVM 15.0.6, 256 bits) with a driver name long enough to run past the form's edge";
  v.update_status = "Update check failed: the release feed answered with something that is not a release feed at all";
  v.update_channel = "stable";
  v.data_status =
      "Real-universe data pack 3 is installed and complete: 2,552,164 stars, 5,823 exoplanets, 13,226 deep-sky "
      "objects and 1,024 surface maps, checked at start-up and found whole; nothing more to fetch until the next "
      "release of the program, which may bring a newer pack with more stars";
  v.update_available = true;
  v.offer_data_download = true;
  return v;
}

// What each tab must show, besides the window's own captions.
std::vector<std::string> sources(uint64_t tab, const Settings& settings, const MenuView& view) {
  std::vector<std::string> out;
  auto labels = [&](std::span<const MenuRow> rows) {
    for (const MenuRow& r : rows) out.emplace_back(r.label);
  };
  switch (tab) {
    case GRAPHICS_TAB:
      labels(GRAPHICS_ROWS);
      break;
    case DISPLAY_TAB:
      labels(DISPLAY_ROWS);
      break;
    case CONTROLS_TAB:
      labels(CONTROLS_ROWS);
      out.insert(out.end(), CONTROLS_HELP_LINES.begin(), CONTROLS_HELP_LINES.end());
      break;
    case SIMULATION_TAB:
      out.push_back(fmt::format("Universe seed: {}", settings.universe_seed));
      out.insert(out.end(), {"Milky Way (0)", "New random seed"});
      labels(SIMULATION_ROWS);
      out.insert(out.end(), SIMULATION_NOTES.begin(), SIMULATION_NOTES.end());
      break;
    case TOURS_TAB:
      out.insert(out.end(), {"Guided tours", "Running: " + *view.tour_name, "Bookmarks", "Bookmark this place (F5)"});
      for (const Tour& t : TOURS) {
        out.push_back(fmt::format("{}  ({} stops)", t.name, t.steps.size()));
        out.emplace_back(t.description);
      }
      out.insert(out.end(), view.bookmark_names.begin(), view.bookmark_names.end());
      break;
    default:
      out.insert(out.end(), {"Installed version: " + view.version, view.update_status,
                             "Update channel: " + view.update_channel, "Check for updates", "Install update & restart",
                             view.data_status, "Download real-universe data",
                             "Data: AT-HYG (Hipparcos, Tycho-2, Gaia DR3), Open Exoplanet Catalogue, OpenNGC,",
                             "Solar System Scope, NASA/JPL/USGS - see data/CREDITS.txt for licences.",
                             "GPU: " + view.gpu_name, "Settings file: " + view.settings_path});
      labels(UPDATE_ROWS);
  }
  return out;
}

// The whole form of the open tab, scrolled from top to bottom: every line
// once, at its place in the form (y as if not scrolled), in reading order.
// At 800 x 500 the form is (198, 78, 552, 346) whatever the HUD scale.
std::vector<ShownText> whole_form(MenuRun& m) {
  const UiRect form{198, 78, 552, 346};
  std::map<std::tuple<float, float>, ShownText> seen;
  m.state.scroll[m.tab] = 0;
  for (int step = 0; step < 40; ++step) {
    const float offset = m.state.scroll[m.tab];
    m.frame();
    for (ShownText t : m.shown().texts) {
      if (!(t.x >= form.x && t.y >= form.y && t.y < form.y + form.h)) continue;
      t.y = std::round((t.y + offset) * 100) / 100;  // the same line from every offset
      seen.emplace(std::tuple{t.y, t.x}, t);
    }
    const float max_scroll = std::max(m.state.content_height[m.tab] - form.h, 0.0f);
    if (offset >= max_scroll) break;
    m.state.scroll[m.tab] = std::min(offset + 100, max_scroll);
  }
  std::vector<ShownText> out;
  for (auto& [at, t] : seen) out.push_back(t);
  return out;
}

TEST(TextFit, EveryMenuTextAt800By500ShowsWholeOrEndsInDots) {
  // Too wide for one row at 800 x 500 (form 552 wide): shown with "..."
  // where the row allows one line.
  const std::vector<std::string> marked = {
      "Running: Journey to the heart of the Milky Way, with a tour name longer than its row", LONG_NAME,
      "Settings file: " + LONG_PATH, long_view().data_status};
  for (const float scale : {1.0f, 2.5f}) {
    for (uint64_t tab = 0; tab < MENU_TAB_COUNT; ++tab) {
      MenuRun m;
      m.W = 800;
      m.H = 500;
      m.context_scale = scale;
      m.tab = tab;
      m.view = long_view();
      m.settings.universe_seed = 18446744073709551557u;
      const std::vector<ShownText> lines = whole_form(m);
      const std::string where = fmt::format("scale {}, tab {}", scale, tab);
      for (const std::string& source : sources(tab, m.settings, m.view)) {
        const Fit fit = shown_as(lines, source);
        const bool too_wide = std::find(marked.begin(), marked.end(), source) != marked.end();
        EXPECT_TRUE(too_wide ? fit == Fit::Marked : fit != Fit::Cut) << where << ": " << name(fit) << ": " << source;
      }
      for (size_t i = 0; i < lines.size(); ++i)
        for (size_t j = i + 1; j < lines.size(); ++j)
          EXPECT_FALSE(rects_overlap(line_box(lines[i]), line_box(lines[j])))
              << where << ": \"" << lines[i].text << "\" and \"" << lines[j].text << "\"";
    }
  }
}

// The panels, each alone over the scene with the HUD hidden: every text
// drawn after the window's fill lies inside it and clear of the others.
TEST(TextFit, EveryPanelTextAt800By500StaysInItsWindow) {
  struct Panel {
    std::string_view what;
    void (*open)(test::Bench&);
  };
  const Panel panels[] = {
      {"workbench Object", [](test::Bench& b) { b.open_tab(WorkbenchTab::Object); }},
      {"workbench Calculators", [](test::Bench& b) { b.open_tab(WorkbenchTab::Calculators); }},
      {"workbench Cosmology", [](test::Bench& b) { b.open_tab(WorkbenchTab::Cosmology); }},
      {"workbench Catalogue", [](test::Bench& b) { b.open_tab(WorkbenchTab::Catalogue); }},
      {"workbench Reference", [](test::Bench& b) { b.open_tab(WorkbenchTab::Reference); }},
      {"workbench Export", [](test::Bench& b) { b.open_tab(WorkbenchTab::Export); }},
      {"workspace",
       [](test::Bench& b) {
         b.sim.workbench_open = false;
         b.sim.ui_layer.open_spectroscopy_workspace(b.sim);
       }},
      {"search",
       [](test::Bench& b) {
         b.sim.workbench_open = false;
         b.sim.search_text = "sa";
         b.sim.ui_layer.run_search(b.sim);
         b.sim.search_results.front().text = "Saturn  (planet, with a result line far too long for the search window in the smallest "
             "window, where a row holds little more than a hundred characters of its size)";
       }},
  };
  for (const float scale : {1.0f, 2.5f}) {
    for (const Panel& p : panels) {
      test::Bench b(800, 500);
      b.sim.ui_draw.scale = scale;
      b.sim.hud_shown = false;
      p.open(b);
      b.pass();
      const test::Shown s = b.shown();
      // The window: its fill is the largest rectangle short of the whole viewport.
      const test::ShownRect* window = nullptr;
      for (const test::ShownRect& r : s.rects)
        if (r.r.w < 800 && (!window || r.r.w * r.r.h > window->r.w * window->r.h)) window = &r;
      ASSERT_TRUE(window) << p.what;
      std::vector<ShownText> lines;
      for (const ShownText& t : s.texts)
        if (t.first > window->index) lines.push_back(t);
      ASSERT_FALSE(lines.empty()) << p.what;
      const std::string where = fmt::format("scale {}, {}", scale, p.what);
      const UiRect w = window->r;
      for (size_t i = 0; i < lines.size(); ++i) {
        const UiRect box = line_box(lines[i]);
        EXPECT_TRUE(box.x >= w.x && box.y >= w.y && box.x + box.w <= w.x + w.w && box.y + box.h <= w.y + w.h)
            << where << ": " << lines[i].text;
        for (size_t j = i + 1; j < lines.size(); ++j)
          EXPECT_FALSE(rects_overlap(box, line_box(lines[j])))
              << where << ": \"" << lines[i].text << "\" and \"" << lines[j].text << "\"";
      }
      if (!b.sim.search_results.empty() && b.sim.search_text) {
        EXPECT_EQ(shown_as(lines, b.sim.search_results.front().text), Fit::Marked) << where;
        for (const SearchResult& r : b.sim.search_results) EXPECT_NE(shown_as(lines, r.text), Fit::Cut) << where << ": " << r.text;
      }
    }
  }
}

// The object information beside the HUD: its lines from the first, each
// whole or ending in "..."; where the block folds, its last shown line ends
// in "..." for the lines left out.
TEST(TextFit, TheObjectInformationAt800By500ShowsItsLinesWholeOrEndsInDots) {
  for (const float scale : {1.0f, 2.5f}) {
    test::Bench b(800, 500);
    b.sim.workbench_open = false;
    b.sim.ui_draw.scale = scale;
    ASSERT_TRUE(b.sim.selection);
    b.pass();
    const std::vector<ShownText> lines = b.shown().texts;
    const std::vector<TextLine> info = object_info_text(b.sim, *b.sim.selection);
    // Among the lines of its colour: the scene writes the name beside the ring too.
    auto fit = [&](const TextLine& line) {
      std::vector<ShownText> same;
      std::copy_if(lines.begin(), lines.end(), std::back_inserter(same),
                   [&](const ShownText& t) { return t.colour == line.colour; });
      return shown_as(same, line.text);
    };
    size_t shown = 0;
    while (shown < info.size() && fit(info[shown]) != Fit::Cut) ++shown;
    ASSERT_GE(shown, 1u) << scale;
    for (size_t i = shown; i < info.size(); ++i) EXPECT_EQ(fit(info[i]), Fit::Cut) << scale << ": " << info[i].text;
    if (shown < info.size()) {
      EXPECT_EQ(fit(info[shown - 1]), Fit::Marked) << scale << ": folded without a sign";
    }
  }
}

}  // namespace
}  // namespace orvessa
