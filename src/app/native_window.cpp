#include "app/native_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <fmt/format.h>

namespace orvessa::app {

Result<render::WindowHandle> native_window(std::shared_ptr<SDL_Window> window) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!window || !SDL_GetWindowWMInfo(window.get(), &wm)) {
    return fail(fmt::format("The window system did not describe the window: {}", SDL_GetError()));
  }
  if (wm.subsystem != SDL_SYSWM_X11) {
    return fail("The window is not on an X11 display, the only kind this build can draw into.");
  }
  int width = 0, height = 0;
  SDL_GetWindowSizeInPixels(window.get(), &width, &height);
  render::WindowHandle handle;
  handle.xlib.display = wm.info.x11.display;
  handle.xlib.window = static_cast<uint64_t>(wm.info.x11.window);
  handle.width = static_cast<uint32_t>(std::max(width, 0));
  handle.height = static_cast<uint32_t>(std::max(height, 0));
  handle.keep_alive = std::move(window);
  return handle;
}

}  // namespace orvessa::app
