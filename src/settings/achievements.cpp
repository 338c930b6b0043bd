/*
 * Keeps earned achievements in memory and in a small text file. Loading splits the file into lines
 * and admits only ids and planet names found in the fixed tables; a new unlock is inserted and the
 * whole file is rewritten at once. The unreadable flag travels inside the record, so the record
 * that came from loading must be the one handed to later calls.
 */
#include "settings/achievements.h"

#include <algorithm>
#include <filesystem>

#include "base/log.h"
#include "platform/files.h"
#include "settings/line_reader.h"
#include "settings/user_text_file.h"

namespace orvessa {

namespace {

const AchievementRow* find_row(std::string_view id) {
  for (const AchievementRow& row : ACHIEVEMENTS) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

bool is_grand_tour_planet(std::string_view name) {
  return std::find(GRAND_TOUR_PLANETS.begin(), GRAND_TOUR_PLANETS.end(), name) != GRAND_TOUR_PLANETS.end();
}

void read_line(std::string_view line, Achievements& out) {
  // substr(2) throws on a line shorter than two characters, so those are dropped first.
  if (line.size() < 2) return;
  const std::string_view prefix = line.substr(0, 2);
  const std::string_view rest = line.substr(2);
  // An id missing from the table is skipped, and since saving writes only the sets, its line
  // disappears at the next save.
  if (prefix == "A:" && find_row(rest)) {
    out.unlocked.emplace(rest);
  } else if (prefix == "P:" && is_grand_tour_planet(rest)) {
    out.visited_planets.emplace(rest);
  }
}

}  // namespace

platform::Path achievements_path() {
  return platform::join_path(platform::user_data_dir(), "achievements.txt");
}

Achievements parse_achievements(std::string_view text) {
  Achievements out;
  LineReader lines(text);
  for (std::string_view line; lines.next(line);) {
    read_line(line, out);
  }
  return out;
}

std::string write_achievements(const Achievements& a) {
  std::string out;
  for (const std::string& id : a.unlocked) out += "A:" + id + "\n";
  for (const std::string& name : a.visited_planets) out += "P:" + name + "\n";
  return out;
}

Achievements load_achievements() {
  const platform::Path path = achievements_path();
  UserTextFile file = read_user_text_file(path);
  switch (file.state) {
    case UserFileState::Read:
      return parse_achievements(file.text);
    case UserFileState::Absent:
      // The flag stays clear here, so the first unlock may create the file.
      return {};
    case UserFileState::Unreadable:
      break;
  }
  log::warn("orvessa::achievements", "achievements: {} could not be read ({}), so it is left unchanged",
            path.string(), file.error.message());
  Achievements out;
  out.file_unreadable = true;
  return out;
}

void save_achievements(const Achievements& a) {
  if (a.file_unreadable) {
    log::warn("orvessa::achievements", "achievements: {} could not be read at start-up, so it is left unchanged",
              achievements_path().string());
    return;
  }
  const platform::Path path = achievements_path();
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  if (std::error_code e = platform::write_file_atomic(path, write_achievements(a))) {
    log::warn("orvessa::achievements", "achievements: {}", e.message());
  }
}

std::optional<std::string_view> unlock_achievement(Achievements& a, std::string_view id) {
  const AchievementRow* row = find_row(id);
  if (!row) return std::nullopt;
  // emplace reports false for an id already in the set, so a repeated trigger neither rewrites the
  // file nor announces the title again.
  if (!a.unlocked.emplace(id).second) return std::nullopt;
  save_achievements(a);
  // The title is returned even if the save failed. It views the static table and stays valid for
  // the whole run.
  return row->title;
}

bool is_achievement_unlocked(const Achievements& a, std::string_view id) {
  return a.unlocked.find(id) != a.unlocked.end();
}

}  // namespace orvessa
