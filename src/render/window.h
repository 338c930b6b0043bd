#pragma once
// The application window as the renderer sees it: the native handles it draws
// into and the client area's size, without the window library. The app layer
// fills it from its window; tests fill it from a hidden one.
#include <cstdint>
#include <memory>

#include "render/gpu/surface.h"

namespace orvessa::render {

struct WindowHandle {
  gpu::XlibWindow xlib;   // X11 display and window
  uint32_t width = 0;     // client area, physical pixels (0 for a minimised window)
  uint32_t height = 0;
  // Keeps the window alive as long as the renderer holds its surface: the
  // surface draws into the window, so the window must go after it.
  std::shared_ptr<void> keep_alive;
};

}  // namespace orvessa::render
