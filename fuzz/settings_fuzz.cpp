// Arbitrary bytes into the settings parser. Beyond "no crash": whatever parses
// must be normalised, and its written text must parse again and write back the
// same (up to the CR that a final line without LF may leave on a kept line).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/check.h"
#include "settings/settings_file.h"

namespace {

std::string without_cr_before_lf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

int fuzz_settings(const uint8_t* data, size_t size) {
  using namespace orvessa;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Result<SettingsFile> first = parse_settings(text);
  if (!first) return 0;
  ORV_CHECK(!first->settings.load_failed, "a parsed record never has load_failed");

  Settings clamped = first->settings;
  clamp_settings(clamped);
  const std::string t1 = write_settings(first->settings, first->bookmarks);
  ORV_CHECK(write_settings(clamped, first->bookmarks) == t1, "a parsed record is already normalised");

  Result<SettingsFile> second = parse_settings(t1);
  ORV_CHECK(second.ok(), "the text written from a parsed record parses");
  ORV_CHECK(second->bookmarks.size() == first->bookmarks.size(), "every bookmark survives");
  ORV_CHECK(second->settings.kept_lines.size() == first->settings.kept_lines.size(), "every kept line survives");
  const std::string t2 = write_settings(second->settings, second->bookmarks);
  ORV_CHECK(t2 == without_cr_before_lf(t1), "values, kept lines and bookmarks read back unchanged");
  return 0;
}

#ifndef ORV_FUZZ_AS_LIBRARY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz_settings(data, size); }
#endif
