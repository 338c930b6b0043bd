// The renderer presenting into a real X11 window (hidden, under Xvfb): set-up
// from the window's handles, frames and screenshots, a resize, a surface
// taken away and given back, and the order in which the surface, the device
// and the window go.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/native_window.h"
#include "render/gpu_test_support.h"
#include "render/renderer.h"
#include "render/shader_warmup.h"
#include "support/test_support.h"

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
    Result<WindowHandle> handle = app::native_window(std::move(window));
    ASSERT_TRUE(handle.ok()) << handle.error();
    EXPECT_EQ(handle->width, 320u);
    EXPECT_EQ(handle->height, 180u);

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


// A window of the program on a first start: on the software driver the
// shaders are warmed, the bodies wait for it (and the first frame never waits
// for them), the marker is written once it is over, and a second start skips
// the warm-up but still leaves the bodies' pipeline for its second frame.
TEST(RendererWindow, AFirstStartWarmsTheShadersAndTheBodiesJoinOnceCompiled) {
  ORV_NEED(test::x_display(), "An X server");
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  Video video;
  ASSERT_TRUE(video.ok) << SDL_GetError();
  test::TempDir cache;
  const test::ScopedEnv local("LOCALAPPDATA", cache.path().string());
  auto open = [&]() -> Result<Renderer> {
    Result<WindowHandle> handle = app::native_window(hidden_window(320, 180));
    if (!handle.ok()) return std::move(handle).take_error();
    return Renderer::create_warming_shaders(std::move(*handle));
  };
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
    while (r.warmup && std::chrono::steady_clock::now() < deadline) {
      EXPECT_TRUE(!r.pipelines.bodies || r.pipeline_warm(PipelineId::Bodies)) << "created before they were compiled";
      r.render_frame(f);
    }
    ASSERT_FALSE(r.warmup) << "the warm-up never ended";
    EXPECT_TRUE(std::filesystem::exists(warm_marker(platform::gpu_cache_dir(), r.adapter_description)));
    r.render_frame(f);
    EXPECT_TRUE(r.pipelines.bodies);
  }
  Result<Renderer> again = open();
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_FALSE(again->warmup) << "the marker spares a second start the warm-up";
  again->render_frame(f);
  EXPECT_FALSE(again->pipelines.bodies);
  again->render_frame(f);
  EXPECT_TRUE(again->pipelines.bodies);
}

}  // namespace
}  // namespace orvessa::render
