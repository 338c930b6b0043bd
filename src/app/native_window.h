#pragma once
// The renderer's view of an SDL window. Kept apart because SDL's window-system
// header defines Xlib macros (None, Status, Bool, Success) that break other
// code: only native_window.cpp includes it.
#include <cstdint>
#include <memory>

#include "base/result.h"
#include "render/window.h"

struct SDL_Window;

namespace orvessa::app {

// The X11 display and window of `window`, its client area in physical pixels,
// and `window` itself as the handle that keeps it alive. Fails with a sentence
// when the window does not live on an X11 display.
Result<render::WindowHandle> native_window(std::shared_ptr<SDL_Window> window);

}  // namespace orvessa::app
