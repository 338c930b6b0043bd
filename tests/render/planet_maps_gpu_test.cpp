// Planet maps on the software Vulkan driver, from OVTX files in a test pack
// through the loader threads to the "body bg" of their slot: every level of
// the four maps, sampled through that bind group, matches the CPU decode of
// the file, both kept block-compressed and decoded on the CPU; which bodies
// ask for a slot, and how often; slots given back once their bodies are no
// longer drawn; and answers that come too late.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "data/data_pack.h"
#include "render/bc_decode.h"
#include "render/gpu/device.h"
#include "render/gpu/objects.h"
#include "render/gpu/readback.h"
#include "render/gpu/shader.h"
#include "render/planet_maps.h"
#include "render/sky_test_support.h"
#include "settings/warning_capture.h"
#include "support/pack_builder.h"

namespace orvessa::render {
namespace {

using namespace gpu;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t BC1 = 1, BC4 = 4, BC5 = 5, RGBA8 = 100;

// ---- The test pack -------------------------------------------------------------

// Deterministic bytes; any 8 or 16 bytes are a valid block, so random blocks
// mix both BC1 palettes and both BC4 value sets.
std::string noise(size_t n, uint32_t seed) {
  std::string out(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x >> 24);
  }
  return out;
}

size_t level_bytes(uint32_t code, uint32_t w, uint32_t h) {
  if (code == RGBA8) return size_t{w} * h * 4;
  return size_t{(w + 3) / 4} * ((h + 3) / 4) * (code == BC5 ? 16 : 8);
}

// A map file's levels, halving from w x h.
struct MapFile {
  uint32_t code, width, height;
  std::vector<std::string> levels;
};

MapFile map_file(uint32_t code, uint32_t w, uint32_t h, uint32_t count, uint32_t seed) {
  MapFile f{code, w, h, {}};
  for (uint32_t i = 0; i < count; ++i) {
    f.levels.push_back(noise(level_bytes(code, std::max(1u, w >> i), std::max(1u, h >> i)), seed + i));
  }
  return f;
}

std::string encode(const MapFile& f) { return test::encode_texture(f.code, f.width, f.height, f.levels); }

// The four maps of slot 0: colour BC1 with mips down to 1 x 1, water and
// lights BC5 with two levels more than a full chain, clouds BC4, ring RGBA8;
// and the colour map of slot 3, BC1 whose size is no whole blocks (decoded
// on every device).
struct TestMaps {
  MapFile color = map_file(BC1, 16, 8, 5, 100);
  MapFile aux = map_file(BC5, 16, 8, 7, 200);
  MapFile clouds = map_file(BC4, 16, 4, 5, 300);
  MapFile ring = map_file(RGBA8, 8, 2, 4, 400);
  MapFile odd = map_file(BC1, 12, 6, 4, 600);
};

// Slots: 0 "a-world" with TestMaps, 1 "b-broken" whose colour map is not a
// texture, 2 "c-thin" a BC1 colour map 4096 x 8 (4096 x 8, 2048 x 4, 1024 x 2),
// 3 "d-odd" the odd colour map.
class PlanetMapsTest : public test::SharedRenderer {
 protected:
  void SetUp() override {
    test::SharedRenderer::SetUp();
    if (IsSkipped()) return;
    Renderer& r = renderer();
    saved_ = {r.bc_textures, r.texture_quality, r.max_texture_size};
    forget_planet_maps(r);

    test::PackContents contents = test::small_pack();
    contents.files = {{"maps/c.ovtx", encode(maps_.color)},
                      {"maps/a.ovtx", encode(maps_.aux)},
                      {"maps/k.ovtx", encode(maps_.clouds)},
                      {"maps/r.ovtx", encode(maps_.ring)},
                      {"maps/broken.ovtx", "OVTX"},
                      {"maps/thin.ovtx", encode(map_file(BC1, 4096, 8, 3, 500))},
                      {"maps/odd.ovtx", encode(maps_.odd)}};
    contents.textures_json =
        R"({"c-thin":{"files":{"color":"maps/thin.ovtx"}},)"
        R"("a-world":{"files":{"color":"maps/c.ovtx","aux":"maps/a.ovtx","clouds":"maps/k.ovtx","ring":"maps/r.ovtx"}},)"
        R"("b-broken":{"files":{"color":"maps/broken.ovtx"}},"d-odd":{"files":{"color":"maps/odd.ovtx"}}})";
    test::write_pack(dir_.path(), contents);
    std::optional<DataPack> pack = probe_data_pack(dir_.path());
    ASSERT_TRUE(pack.has_value());
    ASSERT_EQ(pack->textures.size(), 4u);
    pack_ = std::make_shared<const DataPack>(std::move(*pack));
  }
  void TearDown() override {
    if (IsSkipped()) return;
    Renderer& r = renderer();
    std::tie(r.bc_textures, r.texture_quality, r.max_texture_size) = saved_;
    forget_planet_maps(r);
  }

