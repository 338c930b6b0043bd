// Drives the settings and achievements fuzz harnesses with seeded inputs:
// raw bytes, texts assembled from the formats' own pieces, and mutations of a
// valid file. A broken property aborts inside the harness with its reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/splitmix.h"
#include "settings/achievements.h"
#include "settings/settings_file.h"

int fuzz_settings(const uint8_t* data, size_t size);
int fuzz_achievements(const uint8_t* data, size_t size);

namespace orvessa {
namespace {

constexpr int INPUTS_PER_KIND = 50'000;

using Harness = int (*)(const uint8_t*, size_t);

struct Rng {
  uint64_t state;
  uint64_t next() { return splitmix_next(state); }
  size_t below(size_t n) { return static_cast<size_t>(next() % n); }
};

std::string raw_bytes(Rng& rng) {
  std::string out(rng.below(200), '\0');
  for (char& c : out) c = static_cast<char>(rng.next());
  return out;
}

std::string from_pieces(Rng& rng, const std::vector<std::string>& pieces) {
  std::string out;
  const size_t n = rng.below(60);
  for (size_t i = 0; i < n; ++i) {
    if (rng.below(16) == 0) {
      out += static_cast<char>(rng.next());
    } else {
      out += pieces[rng.below(pieces.size())];
    }
  }
  return out;
}

std::string mutated(Rng& rng, const std::string& valid, const std::vector<std::string>& pieces) {
  std::string out = valid;
  const size_t edits = 1 + rng.below(4);
  for (size_t e = 0; e < edits; ++e) {
    const size_t at = out.empty() ? 0 : rng.below(out.size() + 1);
    switch (rng.below(5)) {
      case 0:
        if (!out.empty()) out[std::min(at, out.size() - 1)] = static_cast<char>(rng.next());
        break;
      case 1:
        out.insert(at, pieces[rng.below(pieces.size())]);
        break;
      case 2:
        out.erase(at, rng.below(12));
        break;
      case 3: {  // repeat a stretch, such as a line
        const size_t len = rng.below(80);
        out.insert(at, out.substr(at, len));
        break;
      }
      default:
        out.resize(at);
        break;
    }
  }
  return out;
}

void drive(Harness harness, uint64_t seed, const std::string& valid, const std::vector<std::string>& pieces) {
  Rng rng{seed};
  auto run = [&](const std::string& input) {
    harness(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  };
  run(valid);
  for (int i = 0; i < INPUTS_PER_KIND; ++i) {
    run(raw_bytes(rng));
    run(from_pieces(rng, pieces));
    run(mutated(rng, valid, pieces));
  }
}

TEST(SettingsFuzz, SeededInputsKeepEveryProperty) {
  std::vector<Bookmark> marks(3);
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

  std::vector<std::string> pieces = {
      "render_scale", "cube_res", "bloom", "labels", "universe_seed", "star_count", "fps_limit", "fov",
      "bookmark", "Fov", "#", "# Orvessa settings", "=", " = ", "|", "||||||||||||", "|1|2|3|4|5|6|7|8|9|10|11",
      "\n", "\r\n", "\r", " ", "\t", "+", "-", ".", "e", "E", "0", "1", "9", "007", "18446744073709551615",
      "4294967296", "9223372036854775808", "-9223372036854775808", "1e400", "1e-400", "1e-99999999999999999999",
      "inf", "NaN", "true", "yes", "off", "\xC2\xA0", "\xC2\x85", "\xEF\xBB\xBF", "\xE3\x80\x80", "\xE2\x80\xA8",
      std::string(1, '\0'), "\xFF", "\xC3", "x"};
  for (const SettingKey& key : SETTING_KEYS) pieces.emplace_back(key.name);
  drive(fuzz_settings, 0x5e771165, valid, pieces);
}

TEST(AchievementsFuzz, SeededInputsKeepEveryProperty) {
  Achievements a;
  for (const AchievementRow& row : ACHIEVEMENTS) a.unlocked.emplace(row.id);
  for (std::string_view p : GRAND_TOUR_PLANETS) a.visited_planets.emplace(p);
  const std::string valid = write_achievements(a);

  std::vector<std::string> pieces = {"A:", "P:", "a:", "\n", "\r\n", "\r", " ", ":", "A", "P", "\xEF\xBB\xBF",
                                     std::string(1, '\0'), "Pluto", "\xFF"};
  for (const AchievementRow& row : ACHIEVEMENTS) pieces.emplace_back(row.id);
  for (std::string_view p : GRAND_TOUR_PLANETS) pieces.emplace_back(p);
  drive(fuzz_achievements, 0xac41e7e5, valid, pieces);
}

}  // namespace
}  // namespace orvessa
