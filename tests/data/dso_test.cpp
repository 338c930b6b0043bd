#include "data/dso.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/test_support.h"

namespace orvessa {
namespace {

std::string load_error(std::string_view text) {
  Result<DsoCatalogue> r = decode_dso_catalogue(text);
  return r.ok() ? "ok" : r.error();
}

DsoCatalogue load(std::string_view text) {
  Result<DsoCatalogue> r = decode_dso_catalogue(text);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : DsoCatalogue{};
}

double length(const Vec3d& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

TEST(Dso, FileAndShapeErrors) {
  EXPECT_EQ(load_error(R"({"objects": []})"), "ok");
  EXPECT_EQ(load_error("{}"), "no objects");
  EXPECT_EQ(load_error(R"({"objects": {}})"), "no objects");
  EXPECT_EQ(load_error("[1, 2"), "syntax error while parsing array - unexpected end of input; expected ']' at line 1 column 5");
  test::TempDir dir;
  EXPECT_EQ(load_dso_catalogue(dir.path()).error(), "dso.json: No such file or directory");
  std::filesystem::create_directory(dir / "dso.json");
  EXPECT_EQ(load_dso_catalogue(dir.path()).error(), "dso.json: Is a directory");
}

TEST(Dso, RecordsFallBackKeyByKey) {
  DsoCatalogue c = load(R"({"objects": [
    {"ra": 10}, {"d": 0}, {"d": "5"}, {"d": -1}, 7, "x",
    {"d": 1},
    {"d": 100, "a": 0.01, "b": 0.001},
    {"d": 100, "a": 10, "b": 0.1},
    {"d": 100, "k": 3.0, "n": "M1"},
    {"d": 100, "k": 259, "n": ["A", 5, "B"], "v": "bright", "h": "SBc"},
    {"d": 100, "de": 90, "pa": 30}
  ]})");
  ASSERT_EQ(c.size(), 6u);
  const DsoObject& bare = c.objects[0];
  EXPECT_EQ(bare.major_arcmin, 1.0);
  EXPECT_EQ(bare.axis_ratio, 1.0);
  EXPECT_EQ(bare.magnitude, 12.0);
  EXPECT_EQ(bare.kind, 0);
  EXPECT_TRUE(bare.names.empty());
  EXPECT_EQ(bare.morphology, "");
  EXPECT_EQ(bare.distance, 1.0);
  // Right ascension 0, declination 0 on the galaxy axes.
  EXPECT_NEAR(bare.direction[0], -0.4941094279, 1e-9);
  EXPECT_NEAR(bare.direction[1], -0.867666149, 1e-9);
  EXPECT_NEAR(bare.direction[2], 0.0548755604, 1e-9);
  EXPECT_DOUBLE_EQ(bare.radius, std::tan((1.0 / 60) * 0.5 * 0.017453292519943295));
  EXPECT_NEAR(bare.position[2], 26000.0548755604, 1e-9);

