// The renderer presenting into a real X11 window (hidden, under Xvfb): set-up
// from the window's handles, frames and screenshots, a resize, a surface
// taken away and given back, and the order in which the surface, the device
// and the window go.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/native_window.h"
#include "platform/driver_cache.h"
#include "render/backends.h"
#include "render/gpu/adapter.h"
#include "render/gpu/blob_cache.h"
#include "render/gpu/instance.h"
#include "render/gpu_test_support.h"
#include "render/renderer.h"
#include "render/shader_warmup.h"
#include "support/test_support.h"

// Last: it brings Xlib's macros.
#include "support/x11_last.h"

namespace orvessa::render {
namespace {

using namespace gpu;

// SDL's video subsystem for one test.
struct Video {
  bool ok = false;
  Video() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    ok = SDL_Init(SDL_INIT_VIDEO) == 0;
  }
  ~Video() { SDL_Quit(); }
};

std::shared_ptr<SDL_Window> hidden_window(int width, int height) {
  SDL_Window* w = SDL_CreateWindow("renderer test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                   SDL_WINDOW_HIDDEN);
  if (!w) return nullptr;
  return std::shared_ptr<SDL_Window>(w, SDL_DestroyWindow);
}

// A renderer for a new hidden 320 x 180 window, set up as the program's own
// window is (warming the shaders on a first start) or plainly.
Result<Renderer> renderer_in_new_window(bool as_the_programs) {
  Result<WindowHandle> handle = app::native_window(hidden_window(320, 180));
  if (!handle.ok()) return std::move(handle).take_error();
  return as_the_programs ? Renderer::create_warming_shaders(std::move(*handle)) : Renderer::create(std::move(*handle));
}

TEST(RendererWindow, PresentsIntoAHiddenWindowAndFollowsItsSize) {
  ORV_NEED(test::x_display(), "An X server");
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  Video video;
  ASSERT_TRUE(video.ok) << SDL_GetError();
  std::weak_ptr<SDL_Window> watched;
  {
    std::shared_ptr<SDL_Window> window = hidden_window(320, 180);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    watched = window;
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window.get(), &wm)) << SDL_GetError();
    Result<WindowHandle> handle = app::native_window(std::move(window));
    ASSERT_TRUE(handle.ok()) << handle.error();
    EXPECT_EQ(handle->width, 320u);
    EXPECT_EQ(handle->height, 180u);
    // The frames go to the server over a connection of their own, not
    // SDL's, whose event polls would wait behind them.
    EXPECT_EQ(handle->xlib.window, static_cast<uint64_t>(wm.info.x11.window));
    EXPECT_NE(handle->xlib.display, static_cast<void*>(wm.info.x11.display));
    EXPECT_EQ(handle->keep_alive.get(), static_cast<void*>(watched.lock().get()));

    test::LogCapture log;
    Result<Renderer> made = Renderer::create(std::move(*handle));
    ORV_NEED(made, "A GPU renderer for the window");
    Renderer& r = *made;
    EXPECT_FALSE(watched.expired()) << "the renderer keeps the window";
    EXPECT_TRUE(r.adapter_description.ends_with(" (Vulkan)"));
    EXPECT_FALSE(r.present_modes.empty());
    EXPECT_FALSE(r.output.is_offscreen());

    RenderFrame f;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(r.render_frame(f).has_value());
    f.screenshot = true;
    std::optional<Screenshot> shot = r.render_frame(f);
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->width, 320u);
    EXPECT_EQ(shot->height, 180u);
    EXPECT_EQ(r.frames_presented, 4u);

