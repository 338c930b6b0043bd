#pragma once
// Achievements: the fixed table, what the user has earned (unlocked ids and
// the planets visited towards "GRAND_TOURIST"), and achievements.txt, which
// keeps both between runs as "A:<id>" and "P:<planet>" lines.
#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/paths.h"

namespace orvessa {

struct AchievementRow {
  std::string_view id;           // stored in the file and passed by the triggers
  std::string_view title;        // shown as "Achievement unlocked: {}"
  std::string_view description;  // what earns it
};

inline constexpr size_t ACHIEVEMENT_COUNT = 16;
extern const std::array<AchievementRow, ACHIEVEMENT_COUNT> ACHIEVEMENTS;

// The eight planets whose visits count towards "GRAND_TOURIST".
inline constexpr std::array<std::string_view, 8> GRAND_TOUR_PLANETS{
    "Mercury", "Venus", "Earth", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune"};

struct Achievements {
  std::set<std::string, std::less<>> unlocked;         // ids of the table only; byte order
  std::set<std::string, std::less<>> visited_planets;  // names of GRAND_TOUR_PLANETS only; byte order
  // Set when achievements.txt was there at start-up but could not be read: it
  // then stays untouched for the whole run, so a passing fault cannot wipe it.
  bool file_unreadable = false;

  bool operator==(const Achievements&) const = default;
};

// The per-user folder joined with "achievements.txt".
platform::Path achievements_path();

// The sets from a file's text: whole lines only, exact bytes, CR LF accepted;
// anything else is ignored.
Achievements parse_achievements(std::string_view text);
// "A:<id>\n" for each unlocked id, then "P:<name>\n" for each planet, in set order.
std::string write_achievements(const Achievements& achievements);

// Reads the file once at start-up; a missing, unreadable or foreign file
// gives empty sets. One that is there but cannot be read (not UTF-8, a
// folder, a pipe, a device) is logged as left unchanged.
Achievements load_achievements();

// Rewrites the file atomically from both sets. A failure is only logged
// ("achievements: {}"); the sets in memory keep their state.
void save_achievements(const Achievements& achievements);

// For an id of the table that was not unlocked yet: inserts it, saves and
// returns the title to announce. Anything else changes nothing and returns nothing.
std::optional<std::string_view> unlock_achievement(Achievements& achievements, std::string_view id);

bool is_achievement_unlocked(const Achievements& achievements, std::string_view id);

}  // namespace orvessa
