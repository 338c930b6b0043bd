/*
 * Checks the settings text in both directions: write_settings turns settings and bookmarks into
 * lines, and parse_settings turns them back or fails with one message. The writer puts the header
 * first, then the keys in a fixed order, the kept lines and the bookmarks. The reader goes by
 * lines, converts each value by the type of its key, keeps comments and unknown keys as text, and
 * brings values into range at the end. The writer does not check values, so a record that cannot
 * be represented is noticed only when its text is read. Numbers are compared by their bits where
 * the sign of zero matters.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace orvessa {
namespace {

// The exact text of a default record, the header and 42 keys. A new key, a changed default or
// another order must be matched here, since the comparison is byte for byte.
constexpr std::string_view DEFAULT_TEXT =
    "# Orvessa settings\n"
    "render_scale = 1\n"
    "galaxy_quality = 2\n"
    "cube_res = 1024\n"
    "terrain_quality = 2\n"
    "atmo_quality = 2\n"
    "bloom = 0.045\n"
    "vignette = 0.35\n"
    "tonemapper = 0\n"
    "vsync = 1\n"
    "fps_limit = 0\n"
    "eclipses = true\n"
    "clouds = true\n"
    "city_lights = true\n"
    "lensing_quality = 2\n"
    "distant_galaxies = true\n"
    "texture_quality = 1\n"
    "deep_sky = true\n"
    "dso_brightness = 1\n"
    "fov = 60\n"
    "hud_scale = 1\n"
    "hud_opacity = 1\n"
    "labels = true\n"
    "orbits = true\n"
    "orbit_opacity = 1\n"
    "star_brightness = 1\n"
    "galaxy_brightness = 1\n"
    "exposure_bias = 0\n"
    "auto_exposure = true\n"
    "show_fps = true\n"
    "imperial = false\n"
    "fullscreen = true\n"
    "start_fullscreen = true\n"
    "mouse_sensitivity = 1\n"
    "invert_y = false\n"
    "camera_inertia = 0.5\n"
    "autopilot_speed = 1\n"
    "roll_speed = 1\n"
    "universe_seed = 0\n"
    "star_count = 90000\n"
    "start_at_now = true\n"
    "check_updates = true\n"
    "auto_install_updates = true\n";

// Ordinary comparison treats -0.0 and 0.0 as equal; comparing the bits also catches a lost sign or
// a change in the last digit.
uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

// Parses a text that is expected to be valid. On failure it reports the text and the error, then
// returns default settings, so the calling test goes on with a defined value and may report
// further mismatches.
SettingsFile parsed(std::string_view text) {
  Result<SettingsFile> r = parse_settings(text);
  EXPECT_TRUE(r.ok()) << "text: " << text << "\nerror: " << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : SettingsFile{};
}

// The value text written for a bookmark's time: the last field of its line.
std::string number_text(double v) {
  Bookmark b;
  b.time = v;
  // Bookmarks come last and the default settings have no kept lines, so the text ends with this
  // bookmark's time and an LF. The time is used because the writer passes it on unchecked, NaN and
  // infinity included.
  std::string text = write_settings(Settings{}, std::span(&b, 1));
  text.pop_back();  // LF
  return text.substr(text.rfind('|') + 1);
}

TEST(SettingsText, TheDefaultRecordIsWrittenByteForByteAndReadsBack) {
  const std::string text = write_settings(Settings{}, {});
  EXPECT_EQ(text, DEFAULT_TEXT);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 43);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // Equality also covers kept_lines, so this shows that the header is recognised and not kept as a
  // comment; otherwise each save would add another one.
  EXPECT_EQ(parsed(text), SettingsFile{});
}

TEST(SettingsText, TextsWithoutKeysGiveTheDefaults) {
  EXPECT_EQ(parsed(""), SettingsFile{});
  EXPECT_EQ(parsed("\n\n  \t\r\n"), SettingsFile{});
  // Blank lines vanish, but comments are kept with the spaces around them. Once they are cleared,
  // the record equals the defaults, so comments change no setting.
  SettingsFile comments = parsed("# a\n\n  # b  \n");
  EXPECT_EQ(comments.settings.kept_lines, (std::vector<std::string>{"# a", "  # b  "}));
  comments.settings.kept_lines.clear();
  EXPECT_EQ(comments, SettingsFile{});
}

TEST(SettingsText, NumbersAreTheShortestPlainTextAndReadBackBitForBit) {
  struct Case {
    double value;
    std::string_view text;
  };
  // Covers the writer only: NaN and the infinities have a text here, but the reader refuses it.
  // 0.1 + 0.2 needs all 17 digits, since anything shorter would read back as another number.
  const Case cases[] = {
      {1.0, "1"},
      {0.045, "0.045"},
      {90000.0, "90000"},
      {1e-7, "0.0000001"},
      {-0.0, "-0"},
      {-8.0, "-8"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {123456789.125, "123456789.125"},
      {1e21, "1000000000000000000000"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;

  // The ends of the range of a double, written without an exponent: the largest value takes 309
  // digits, and the smallest has over 300 zeros after the point. The reader has to restore each
  // bit from such long texts.
  const double extremes[] = {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                             6.02214076e23, -1.602176634e-19, -0.0};
  for (double v : extremes) {
    const std::string text = number_text(v);
    std::optional<double> back = parse_settings_number(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(bits(*back), bits(v)) << text;
    EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
  }
}

// A number is at most one sign, digits with an optional point and at least one digit on either
// side of it, then an optional exponent that needs a digit of its own. The whole text must match,
// so spaces, separators, hexadecimal and the words for infinity and NaN are refused.
TEST(SettingsText, NumberGrammar) {
  struct Case {
    std::string_view text;
    std::optional<double> value;
  };
  // Out-of-range results are treated differently at the two ends: too small gives zero, too large
  // gives no value. The exponent alone does not decide: 0e999999999999999999999 is still 0, while
  // 0.0001e99999999999 is too large. Huge exponents must not overflow the counter that reads them.
  const Case cases[] = {
      {"5", 5.0},
      {"5.", 5.0},
      {".5", 0.5},
      {"+5.5", 5.5},
      {"-5.5", -5.5},
      {"1e-2", 0.01},
      {"1E+2", 100.0},
      {"5.e1", 50.0},
      {"007", 7.0},
      {"1e-400", 0.0},  // too small to represent: zero, keeping its sign
      {"-1e-400", -0.0},
      {"0.000e-99999999999999999999", 0.0},
      {"1e-99999999999999999999", 0.0},
      {"0e999999999999999999999", 0.0},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"", std::nullopt},
      {".", std::nullopt},
      {"+", std::nullopt},
      {"-.", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"e5", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1e400", std::nullopt},
      {"-1e400", std::nullopt},
      {"1.8e308", std::nullopt},
      {"0.0001e99999999999", std::nullopt},
      {"inf", std::nullopt},
      {"-Infinity", std::nullopt},
      {"NaN", std::nullopt},
      {"nan", std::nullopt},
      {"0x10", std::nullopt},
      {"1 000", std::nullopt},
      {"1,5", std::nullopt},
      {"++1", std::nullopt},
      {"1e5.5", std::nullopt},
      {" 1", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<double> v = parse_settings_number(c.text);
    // Fatal on purpose: the line below reads c.value, which is empty for the refused texts.
    ASSERT_EQ(v.has_value(), c.value.has_value()) << c.text;
    if (v) {
      // Compared by bits so that -1e-400 has to give -0.0 and not plain 0.
      EXPECT_EQ(bits(*v), bits(*c.value)) << c.text;
    }
  }
}

TEST(SettingsText, KeyedValuesReadByTheirTypes) {
  // Whole numbers accept a plus sign and leading zeros, and switches accept words or digits. White
  // space around the key and the value is optional, tabs included.
  const SettingsFile f = parsed(
      "cube_res = +2048\n"
      "bloom=1e-2\n"
      "\tlabels\t=\tyes\n"
      "orbits = 0\n"
      "invert_y = 1\n"
      "imperial = on\n"
      "clouds = off\n"
      "fps_limit = 007\n"
      "universe_seed = 18446744073709551615\n"
      "star_count = 123456.75\n"
      "fov = 90\n"
      "fov = 100\r\n"
      "exposure_bias = -1e-400");
  EXPECT_EQ(f.settings.cube_res, 2048u);
  EXPECT_EQ(f.settings.bloom, 0.01);
  EXPECT_TRUE(f.settings.labels);
  EXPECT_FALSE(f.settings.orbits);
  EXPECT_TRUE(f.settings.invert_y);
  EXPECT_TRUE(f.settings.imperial);
  EXPECT_FALSE(f.settings.clouds);
  EXPECT_EQ(f.settings.fps_limit, 7u);
  // The largest 64-bit value. A double cannot hold it exactly, so this fails if the seed is ever
  // read as a floating-point number.
  EXPECT_EQ(f.settings.universe_seed, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(f.settings.star_count, 123456.75);  // not rounded
  EXPECT_EQ(f.settings.fov, 100.0);             // the later line wins
  EXPECT_EQ(bits(f.settings.exposure_bias), bits(-0.0));
}

TEST(SettingsText, CrLfAndLfTextsReadAlike) {
  const std::string lf = "# Orvessa settings\nfov = 75\n# note\nbookmark = a|1|2|3|4|5|6|0|0|0|1|7\nlabels = no";
  std::string crlf;
  // Turns each LF into CR LF and leaves the other characters alone. The last line has no LF and so
  // gets no CR either, which matters because a CR without an LF is not a line end.
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // Comparing whole records also covers the kept comment, which must not end in a CR that belonged
  // to the line end.
  EXPECT_EQ(parsed(crlf), parsed(lf));
  EXPECT_EQ(parsed(lf).settings.fov, 75.0);
  EXPECT_FALSE(parsed(lf).settings.labels);
  EXPECT_EQ(parsed(lf).bookmarks.size(), 1u);
}

TEST(SettingsText, CommentsAndUnknownKeysAreKeptInOrderAndWrittenAfterTheKeys) {
  // Only an exact, lower-case key is a setting. A line with an equals sign and any other key is
  // kept as it stands, so settings this program does not know survive a load and a save.
  const std::string text =
      "  # Orvessa settings\n"  // the header, indented: dropped
      "# ORVESSA SETTINGS\n"    // other case: a comment
      "# fov = 90\n"            // looks like a setting, is a comment
      "Fov = 90\n"              // other case: an unknown key
      "fov = 70\n"
      "\t[graphics] = x  \n"    // a section line with '=': an unknown key
      "future_key = 1 # whatever\n"
      "# last without LF\r";
  const SettingsFile f = parsed(text);
  EXPECT_EQ(f.settings.fov, 70.0);
  const std::vector<std::string> kept = {"# ORVESSA SETTINGS", "# fov = 90", "Fov = 90", "\t[graphics] = x  ",
                                         "future_key = 1 # whatever", "# last without LF\r"};
  EXPECT_EQ(f.settings.kept_lines, kept);

  const std::string written = write_settings(f.settings, f.bookmarks);
  EXPECT_EQ(written.substr(0, written.find('\n') + 1), "# Orvessa settings\n");
  // Kept lines follow the last known key directly and in their first order, so repeated saves do
  // not shuffle them.
  EXPECT_NE(written.find("auto_install_updates = true\n# ORVESSA SETTINGS\n# fov = 90\nFov = 90\n"),
            std::string::npos);
  SettingsFile again = parsed(written);
  EXPECT_EQ(again.settings.kept_lines.back(), "# last without LF");  // the only change a round trip makes
  // The last CR had no LF behind it and was kept as text. Writing adds the LF, and the next read
  // takes the pair as a line end, so the CR is lost. With it put back, everything else must be
  // equal.
  again.settings.kept_lines.edit().back() += '\r';
  EXPECT_EQ(again, f);
}

TEST(SettingsText, BookmarksRoundTripWithCellsQuaternionAndTime) {
  std::vector<Bookmark> marks(3);
  marks[0].name = "Earth - 2026-03-05";
  // The smallest and largest cell numbers. They must be written and read as 64-bit integers, since
  // a double would round the largest one.
  marks[0].position.cell = {std::numeric_limits<int64_t>::min(), 0, std::numeric_limits<int64_t>::max()};
  marks[0].position.offset = {0.5, 999999999999.9999, 1e-300};
  marks[0].orientation = {0.1, -0.2, 0.3, 0.9273618495495704};
  marks[0].time = 8.3e8;
  marks[1].name = "";
  marks[1].position.cell = {-1, 245, 25978};
  // The negative zero is there for the bit comparison below; the equality check on the bookmarks
  // would accept a plain 0.
  marks[1].orientation = {-0.0, 0, 0, 1};
  marks[1].time = -1.5e11;
  marks[2] = marks[1];  // the same name twice gives two bookmarks
  Settings s;
  s.fov = 42.5;
  const std::string text = write_settings(s, marks);
  const SettingsFile f = parsed(text);
  ASSERT_EQ(f.bookmarks, marks);
  for (size_t i = 0; i < marks.size(); ++i) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(bits(f.bookmarks[i].position.offset[k]), bits(marks[i].position.offset[k]));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(bits(f.bookmarks[i].orientation[k]), bits(marks[i].orientation[k]));
  }
  EXPECT_EQ(f.settings.fov, 42.5);
  EXPECT_NE(text.find("\nbookmark = Earth - 2026-03-05|-9223372036854775808|0|9223372036854775807|0.5|"),
            std::string::npos);
}

TEST(SettingsText, BookmarkNamesAreCleanedAsWritten) {
  std::vector<Bookmark> marks(1);
  // A bar would start a new field and a line break a new line, so the writer turns the bar into a
  // slash and CR and LF into a space each. The double space and the non-ASCII letter must come
  // through unchanged.
  marks[0].name = "A|B\nC\rD  \xC3\xA9";
  const std::string text = write_settings(Settings{}, marks);
  EXPECT_NE(text.find("bookmark = A/B C D  \xC3\xA9|0|0|0|0|0|0|0|0|0|0|0\n"), std::string::npos);
  EXPECT_EQ(parsed(text).bookmarks[0].name, "A/B C D  \xC3\xA9");
  // Read from a file, the trimmed value never starts a name with white space.
  EXPECT_EQ(parsed("bookmark =   x y |1|2|3|4|5|6|7|8|9|10|11").bookmarks[0].name, "x y ");
  // The name may be empty, and cell numbers may carry either sign.
  EXPECT_EQ(parsed("bookmark = |+1|-2|3|4|5|6|7|8|9|10|11").bookmarks[0].position.cell,
            (std::array<int64_t, 3>{1, -2, 3}));
}

TEST(SettingsText, FailuresGiveTheirMessageAndNothingElse) {
  struct Case {
    std::string text;
    std::string_view message;
  };
  // The check for NUL covers the whole text before any line is read. The two texts holding one
  // give their length, 17 and 9, because a string built from a plain literal would end at the NUL
  // and the case would test something else.
  const Case cases[] = {
      {std::string("fov = 90\n# a \0 b\n", 17), "Invalid settings text"},
      {std::string("fov\nx = \0", 9), "Invalid settings text"},  // a NUL beats an earlier bad line
      {"fov", "Malformed settings line"},
      {"; comment", "Malformed settings line"},
      {"[graphics]", "Malformed settings line"},
      {"\xEF\xBB\xBF# Orvessa settings\n", "Malformed settings line"},  // a byte-order mark is not white space
      {"= 5", "Missing settings name"},
      {"  \t= 5", "Missing settings name"},
      {"fov = 90 # wide", "Invalid settings value"},
      {"fov =", "Invalid settings value"},
      {"labels = True", "Invalid settings value"},
      {"labels = ", "Invalid settings value"},
      {"cube_res = -1", "Invalid settings value"},
      {"cube_res = -0", "Invalid settings value"},
      {"cube_res = 1e3", "Invalid settings value"},
      {"cube_res = 4294967296", "Invalid settings value"},
      {"cube_res = +", "Invalid settings value"},
      {"universe_seed = 18446744073709551616", "Invalid settings value"},
      {"bloom = inf", "Invalid settings value"},
      {"bloom = NaN", "Invalid settings value"},
      {"bloom = 1e400", "Invalid settings value"},
      {"bloom = 0x1p3", "Invalid settings value"},
      {"star_count = 90,000", "Invalid settings value"},
      {"bookmark = a|1|2|3|4|5|6|7|8|9|10", "Malformed bookmark"},
      {"bookmark = a|1|2|3|4|5|6|7|8|9|10|11|12", "Malformed bookmark"},
      {"bookmark =", "Malformed bookmark"},
      {"bookmark = a| 1|2|3|4|5|6|7|8|9|10|11", "Invalid bookmark cell"},
      {"bookmark = a||2|3|4|5|6|7|8|9|10|11", "Invalid bookmark cell"},
      {"bookmark = a|1|-|3|4|5|6|7|8|9|10|11", "Invalid bookmark cell"},
      {"bookmark = a|1|2|+-3|4|5|6|7|8|9|10|11", "Invalid bookmark cell"},
      {"bookmark = a|1|2|1.5|4|5|6|7|8|9|10|11", "Invalid bookmark cell"},
      {"bookmark = a|9223372036854775808|2|3|4|5|6|7|8|9|10|11", "Invalid bookmark cell"},
      {"bookmark = a|1|2|3|1e400|5|6|7|8|9|10|11", "Invalid bookmark number"},
      {"bookmark = a|1|2|3|4|5|6|7|8|9|10|", "Invalid bookmark number"},
      {"bookmark = a|1|2|3|4|5|6|7|8|9|10|nan", "Invalid bookmark number"},
      // The earliest failing line decides, and a failure on the last line
      // discards everything read before it.
      {"fov\n= 5", "Malformed settings line"},
      {"bookmark = a|1|2|3|4|5|6|7|8|9|10|11\nfov = 70\nlabels = maybe", "Invalid settings value"},
  };
  for (const Case& c : cases) {
    Result<SettingsFile> r = parse_settings(c.text);
    // Fatal, because the next line asks for the error, which exists only when parsing failed.
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error(), c.message) << c.text;
  }
}

// The writer reports no error for a value the reader refuses. Code that saves settings therefore
// learns of it only by parsing the text it is about to store.
TEST(SettingsText, AnUnwritableRecordGivesATextThatFailsToParse) {
  Settings s;
  s.bloom = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(parse_settings(write_settings(s, {})).error(), "Invalid settings value");
  std::vector<Bookmark> marks(1);
  marks[0].time = std::numeric_limits<double>::infinity();
  EXPECT_EQ(parse_settings(write_settings(Settings{}, marks)).error(), "Invalid bookmark number");
  marks[0].time = 0;
  // The length of 3 keeps the NUL inside the name. The writer cleans bars and line breaks but
  // leaves this character in, so the whole text is refused.
  marks[0].name = std::string("a\0b", 3);
  EXPECT_EQ(parse_settings(write_settings(Settings{}, marks)).error(), "Invalid settings text");
}

TEST(SettingsText, BoolAndCellHelpers) {
  for (std::string_view t : {"1", "on", "yes", "true"}) EXPECT_EQ(parse_bool_setting(t), true) << t;
  for (std::string_view t : {"0", "no", "off", "false"}) EXPECT_EQ(parse_bool_setting(t), false) << t;
  // Matching is exact: other case, a single letter, other digits or a leading space give no value.
  // The caller has to trim first.
  for (std::string_view t : {"", "True", "YES", "2", "y", " on"}) EXPECT_EQ(parse_bool_setting(t), std::nullopt) << t;

  const std::string_view fields[] = {"name", "-9223372036854775808", "+17", "9223372036854775807"};
  // The second argument counts fields from 1 with the name as the first, so 2 reads fields[1], the
  // first cell number. This numbering explains the failure for 1 below: it reads the name, which
  // is no integer.
  EXPECT_EQ(*parse_bookmark_cell(fields, 2), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(*parse_bookmark_cell(fields, 3), 17);
  EXPECT_EQ(*parse_bookmark_cell(fields, 4), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(parse_bookmark_cell(fields, 1).error(), "Invalid bookmark cell");
}

TEST(SettingsText, ParsingNormalisesAndNeverSetsLoadFailed) {
  // Values that are valid numbers but out of range are moved to the nearest limit and not refused:
  // 0 becomes 0.25 for render_scale and 512 for cube_res. 4294967295 still fits 32 bits, so it
  // parses and is then cut to 3, while one more would be an invalid value.
  const SettingsFile f = parsed(
      "render_scale = 0\nstar_count = 1000\nexposure_bias = 8.5\nstar_brightness = 0\n"
      "dso_brightness = 0\ncube_res = 0\ngalaxy_quality = 4294967295\nfps_limit = 1000\n"
      "load_failed = true\n");
  EXPECT_EQ(f.settings.render_scale, 0.25);
  EXPECT_EQ(f.settings.star_count, 20000.0);
  EXPECT_EQ(f.settings.exposure_bias, 8.0);
  EXPECT_EQ(f.settings.star_brightness, 0.02);
  // Zero is within the range here, unlike star_brightness, which is raised to 0.02.
  EXPECT_EQ(f.settings.dso_brightness, 0.0);
  EXPECT_EQ(f.settings.cube_res, 512u);
  EXPECT_EQ(f.settings.galaxy_quality, 3u);
  EXPECT_EQ(f.settings.fps_limit, 1000u);
  // load_failed is state of the running program and not a key of the file. The line is kept as an
  // unknown key, so a text cannot switch the flag on.
  EXPECT_FALSE(f.settings.load_failed);
  EXPECT_EQ(f.settings.kept_lines, std::vector<std::string>{"load_failed = true"});
}

}  // namespace
}  // namespace orvessa