    // A resize as the window set-up does it: the new size into the surface
    // configuration, the surface configured, the post targets rebuilt.
    SDL_SetWindowSize(watched.lock().get(), 400, 300);
    r.surface_config.width = 400;
    r.surface_config.height = 300;
    r.configure_surface();
    resize_post_targets(r);
    EXPECT_EQ(r.post.hdr_width, 400u);
    EXPECT_EQ(r.post.hdr_height, 300u);
    shot = r.render_frame(f);
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->width, 400u);
    EXPECT_EQ(shot->rgb.size(), 400u * 300 * 3);

    // An outdated surface is configured again and the frame skipped.
    const uint32_t configured = r.output.configure_count();
    r.output.fail_next_acquire(WGPUSurfaceGetCurrentTextureStatus::Outdated);
    EXPECT_FALSE(r.render_frame(f).has_value());
    EXPECT_EQ(r.output.configure_count(), configured + 1);
    EXPECT_TRUE(r.render_frame(f).has_value());

    // A surface that is not configured gives no image: nothing is drawn or
    // returned, and a warning says so; configured again, it draws.
    const uint64_t presented = r.frames_presented;
    procs().surface_unconfigure(r.output.surface().get());
    EXPECT_FALSE(r.render_frame(f).has_value());
    EXPECT_EQ(r.frames_presented, presented);
    EXPECT_EQ(log.starting_with("orvessa::render surface error: Other").size(), 1u);
    r.configure_surface();
    EXPECT_TRUE(r.render_frame(f).has_value());
    ASSERT_TRUE(r.wait_until_idle().ok());
  }
  // The renderer went first (its surface before its device), then the window.
  EXPECT_TRUE(watched.expired());
}


// Draws frames until the bodies' pipeline, which the GPU library's workers
// create while frames go on, is there; whether it came.
bool frames_until_bodies(Renderer& r, const RenderFrame& f) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!r.pipelines.bodies && std::chrono::steady_clock::now() < deadline) {
    r.render_frame(f);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return static_cast<bool>(r.pipelines.bodies);
}

// A window of the program on a first start: on the software driver the
// shaders are warmed, the bodies' pipeline comes after the first frame (which
// never waits for it), the marker is written once the warm-up is over, and a
// second start skips the warm-up but still leaves the bodies' pipeline until
// after its first frame. (The scene pass draws the bodies only once the
// warm-up has compiled them.)
TEST(RendererWindow, AFirstStartWarmsTheShadersAndTheBodiesJoinOnceCompiled) {
  ORV_NEED(test::x_display(), "An X server");
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  Video video;
  ASSERT_TRUE(video.ok) << SDL_GetError();
  test::TempDir cache;
  const test::ScopedEnv local("LOCALAPPDATA", cache.path().string());
  auto open = [] { return renderer_in_new_window(true); };
  const RenderFrame f;
  {
    Result<Renderer> made = open();
    ORV_NEED(made, "A GPU renderer for the window");
    Renderer& r = *made;
    if (!r.warmup) GTEST_SKIP() << "not a driver that renders on the CPU: " << r.adapter_description;
    EXPECT_FALSE(r.pipelines.bodies);
    r.render_frame(f);
    EXPECT_FALSE(r.pipelines.bodies) << "the first frame never waits for the bodies";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (r.warmup && std::chrono::steady_clock::now() < deadline) r.render_frame(f);
    ASSERT_FALSE(r.warmup) << "the warm-up never ended";
    EXPECT_TRUE(warm_marker_holds(r.warm_marker, platform::gpu_driver_cache_identity()));
    EXPECT_TRUE(frames_until_bodies(r, f));
  }
  Result<Renderer> again = open();
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_FALSE(again->warmup) << "the marker spares a second start the warm-up";
  again->render_frame(f);
  EXPECT_FALSE(again->pipelines.bodies);
  EXPECT_TRUE(frames_until_bodies(*again, f));
}

// One entry of the GPU library cache as its file holds it: magic, key and
// value sizes (u64), key, value, digest.
struct CacheEntry {
  std::filesystem::path file;
  std::string key, value;
};