  // Frames of hand-made bodies until `slot` has an answer (or 20 s passed).
  std::vector<uint32_t> prepare_until_answered(std::span<const Body> bodies, uint32_t slot) {
    Renderer& r = renderer();
    std::vector<uint32_t> index;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      index = prepare_body_maps(r, bodies, pack_.get(), now_);
      const auto it = r.planet_maps.find(slot);
      if (it != r.planet_maps.end() && it->second.state != MapState::Requested) return index;
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "slot " << slot << " had no answer";
        return index;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::chrono::steady_clock::time_point now_{};  // the frames' clock
  TestMaps maps_;
  test::TempDir dir_;
  std::shared_ptr<const DataPack> pack_;
  std::tuple<bool, uint32_t, uint32_t> saved_;
};

Body planet(float kind, float map_slot_plus_one) {
  Body b{};
  b.info[1] = kind;
  b.extra[3] = map_slot_plus_one;
  return b;
}

// ---- Sampling a slot's maps through its bind group -------------------------------

constexpr const char* SAMPLE_WGSL = R"(
@group(0) @binding(4) var color_map: texture_2d<f32>;
@group(0) @binding(5) var aux_map: texture_2d<f32>;
@group(0) @binding(6) var cloud_map: texture_2d<f32>;
@group(0) @binding(7) var ring_map: texture_2d<f32>;
@group(0) @binding(8) var planet_maps: sampler;

struct VOut {
  @builtin(position) pos: vec4<f32>,
  @location(0) @interpolate(flat) level: u32,
};

@vertex
fn sample_vs(@builtin(vertex_index) vi: u32, @builtin(instance_index) level: u32) -> VOut {
  var out: VOut;
  out.pos = vec4<f32>(f32((vi << 1u) & 2u) * 2.0 - 1.0, f32(vi & 2u) * 2.0 - 1.0, 0.0, 1.0);
  out.level = level;
  return out;
}

// Texel centres of the level, so the linear filter returns the texel itself.
@fragment
fn sample_fs(v: VOut) -> @location(0) vec4<f32> {
  let size = vec2<f32>(textureDimensions(MAP, v.level));
  return textureSampleLevel(MAP, planet_maps, v.pos.xy / size, f32(v.level));
}
)";

constexpr const char* ROLE_NAMES[MAP_ROLES] = {"color_map", "aux_map", "cloud_map", "ring_map"};

// Level `level` of map `role` of the bind group, as the shader samples it,
// written to a target that encodes sRGB again for sRGB maps.
Result<Image> sample_level(Renderer& r, WGPUBindGroup group, size_t role, uint32_t level, uint32_t w, uint32_t h,
                           bool srgb) {
  const Procs& p = procs();
  std::string source = SAMPLE_WGSL;
  for (size_t at; (at = source.find("MAP")) != std::string::npos;) source.replace(at, 3, ROLE_NAMES[role]);
  Result<Shader> shader = create_shader_module(r.instance, r.device, "map sampler", source);
  if (!shader.ok()) return std::move(shader).take_error();
  if (shader->has_errors()) return fail(describe(shader->messages.front(), "map sampler"));

  const WGPUTextureFormat format = srgb ? WGPUTextureFormat::RGBA8UnormSrgb : WGPUTextureFormat::RGBA8Unorm;
  const RenderPipeline pipeline = test::create_test_pipeline(r, r.pipeline_layouts.body, shader->module, "sample", format);

  WGPUTextureDescriptor td;
  td.label = to_wgpu("map sample");
  td.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc;
  td.size = {w, h, 1};
  td.format = format;
  const Texture texture(p.device_create_texture(r.device.get(), &td));
  const TextureView view = create_view(texture);
  const CommandEncoder encoder(p.device_create_command_encoder(r.device.get(), nullptr));
  const WGPUColor clear{0, 0, 0, 0};
  {
    const RenderPassEncoder pass = begin_pass(encoder, "map sample", view.get(), &clear);
    p.render_pass_encoder_set_pipeline(pass.get(), pipeline.get());
    p.render_pass_encoder_set_bind_group(pass.get(), 0, group, 0, nullptr);
    p.render_pass_encoder_draw(pass.get(), 3, 1, 0, level);
    p.render_pass_encoder_end(pass.get());
  }
  const CommandBuffer commands(p.command_encoder_finish(encoder.get(), nullptr));
  const WGPUCommandBuffer raw = commands.get();
  p.queue_submit(r.queue.get(), 1, &raw);
  return read_texture(r.instance, r.device, r.queue, texture.get());
}

// What the file holds, decoded on the CPU: one RGBA8 vector per level.
std::vector<Bytes> cpu_levels(const MapFile& f) {
  std::vector<LevelBytes> stored;
  for (uint32_t i = 0; i < f.levels.size() && i < full_mip_count(f.width, f.height); ++i) {
    stored.push_back({std::max(1u, f.width >> i), std::max(1u, f.height >> i),
                      {reinterpret_cast<const uint8_t*>(f.levels[i].data()), f.levels[i].size()}});
  }
  switch (f.code) {
    case BC1: return decode_bc1_mips(stored);
    case BC4: return decode_bc4_mips(stored);
    case BC5: return decode_bc5_mips(stored);
    default: {
      std::vector<Bytes> out;
      for (const LevelBytes& l : stored) out.emplace_back(l.bytes.begin(), l.bytes.end());
      return out;
    }
  }
}

// ---- Tests ---------------------------------------------------------------------

TEST_F(PlanetMapsTest, SampledMapsMatchTheCpuDecodeKeptOrDecoded) {
  Renderer& r = renderer();
  ASSERT_TRUE(r.bc_textures) << "the software driver samples BC textures";
  struct Sampled {
    uint32_t slot;
    size_t role;
    const MapFile* file;
    bool srgb;
  };
  const Sampled sampled[] = {{0, 0, &maps_.color, true},
                             {0, 1, &maps_.aux, false},
                             {0, 2, &maps_.clouds, false},
                             {0, 3, &maps_.ring, true},
                             {3, 0, &maps_.odd, true}};

  for (const bool bc : {true, false}) {
    SCOPED_TRACE(bc ? "kept compressed" : "decoded on the CPU");
    r.bc_textures = bc;
    forget_planet_maps(r);
    push_error_scope(r.device, WGPUErrorFilter::Validation);
    const std::vector<Body> bodies = {planet(3, 1), planet(4, 1), planet(1, 4)};
    EXPECT_EQ(prepare_body_maps(r, bodies, pack_.get(), now_), (std::vector<uint32_t>{0, 0, 0})) << "loading";
    prepare_until_answered(bodies, 0);
    EXPECT_EQ(prepare_until_answered(bodies, 3), (std::vector<uint32_t>{1, 1, 4}));

    const MapEntry& entry = r.planet_maps.at(0);
    ASSERT_EQ(entry.state, MapState::Loaded);
    using F = WGPUTextureFormat;
    const std::array<F, MAP_ROLES> formats =
        bc ? std::array{F::BC1RGBAUnormSrgb, F::BC5RGUnorm, F::BC4RUnorm, F::RGBA8UnormSrgb}
           : std::array{F::RGBA8UnormSrgb, F::RGBA8Unorm, F::RGBA8Unorm, F::RGBA8UnormSrgb};
    for (size_t role = 0; role < MAP_ROLES; ++role) {
      EXPECT_EQ(procs().texture_get_format(entry.textures[role].get()), formats[role]) << ROLE_NAMES[role];
    }

    for (const Sampled& s : sampled) {
      const WGPUBindGroup group = body_map_bind_group(r, s.slot + 1);
      ASSERT_NE(group, nullptr);
      const MapFile& f = *s.file;
      const std::vector<Bytes> expected = cpu_levels(f);
      ASSERT_EQ(expected.size(), std::min<size_t>(f.levels.size(), full_mip_count(f.width, f.height)));
      for (uint32_t level = 0; level < expected.size(); ++level) {
        const uint32_t w = std::max(1u, f.width >> level), h = std::max(1u, f.height >> level);
        Result<Image> image = sample_level(r, group, s.role, level, w, h, s.srgb);
        ASSERT_TRUE(image.ok()) << image.error();
        int worst = 0;
        for (size_t i = 0; i < image->texels.size(); ++i) {
          worst = std::max(worst, std::abs(int{image->texels[i]} - int{expected[level][i]}));
        }
        // The driver rounds the interpolated palette entries where the CPU
        // rounds down; the CPU's own texels arrive exactly.
        const int tolerance = bc && f.code != RGBA8 && s.slot == 0 ? 1 : 0;
        EXPECT_LE(worst, tolerance) << "slot " << s.slot << " " << ROLE_NAMES[s.role] << " level " << level << " ("
                                    << w << " x " << h << ")";
      }
    }
    Result<std::optional<GpuError>> error = pop_error_scope(r.instance, r.device);
    ASSERT_TRUE(error.ok()) << error.error();
    EXPECT_FALSE(error->has_value()) << (*error)->message;
  }
}

TEST_F(PlanetMapsTest, ASlotIsAskedForOnceAndNeverByStars) {
  Renderer& r = renderer();
  test::WarningCapture warnings;
  const std::vector<Body> bodies = {
      planet(3, 2),   // slot 1: its colour map is broken
      planet(0, 3),   // a star naming slot 2
      planet(10, 3),  // a black hole naming slot 2
      planet(8, 9),   // slot 8: past the pack's four entries
      planet(5, 0),   // no map
  };
  EXPECT_EQ(prepare_body_maps(r, bodies, pack_.get(), now_), std::vector<uint32_t>(5, 0));
  ASSERT_EQ(r.planet_maps.count(1), 1u);
  EXPECT_EQ(r.planet_maps.at(1).state, MapState::Requested);
  EXPECT_EQ(r.planet_maps.at(8).state, MapState::Unavailable) << "outside the pack: no loader";
  prepare_until_answered(bodies, 1);
  for (int frame = 0; frame < 20; ++frame) {
    EXPECT_EQ(prepare_body_maps(r, bodies, pack_.get(), now_), std::vector<uint32_t>(5, 0));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a second loader would have answered by now
  (void)prepare_body_maps(r, bodies, pack_.get(), now_);

  EXPECT_EQ(r.planet_maps.at(1).state, MapState::Unavailable) << "no colour map";
  EXPECT_EQ(r.planet_maps.count(2), 0u) << "stars and black holes ask for nothing";
  EXPECT_EQ(r.planet_maps.size(), 2u);
  const platform::Path broken = dir_.path() / "maps/broken.ovtx";
  EXPECT_EQ(test::WarningCapture::lines(),
            std::vector<std::string>{"orvessa::render::textures: texture " + broken.string() + ": " +
                                     broken.string() + ": not a texture"})
      << "one loader, one warning";

  // Without a pack nothing can be loaded.
  forget_planet_maps(r);
  EXPECT_EQ(prepare_body_maps(r, bodies, nullptr, now_), std::vector<uint32_t>(5, 0));
  EXPECT_EQ(r.planet_maps.at(1).state, MapState::Unavailable);
}

TEST_F(PlanetMapsTest, AMapSizeChangeReloadsTheSlotAtTheNewCap) {
  Renderer& r = renderer();
  const std::vector<Body> bodies = {planet(8, 3)};  // slot 2, the 4096 x 8 map
  RenderFrame frame;
  frame.bodies = bodies;
  frame.data_pack = pack_;
  auto width_when_loaded = [&](uint32_t quality) -> uint32_t {
    frame.texture_quality = quality;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      (void)test::still_frame(r, frame);
      const auto it = r.planet_maps.find(2);
      if (it != r.planet_maps.end() && it->second.state == MapState::Loaded) {
        return procs().texture_get_width(it->second.textures[0].get());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
  };
  r.texture_quality = 1;
  EXPECT_EQ(width_when_loaded(1), 4096u);
  EXPECT_EQ(width_when_loaded(0), 2048u) << "quality 0 keeps 2048 texels";
  r.max_texture_size = 1024;  // as on a device with small textures
  EXPECT_EQ(width_when_loaded(2), 1024u);
}

std::chrono::steady_clock::time_point frame_time;
std::chrono::steady_clock::time_point frame_clock() { return frame_time; }

// A loaded slot whose bodies have not been drawn for MAP_IDLE_LIMIT gives its
// maps back, also in frames without bodies, and shows them again as on first
// display; one drawn in every frame keeps them however long.
TEST_F(PlanetMapsTest, ASlotNotDrawnForAWhileIsGivenBackAndLoadedAgain) {
  using namespace std::chrono_literals;
  Renderer& r = renderer();
  const std::vector<Body> both = {planet(3, 1), planet(4, 4)}, first = {planet(3, 1)};  // slots 0 and 3
  prepare_until_answered(both, 0);
  ASSERT_EQ(prepare_until_answered(both, 3), (std::vector<uint32_t>{1, 4}));

  const auto seen = now_;
  for (const auto after : {1s, 15s, 29s}) {
    now_ = seen + after;
    EXPECT_EQ(prepare_body_maps(r, first, pack_.get(), now_), std::vector<uint32_t>{1});
    ASSERT_EQ(r.planet_maps.count(3), 1u) << after.count() << " s after it was last drawn";
    EXPECT_EQ(r.planet_maps.at(3).state, MapState::Loaded);
  }
  now_ = seen + MAP_IDLE_LIMIT;
  EXPECT_EQ(prepare_body_maps(r, first, pack_.get(), now_), std::vector<uint32_t>{1});
  EXPECT_EQ(r.planet_maps.count(3), 0u) << "not drawn for the limit";
  EXPECT_EQ(body_map_bind_group(r, 4), nullptr);

  // Slot 0 was drawn in every frame, past the limit since it was loaded.
  now_ = seen + 3 * MAP_IDLE_LIMIT;
  EXPECT_EQ(prepare_body_maps(r, both, pack_.get(), now_), (std::vector<uint32_t>{1, 0})) << "slot 3 loading anew";
  EXPECT_EQ(r.planet_maps.at(3).state, MapState::Requested);
  EXPECT_EQ(prepare_until_answered(both, 3), (std::vector<uint32_t>{1, 4}));
  EXPECT_NE(body_map_bind_group(r, 4), nullptr);

  // Far from the Sun the frames have no bodies at all.
  const auto saved_clock = r.frame_clock;
  r.frame_clock = &frame_clock;
  RenderFrame frame;
  frame.texture_quality = r.texture_quality;
  frame.data_pack = pack_;
  for (const auto after : {0s, 29s, 30s}) {
    frame_time = now_ + after;
    (void)test::still_frame(r, frame);
    EXPECT_EQ(r.planet_maps.size(), after < MAP_IDLE_LIMIT ? 2u : 0u) << after.count() << " s without bodies";
  }
  r.frame_clock = saved_clock;
}

TEST_F(PlanetMapsTest, AnAnswerFromBeforeTheCacheWasEmptiedFillsNothing) {
  Renderer& r = renderer();
  Result<DecodedTexture> grey = parse_texture_file(
      test::encode_texture(RGBA8, 4, 4, {std::string(64, '\x40')}), "grey", {true, 4096, r.max_texture_size});
  ASSERT_TRUE(grey.ok()) << grey.error();
  auto answer = [&](uint64_t generation) {
    PlanetMapResult result;
    result.color = *grey;
    result.slot = 2;
    result.generation = generation;
    ASSERT_TRUE(r.map_sender.send(std::move(result)));
  };
  forget_planet_maps(r);
  r.planet_maps.emplace(2, MapEntry{});  // a request of this generation is out
  const std::vector<Body> bodies = {planet(8, 3)};

  answer(r.map_generation - 1);  // asked for before the last texture_quality change
  EXPECT_EQ(prepare_body_maps(r, bodies, nullptr, now_), std::vector<uint32_t>{0});
  EXPECT_EQ(r.planet_maps.at(2).state, MapState::Requested);

  answer(r.map_generation);
  EXPECT_EQ(prepare_body_maps(r, bodies, nullptr, now_), std::vector<uint32_t>{3});
  EXPECT_EQ(procs().texture_get_width(r.planet_maps.at(2).textures[0].get()), 4u);
  EXPECT_NE(body_map_bind_group(r, 3), nullptr);

  // A new bodies buffer or cube drops the slot's bind group until next used.
  create_body_bind_group(r);
  EXPECT_EQ(body_map_bind_group(r, 3), nullptr);
  EXPECT_EQ(prepare_body_maps(r, bodies, nullptr, now_), std::vector<uint32_t>{3});
  EXPECT_NE(body_map_bind_group(r, 3), nullptr);
}

}  // namespace
}  // namespace orvessa::render
