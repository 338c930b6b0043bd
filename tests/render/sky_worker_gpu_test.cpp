// The galaxy cube drawn by a sky worker, as a window on a device that renders
// on the CPU draws it: the worker's sky is the frames' sky, drawn in two
// parts; its rows are written only into cubes that are not shown, and a cube
// is shown only when it is whole; a newer camera replaces its refresh at once.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

#include "render/galaxy_cube.h"
#include "render/gpu/objects.h"
#include "render/gpu/readback.h"
#include "render/gpu_test_support.h"
#include "render/renderer.h"
#include "render/sky_refresh.h"
#include "render/sky_test_support.h"
#include "render/sky_worker.h"

namespace orvessa::render {
namespace {

using namespace gpu;

// The Sun, with the resolved stars of the default star count around it.
constexpr Vec4f SUN = {0.0f, 65.0f, 26000.0f, 218.6f};
constexpr Vec4f FAR_ABOVE = {0.0f, 1.0e6f, 0.0f, 200.0f};

Result<Renderer> small_renderer() {
  if (Status loaded = test::load_gpu_library(); !loaded.ok()) return std::move(loaded).take_error();
  return Renderer::create_offscreen({32, 32, WGPUTextureFormat::RGBA8UnormSrgb});
}

SkyWorkerSetup setup_of(const Renderer& r) {
  SkyWorkerSetup setup;
  if (r.cube_format == WGPUTextureFormat::RG11B10Ufloat) setup.features = {WGPUFeatureName::RG11B10UfloatRenderable};
  setup.cube_format = r.cube_format;
  return setup;
}

// An unsigned float of `mantissa_bits` with a 5-bit exponent (the packed
// format's channels) or a half float's bits, as a float.
float small_float(uint32_t bits, int mantissa_bits) {
  const uint32_t exponent = bits >> mantissa_bits;
  const uint32_t mantissa = bits & ((1u << mantissa_bits) - 1);
  const float m = static_cast<float>(mantissa) / static_cast<float>(1u << mantissa_bits);
  if (exponent == 0) return std::ldexp(m, -14);
  return std::ldexp(1.0f + m, static_cast<int>(exponent) - 15);
}

// A texel of the cubes' format (`texel` bytes: the packed format or half
// floats) as linear RGB.
std::array<float, 3> texel_rgb(const uint8_t* t, uint32_t texel) {
  if (texel == 4) {
    uint32_t v;
    std::memcpy(&v, t, 4);
    return {small_float(v & 0x7ff, 6), small_float((v >> 11) & 0x7ff, 6), small_float(v >> 22, 5)};
  }
  uint16_t h[3];
  std::memcpy(h, t, 6);
  return {small_float(h[0] & 0x7fff, 10), small_float(h[1] & 0x7fff, 10), small_float(h[2] & 0x7fff, 10)};
}

// The texels of one face of `cube` as linear RGB, rows from the top.
std::vector<std::array<float, 3>> read_face(const Renderer& r, const GalaxyCube& cube, uint32_t face) {
  const Procs& p = procs();
  const uint32_t texel = cube_texel_bytes(cube.format);
  const uint32_t pitch = static_cast<uint32_t>(padded_bytes_per_row(cube.size, texel));
  const Buffer buffer = create_buffer(r.device, "face read-back", uint64_t{pitch} * cube.size,
                                      WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
  const CommandEncoder encoder(p.device_create_command_encoder(r.device.get(), nullptr));
  WGPUTexelCopyTextureInfo source;
  source.texture = cube.texture.get();
  source.origin = {0, 0, face};
  WGPUTexelCopyBufferInfo destination;
  destination.buffer = buffer.get();
  destination.layout.bytesPerRow = pitch;
  destination.layout.rowsPerImage = cube.size;
  const WGPUExtent3D extent{cube.size, cube.size, 1};
  p.command_encoder_copy_texture_to_buffer(encoder.get(), &source, &destination, &extent);
  const CommandBuffer commands(p.command_encoder_finish(encoder.get(), nullptr));
  const WGPUCommandBuffer raw = commands.get();
  p.queue_submit(r.queue.get(), 1, &raw);
  std::vector<std::array<float, 3>> out;
  const Status read = read_mapped_buffer(r.instance, buffer, uint64_t{pitch} * cube.size, [&](const uint8_t* bytes) {
    for (uint32_t y = 0; y < cube.size; ++y) {
      for (uint32_t x = 0; x < cube.size; ++x)
        out.push_back(texel_rgb(bytes + size_t{y} * pitch + size_t{x} * texel, texel));
    }
  });
  EXPECT_TRUE(read.ok()) << read.error();
  return out;
}

// Frames until the renderer has shown the whole sky of its running refresh
// (a worker draws beside them), at most `limit`.
bool frames_until_whole(Renderer& r, RenderFrame& f, std::chrono::seconds limit,
                        const std::function<void()>& each = {}) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    r.render_frame(f);
    f.sky_restart = false;
    f.sky_moved = false;
    if (each) each();
    if (r.faces_done >= CUBE_FACES && !r.pending_sky) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Mean of 8 x 8 blocks of one channel sum: the march's jitter averages out
// over a block, the sky's structure does not.
std::vector<double> block_means(const std::vector<std::array<float, 3>>& texels, uint32_t size) {
  constexpr uint32_t B = 8;
  std::vector<double> out;
  for (uint32_t by = 0; by < size; by += B)
    for (uint32_t bx = 0; bx < size; bx += B) {
      double sum = 0.0;
      for (uint32_t y = by; y < by + B; ++y)
        for (uint32_t x = bx; x < bx + B; ++x) {
          const auto& t = texels[size_t{y} * size + x];
          sum += t[0] + t[1] + t[2];
        }
      out.push_back(sum / (B * B));
    }
  return out;
}

// The worker draws the big cube in two parts: the near stretch of each ray
// (closer than 0.6 of the resolved stars' radius, where only dust acts) on
// the small cube, and the rest of the ray, which looks the near
// transmittance up. Its sky is the frames' sky, where the dust lies across
// the view (the +X and -X faces look along the disc, the +Z face away from
// the centre, the -Z face toward it), near the Sun and in the dustier inner
// disc with the largest star set: with the jitter of the frames' refresh,
// each face's light differs from the whole march's by a small part of what
// a refresh with other jitter changes over 8 x 8 blocks, and neither is
// brighter.
TEST(SkyWorker, DrawsInTwoPartsTheSkyOfTheWholeMarch) {
  for (const Vec4f place : {SUN, Vec4f{-3000.0f, 20.0f, 9000.0f, 320.0f}}) {
    Result<Renderer> whole = small_renderer();
    ORV_NEED(whole, "A GPU renderer");
    Result<Renderer> split = small_renderer();
    ORV_NEED(split, "A GPU renderer");
    split->sky_worker = SkyWorker::start(setup_of(*split));
    ASSERT_TRUE(split->sky_worker);
    RenderFrame f;
    f.cube_res = 128;
    f.milky_way_brightness = 0.003f;
    f.sky_camera = place;
    f.sky_restart = true;
    ASSERT_TRUE(frames_until_whole(*split, f, std::chrono::minutes(10)));
    f.sky_restart = true;
    ASSERT_TRUE(frames_until_whole(*whole, f, std::chrono::minutes(10)));
    std::vector<std::vector<std::array<float, 3>>> first;
    for (uint32_t face = 0; face < CUBE_FACES; ++face) first.push_back(read_face(*whole, *whole->galaxy_cube, face));
    // Once more with other jitter.
    f.sky_restart = true;
    ASSERT_TRUE(frames_until_whole(*whole, f, std::chrono::minutes(10)));

    for (const uint32_t face : {0u, 1u, 4u, 5u}) {
      const std::vector<double> a = block_means(first[face], 128);
      const std::vector<double> again = block_means(read_face(*whole, *whole->galaxy_cube, face), 128);
      const std::vector<double> b = block_means(read_face(*split, *split->galaxy_cube, face), 128);
      double sum_a = 0.0, sum_b = 0.0, jitter = 0.0, parts = 0.0;
      for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_GT(a[i], 0.0) << "face " << face << ": the Milky Way's light reaches every block";
        sum_a += a[i];
        sum_b += b[i];
        jitter = std::max(jitter, std::fabs(again[i] - a[i]) / a[i]);
        parts = std::max(parts, std::fabs(b[i] - a[i]) / a[i]);
      }
      std::printf("at %g %g %g, face %u: whole %.6g, in parts %.6g; blocks differ by up to %.4f with other jitter, "
                  "%.4f in parts\n",
                  place[0], place[1], place[2], face, sum_a, sum_b, jitter, parts);
      EXPECT_NEAR(sum_b / sum_a, 1.0, 0.0005) << "face " << face;
      EXPECT_LT(parts, 0.5 * jitter) << "face " << face;
    }
    ASSERT_TRUE(split->wait_until_idle().ok());
  }
}

// Rows of `size` texels, `rows` of them from `first_row`, every texel of
// the grey `value`, in the renderer's cube format.
SkyRows grey_rows(const Renderer& r, uint64_t job, uint32_t size, uint32_t face, uint32_t first_row, uint32_t rows,
                  float value) {
  SkyRows out{job, size, face, first_row, rows, {}, {}};
  const uint32_t texel = cube_texel_bytes(r.cube_format);
  const int exponent = std::ilogb(value);  // a power of two: no mantissa bits
  std::vector<uint8_t> one(texel);
  if (texel == 4) {
    const uint32_t e = static_cast<uint32_t>(exponent + 15);
    const uint32_t v = (e << 6) | ((e << 6) << 11) | ((e << 5) << 22);
    std::memcpy(one.data(), &v, 4);
  } else {
    const uint16_t h = static_cast<uint16_t>((exponent + 15) << 10);
    const uint16_t v[4] = {h, h, h, 0x3c00};
    std::memcpy(one.data(), v, 8);
  }
  for (uint32_t i = 0; i < size * rows; ++i) out.texels.insert(out.texels.end(), one.begin(), one.end());
  return out;
}

// What the shown sky looks like on each face: the brightest channel there.
std::array<uint8_t, CUBE_FACES> seen(Renderer& r) {
  std::array<uint8_t, CUBE_FACES> out{};
  for (uint32_t face = 0; face < CUBE_FACES; ++face) out[face] = test::face_seen(r, face);
  return out;
}

bool all_equal(const std::array<uint8_t, CUBE_FACES>& faces) {
  return std::all_of(faces.begin(), faces.end(), [&](uint8_t v) { return v == faces[0]; });
}

// A worker's rows go into a cube that is not shown, which is shown once all
// its rows are in, face after face: rows of an older refresh, rows out of
// their order and rows that do not fit are dropped, and the shown sky stays
// as it was until the last row.
TEST(SkyWorker, ACubeIsShownOnlyWhenItIsWhole) {
  Result<Renderer> made = small_renderer();
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  test::LogCapture log;
  r.cube_size = 16;
  r.restart_sky_refresh();
  const uint64_t job = r.sky_refresh;
  take_sky_rows(r, grey_rows(r, job - 1, 16, 0, 0, 16, 0.25f));  // an older refresh's
  take_sky_rows(r, grey_rows(r, job, 16, 0, 8, 8, 0.25f));       // before its rows above
  take_sky_rows(r, grey_rows(r, job, 16, 1, 0, 16, 0.25f));      // before the face before it
  SkyRows short_rows = grey_rows(r, job, 16, 0, 0, 16, 0.25f);
  short_rows.texels.pop_back();
  take_sky_rows(r, short_rows);
  take_sky_rows(r, grey_rows(r, job, 16, 0, 10, 16, 0.25f));  // past the face's edge
  EXPECT_EQ(r.faces_done, 0u);
  EXPECT_EQ(r.face_rows_done, 0u);
  for (uint32_t face = 0; face < CUBE_FACES; ++face) {
    for (uint32_t row = 0; row < 16; row += 8) {
      ASSERT_EQ(seen(r), (std::array<uint8_t, CUBE_FACES>{})) << "black before face " << face << " row " << row;
      EXPECT_FALSE(r.shown_sky.has_value());
      take_sky_rows(r, grey_rows(r, job, 16, face, row, 8, 0.25f));
    }
  }
  const std::array<uint8_t, CUBE_FACES> whole = seen(r);
  EXPECT_TRUE(all_equal(whole));
  EXPECT_GT(whole[0], 0) << "the sky is shown";
  EXPECT_TRUE(r.shown_sky.has_value());
  EXPECT_EQ(r.faces_done, CUBE_FACES);
  EXPECT_EQ(r.galaxy_cube->size, 16u);
  EXPECT_FALSE(r.next_galaxy_cube.has_value() || r.coarse_cube.has_value()) << "only the shown cube is kept";
  ASSERT_TRUE(r.wait_until_idle().ok());
  EXPECT_TRUE(log.starting_with("orvessa::render GPU").empty()) << log.starting_with("orvessa::render GPU").front();
}

// The mean light of each face of `cube`.
std::array<double, CUBE_FACES> face_means(const Renderer& r, const GalaxyCube& cube) {
  std::array<double, CUBE_FACES> out{};
  for (uint32_t face = 0; face < CUBE_FACES; ++face) {
    for (const std::array<float, 3>& t : read_face(r, cube, face)) out[face] += t[0] + t[1] + t[2];
    out[face] /= static_cast<double>(cube.size) * cube.size;
  }
  return out;
}

// The faces of a whole refresh at edge 8, drawn with the frames of a
// renderer without a worker.
std::array<double, CUBE_FACES> sky_at(const Vec4f& camera) {
  Result<Renderer> made = small_renderer();
  EXPECT_TRUE(made.ok());
  if (!made.ok()) return {};
  RenderFrame f;
  f.cube_res = 8;
  f.galaxy_steps = SMALL_SKY_STEPS;
  f.milky_way_brightness = 0.003f;
  f.sky_camera = camera;
  f.sky_restart = true;
  EXPECT_TRUE(frames_until_whole(*made, f, std::chrono::minutes(1)));
  return face_means(*made, *made->galaxy_cube);
}

// Beside a worker, the frames draw the small sky themselves, a band after
// each frame, for the place the camera is at now: not in the frames right
// after a restart (in a trip each frame restarts the refresh), and a
// refresh replaced halfway starts its small cube anew. Until the small cube
// is whole the shown sky stays as it was; then it holds the new place's sky,
// which 30,000 light-years above the centre (the disc below, nothing above)
// is another than the Sun's on every face. The worker here is never handed
// a job: the small sky owes it nothing.
TEST(SkyWorker, TheFramesDrawTheSmallSkyOfTheNewPlace) {
  constexpr Vec4f ABOVE = {0.0f, 30000.0f, 0.0f, 200.0f};
  const std::array<double, CUBE_FACES> sun = sky_at(SUN), above = sky_at(ABOVE);
  Result<Renderer> made = small_renderer();
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  r.sky_worker = SkyWorker::start(setup_of(r));
  ASSERT_TRUE(r.sky_worker);
  r.cube_size = 64;  // a small cube of edge 8
  // Unmeasured bands keep their budget: a face in two bands.
  r.small_sky_pacing.budget = band_texel_steps(8, SMALL_SKY_STEPS, 4);
  r.small_sky_pacing.seconds = [] { return 0.0; };
  RenderFrame f;
  f.milky_way_brightness = 0.003f;
  f.sky_camera = SUN;
  f.sky_restart = true;
  take_sky_camera(r, f);
  const auto frames = [&r](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      draw_small_sky_band(r);
      ++r.frames_presented;
    }
  };
  frames(SMALL_SKY_AFTER_FRAMES);
  EXPECT_EQ(r.coarse_rows_done, 0u) << "no band right after a restart";
  frames(5);
  EXPECT_EQ(r.coarse_rows_done, 5u * 4u);
  f.sky_restart = false;
  f.sky_moved = true;
  f.sky_camera = ABOVE;
  take_sky_camera(r, f);
  EXPECT_EQ(r.coarse_rows_done, 0u);
  frames(SMALL_SKY_AFTER_FRAMES + 11);
  EXPECT_EQ(r.skies_shown, 0u) << "no sky before the small cube is whole";
  EXPECT_EQ(r.galaxy_cube->size, INITIAL_CUBE_SIZE);
  frames(1);
  ASSERT_EQ(r.skies_shown, 1u);
  ASSERT_EQ(r.galaxy_cube->size, 8u);
  EXPECT_TRUE(r.shown_sky.has_value());
  EXPECT_LT(r.faces_done, CUBE_FACES) << "the whole sky is still to come";
  frames(3);
  EXPECT_EQ(r.skies_shown, 1u) << "one small sky per refresh";
  const std::array<double, CUBE_FACES> shown = face_means(r, *r.galaxy_cube);
  for (uint32_t face = 0; face < CUBE_FACES; ++face) {
    std::printf("face %u: the Sun's %.5g, above the centre %.5g, shown %.5g\n", face, sun[face], above[face],
                shown[face]);
    EXPECT_NEAR(shown[face], above[face], 0.1 * above[face]) << "face " << face;
    EXPECT_GT(std::fabs(sun[face] - above[face]), 0.3 * above[face]) << "face " << face << ": the places differ";
  }
}

// Bands drawn with the frames on a GPU finish their refresh (a matter of
// frames) before a moved camera is taken; where bands are measured, or a
// worker draws them, a refresh takes many seconds and the move is taken at
// once (flying far, the sky of the place left stayed a minute after the
// arrival).
TEST(SkyWorker, AMovedCameraReplacesASlowRefreshAtOnce) {
  enum class Bands { WithTheFrames, Measured, Worker };
  for (const Bands bands : {Bands::WithTheFrames, Bands::Measured, Bands::Worker}) {
    Result<Renderer> made = small_renderer();
    ORV_NEED(made, "A GPU renderer");
    Renderer& r = *made;
    if (bands == Bands::Measured) r.band_pacing = BandPacing::measured_on_cpu();
    if (bands == Bands::Worker) r.sky_worker = SkyWorker::start(setup_of(r));
    const bool at_once = bands != Bands::WithTheFrames;
    const int c = static_cast<int>(bands);
    RenderFrame f;
    f.milky_way_brightness = 0.003f;
    f.sky_camera = SUN;
    f.sky_restart = true;
    take_sky_camera(r, f);
    const uint64_t first = r.sky_refresh;
    r.faces_done = 2;  // a refresh under way
    f.sky_restart = false;
    f.sky_moved = true;
    f.sky_camera = FAR_ABOVE;
    take_sky_camera(r, f);
    EXPECT_EQ(r.sky_camera, at_once ? FAR_ABOVE : SUN) << "case " << c;
    EXPECT_EQ(r.pending_sky.has_value(), !at_once) << "case " << c;
    EXPECT_EQ(r.sky_refresh, at_once ? first + 1 : first) << "case " << c;
    EXPECT_EQ(r.faces_done, at_once ? 0u : 2u) << "case " << c;
  }
}

// With a worker the shown sky is one whole sky on every frame: from the Sun
// and then, when the camera has moved into the inner disc (with the Milky
// Way's light and the distant galaxies off: a black sky, whose rays still
// cross the whole disc, 2048 steps a texel, so its small cube comes well
// before it), from there: every face shows the Sun's sky until the new one,
// first small, takes its place on all of them at once.
TEST(SkyWorker, TheShownSkyIsWholeOnEveryFrame) {
  Result<Renderer> made = small_renderer();
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  test::LogCapture log;
  r.sky_worker = SkyWorker::start(setup_of(r));
  ASSERT_TRUE(r.sky_worker);
  RenderFrame f;
  f.cube_res = 64;
  f.milky_way_brightness = 0.01f;
  f.sky_camera = SUN;
  f.sky_restart = true;
  ASSERT_TRUE(frames_until_whole(r, f, std::chrono::minutes(5)));
  const std::array<uint8_t, CUBE_FACES> sun = seen(r);
  for (const uint8_t v : sun) ASSERT_GT(v, 0);

  f.distant_galaxies = false;
  f.milky_way_brightness = 0.0f;
  f.galaxy_steps = 2048.0f;
  f.sky_moved = true;
  f.sky_camera = {-3000.0f, 20.0f, 9000.0f, 320.0f};
  bool small_seen = false;
  int mixed = 0;
  ASSERT_TRUE(frames_until_whole(r, f, std::chrono::minutes(5), [&] {
    const std::array<uint8_t, CUBE_FACES> now = seen(r);
    if (now != sun && now != std::array<uint8_t, CUBE_FACES>{}) ++mixed;
    if (r.galaxy_cube->size == 8 && r.faces_done < CUBE_FACES) small_seen = true;
  }));
  EXPECT_EQ(mixed, 0) << "frames showing faces of two skies";
  EXPECT_TRUE(small_seen) << "the small sky of the new place came first";
  EXPECT_EQ(seen(r), (std::array<uint8_t, CUBE_FACES>{}));
  EXPECT_EQ(r.galaxy_cube->size, 64u);
  ASSERT_TRUE(r.wait_until_idle().ok());
  EXPECT_TRUE(log.starting_with("orvessa::render GPU").empty()) << log.starting_with("orvessa::render GPU").front();
}

// A job without a near size is marched whole by the worker, on a pipeline
// made for the first such job: every face's rows come back, and each face's
// light is that of the same sky drawn in two parts.
TEST(SkyWorker, AJobWithoutANearSizeIsMarchedWhole) {
  Result<Renderer> made = small_renderer();
  ORV_NEED(made, "A GPU renderer");
  const uint32_t texel = cube_texel_bytes(made->cube_format);
  std::unique_ptr<SkyWorker> worker = SkyWorker::start(setup_of(*made));
  ASSERT_TRUE(worker);
  constexpr uint32_t SIZE = 32;
  const SkyDrawing drawing{Vec4f{-3000.0f, 20.0f, 9000.0f, 320.0f}, 0.003f};
  const auto face_light = [&](uint64_t id, uint32_t near_size) {
    worker->draw(SkyJob{id, drawing, SIZE, near_size, 0});
    std::array<double, CUBE_FACES> light{};
    uint32_t rows = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (rows < CUBE_FACES * SIZE && std::chrono::steady_clock::now() < give_up) {
      Polled<SkyRows> polled = worker->poll();
      if (polled.status == Poll::Empty) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      EXPECT_EQ(polled.status, Poll::Value);
      if (polled.status != Poll::Value) break;
      const SkyRows& got = *polled.value;
      EXPECT_TRUE(got.failure.empty()) << got.failure;
      if (!got.failure.empty()) break;
      EXPECT_EQ(got.job, id);
      EXPECT_EQ(got.texels.size(), size_t{SIZE} * got.rows * texel);
      for (size_t i = 0; i + texel <= got.texels.size(); i += texel) {
        const std::array<float, 3> t = texel_rgb(&got.texels[i], texel);
        light[got.face] += t[0] + t[1] + t[2];
      }
      rows += got.rows;
    }
    EXPECT_EQ(rows, CUBE_FACES * SIZE);
    return light;
  };
  const std::array<double, CUBE_FACES> parts = face_light(1, coarse_cube_size(SIZE));
  const std::array<double, CUBE_FACES> whole = face_light(2, 0);
  for (uint32_t face = 0; face < CUBE_FACES; ++face) {
    std::printf("face %u: in parts %.5g, whole %.5g\n", face, parts[face], whole[face]);
    EXPECT_GT(whole[face], 0.0) << "face " << face;
    EXPECT_NEAR(whole[face], parts[face], 0.02 * parts[face]) << "face " << face;
  }
}

// A worker that cannot draw (here: no adapter of its back end on this
// machine) says so; the frames then draw the refresh in measured bands and
// the sky is complete all the same.
TEST(SkyWorker, WhenTheWorkerCannotDrawTheFramesDo) {
  Result<Renderer> made = small_renderer();
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  test::LogCapture log;
  SkyWorkerSetup setup = setup_of(r);
  setup.backend = WGPUBackendType::D3D12;
  r.sky_worker = SkyWorker::start(setup);
  ASSERT_TRUE(r.sky_worker);
  RenderFrame f;
  f.cube_res = 64;
  f.milky_way_brightness = 0.01f;
  f.sky_camera = SUN;
  f.sky_restart = true;
  ASSERT_TRUE(frames_until_whole(r, f, std::chrono::minutes(5)));
  EXPECT_FALSE(r.sky_worker);
  EXPECT_TRUE(r.band_pacing.measured);
  for (const uint8_t v : seen(r)) EXPECT_GT(v, 0);
  EXPECT_EQ(log.starting_with("orvessa::render The Milky Way is drawn between frames from now on").size(), 1u);
}

}  // namespace
}  // namespace orvessa::render
