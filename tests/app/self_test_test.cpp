// Runs the real executable's self-test in a copied installation: the program
// in its own folder, data packs generated beside it or elsewhere.
#include <gtest/gtest.h>

#include "support/pack_builder.h"
#include "support/test_support.h"

namespace orvessa::app {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

const std::string PASSED_WITH_DATA = R"({"bundled_data":true,"passed":true,"settings":"passed","version":"0.8.0"})";
const std::string PASSED_WITHOUT_DATA =
    R"({"bundled_data":false,"passed":true,"settings":"passed","version":"0.8.0"})";

// An installation: the program copied into bin/ (without the GPU library,
// which the self-test never loads), its per-user folders under the same root.
struct Installation {
  TempDir dir;
  fs::path exe = dir / "bin" / "orvessa";
  fs::path beside = dir / "bin" / "data";
  fs::path installed = dir / "local" / "Orvessa" / "data" / "2026.10.1";
  fs::path report = dir / "r.json";
  std::optional<std::string> orvessa_data;

  Installation() {
    fs::create_directories(exe.parent_path());
    fs::copy_file(test::program_path(), exe);
  }
  test::ProcessResult run(std::vector<std::string> args) const {
    return test::run_process(exe, args,
                             {{"DISPLAY", std::nullopt},
                              {"ORVESSA_DATA", orvessa_data},
                              {"LOCALAPPDATA", (dir / "local").string()},
                              {"APPDATA", (dir / "appdata").string()}},
                             dir.path());
  }
  // Runs the self-test and gives its exit status and the report ("" when none).
  std::pair<int, std::string> self_test(std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"--self-test", "--report", report.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    test::ProcessResult r = run(args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");  // nothing is ever shown
    return {r.exit_code, fs::exists(report) ? test::read_text(report) : ""};
  }
};

using Outcome = std::pair<int, std::string>;

TEST(SelfTest, WithoutAnyPack) {
  Installation i;
  EXPECT_EQ(i.self_test(), (Outcome{0, PASSED_WITHOUT_DATA}));
  fs::remove(i.report);
  EXPECT_EQ(i.self_test({"--require-data"}), (Outcome{1, ""}));
  // A passed test without a report path writes nothing and fails.
  test::ProcessResult r = i.run({"--self-test"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(fs::directory_iterator(i.dir.path())->path().filename(), "bin");
  EXPECT_EQ(std::distance(fs::directory_iterator(i.dir.path()), fs::directory_iterator()), 1);
}

TEST(SelfTest, TheInstalledPackPasses) {
  Installation i;
  test::write_pack(i.beside, test::small_pack());
  // A damaged settings file changes nothing, and an older report is replaced whole.
  fs::create_directories(i.dir / "appdata" / "Orvessa");
  test::write_text(i.dir / "appdata" / "Orvessa" / "settings.cfg", "fov = \xff\n");
  test::write_text(i.report, std::string(500, 'x'));
  EXPECT_EQ(i.self_test({"--require-data"}), (Outcome{0, PASSED_WITH_DATA}));
  // The report must be writable.
  test::ProcessResult r = i.run({"--self-test", "--report", (i.dir / "missing" / "r.json").string()});
  EXPECT_EQ(r.exit_code, 1);
}

TEST(SelfTest, ThePackMustBeTheInstalledOneOfTheBuiltinVersion) {
  test::PackContents other = test::small_pack();
  other.version = "2026.10.2";
  {
    Installation i;
    test::write_pack(i.beside, other);
    EXPECT_EQ(i.self_test(), (Outcome{1, ""}));
  }
  {
    // ORVESSA_DATA comes first and is chosen, so the installed pack is not.
    Installation i;
    test::write_pack(i.beside, test::small_pack());
    test::write_pack(i.dir / "elsewhere", test::small_pack());
    i.orvessa_data = (i.dir / "elsewhere").string();
    EXPECT_EQ(i.self_test(), (Outcome{1, ""}));
  }
  {
    // A pack only in the per-user folder is not the installed one, even without --require-data.
    Installation i;
    test::write_pack(i.installed, test::small_pack());
    EXPECT_EQ(i.self_test(), (Outcome{1, ""}));
  }
  {
    // ORVESSA_DATA naming the installed folder itself, written differently, is that folder.
    Installation i;
    test::write_pack(i.beside, test::small_pack());
    i.orvessa_data = (i.dir / "bin" / "." / "data/").string();
    EXPECT_EQ(i.self_test(), (Outcome{0, PASSED_WITH_DATA}));
  }
}

TEST(SelfTest, CataloguesMustLoadAndHoldSomething) {
  struct Case {
    std::string what;
    void (*damage)(const fs::path& pack);
  };
  const Case cases[] = {
      {"no objects", [](const fs::path& p) { test::write_text(p / "dso.json", R"({"objects": []})"); }},
      {"no object list", [](const fs::path& p) { test::write_text(p / "dso.json", "{}"); }},
      {"no systems", [](const fs::path& p) { test::write_text(p / "exoplanets.json", R"({"systems": []})"); }},
      {"systems of missing stars", [](const fs::path& p) {
         test::write_text(p / "exoplanets.json", R"({"systems": [{"star": 3, "planets": [{}]}]})");
       }},
      {"no stars", [](const fs::path& p) { test::write_text(p / "stars.bin", test::encode_stars({})); }},
      {"broken stars", [](const fs::path& p) { test::write_text(p / "stars.bin", "OVST"); }},
      {"missing exoplanets", [](const fs::path& p) { fs::remove(p / "exoplanets.json"); }},
      {"broken JSON", [](const fs::path& p) { test::write_text(p / "dso.json", "{"); }},
  };
  for (const Case& c : cases) {
    Installation i;
    test::write_pack(i.beside, test::small_pack());
    c.damage(i.beside);
    EXPECT_EQ(i.self_test(), (Outcome{1, ""})) << c.what;
  }
}

}  // namespace
}  // namespace orvessa::app
