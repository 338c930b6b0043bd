// Scene labels against their rules, on a camera whose projection the test
// builds itself: which bodies, stars and deep-sky objects get a name, where
// it goes, the per-frame caps, and the selection marker. Catalogue stars
// whose index lies beyond the loaded catalogue get no label.
#include "ui/scene_labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "astro/builtin_stars.h"
#include "astro/universe_guard.h"
#include "data/star_catalogue.h"
#include "ui/text_draw.h"
#include "ui/test_projection.h"
#include "ui/ui_readback.h"

namespace orvessa {
namespace {

constexpr float W = 1000, H = 800;
constexpr double FOV = 60.0 * 3.141592653589793 / 180.0;
constexpr double AU = 149597870700.0;
const double F = 1.0 / std::tan(FOV / 2);   // the projection's focal factor
const double PIXEL = 2.0 * std::tan(FOV / 2) / H;  // radians per pixel at the centre
const Vec3d CAMERA_LY = {100.0, 20.0, 25000.0};

// A camera at CAMERA_LY looking along -z, y up, with a perspective
// projection of its own (column-major; clip w = -z).
Sim camera_state() {
  Sim sim;
  sim.viewport = {W, H};
  sim.fov = FOV;
  sim.camera = cell_pos_from_light_years(CAMERA_LY);
  sim.ui_view_proj = test::looking_along_minus_z(FOV, W, H);
  sim.settings.labels = true;
  sim.settings.deep_sky = true;
  return sim;
}

// The unit direction that lands on screen point (x, y).
Vec3d toward(double x, double y) {
  const double nx = (x / W - 0.5) * 2, ny = (0.5 - y / H) * 2;
  return vnormalise_or_zero({nx * (W / H) / F, ny / F, -1.0});
}

test::Shown labels(const Sim& sim, float s = 1.0f) {
  UiDrawList list;
  list.scale = s;
  StarLabelCandidates candidates;
  draw_scene_labels(sim, candidates, list, W, H, s);
  return test::read_back(list);
}

// ---- Bodies ------------------------------------------------------------------

struct SystemBuilder {
  StarSystem system;
  explicit SystemBuilder(const Sim& sim) {
    system.name = "Test";
    system.host = ObjectId::builtin(7);
    system.origin = sim.camera;  // positions below are from the camera
    add("Root", {}, toward(100, 700), 100 * AU, 7e8);
  }
  // A body `distance` metres along `dir` from the camera.
  size_t add(const std::string& name, std::optional<uint64_t> parent, const Vec3d& dir, double distance,
             double radius, const std::string& kind = "") {
    BodyRecord b;
    b.name = name;
    b.parent = parent;
    b.radius_m = radius;
    b.kind_or_note = kind;
    system.bodies.push_back(b);
    system.positions.push_back(vscale(dir, distance));
    return system.bodies.size() - 1;
  }
};

TEST(SceneLabels, BodiesAreNamedBesideTheirPlaceUnlessTheyFillTheView) {
  Sim sim = camera_state();
  SystemBuilder b(sim);
  const Vec3d left = toward(200, 300);
  b.add("Small", 0, left, 1e9, 1e6);
  b.add("Large", 0, toward(700, 300), 2e9, 0.72e9);    // px = asin(0.36) / pixel = 254 > 0.3 H, behind Largish
  b.add("Largish", 0, toward(700, 600), 1e9, 0.30e9);  // px = 211
  b.add("Outside", 0, toward(-30, 300), 1e9, 1e6);     // within 50 px of the edge
  b.add("Beyond", 0, toward(-60, 300), 1e9, 1e6);
  sim.system = b.system;
  const test::Shown s = labels(sim, 2.0f);
  EXPECT_EQ(s.lines(), (std::vector<std::string>{"Root", "Small", "Largish", "Outside"}));
  // o = 4 s + 0.75 max(px, 4 s): a tiny body takes 4 s + 3 s = 14 px at s = 2.
  const auto small = s.find("Small");
  EXPECT_NEAR(small->x, 200 + 14, 1e-2);
  EXPECT_NEAR(small->y, 300 - 14 - 12, 1e-2);
  EXPECT_EQ(small->height, 26.0f) << "size 13";
  EXPECT_EQ(small->colour, (Rgba{0.75f, 0.82f, 0.95f, 0.85f}));
  const double px = std::asin(0.3) / PIXEL;
  EXPECT_NEAR(s.find("Largish")->x, 700 + 8 + 0.75 * px, 0.05);

  sim.settings.labels = false;
  EXPECT_TRUE(labels(sim).texts.empty());
}

TEST(SceneLabels, SmallBodiesNeedToBeNearMarkedOrPluto) {
  Sim sim = camera_state();
  SystemBuilder b(sim);
  const size_t far_comet = b.add("Far comet", 0, toward(100, 100), 4 * AU, 5e3, "comet");
  b.add("Near comet", 0, toward(100, 200), 2.9 * AU, 5e3, "comet");
  b.add("Pluto", 0, toward(100, 300), 40 * AU, 1.2e6, "dwarf planet");
  b.add("Probe", 0, toward(100, 400), 4 * AU, 5, "spacecraft");
  b.add("Noted", 0, toward(100, 500), 4 * AU, 5e3, "a note");  // not a kind word: a plain planet
  sim.system = b.system;
  EXPECT_EQ(labels(sim).lines(), (std::vector<std::string>{"Root", "Near comet", "Pluto", "Noted"}));
  sim.follow_target = BodyTarget{b.system.host, far_comet};
  EXPECT_TRUE(labels(sim).find("Far comet")) << "followed";
}

TEST(SceneLabels, MoonsAppearOnceTheirOrbitSpansTwoHundredthsOfARadian) {
  Sim sim = camera_state();
  SystemBuilder b(sim);
  const size_t planet = b.add("Planet", 0, toward(500, 300), 1e10, 6e6);
  double y = 330;  // each name on a line of its own
  for (const auto& [name, a] : {std::pair{"Wide", 2.1e8}, std::pair{"Tight", 1.9e8}}) {
    const size_t moon = b.add(name, planet, toward(520, y += 30), 1e10, 1e6);
    b.system.bodies[moon].orbit = OrbitElements{};
    b.system.bodies[moon].orbit->semi_major_axis_m = a;
  }
  b.add("Orbitless", planet, toward(540, y + 30), 1e10, 1e6);
  sim.system = b.system;
  EXPECT_EQ(labels(sim).lines(), (std::vector<std::string>{"Root", "Planet", "Wide"}));
}

TEST(SceneLabels, TheSelectionGetsAMarkerAndNoSecondLabel) {
  Sim sim = camera_state();
  SystemBuilder b(sim);
  const size_t rock = b.add("Rock", 0, toward(300, 200), 1e9, 1e6);
  const size_t big = b.add("Big", 0, toward(700, 400), 1e9, 0.45e9);  // px = 323 < 0.45 H
  const size_t huge = b.add("Huge", 0, toward(700, 400), 1e9, 0.5e9);  // px = 363 >= 0.45 H
  sim.system = b.system;
  sim.selection = BodyTarget{b.system.host, rock};
  test::Shown s = labels(sim, 2.0f);
  EXPECT_EQ(s.lines(), (std::vector<std::string>{"Root", "Rock"})) << "Big fills too much for a label; Rock once";
  ASSERT_EQ(s.rings.size(), 1u);
  // m = max(1.25 px, 11 s) = 22, r = 1.5 s + m = 25.
  const test::ShownRing& ring = s.rings[0];
  EXPECT_NEAR(ring.r.x, 300 - 25, 1e-2);
  EXPECT_NEAR(ring.r.y, 200 - 25, 1e-2);
  EXPECT_NEAR(ring.r.w, 50, 1e-2);
  EXPECT_EQ(ring.thickness, 3.0f);
  EXPECT_EQ(ring.colour, (Rgba{1.0f, 0.8f, 0.35f, 0.9f}));
  const auto name = s.find("Rock");
  EXPECT_NEAR(name->x, 300 + 22 + 8, 1e-2);
  EXPECT_NEAR(name->y, 200 + 0.3 * 22, 1e-2);
  EXPECT_EQ(name->colour, (Rgba{1.0f, 0.78f, 0.35f, 1.0f}));
  EXPECT_EQ(name->height, 28.0f) << "size 14";

  sim.selection = BodyTarget{b.system.host, big};
  s = labels(sim);
  ASSERT_EQ(s.rings.size(), 1u);
  const double px = std::asin(0.45) / PIXEL;
  EXPECT_NEAR(s.rings[0].r.w, 2 * (1.5 + 1.25 * px), 0.05);
  sim.selection = BodyTarget{b.system.host, huge};
  EXPECT_TRUE(labels(sim).rings.empty()) << "it fills the view";

  // With labels off only the marker and its name remain; the root star
  // selected as a star is named by the marker alone.
  sim.settings.labels = false;
  sim.selection = BodyTarget{b.system.host, rock};
  EXPECT_EQ(labels(sim).lines(), std::vector<std::string>{"Rock"});
  sim.settings.labels = true;
  EXPECT_TRUE(labels(sim).find("Root"));
  sim.selection = StarTarget{b.system.host};
  EXPECT_FALSE(labels(sim).find("Root"));
  EXPECT_TRUE(labels(sim).find("Rock"));
}

// A name that would cross one of the given panels is left out; one beside it
// stays. The selection's ring stays, its name goes.
TEST(SceneLabels, NoNameCrossesAPanel) {
  Sim sim = camera_state();
  SystemBuilder b(sim);
  // Tiny bodies at scale 1: o = 4 + 3 = 7, the size-13 name's cells start at
  // (x + 7, y - 13) and are 13 high, plus one unit of shadow: 14 high.
  b.add("Under", 0, toward(600, 100), 1e9, 1e6);   // name box x 607.., y 87..101
  b.add("Beside", 0, toward(600, 140), 1e9, 1e6);  // y 127..141
  const size_t picked = b.add("Picked", 0, toward(300, 100), 1e9, 1e6);
  sim.system = b.system;
  sim.selection = BodyTarget{b.system.host, picked};
  // The marker's name of a tiny body: m = 11, at (300 + 15, 100 + 3.3).
  const std::vector<UiRect> panels = {{620, 20, 300, 75}, {310, 90, 40, 15}};
  UiDrawList list;
  StarLabelCandidates candidates;
  draw_scene_labels(sim, candidates, list, W, H, 1.0f, panels);
  const test::Shown s = test::read_back(list);
  EXPECT_EQ(s.lines(), (std::vector<std::string>{"Root", "Beside"}));
  EXPECT_EQ(s.rings.size(), 1u);

  // Panels just clear of the names do not hold them back. "Under" covers
  // x 607 .. 607 + 4 advances + one cell + 1 = 640.21 (advance 13 x 18 / 34
  // x 0.92 = 6.332, cell 6.882).
  const std::vector<UiRect> touching = {{500, 20, 106.9f, 75}, {620, 101.1f, 100, 25.8f}, {640.3f, 60, 50, 30}};
  list.instances.clear();
  draw_scene_labels(sim, candidates, list, W, H, 1.0f, touching);
  EXPECT_TRUE(test::read_back(list).find("Under"));
  EXPECT_TRUE(test::read_back(list).find("Beside"));
}

// ---- Stars ---------------------------------------------------------------------

// The luminosity that puts a star 10 ly away exactly at the label threshold:
// (10^(0.24 b) - 1) x 0.06 = 1.5 with b = 2.5 log10(L / 100 / 0.064) + 8.
double threshold_luminosity() {
  const double b = std::log10(26.0) / 0.24;
  return 100.0 * 0.064 * std::pow(10.0, (b - 8.0) / 2.5);
}

StarRecord star_toward(ObjectId id, double x, double y, double luminosity, double distance = 10.0) {
  StarRecord s;
  s.id = id;
  s.position = vadd(CAMERA_LY, vscale(toward(x, y), distance));
  s.luminosity = luminosity;
  s.visual_luminosity = luminosity;
  return s;
}

// A catalogue of `n` unnamed stars with the given code bytes (the rest 0).
std::shared_ptr<const StarCatalogue> catalogue_of(size_t n, std::vector<uint8_t> flags) {
  auto c = std::make_shared<StarCatalogue>();
  c->positions.assign(n, {0, 0, 0});
  c->luminosities.assign(n, 1.0f);
  c->temperatures.assign(n, 5800);
  c->abs_magnitudes.assign(n, 4830);
  c->classes.assign(n, 0);
  c->flags.assign(n, 0);
  c->tycho_ids.assign(n, {0, 0, 0});
  for (size_t i = 0; i < flags.size() && i < n; ++i) c->flags[i] = flags[i];
  return c;
}

TEST(SceneLabels, StarsNeedAnIdentityThatMayBeNamedAndEnoughLight) {
  test::UniverseGuard guard;
  STAR_CATALOGUE.store(catalogue_of(6, {1, 2, 4, 6, 0, 8}));
  Sim sim = camera_state();
  const double L = threshold_luminosity();
  StarList stars = {
      star_toward(ObjectId::builtin(1), 100, 100, 1.01 * L),          // built-in: labelled
      star_toward(ObjectId::builtin(2), 200, 100, 0.99 * L),          // too faint
      star_toward(ObjectId::catalogue(0), 300, 100, 100 * L),         // code 1: never
      star_toward(ObjectId::catalogue(1), 400, 100, 100 * L),         // code 2
      star_toward(ObjectId::catalogue(2), 500, 100, 100 * L),         // code 4
      star_toward(ObjectId::catalogue(3), 600, 100, 100 * L),         // code 6
      star_toward(ObjectId::catalogue(4), 700, 100, 100 * L),         // code 0
      star_toward(ObjectId::catalogue(5), 800, 100, 100 * L),         // code 8 only
      star_toward(ObjectId::catalogue(6), 900, 100, 100 * L),         // beyond the catalogue: from before a change
      star_toward(ObjectId::catalogue(4000000000u), 900, 200, 100 * L),
      star_toward(ObjectId::procedural(ObjectKind::Procedural, 1, {1, 2, 3}), 100, 300, 100 * L),
      star_toward(ObjectId::procedural(ObjectKind::Luminous, 1, {1, 2, 3}), 200, 300, 100 * L),
      star_toward(ObjectId::builtin(3), -5, 300, 100 * L),            // off screen: strictly inside only
      star_toward(ObjectId::builtin(4), 300, 300, 100 * L, 1e-7),     // closer than 1e-6 ly
      star_toward(ObjectId::builtin(5), 400, 300, 0.0),
  };
  sim.resolved_stars = std::make_shared<const StarList>(stars);
  const test::Shown s = labels(sim, 2.0f);
  EXPECT_EQ(s.lines(), (std::vector<std::string>{std::string(BUILTIN_STARS[1].name), "Star 1", "Star 2", "Star 3"}));
  const auto first = s.texts.front();
  EXPECT_NEAR(first.x, 100 + 14, 1e-2);
  EXPECT_NEAR(first.y, 100 - 32, 1e-2);
  EXPECT_EQ(first.height, 24.0f) << "size 12";
  EXPECT_EQ(first.colour, (Rgba{0.6f, 0.7f, 0.85f, 0.7f}));

  // Without a catalogue no catalogue star is named.
  STAR_CATALOGUE.store(nullptr);
  EXPECT_EQ(labels(sim).lines().size(), 1u);
}

// A star's light on screen at r render pixels from its centre, as the stars
// shader draws it for a flux in solar luminosities per square light-year:
// b (e^(-r^2 / 2 sigma^2) + 0.03 / (1 + r^2 / sigma^2)), out to 5 sigma + 1.5.
double sprite_light(double flux, double r) {
  const double magnitude = -2.5 * std::log10(flux / 0.064);
  const double b = 0.06 * (std::pow(10.0, 0.24 * (8.0 - magnitude)) - 1.0);
  const double sigma = std::min(0.6 + 0.5 * std::log2(1.0 + 2.0 * b), 8.0);
  if (r > 5.0 * sigma + 1.5) return 0.0;
  return b * (std::exp(-r * r / (2 * sigma * sigma)) + 0.03 / (1.0 + r * r / (sigma * sigma)));
}

// A bright star's name stands beside its sprite, not on its glow: the name's
// corner nearest the star lies where the sprite's light falls to 0.05 (a
// quarter of full brightness on screen), in the scene's render pixels, which
// the window shows at twice their size here.
TEST(SceneLabels, ABrightStarsNameStandsBesideItsSprite) {
  Sim sim = camera_state();
  sim.render_size = {W / 2, H / 2};
  const double L = 100 * threshold_luminosity();
  sim.resolved_stars = std::make_shared<const StarList>(StarList{star_toward(ObjectId::builtin(1), 400, 400, L)});
  const test::Shown s = labels(sim);
  ASSERT_EQ(s.texts.size(), 1u);
  const test::ShownText& name = s.texts[0];
  const double flux = L / 100.0;  // 10 ly away
  const double corner = std::hypot(name.x - 400.0, name.y + name.height - 400.0) / 2;  // render pixels
  EXPECT_LE(sprite_light(flux, corner), 0.05 * 1.001) << "on the glow at " << corner;
  EXPECT_GT(sprite_light(flux, corner - 1.0), 0.05) << "needlessly far at " << corner;
  EXPECT_NEAR(name.x - 400.0, 400.0 - (name.y + name.height), 1e-3) << "up and to the right, at 45 degrees";
}

TEST(SceneLabels, ANewCatalogueOrStarListIsSeenInTheNextFrame) {
  test::UniverseGuard guard;
  STAR_CATALOGUE.store(catalogue_of(3, {2, 2, 2}));
  Sim sim = camera_state();
  const double L = 100 * threshold_luminosity();
  sim.resolved_stars = std::make_shared<const StarList>(
      StarList{star_toward(ObjectId::catalogue(1), 100, 100, L), star_toward(ObjectId::catalogue(2), 200, 100, L)});
  StarLabelCandidates kept;  // one for the whole run, as the pass keeps it
  auto frame = [&sim, &kept] {
    UiDrawList list;
    draw_scene_labels(sim, kept, list, W, H, 1.0f);
    return test::read_back(list).lines();
  };
  EXPECT_EQ(frame(), (std::vector<std::string>{"Star 1", "Star 2"}));
  // A smaller catalogue with other code bytes, the star list from before it.
  STAR_CATALOGUE.store(catalogue_of(2, {2, 1}));
  EXPECT_TRUE(frame().empty()) << "star 1 may not be named now, star 2 lies beyond the catalogue";
  sim.resolved_stars = std::make_shared<const StarList>(StarList{star_toward(ObjectId::catalogue(0), 300, 100, L)});
  EXPECT_EQ(frame(), std::vector<std::string>{"Star 0"});
}

TEST(SceneLabels, AtMostEightyOneStarsAndNotTheHost) {
  test::UniverseGuard guard;
  STAR_CATALOGUE.store(catalogue_of(100, std::vector<uint8_t>(100, 2)));
  Sim sim = camera_state();
  // A grid of 10 x 10 stars 90 x 70 px apart, so no two names cross; star
  // i is brighter than star i - 1. The 81 brightest are named, in list order.
  StarList stars;
  for (uint32_t i = 0; i < 100; ++i)
    stars.push_back(star_toward(ObjectId::catalogue(i), 40 + 90 * (i % 10), 60 + 70 * (i / 10),
                                (100 + i) * threshold_luminosity()));
  sim.resolved_stars = std::make_shared<const StarList>(stars);
  test::Shown s = labels(sim);
  ASSERT_EQ(s.texts.size(), 81u);
  EXPECT_EQ(s.texts.front().text, "Star 19");
  EXPECT_EQ(s.texts.back().text, "Star 99");
  SystemBuilder b(sim);
  b.system.host = ObjectId::catalogue(0);
  b.system.bodies.resize(1);
  b.system.positions = {vscale(toward(500, 400), 1e20)};  // the root, far away
  sim.system = b.system;
  s = labels(sim);
  EXPECT_FALSE(s.find("Star 0")) << "the host of the active system";
  EXPECT_TRUE(s.find("Star 19"));
  b.system.host = ObjectId::catalogue(99);
  sim.system = b.system;
  s = labels(sim);
  EXPECT_FALSE(s.find("Star 99")) << "the host of the active system";
  EXPECT_TRUE(s.find("Star 18")) << "the next brightest takes the place";
}

TEST(SceneLabels, BodiesHideStarsBehindThem) {
  Sim sim = camera_state();
  SystemBuilder b(sim);
  b.add("Wall", 0, toward(300, 300), 1e9, 1e8);
  sim.system = b.system;
  sim.resolved_stars = std::make_shared<const StarList>(
      StarList{star_toward(ObjectId::builtin(1), 300, 300, 100 * threshold_luminosity()),
               star_toward(ObjectId::builtin(2), 700, 600, 100 * threshold_luminosity())});
  const test::Shown s = labels(sim);
  EXPECT_FALSE(s.find(std::string(BUILTIN_STARS[1].name)));
  EXPECT_TRUE(s.find(std::string(BUILTIN_STARS[2].name)));
}

// A name is not written on the disc of a body nearer than its object, where
// it would read as that body's. "Wall" is a disc of asin(0.1) / pixel =
// 69.4 px radius around (500, 400). A star 80 px left of its centre is
// outside the disc, but its name, from (427, 384), runs into it; one 100 px
// higher is clear of it. A moon nearer than the wall keeps its name over it;
// one farther loses it. A star body shows as far as its glare is drawn at
// full strength, 1.8 radii: "Glow" is a disc of asin(0.05) / pixel = 34.7 px
// and a glare of asin(0.09) / pixel = 62.5 px around (250, 600); a star 51.5
// px from its centre, its name from (302, 609) 52.8 px away at the nearest,
// is in the glare; so is one 57 px up and right of it, though its name, from
// (302, 549), keeps 64.4 px away.
TEST(SceneLabels, NoNameOfAFartherObjectOnANearerDisc) {
  Sim sim = camera_state();
  SystemBuilder b(sim);
  b.add("Wall", 0, toward(500, 400), 1e9, 1e8);
  b.add("Near moon", 0, toward(410, 440), 5e8, 1e5);  // name from (417, 427)
  b.add("Far moon", 0, toward(415, 420), 2e9, 1e5);   // name from (422, 407)
  const size_t glow = b.add("Glow", 0, toward(250, 600), 1e9, 5e7);
  b.system.bodies[glow].surface = SurfaceKind::Star;
  sim.system = b.system;
  const double L = 100 * threshold_luminosity();
  sim.resolved_stars = std::make_shared<const StarList>(
      StarList{star_toward(ObjectId::builtin(1), 420, 400, L), star_toward(ObjectId::builtin(2), 420, 300, L),
               star_toward(ObjectId::builtin(3), 295, 625, L), star_toward(ObjectId::builtin(4), 330, 640, L),
               star_toward(ObjectId::builtin(5), 295, 565, L)});
  const test::Shown s = labels(sim);
  EXPECT_FALSE(s.find(std::string(BUILTIN_STARS[1].name)));
  EXPECT_TRUE(s.find(std::string(BUILTIN_STARS[2].name)));
  EXPECT_TRUE(s.find("Near moon"));
  EXPECT_FALSE(s.find("Far moon"));
  EXPECT_TRUE(s.find("Wall"));
  EXPECT_FALSE(s.find(std::string(BUILTIN_STARS[3].name))) << "in the glare";
  EXPECT_FALSE(s.find(std::string(BUILTIN_STARS[5].name))) << "in the glare";
  EXPECT_TRUE(s.find(std::string(BUILTIN_STARS[4].name))) << "beyond it: 89 px from the centre, its name 90 px";
}

// ---- Deep-sky objects ------------------------------------------------------------

DsoObject object_toward(std::vector<std::string> names, double x, double y, double px, double distance = 1e6) {
  DsoObject o;
  o.names = std::move(names);
  o.position = vadd(CAMERA_LY, vscale(toward(x, y), distance));
  o.radius = std::tan(px * PIXEL) * distance;  // px pixels of angular radius
  return o;
}

TEST(SceneLabels, MessierObjectsFromThreePixelsOthersFromForty) {
  test::UniverseGuard guard;
  auto catalogue = std::make_shared<DsoCatalogue>();
  catalogue->objects = {
      object_toward({"M31"}, 100, 100, 3.2),
      object_toward({"M32"}, 200, 100, 2.8),
      object_toward({"NGC 7000"}, 300, 100, 39),
      object_toward({"NGC 7001"}, 400, 100, 41),
      object_toward({"NGC 1", "Second name"}, 500, 100, 3.2),
      object_toward({"M"}, 600, 100, 3.2),
      object_toward({"M1a"}, 700, 100, 3.2),
      object_toward({}, 800, 100, 41),
      object_toward({"M33"}, 900, 100, 0.81 * H),  // fills the view
  };
  DSO_CATALOGUE.store(catalogue);
  Sim sim = camera_state();
  test::Shown s = labels(sim);
  EXPECT_EQ(s.lines(), (std::vector<std::string>{"M31", "NGC 7001", "NGC 1", "M", "?"}));
  // o = min(0.7 px, 60 s) + 4 s.
  EXPECT_NEAR(s.find("M31")->x, 100 + 0.7 * 3.2 + 4, 0.01);
  EXPECT_NEAR(s.find("NGC 7001")->y, 100 - (0.7 * 41 + 4), 0.01);
  EXPECT_EQ(s.find("M31")->colour, (Rgba{0.75f, 0.62f, 0.9f, 0.75f}));

  sim.settings.deep_sky = false;
  EXPECT_TRUE(labels(sim).texts.empty());

  std::vector<DsoObject> many;  // a grid, so no two names cross
  for (int i = 0; i < 50; ++i)
    many.push_back(object_toward({"M" + std::to_string(i)}, 50 + 90 * (i % 10), 100 + 120 * (i / 10), 5));
  catalogue = std::make_shared<DsoCatalogue>();
  catalogue->objects = many;
  DSO_CATALOGUE.store(catalogue);
  sim.settings.deep_sky = true;
  s = labels(sim);
  ASSERT_EQ(s.texts.size(), 41u);
  EXPECT_EQ(s.texts.back().text, "M40");
}

// The box a name read back from the list covers: its cells and one unit of
// shadow, as text_box measures it.
UiRect box_of(const test::ShownText& t, float s = 1.0f) {
  UiDrawList list;
  list.scale = s;
  return text_box(list, t.x, t.y, t.height / s, t.text);
}

bool cross(const UiRect& a, const UiRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Names that would cross give way, the less important one: bodies come
// before stars and stars before deep-sky objects; within a kind the larger
// body on screen, the brighter star, the brighter deep-sky object (its
// catalogue magnitude seen from here). A name carried by two objects (the
// two clusters of the Double Cluster) is written once. Each pair below is a
// few pixels apart; the pairs are far from one another.
TEST(SceneLabels, NamesThatWouldCrossGiveWay) {
  test::UniverseGuard guard;
  Sim sim = camera_state();
  SystemBuilder b(sim);
  b.add("Moon", 0, toward(600, 150), 4e8, 1.7e6);      // 4.2e-3 rad: 2.9 px
  b.add("Pluto", 0, toward(604, 154), 5.9e12, 1.2e6);  // 2e-7 rad
  b.add("Mars", 0, toward(300, 600), 2e11, 3.4e6);
  sim.system = b.system;
  const double L = 100 * threshold_luminosity();
  sim.resolved_stars = std::make_shared<const StarList>(StarList{
      star_toward(ObjectId::builtin(1), 300, 612, L),        // under Mars's name
      star_toward(ObjectId::builtin(2), 700, 400, L),        // over the Crab Nebula's
      star_toward(ObjectId::builtin(3), 100, 300, L),        // fainter, beside a brighter one
      star_toward(ObjectId::builtin(4), 102, 306, 4 * L)});
  auto catalogue = std::make_shared<DsoCatalogue>();
  auto named = [](std::vector<std::string> names, double x, double y, double magnitude) {
    DsoObject o = object_toward(std::move(names), x, y, 5);
    o.distance = 1e6;  // as far from the Sun as from the camera: the catalogue magnitude
    o.magnitude = magnitude;
    return o;
  };
  catalogue->objects = {
      named({"Double Cluster", "NGC 869"}, 400, 250, 5.3),
      named({"Double Cluster", "NGC 884"}, 406, 253, 6.1),
      named({"The Tadpoles", "IC 410"}, 500, 100, 7.5),
      named({"Flaming Star Nebula", "IC 405"}, 505, 104, 6.0),
      named({"Crab Nebula", "M1"}, 693, 394, 8.4),  // its name on the star's, beside its sprite
  };
  DSO_CATALOGUE.store(catalogue);
  const test::Shown s = labels(sim);
  EXPECT_EQ(s.lines(), (std::vector<std::string>{"Root", "Moon", "Mars", std::string(BUILTIN_STARS[2].name),
                                                  std::string(BUILTIN_STARS[4].name), "Double Cluster",
                                                  "Flaming Star Nebula"}));
  for (size_t i = 0; i < s.texts.size(); ++i)
    for (size_t j = i + 1; j < s.texts.size(); ++j)
      EXPECT_FALSE(cross(box_of(s.texts[i]), box_of(s.texts[j]))) << s.texts[i].text << " / " << s.texts[j].text;
  // Without the winners the others are written where they were.
  sim.system->bodies[1].radius_m = 1.0;  // the Moon now smaller on screen than Pluto
  EXPECT_TRUE(labels(sim).find("Pluto"));
  EXPECT_FALSE(labels(sim).find("Moon"));
  // Seen from nearer, the two clusters lie apart on screen: still one name.
  auto apart_catalogue = std::make_shared<DsoCatalogue>(*catalogue);
  apart_catalogue->objects[1] = named({"Double Cluster", "NGC 884"}, 400, 330, 6.1);
  DSO_CATALOGUE.store(apart_catalogue);
  const std::vector<std::string> apart = labels(sim).lines();
  EXPECT_EQ(std::count(apart.begin(), apart.end(), "Double Cluster"), 1);
}

// The selection's name comes first: a name that would cross it gives way.
TEST(SceneLabels, NamesGiveWayToTheSelectionsName) {
  Sim sim = camera_state();
  SystemBuilder b(sim);
  const size_t picked = b.add("Picked", 0, toward(300, 300), 1e9, 1e6);
  b.add("Neighbour", 0, toward(310, 322), 1e9, 5e6);  // larger, its name over the marker's
  sim.system = b.system;
  sim.selection = BodyTarget{b.system.host, picked};
  const test::Shown s = labels(sim);
  const auto name = s.find("Picked");
  ASSERT_TRUE(name);
  EXPECT_EQ(name->colour, (Rgba{1.0f, 0.78f, 0.35f, 1.0f})) << "the marker's";
  EXPECT_FALSE(s.find("Neighbour"));
  sim.selection.reset();
  EXPECT_TRUE(labels(sim).find("Neighbour"));
}

// A selected star or deep-sky object is named by its marker only, like a
// selected body.
TEST(SceneLabels, ASelectedStarOrDeepSkyObjectIsNamedOnce) {
  test::UniverseGuard guard;
  Sim sim = camera_state();
  const double L = 100 * threshold_luminosity();
  sim.resolved_stars = std::make_shared<const StarList>(
      StarList{star_toward(ObjectId::builtin(1), 300, 300, L), star_toward(ObjectId::builtin(2), 600, 300, L)});
  sim.star_index = StarIndex::build(*sim.resolved_stars);
  auto catalogue = std::make_shared<DsoCatalogue>();
  catalogue->objects = {object_toward({"M31"}, 300, 600, 5), object_toward({"M32"}, 600, 600, 5)};
  DSO_CATALOGUE.store(catalogue);
  const std::string one(BUILTIN_STARS[1].name), two(BUILTIN_STARS[2].name);
  struct Case {
    Target selection;
    std::string named;  // by the marker, in its colour
  };
  for (const Case& c : {Case{StarTarget{ObjectId::builtin(1)}, one}, Case{DeepSkyTarget{0}, "M31"}}) {
    sim.selection = c.selection;
    const test::Shown s = labels(sim);
    ASSERT_EQ(s.rings.size(), 1u) << c.named;
    std::vector<std::string> names = s.lines();
    EXPECT_EQ(std::count(names.begin(), names.end(), c.named), 1) << c.named;
    EXPECT_EQ(s.find(c.named)->colour, (Rgba{1.0f, 0.78f, 0.35f, 1.0f})) << "the marker's name";
    for (const std::string& other : {one, two, std::string("M31"), std::string("M32")})
      if (other != c.named) EXPECT_EQ(std::count(names.begin(), names.end(), other), 1) << other;
  }
}

}  // namespace
}  // namespace orvessa