std::vector<CacheEntry> cache_entries(const std::filesystem::path& folder) {
  std::vector<CacheEntry> found;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (!gpu::is_blob_cache_entry_name(e.path().filename().string())) continue;
    if (!e.is_regular_file()) {
      found.push_back({e.path(), "", ""});
      continue;
    }
    const std::string bytes = test::read_text(e.path());
    auto u64 = [&](size_t at) {
      uint64_t v = 0;
      for (size_t i = 0; i < 8; ++i) v |= uint64_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
      return v;
    };
    const uint64_t key_size = bytes.size() >= 52 ? u64(4) : 0, value_size = bytes.size() >= 52 ? u64(12) : 0;
    if (key_size + value_size + 52 != bytes.size()) {
      found.push_back({e.path(), "", ""});
      continue;
    }
    found.push_back({e.path(), bytes.substr(20, key_size), bytes.substr(20 + key_size, value_size)});
  }
  return found;
}

// Whether a cache value is a translated shader as the GPU library keeps it: a
// u64 count of 32-bit words, then the words, SPIR-V's magic number first.
bool is_translated_shader(const std::string& value) {
  return value.size() >= 12 && static_cast<uint8_t>(value[8]) == 0x03 && static_cast<uint8_t>(value[9]) == 0x02 &&
         static_cast<uint8_t>(value[10]) == 0x23 && static_cast<uint8_t>(value[11]) == 0x07;
}

