/*
 * Tests what the pointer hits on the sky and what a click does with it. Each case sets up a
 * camera, a system and perhaps stars or deep-sky objects, asks pick_target or handle_pick about a
 * pointer given in pixels from the centre, and compares the target returned or the state left in
 * the sim. Distances are set just inside and just outside each tolerance, so the conversion from
 * pixels to angles has to agree with the view that Prepared sets. The deep-sky test also swaps the
 * global catalogue and has to put it back at its end.
 */
#include "sim/picking.h"

#include <gtest/gtest.h>

#include <cmath>

#include "data/catalogue_state.h"
#include "data/dso.h"
#include "sim_fixture.h"

namespace orvessa {
namespace {

using test::OneBody;
using test::SimFixture;

// The fixture's view: 1280 x 720 pixels, 60 degrees high.
constexpr double W = 1280.0;
constexpr double H = 720.0;
// The image plane at distance 1 is 2 tan(30 degrees) high, about 1.155, shared by 720 rows: about
// 0.0016 a pixel. It depends on the field of view set in Prepared, so the two change together.
const double PIXEL = 2.0 * std::tan(std::numbers::pi / 6.0) / H;  // radians at the centre

// The pointer `dx` pixels right of the centre of the view.
std::array<double, 2> right_of_centre(double dx) { return {W / 2.0 + dx, H / 2.0}; }

struct Prepared : OneBody {
  explicit Prepared(double radius = 1000.0) : OneBody(radius) {
    sim.viewport = {W, H};
    sim.fov = std::numbers::pi / 3.0;
  }
  void set_stars(std::vector<StarRecord> stars) {
    // The index is built first, because the next line moves the records out of `stars`.
    sim.star_index = build_star_index(stars);
    sim.resolved_stars = std::make_shared<const StarList>(std::move(stars));
  }
  // A star `ly` light-years straight ahead of the camera (identity orientation).
  StarRecord star_ahead(double ly, double visual_luminosity, uint16_t number, double dx_pixels = 0.0) const {
    // The camera is read at the time of the call, so a test that moves it has to do so before
    // making its stars.
    const Vec3d camera = cell_pos_to_light_years(sim.camera);
    // The offset is laid out on the plane one unit ahead, where pixels are evenly spaced: 11
    // pixels give x = 0.0176 against z = -1. Normalising before scaling keeps the star exactly
    // `ly` away whatever its offset.
    StarRecord s = test::star_at(vadd(camera, vscale(vnormalise_or_zero({dx_pixels * PIXEL, 0.0, -1.0}), ly)), number);
    s.visual_luminosity = visual_luminosity;
    return s;
  }
};

TEST(Picking, TheRayThroughThePointer) {
  Prepared f;
  const PickRay centre = pick_ray(f.sim, {W / 2.0, H / 2.0});
  EXPECT_EQ(centre.direction, (Vec3d{0.0, 0.0, -1.0}));
  EXPECT_DOUBLE_EQ(centre.pixel, PIXEL);
  const double t = std::tan(std::numbers::pi / 6.0);
  const PickRay corner = pick_ray(f.sim, {0.0, 0.0});
  // Pixel rows count downwards, so the pointer at (0, 0) is up and to the left: about (-1.026,
  // 0.577, -1) before normalising.
  const Vec3d expected = vnormalise_or_zero({-t * W / H, t, -1.0});
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(corner.direction[k], expected[k], 1e-15);
  f.sim.orientation = axis_rotation(1, std::numbers::pi / 2.0);  // turned left: looking along -x
  const Vec3d turned = pick_ray(f.sim, {W / 2.0, H / 2.0}).direction;
  EXPECT_NEAR(turned[0], -1.0, 1e-15);
}

TEST(Picking, BodiesWithinTwelvePixelsOrTheirDisc) {
  struct Case {
    const char* name;
    Vec3d camera_from_rock;
    std::array<double, 2> pointer;
    bool picks_rock;  // else nothing
  };
  const double far = 1e7;  // the rock's 1000 m radius is a fraction of a pixel
  // In the near case the camera is 1500 m from the centre of a 1000 m rock, whose disc reaches
  // asin(1000 / 1500), about 42 degrees, from the axis. The top edge is at 30 degrees, so the
  // pointer is still on the disc though some 359 pixels from its centre.
  for (const Case& c : {
           Case{"far, 11.9 px off", {0.0, 0.0, far}, right_of_centre(11.9), true},
           Case{"far, 12.1 px off", {0.0, 0.0, far}, right_of_centre(12.1), false},
           Case{"near: its disc fills the view to the top edge", {0.0, 0.0, 1500.0}, {W / 2.0, 1.0}, true},
       }) {
    SCOPED_TRACE(c.name);
    Prepared f;
    f.put_camera(c.camera_from_rock);
    const std::optional<Target> pick = pick_target(f.sim, c.pointer);
    if (c.picks_rock) EXPECT_EQ(pick, f.rock());
    else EXPECT_FALSE(pick);
  }
}

// The root is expected as a StarTarget with the host's id, not as a BodyTarget of the system.
TEST(Picking, TheRootIsPickedAsItsStar) {
  Prepared f;
  f.sim.camera = f.sim.system->origin;
  add_metres(f.sim.camera, {0.0, 0.0, 1e9});
  EXPECT_EQ(pick_target(f.sim, right_of_centre(3.0)), Target{StarTarget{f.host}});
}

TEST(Picking, ABodyWithinItsToleranceHidesEveryStar) {
  Prepared f;
  f.put_camera({0.0, 0.0, 1e7});
  // A bright star right under the pointer, the rock 11 pixels away.
  f.set_stars({f.star_ahead(10.0, 1000.0, 1, 11.0)});
  EXPECT_EQ(pick_target(f.sim, right_of_centre(11.0)), f.rock());
  // With the system gone the same pointer finds the star, which shows that the star could be
  // picked all along and the rock was hiding it.
  f.sim.system.reset();
  EXPECT_EQ(pick_target(f.sim, right_of_centre(11.0)), Target{StarTarget{f.sim.resolved_stars->at(0).id}});
}

TEST(Picking, StarsByAngleAndBrightness) {
  struct Case {
    const char* name;
    std::vector<std::tuple<double, double, double>> stars;  // light-years, visual luminosity, pixels right
    double pointer_dx;
    std::optional<size_t> expected;  // index into the stars
  };
  // Brightness is traded against angle. A star of 100 times the light, 5 magnitudes, makes up for
  // lying 2 pixels further off but not 4. In the last case 40 times the luminosity at twice the
  // distance looks 40 / 4 = 10 times as bright.
  for (const Case& c : {
           Case{"within 10 pixels", {{10.0, 1.0, 0.0}}, 9.9, 0},
           Case{"beyond 10 pixels", {{10.0, 1.0, 0.0}}, 10.1, std::nullopt},
           Case{"fainter than magnitude 8 as seen", {{1000.0, 1.0, 0.0}}, 0.0, std::nullopt},
           Case{"no light at all", {{10.0, 0.0, 0.0}}, 0.0, std::nullopt},
           Case{"a bright star 3 px off beats a faint one 1 px off", {{10.0, 1.0, 1.0}, {10.0, 100.0, 3.0}}, 0.0, 1},
           Case{"but not 5 px off", {{10.0, 1.0, 1.0}, {10.0, 100.0, 5.0}}, 0.0, 0},
           Case{"at the same angle the brighter wins", {{10.0, 1.0, 2.0}, {20.0, 40.0, 2.0}}, 2.0, 1},
       }) {
    SCOPED_TRACE(c.name);
    Prepared f;
    f.sim.system.reset();
    std::vector<StarRecord> stars;
    for (const auto& [ly, luminosity, dx] : c.stars)
      stars.push_back(f.star_ahead(ly, luminosity, static_cast<uint16_t>(stars.size() + 1), dx));
    // Passed by copy, since the expected id is read from `stars` afterwards.
    f.set_stars(stars);
    const std::optional<Target> pick = pick_target(f.sim, right_of_centre(c.pointer_dx));
    if (c.expected) EXPECT_EQ(pick, Target{StarTarget{stars[*c.expected].id}});
    else EXPECT_FALSE(pick);
  }
}

TEST(Picking, DeepSkyObjects) {
  // The catalogue is global, so it is kept here and stored again on the last line. The checks in
  // between are EXPECTs: a failing ASSERT would return early and leave the test's catalogue in
  // place for later tests.
  const std::shared_ptr<const DsoCatalogue> saved = DSO_CATALOGUE.get();
  struct Case {
    const char* name;
    double radius_ly;
    double magnitude;
    double pointer_dx;
    bool deep_sky_setting;
    bool picked;
  };
  // 1e6 ly away one pixel is about 1600 ly across: 1e5 ly is 62 pixels in
  // radius, 1 ly a small fraction of one.
  for (const Case& c : {
           // 0.8 of the 62 pixel radius is about 50 pixels, between the pointers at 45 and 55. The
           // hidden object in the last case is large, bright and right under the pointer, so the
           // setting alone rules it out.
           Case{"large and faint, inside 0.8 of its radius", 1e5, 12.0, 45.0, true, true},
           Case{"large and faint, outside 0.8 of its radius", 1e5, 12.0, 55.0, true, false},
           Case{"bright and tiny, within 8 px", 1.0, 5.0, 7.9, true, true},
           Case{"bright and tiny, beyond 8 px", 1.0, 5.0, 8.1, true, false},
           Case{"faint and tiny", 1.0, 12.0, 0.0, true, false},
           Case{"with deep-sky objects hidden", 1e5, 5.0, 0.0, false, false},
       }) {
    SCOPED_TRACE(c.name);
    Prepared f;
    f.sim.system.reset();
    f.sim.settings.deep_sky = c.deep_sky_setting;
    auto catalogue = std::make_shared<DsoCatalogue>();
    DsoObject object;
    object.names = {"Galaxy"};
    object.position = vadd(cell_pos_to_light_years(f.sim.camera), {0.0, 0.0, -1e6});
    object.radius = c.radius_ly;
    object.magnitude = c.magnitude;
    catalogue->objects = {DsoObject{}, object};  // the first one lies behind the camera
    // Puts the decoy 1e6 ly behind the camera, opposite the real object. The expected index 1 thus
    // also shows that positions in the catalogue are not shifted by objects passed over.
    catalogue->objects[0].position = vadd(object.position, {0.0, 0.0, 2e6});
    DSO_CATALOGUE.store(catalogue);
    const std::optional<Target> pick = pick_target(f.sim, right_of_centre(c.pointer_dx));
    if (c.picked) EXPECT_EQ(pick, Target{DeepSkyTarget{1}});
    else EXPECT_FALSE(pick);
  }
  DSO_CATALOGUE.store(nullptr);
  Prepared f;
  f.sim.system.reset();
  EXPECT_FALSE(pick_target(f.sim, right_of_centre(0.0))) << "no catalogue loaded";
  DSO_CATALOGUE.store(saved);
}

TEST(Picking, ClicksSelectAndDoubleClicksOnTheSelectionFly) {
  const std::array<double, 2> on_rock = right_of_centre(0.0);
  const std::array<double, 2> empty_sky = right_of_centre(300.0);
  const Target root = StarTarget{ObjectId::builtin(7)};
  struct Case {
    const char* name;
    std::optional<Target> selected;
    std::array<double, 2> pointer;
    bool double_click;
    bool selects_rock;
    bool flies;
    bool clears;
  };
  // The selection before the click decides what a double click does: on the rock it flies there if
  // the rock was already selected, and otherwise just selects it. On empty sky a single click
  // clears the selection while a double click leaves the root selected.
  for (const Case& c : {
           Case{"a click selects", std::nullopt, on_rock, false, true, false, false},
           Case{"a double click on another object only selects", root, on_rock, true, true, false, false},
           Case{"a double click on the selection flies", BodyTarget{ObjectId::builtin(7), 1}, on_rock, true, true,
                true, false},
           Case{"a click on empty sky clears", root, empty_sky, false, false, false, true},
           Case{"a double click on empty sky keeps", root, empty_sky, true, false, false, false},
       }) {
    SCOPED_TRACE(c.name);
    Prepared f;
    f.put_camera({0.0, 0.0, 1e7});
    f.sim.selection = c.selected;
    handle_pick(f.sim, c.pointer, c.double_click);
    if (c.selects_rock) EXPECT_EQ(f.sim.selection, f.rock());
    else if (c.clears) EXPECT_FALSE(f.sim.selection);
    else EXPECT_EQ(f.sim.selection, c.selected);
    // Checked in each case, so a click that merely selects or clears must leave the autopilot
    // without a target.
    EXPECT_EQ(f.sim.autopilot.target.has_value(), c.flies);
    if (c.flies) {
      EXPECT_EQ(*f.sim.status.text, "Autopilot: flying to Rock");
    }
  }
}

}  // namespace
}  // namespace orvessa