  EXPECT_EQ(c.objects[1].major_arcmin, 0.05);
  EXPECT_DOUBLE_EQ(c.objects[1].axis_ratio, 0.4);  // 0.02 / 0.05
  EXPECT_EQ(c.objects[2].axis_ratio, 0.05);  // the ratio's floor, not 0.01
  EXPECT_EQ(c.objects[3].kind, 0);
  EXPECT_TRUE(c.objects[3].names.empty());
  EXPECT_EQ(c.objects[4].kind, 3);
  EXPECT_EQ(c.objects[4].names, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(c.objects[4].magnitude, 12.0);
  EXPECT_EQ(c.objects[4].morphology, "SBc");
  // At the celestial pole the fallback east axis still gives unit, perpendicular axes.
  const DsoObject& pole = c.objects[5];
  EXPECT_NEAR(length(pole.major_axis_dir), 1.0, 1e-12);
  EXPECT_NEAR(length(pole.minor_axis_dir), 1.0, 1e-12);
  const auto dot = [](const Vec3d& a, const Vec3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  EXPECT_NEAR(dot(pole.major_axis_dir, pole.direction), 0.0, 1e-12);
  EXPECT_NEAR(dot(pole.minor_axis_dir, pole.major_axis_dir), 0.0, 1e-12);
}

// A record with a number no deep-sky object has (a lost value, one near the
// largest a double holds) is left out and counted; the record after it keeps its
// place, and values at the edges of what real objects have stay.
TEST(Dso, RecordsWithImpossibleNumbersAreLeftOutAndCounted) {
  struct Case {
    const char* record;
    bool kept;
  };
  const Case cases[] = {
      {R"({"d": 1.5e308})", false},
      {R"({"d": 2.5e13, "ra": 150.25})", false},                  // far beyond any galaxy
      {R"({"d": 3.2e10, "ra": 150.25, "de": -37.5})", true},      // the farthest galaxies
      {R"({"d": 163000, "a": 645, "b": 550, "v": 0.9})", true},   // the Large Magellanic Cloud
      {R"({"d": 163000, "a": 1e7})", false},                      // more than the whole sky
      {R"({"d": 163000, "a": 120, "b": -3e307})", false},
      {R"({"d": 5200, "v": -32767})", false},                     // drawn, a glare over the screen
      {R"({"d": 5200, "v": 32767})", false},
      {R"({"d": 5200, "v": 21.5, "pa": -145})", true},
      {R"({"d": 5200, "de": 117.5})", false},                     // no such declination
      {R"({"d": 5200, "de": -90, "ra": 359.75})", true},
      {R"({"d": 5200, "ra": -1e300})", false},
      {R"({"d": 5200, "pa": 4.5e300})", false},
      {R"({"d": 0, "v": -32767})", false},                        // no distance: skipped, not counted
  };
  std::string text = R"({"objects": [)";
  size_t kept = 0;
  for (const Case& c : cases) {
    text += std::string(c.record) + ",";
    kept += c.kept ? 1 : 0;
  }
  text += R"({"d": 712, "n": ["Last"]}]})";
  const DsoCatalogue catalogue = load(text);
  ASSERT_EQ(catalogue.size(), kept + 1);
  EXPECT_EQ(catalogue.left_out, std::size(cases) - kept - 1);
  EXPECT_EQ(catalogue.objects[1].magnitude, 0.9);
  EXPECT_EQ(catalogue.objects[2].magnitude, 21.5);
  EXPECT_EQ(catalogue.objects.back().names, (std::vector<std::string>{"Last"}));
  EXPECT_EQ(catalogue.objects.capacity(), catalogue.size()) << "the catalogue keeps no room it does not use";
}

TEST(Dso, OrientationFollowsThePositionAngle) {
  // At pa 0 the major axis points to the celestial north, at pa 90 to the east.
  DsoCatalogue c = load(R"({"objects": [{"d": 10, "ra": 30, "de": 20, "pa": 0}, {"d": 10, "ra": 30, "de": 20, "pa": 90}]})");
  ASSERT_EQ(c.size(), 2u);
  const Vec3d pole = {-0.7469822445, 0.4559837762, 0.4838350155};
  const auto dot = [](const Vec3d& a, const Vec3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  EXPECT_GT(dot(c.objects[0].major_axis_dir, pole), 0.9);
  EXPECT_NEAR(dot(c.objects[1].major_axis_dir, pole), 0.0, 1e-12);
}

// M42 at right ascension 83.82 deg, declination -5.39 deg, lies at galactic
// longitude 209.01 deg, latitude -19.38 deg (SIMBAD). On the galaxy axes, x
// along minus the galactic Y axis, y toward the galactic north pole and z
// along minus the galactic X axis: (-cos b sin l, sin b, -cos b cos l).
TEST(Dso, RightAscensionIsInDegrees) {
  DsoCatalogue c = load(R"({"objects": [{"ra": 83.82, "de": -5.39, "d": 1344, "a": 65, "n": ["M42"]}]})");
  ASSERT_EQ(c.size(), 1u);
  const double deg = 0.017453292519943295, l = 209.01 * deg, b = -19.38 * deg;
  const Vec3d want = {-std::cos(b) * std::sin(l), std::sin(b), -std::cos(b) * std::cos(l)};
  const DsoObject& m42 = c.objects[0];
  // The published coordinates are rounded to 0.01 deg.
  const double cosine = m42.direction[0] * want[0] + m42.direction[1] * want[1] + m42.direction[2] * want[2];
  EXPECT_GT(cosine, std::cos(0.015 * deg)) << "off by " << std::acos(std::min(cosine, 1.0)) / deg << " deg";
  // Distance and size scale with "d": 1344 ly, and 65 arcmin across is 12.706 ly in radius.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(m42.position[k], SUN_POSITION_LY[k] + 1344 * m42.direction[k], 1e-9);
  EXPECT_NEAR(m42.radius, 12.706, 0.001);
}

TEST(Dso, GalaxyInstances) {
  DsoCatalogue c = load(R"({"objects": [
    {"d": 100, "k": 3, "n": ["Cluster"]},
    {"d": 1000, "a": 10, "b": 0.1, "k": 0, "n": ["A"], "v": 9, "h": "SBb"},
    {"d": 1000, "a": 4, "b": 2, "k": 4, "h": "Sb(B(x"},
    {"d": 1000, "k": 1, "n": [""], "h": "Sb"},
    {"d": 1000, "k": 2, "n": ["M"], "h": "S"}
  ]})");
  std::vector<render::Inst> inst = galaxy_instances(c);
  ASSERT_EQ(inst.size(), 4u);  // no sprite for the open cluster
  const DsoObject& g = c.objects[1];
  const render::Inst& a = inst[0];
  EXPECT_FLOAT_EQ(a.pos_r[0], static_cast<float>(g.position[0]));
  EXPECT_FLOAT_EQ(a.pos_r[2], static_cast<float>(g.position[2] - 26000));
  EXPECT_FLOAT_EQ(a.pos_r[3], static_cast<float>(g.radius));
  EXPECT_EQ(a.u1_kind[3], 0.0f);
  EXPECT_EQ(a.u2_ratio[3], 0.05f);  // the ratio as loaded
  // The tilt uses q = 0.08.
  Vec3d expected;
  for (int k = 0; k < 3; ++k) expected[k] = 0.08 * g.minor_axis_dir[k] + std::sqrt(1 - 0.0064) * g.direction[k];
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.u2_ratio[k], expected[k] / length(expected), 1e-6);
  EXPECT_EQ(a.params[1], 282.0f);  // (7 x 31 + 65) mod 1000
  EXPECT_EQ(a.params[2], 1.0f);    // "SB..."
  EXPECT_EQ(a.params[3], 0.0f);
  const double area = 0.7853981633974483 * 600.0 * 600.0 * 0.05;
  const double s = 9 + 2.5 * std::log10(area);
  EXPECT_FLOAT_EQ(a.params[0], static_cast<float>(0.04 * std::pow(1.5 * std::pow(10.0, 7.4 - 0.4 * s) / 0.04, 0.55)));

  const render::Inst& globular = inst[1];
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(globular.u2_ratio[k], static_cast<float>(c.objects[2].minor_axis_dir[k]));
  EXPECT_EQ(globular.params[1], 1.0f);  // no names
  EXPECT_EQ(globular.params[2], 1.0f);  // "B(" anywhere
  EXPECT_EQ(inst[2].params[1], 7.0f);   // an empty first name
  EXPECT_EQ(inst[2].params[2], 0.0f);
  EXPECT_EQ(inst[3].params[2], 0.0f);   // a one-character morphology
  EXPECT_EQ(inst[3].u1_kind[3], 2.0f);
}

}  // namespace
}  // namespace orvessa
