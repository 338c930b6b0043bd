/*
 * Turns key presses and pasted text into edits of the query or moves within its results. Both
 * entry points dereference `search_text`, so the window must be open. Edits end in run_search,
 * which puts the highlight back on row 0; moving, selecting, Enter and Escape return before it.
 */
#include "ui/search_keys.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/text.h"
#include "sim/autopilot.h"
#include "ui/panel_input.h"
#include "ui/search.h"

namespace orvessa {

namespace {

// A Unicode scalar value that may enter the query.
bool typable(uint32_t key) { return key <= 0x10FFFF && (key < 0xD800 || key > 0xDFFF) && !is_control_char(key); }

// Walks from the front to find where the last character starts: for "aé", three bytes, `last` ends
// at 1 and "a" remains.
void remove_last_char(std::string& text) {
  size_t last = 0;
  char32_t c = 0;
  for (size_t i = 0; i < text.size(); i += utf8_decode(text, i, c)) last = i;
  text.erase(last);
}

void fly_to_highlight(Sim& sim) {
  // With no results even highlight 0 stops here, so Enter leaves the window open.
  if (sim.search_highlight >= sim.search_results.size()) return;
  const Target target = sim.search_results[sim.search_highlight].target;
  sim.search_text.reset();
  go_to_target(sim, target);
}

}  // namespace

void search_box_key(Sim& sim, uint32_t key) {
  std::string& text = *sim.search_text;
  const size_t n = sim.search_results.size();
  switch (key) {
    case KEY_SELECT_ALL: sim.search_selected = !text.empty(); return;
    case KEY_BACKSPACE:
      if (std::exchange(sim.search_selected, false)) text.clear();
      else remove_last_char(text);
      break;
    // Enter and Escape can destroy the string behind `text`, so they return without touching it
    // again.
    case KEY_ENTER: fly_to_highlight(sim); return;
    case KEY_ESCAPE: sim.search_text.reset(); return;  // the list stays for the next opening
    case KEY_UP:
      if (sim.search_highlight > 0) --sim.search_highlight;
      return;
    // Three results stop the highlight at 2; with none, the test keeps n - 1 from wrapping.
    case KEY_DOWN: sim.search_highlight = std::min(sim.search_highlight + 1, n > 0 ? n - 1 : 0); return;
    default:
      if (!typable(key)) break;
      // A selected query gives way to the typed character.
      if (std::exchange(sim.search_selected, false)) text.clear();
      if (utf8_char_count(text) < SEARCH_TEXT_LIMIT) utf8_append(text, key);
      break;
  }
  run_search(sim);
}

void search_box_paste(Sim& sim, std::string_view pasted) {
  std::string& text = *sim.search_text;
  if (std::exchange(sim.search_selected, false)) text.clear();
  size_t count = utf8_char_count(text);
  if (count < SEARCH_TEXT_LIMIT) {
    std::string valid;
    utf8_append_lossy(valid, pasted);
    char32_t c = 0;
    for (size_t i = 0; i < valid.size() && count < SEARCH_TEXT_LIMIT;) {
      i += utf8_decode(valid, i, c);
      // A dropped control character doesn't count towards the limit.
      if (is_control_char(c)) continue;
      utf8_append(text, c);
      ++count;
    }
  }
  run_search(sim);
}

}  // namespace orvessa
