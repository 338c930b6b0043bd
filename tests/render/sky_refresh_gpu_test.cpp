// The sky on screen during a galaxy cube refresh: the refresh draws into a
// second cube, and the shown one changes only when all six faces are done,
// also for the first sky and when the sky resolution changes; bands timed on
// a device that renders on the CPU; and what the two cubes cost.
#include <gtest/gtest.h>

#include "render/galaxy_cube.h"
#include "render/gpu_test_support.h"
#include "render/renderer.h"
#include "render/sky_test_support.h"

namespace orvessa::render {
namespace {

using gpu::WGPUTextureFormat;

constexpr Vec4f SUN = {0.0f, 65.0f, 26000.0f, 200.0f};
constexpr Vec4f FAR_ABOVE = {0.0f, 1.0e6f, 0.0f, 200.0f};

Result<Renderer> small_renderer() {
  if (Status loaded = test::load_gpu_library(); !loaded.ok()) return std::move(loaded).take_error();
  return Renderer::create_offscreen({32, 32, WGPUTextureFormat::RGBA8UnormSrgb});
}

// A whole refresh from `camera`, a frame at a time.
void refresh(Renderer& r, RenderFrame& f, Vec4f camera) {
  f.sky_camera = camera;
  f.sky_restart = true;
  r.render_frame(f);
  f.sky_restart = false;
  while (r.faces_done < CUBE_FACES) r.render_frame(f);
}

// The next frame restarts the refresh from far above the disc, with no
// Milky Way light and no distant galaxies: a black sky.
void ask_for_a_black_sky(RenderFrame& f) {
  f.distant_galaxies = false;
  f.milky_way_brightness = 0.0f;
  f.sky_camera = FAR_ABOVE;
  f.sky_restart = true;
}

// The two cubes together take what one cube of 8-byte texels would: the
// edge squared times six faces times 8 bytes, 12,582,912 bytes at 512,
// 50,331,648 at 1024 and 201,326,592 at 2048.
TEST(SkyCubes, TwoPackedCubesTakeTheMemoryOfOneCubeAtEachSkyResolution) {
  struct Case {
    uint32_t size;
    uint64_t allowed;
  };
  for (const Case c : {Case{512, 12582912}, Case{1024, 50331648}, Case{2048, 201326592}}) {
    EXPECT_EQ(2 * cube_bytes(c.size, cube_format(true)), c.allowed) << "edge " << c.size;
    EXPECT_EQ(cube_bytes(c.size, cube_format(false)), c.allowed) << "edge " << c.size;
  }
  EXPECT_EQ(cube_format(true), WGPUTextureFormat::RG11B10Ufloat);
  EXPECT_EQ(cube_format(false), WGPUTextureFormat::RGBA16Float);
}

// From the Sun, 64 rows at 128 steps are one band: a face a frame. The
// second refresh, from far above the disc with no Milky Way light and no
// distant galaxies, is black everywhere; at 32768
// steps a band is 16 rows, so it takes 24 frames. Every face of the shown
// sky keeps the Sun's image through all of them, and the black sky appears
// whole on the frame after the last band, when the refresh counts six faces.
TEST(SkyCubes, TheShownSkyChangesOnlyWhenTheNextIsWhole) {
  Result<Renderer> made = small_renderer();
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  test::LogCapture log;
  EXPECT_EQ(r.cube_format, WGPUTextureFormat::RG11B10Ufloat) << "the driver draws into packed floats";
  RenderFrame f;
  f.cube_res = 64;
  f.milky_way_brightness = 0.01f;
  refresh(r, f, SUN);
  for (uint32_t face = 0; face < CUBE_FACES; ++face) ASSERT_GT(test::face_seen(r, face), 0) << "face " << face;

  f.galaxy_steps = 32768.0f;
  ask_for_a_black_sky(f);
  for (uint32_t frame = 1; frame <= 24; ++frame) {
    r.render_frame(f);
    f.sky_restart = false;
    EXPECT_EQ(r.faces_done, frame / 4) << "frame " << frame;
    for (uint32_t face = 0; face < CUBE_FACES; ++face) {
      EXPECT_EQ(test::face_seen(r, face) > 0, frame < 24) << "face " << face << " after frame " << frame;
    }
  }
  EXPECT_FALSE(r.next_galaxy_cube.has_value()) << "the old cube is released";
  ASSERT_TRUE(r.wait_until_idle().ok());
  EXPECT_TRUE(log.starting_with("orvessa::render GPU").empty()) << log.starting_with("orvessa::render GPU").front();
}

// The first sky, with only black before it, is drawn apart too and shown
// whole: with a budget of 16 rows of the 64 at 128 steps a face takes four
// frames, and until the sixth face is done every face of the shown sky
// stays black; on the frame after it, every face shows the sky.
TEST(SkyCubes, TheFirstSkyAppearsWhole) {
  Result<Renderer> made = small_renderer();
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  test::LogCapture log;
  r.band_pacing.budget = 16 * 64 * 128;
  RenderFrame f;
  f.cube_res = 64;
  f.milky_way_brightness = 0.01f;
  f.sky_camera = SUN;
  f.sky_restart = true;
  for (uint32_t frame = 1; frame <= 24; ++frame) {
    r.render_frame(f);
    f.sky_restart = false;
    ASSERT_EQ(r.faces_done, frame / 4) << "frame " << frame;
    EXPECT_EQ(r.shown_sky.has_value(), frame == 24) << "frame " << frame;
    for (uint32_t face = 0; face < CUBE_FACES; ++face) {
      EXPECT_EQ(test::face_seen(r, face) > 0, frame == 24) << "face " << face << " after frame " << frame;
    }
  }
  EXPECT_FALSE(r.next_galaxy_cube.has_value()) << "the filled cube is the shown one";
  ASSERT_TRUE(r.wait_until_idle().ok());
  EXPECT_TRUE(log.starting_with("orvessa::render GPU").empty()) << log.starting_with("orvessa::render GPU").front();
}

// Where bands are timed, each is drawn after its frame is presented and the
// next is sized by its cost, aiming at 25 ms: at edge 64 and 128 steps a row
// is 8192 texel-steps and the first band 2^18, 32 rows. Bands taking 0.1 s
// shrink to a quarter each time down to one row; bands taking 1 ms grow, at
// most twofold a band, until the face's edge (the first of them is still
// sized by the slow one before it).
TEST(SkyCubes, TimedBandsAreSizedByWhatTheLastOneCost) {
  Result<Renderer> made = small_renderer();
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  test::LogCapture log;
  r.band_pacing = BandPacing::measured_on_cpu();
  double now = 100.0, cost = 0.1;
  std::vector<uint64_t> presented_at_start;
  // Each call is a band's start or its end, which comes `cost` later.
  bool at_start = true;
  r.band_pacing.seconds = [&] {
    if (at_start) presented_at_start.push_back(r.frames_presented);
    const double t = now;
    if (at_start) now += cost;
    at_start = !at_start;
    return t;
  };
  RenderFrame f;
  f.cube_res = 64;
  f.milky_way_brightness = 0.01f;
  f.sky_camera = SUN;
  f.sky_restart = true;
  std::vector<uint32_t> bands;
  auto frame = [&] {
    const uint32_t before = r.faces_done * 64 + r.face_rows_done;
    r.render_frame(f);
    f.sky_restart = false;
    bands.push_back(r.faces_done * 64 + r.face_rows_done - before);
  };
  for (int i = 0; i < 5; ++i) frame();
  cost = 0.001;
  while (r.faces_done == 0) frame();
  EXPECT_EQ(bands, (std::vector<uint32_t>{32, 8, 2, 1, 1, 1, 2, 4, 8, 5}));
  std::vector<uint64_t> after_its_frame;
  for (uint64_t i = 1; i <= bands.size(); ++i) after_its_frame.push_back(i);
  EXPECT_EQ(presented_at_start, after_its_frame) << "each band starts once its frame is presented";

  while (r.faces_done < CUBE_FACES) frame();
  EXPECT_TRUE(r.shown_sky.has_value());
  for (uint32_t face = 0; face < CUBE_FACES; ++face) EXPECT_GT(test::face_seen(r, face), 0) << "face " << face;
  ASSERT_TRUE(r.wait_until_idle().ok());
  EXPECT_TRUE(log.starting_with("orvessa::render GPU").empty()) << log.starting_with("orvessa::render GPU").front();
}

// Where bands are timed a refresh takes a minute or more: a move restarts
// the running refresh from the new place at once, rather than finishing the
// sky of a place the camera has left and only then starting the new one.
// The sky on screen stays black until the new refresh is whole, and is then
// the new place's.
TEST(SkyCubes, WhereBandsAreTimedAMoveRestartsTheRefresh) {
  Result<Renderer> made = small_renderer();
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  test::LogCapture log;
  r.band_pacing = BandPacing::measured_on_cpu();
  r.band_pacing.budget = 8 * 64 * 128;  // eight rows of the 64 at 128 steps
  double now = 40.0;
  r.band_pacing.seconds = [&] { return now += 0.025; };  // each band takes its 25 ms
  RenderFrame f;
  f.cube_res = 64;
  f.milky_way_brightness = 0.02f;
  f.sky_camera = SUN;
  f.sky_restart = true;
  for (int i = 0; i < 3; ++i) {
    r.render_frame(f);
    f.sky_restart = false;
  }
  const uint32_t drawn = r.faces_done * 64 + r.face_rows_done;
  ASSERT_GT(drawn, 0u);
  constexpr Vec4f TOWARD_THE_BULGE = {1200.0f, 40.0f, 9000.0f, 150.0f};
  f.sky_camera = TOWARD_THE_BULGE;
  f.sky_moved = true;
  r.render_frame(f);
  f.sky_moved = false;
  EXPECT_EQ(r.sky_camera, TOWARD_THE_BULGE);
  EXPECT_LT(r.faces_done * 64 + r.face_rows_done, drawn) << "the refresh started again";
  EXPECT_FALSE(r.shown_sky.has_value());
  while (r.faces_done < CUBE_FACES) r.render_frame(f);
  ASSERT_TRUE(r.shown_sky.has_value());
  EXPECT_NEAR(r.shown_sky->level.mean, sky_level_at(TOWARD_THE_BULGE).mean, 1e-9) << "the new place's sky";
  ASSERT_TRUE(r.wait_until_idle().ok());
  EXPECT_TRUE(log.starting_with("orvessa::render GPU").empty()) << log.starting_with("orvessa::render GPU").front();
}

// A new sky resolution is drawn into a cube of the new edge while the old
// sky stays on screen; once whole it is shown, and the cube of the old edge
// is released.
TEST(SkyCubes, ANewSkyResolutionKeepsTheOldSkyUntilTheNewOneIsWhole) {
  Result<Renderer> made = small_renderer();
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  test::LogCapture log;
  RenderFrame f;
  f.cube_res = 64;
  f.milky_way_brightness = 0.01f;
  refresh(r, f, SUN);
  ASSERT_EQ(r.galaxy_cube->size, 64u);
  const gpu::WGPUBindGroup sky_before = r.sky_bind_group.get();

  // 2^25 / (128 x 128) rows: a face a frame.
  f.cube_res = 128;
  ask_for_a_black_sky(f);
  for (uint32_t frame = 1; frame <= 6; ++frame) {
    r.render_frame(f);
    f.sky_restart = false;
    EXPECT_EQ(r.galaxy_cube->size, frame < 6 ? 64u : 128u) << "frame " << frame;
    EXPECT_EQ(r.sky_bind_group.get() == sky_before, frame < 6) << "frame " << frame;
    for (uint32_t face = 0; face < CUBE_FACES; ++face) {
      EXPECT_EQ(test::face_seen(r, face) > 0, frame < 6) << "face " << face << " after frame " << frame;
    }
  }
  EXPECT_FALSE(r.next_galaxy_cube.has_value()) << "the 64-texel cube is released";
  ASSERT_TRUE(r.wait_until_idle().ok());
  EXPECT_TRUE(log.starting_with("orvessa::render GPU").empty()) << log.starting_with("orvessa::render GPU").front();
}

}  // namespace
}  // namespace orvessa::render
