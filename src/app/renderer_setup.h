#pragma once
// The renderer's set-up on a thread of its own. On the software driver it is
// seconds of driver calls and shader compiles (ten on a busy machine), and
// none of them can be cut short: the main thread waits for the set-up beside
// it instead of inside it, so that it still sees a quit asked for meanwhile.
// A set-up let go then ends with the process.
#include <functional>
#include <memory>
#include <optional>

#include "base/channel.h"
#include "base/result.h"
#include "render/renderer.h"
#include "render/window.h"

namespace orvessa::app {

using MakeRenderer = std::function<Result<render::Renderer>(render::WindowHandle)>;

class RendererSetup {
 public:
  // Starts `make(window)` on a detached thread, which owns both; when the
  // system refuses the thread, runs it here at once.
  RendererSetup(MakeRenderer make, render::WindowHandle window);
  RendererSetup(RendererSetup&&) noexcept = default;
  RendererSetup& operator=(RendererSetup&&) = delete;
  RendererSetup(const RendererSetup&) = delete;

  // The set-up's outcome once it has ended (empty until then, and once taken).
  std::optional<Result<render::Renderer>> take();

  // Lets the set-up go on unwaited for. What it makes is never released
  // (nor is the window it draws into), so nothing of it is torn down on its
  // thread or under it: the process must end without returning from main
  // (see renderer_setup_let_go).
  static void let_go(RendererSetup setup);

 private:
  Receiver<Result<render::Renderer>> outcome_;
  // The window, held here as well: the main thread, never the set-up's,
  // releases it (the window library allows no other), whatever the set-up
  // does with its own handle.
  std::shared_ptr<void> window_;
};

// Whether a set-up was let go: the process must end at once (platform::end_process_now), as
// a set-up may still be inside the GPU driver.
bool renderer_setup_let_go();

}  // namespace orvessa::app
