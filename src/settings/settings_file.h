#pragma once
// settings.cfg as text: `write_settings` builds it from a record and the
// bookmarks, `parse_settings` reads it back or fails with one short sentence.
// Both are pure (no files, no state, no logging) and may run on any thread.
//
// The format is line based: "key = value" lines, '#' comments, "bookmark ="
// lines of twelve '|'-separated fields. Layout is forgiving (white space, CR LF,
// key order, unknown keys kept); values are strict: one bad value fails the text.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "settings/bookmark.h"
#include "settings/settings.h"

namespace orvessa {

inline constexpr std::string_view SETTINGS_HEADER = "# Orvessa settings";

// One settings record and the bookmark list, in file order.
struct SettingsFile {
  Settings settings;
  std::vector<Bookmark> bookmarks;

  bool operator==(const SettingsFile&) const = default;
};

// The whole text: header, the 42 key lines, the kept lines, the bookmark
// lines; every line ends with LF. Numbers are the shortest text that reads
// back bit for bit, never with an exponent. Cannot fail.
std::string write_settings(const Settings& settings, std::span<const Bookmark> bookmarks);

// The normalised record (`clamp_settings`, `load_failed` false) and the
// bookmarks, or one of: "Invalid settings text", "Malformed settings line",
// "Missing settings name", "Invalid settings value", "Malformed bookmark",
// "Invalid bookmark cell", "Invalid bookmark number". The caller has checked
// that the text is UTF-8.
Result<SettingsFile> parse_settings(std::string_view text);

// Exactly "1", "on", "yes", "true" or "0", "no", "off", "false"; anything else is nullopt.
std::optional<bool> parse_bool_setting(std::string_view value);

// Field i (numbered from 1) of a split bookmark value as a signed 64-bit
// integer: optional sign, then digits only; else "Invalid bookmark cell".
Result<int64_t> parse_bookmark_cell(std::span<const std::string_view> fields, size_t i);

// An f64 of the settings grammar: optional sign, digits with at most one '.',
// optional exponent; rounded to nearest. A magnitude too small to represent
// reads as (signed) zero; one too large, and inf or nan words, are nullopt.
std::optional<double> parse_settings_number(std::string_view text);

}  // namespace orvessa