// A program's start whose GPU library cache entries were all spoiled in
// every way a start may find them: cut, a bit flipped, a pipe, another
// key's entry, and entries sound to every digest check whose contents the
// library cannot use: translated shaders it rejects ("Produced invalid
// SPIRV"), and ones whose word count was changed, with or without their
// magic number, which would have it ask for terabytes and throw
// std::bad_alloc on the library's own threads, where nothing can catch it
// (the bodies' pipeline is always made there). It reaches its
// first frame, through the GPU library's worker threads and one pipeline
// after another as the program's own window does, leaves every entry sound
// and its own, and the next start draws from them without a retry.
TEST(RendererWindow, AStartOnDamagedGpuCacheEntriesDrawsAndReplacesThem) {
  ORV_NEED(test::x_display(), "An X server");
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  Video video;
  ASSERT_TRUE(video.ok) << SDL_GetError();
  test::TempDir dir;
  const test::ScopedEnv local("LOCALAPPDATA", dir.path().string());
  const std::filesystem::path folder = platform::gpu_cache_dir();
  auto start = [](bool one_by_one) -> Result<Renderer> {
    Result<Renderer> r = renderer_in_new_window(one_by_one);
    if (!r.ok()) return r;
    // The sky worker's device would add its own entries at a time of its
    // own, after the frames or not: these starts keep to the window's.
    r->sky_worker.reset();
    RenderFrame f;
    for (int i = 0; i < 3; ++i) r->render_frame(f);  // the bodies join on the second
    if (Status idle = r->wait_until_idle(); !idle.ok()) return std::move(idle).take_error();
    return r;
  };
  {
    Result<Renderer> first = start(false);
    ORV_NEED(first, "A GPU renderer for the window");
    ASSERT_EQ(first->frames_presented, 3u);
    // The program's own window warms the shaders first unless the marker
    // says it was done for this driver: here it says so.
    if (first->adapter_description.find("llvmpipe") != std::string::npos) {
      Result<gpu::Instance> instance = gpu::create_instance();
      ASSERT_TRUE(instance.ok());
      Result<gpu::Adapter> adapter = gpu::request_adapter(*instance, {.backend = gpu::WGPUBackendType::Vulkan});
      ASSERT_TRUE(adapter.ok());
      Result<gpu::AdapterInfo> info = gpu::adapter_info(*adapter);
      ASSERT_TRUE(info.ok());
      test::write_text(warm_marker(folder, driver_identity(*info)), platform::gpu_driver_cache_identity());
    }
  }
  const std::vector<CacheEntry> sound = cache_entries(folder);
  ASSERT_GE(sound.size(), 11u) << "an entry for each pipeline at least";
  const gpu::BlobCache cache(folder);

  std::vector<std::string> sound_bytes;
  for (const CacheEntry& e : sound) sound_bytes.push_back(test::read_text(e.file));

  enum Damage { Cut, Flipped, Pipe, Foreign, Rejected, Recounted, Unrecognised };
  for (bool one_by_one : {false, true}) {
    SCOPED_TRACE(one_by_one ? "one pipeline after another" : "on the library's worker threads");
    const std::vector<Damage> kinds = one_by_one ? std::vector<Damage>{Rejected, Recounted, Unrecognised}
                                                 : std::vector<Damage>{Cut, Flipped, Pipe, Foreign, Rejected, Recounted};
    std::vector<std::string> rejected;
    size_t shaders = 0;
    for (size_t i = 0; i < sound.size(); ++i) {
      const CacheEntry& e = sound[i];
      std::string bytes = sound_bytes[i];
      std::filesystem::remove(e.file);
      Damage damage = kinds[i % kinds.size()];
      if (is_translated_shader(e.value)) {
        if (one_by_one) damage = kinds[shaders % kinds.size()];
        ++shaders;
      } else if (damage == Recounted || damage == Unrecognised) {
        damage = Rejected;
      }
      switch (damage) {
        case Cut: test::write_text(e.file, bytes.substr(0, bytes.size() / 2)); break;
        case Flipped:
          bytes[(i * 7919) % bytes.size()] ^= static_cast<char>(1 << (i % 8));
          test::write_text(e.file, bytes);
          break;
        case Pipe: ASSERT_EQ(::mkfifo(e.file.c_str(), 0600), 0); break;
        case Foreign: test::write_text(e.file, sound_bytes[(i + 1) % sound.size()]); break;
        case Rejected:
        case Recounted:
        case Unrecognised: {
          // Rejected: a bit near the end of a translated shader, as in the
          // damage that was seen; the driver's own small pipeline data stays
          // as it was. Recounted: 2^40 words more. Unrecognised: that, and
          // the magic number's first byte. A count the value does not hold
          // is a miss with or without the magic: the library would throw
          // reading it, on its own threads where nothing can catch it.
          std::string value = e.value;
          if (damage == Rejected && value.size() > 64) value[value.size() - 10] ^= 0x04;
          if (damage != Rejected) value[5] ^= 0x01;
          if (damage == Unrecognised) value[8] ^= 0x40;
          cache.store(e.key, value);
          if (value != e.value) rejected.push_back(value);
          break;
        }
      }
    }
    ASSERT_FALSE(rejected.empty());
    ASSERT_GE(shaders, 3u);
    {
      test::LogCapture log;
      Result<Renderer> again = start(one_by_one);
      ASSERT_TRUE(again.ok()) << again.error();
      EXPECT_FALSE(again->warmup);
      EXPECT_EQ(again->frames_presented, 3u);
      // The rejected entries really were loaded: their pipelines failed first.
      EXPECT_FALSE(log.starting_with("orvessa::render The pipeline \"").empty());
    }
    const std::vector<CacheEntry> now = cache_entries(folder);
    EXPECT_EQ(now.size(), sound.size());
    for (const CacheEntry& e : now) {
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(e.file))) << e.file;
      std::string loaded(cache.load(e.key, nullptr, 0), '\0');
      ASSERT_FALSE(loaded.empty()) << e.file << " is no sound entry";
      EXPECT_EQ(cache.load(e.key, loaded.data(), loaded.size()), loaded.size());
      EXPECT_EQ(std::find(rejected.begin(), rejected.end(), loaded), rejected.end()) << e.file << " was kept";
    }
    // The next start finds them all sound.
    test::LogCapture log;
    Result<Renderer> next = start(one_by_one);
    ASSERT_TRUE(next.ok()) << next.error();
    EXPECT_EQ(next->frames_presented, 3u);
    EXPECT_TRUE(log.starting_with("orvessa::render The pipeline \"").empty());
  }
}

}  // namespace
}  // namespace orvessa::render
