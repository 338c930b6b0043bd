// Drives the settings and achievements fuzz harnesses with seeded inputs:
// raw bytes, texts assembled from the formats' own pieces, and mutations of a
// valid file. A broken property aborts inside the harness with its reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "settings/achievements.h"
#include "settings/settings_file.h"
#include "support/fuzz_driver.h"

// The harnesses live at global scope, so they are declared before the namespaces open; inside the
// unnamed one the same lines would declare different functions.
int fuzz_settings(const uint8_t* data, size_t size);
int fuzz_achievements(const uint8_t* data, size_t size);

namespace orvessa {
namespace {

constexpr int INPUTS_PER_KIND = 50'000;

TEST(SettingsFuzz, SeededInputsKeepEveryProperty) {
  std::vector<Bookmark> marks(3);
  // marks[1] stays as constructed, so the valid text also carries a bookmark made of defaults
  // alone.
  marks[0].name = "Sun system - 2026-03-05";
  marks[0].position.cell = {-3, 615, 245978};
  marks[0].position.offset = {1.5e11, 0.25, 7e11};
  marks[0].orientation = {0, 0.7071067811865476, 0, 0.7071067811865476};
  marks[0].time = 8.25e8;
  marks[2].name = "Interstellar space - 2026-03-06";
  Settings s;
  s.kept_lines = {"# kept comment", "future_key = 3"};
  s.star_count = 123456.5;
  const std::string valid = write_settings(s, marks);

  // Real keys and separators stand next to near misses such as Fov, and some numbers lie just
  // outside a type: 4294967296 is one more than a uint32_t holds, and 1e400 is too large for a
  // double. The zero byte is built with std::string(1, '\0') because a plain literal would end
  // there and give an empty string.
  std::vector<std::string> pieces = {
      "render_scale", "cube_res", "bloom", "labels", "universe_seed", "star_count", "fps_limit", "fov",
      "bookmark", "Fov", "#", "# Orvessa settings", "=", " = ", "|", "||||||||||||", "|1|2|3|4|5|6|7|8|9|10|11",
      "\n", "\r\n", "\r", " ", "\t", "+", "-", ".", "e", "E", "0", "1", "9", "007", "18446744073709551615",
      "4294967296", "9223372036854775808", "-9223372036854775808", "1e400", "1e-400", "1e-99999999999999999999",
      "inf", "NaN", "true", "yes", "off", "\xC2\xA0", "\xC2\x85", "\xEF\xBB\xBF", "\xE3\x80\x80", "\xE2\x80\xA8",
      std::string(1, '\0'), "\xFF", "\xC3", "x"};
  for (const SettingKey& key : SETTING_KEYS) pieces.emplace_back(key.name);
  test::drive_fuzz_harness(fuzz_settings, 0x5e771165, {valid}, pieces, INPUTS_PER_KIND);
}

TEST(AchievementsFuzz, SeededInputsKeepEveryProperty) {
  Achievements a;
  // With every id unlocked and every planet visited, mutations start from a text that names each
  // of them.
  for (const AchievementRow& row : ACHIEVEMENTS) a.unlocked.emplace(row.id);
  for (std::string_view p : GRAND_TOUR_PLANETS) a.visited_planets.emplace(p);
  const std::string valid = write_achievements(a);

  std::vector<std::string> pieces = {"A:", "P:", "a:", "\n", "\r\n", "\r", " ", ":", "A", "P", "\xEF\xBB\xBF",
                                     std::string(1, '\0'), "Pluto", "\xFF"};
  for (const AchievementRow& row : ACHIEVEMENTS) pieces.emplace_back(row.id);
  for (std::string_view p : GRAND_TOUR_PLANETS) pieces.emplace_back(p);
  test::drive_fuzz_harness(fuzz_achievements, 0xac41e7e5, {valid}, pieces, INPUTS_PER_KIND);
}

}  // namespace
}  // namespace orvessa
