#pragma once
// The renderer's view of an SDL window, what the shell asks of the X server
// directly, and why no X server may be there to ask. Kept apart because
// SDL's window-system header defines Xlib macros (None, Status, Bool,
// Success) that break other code: only native_window.cpp includes it.
//
// SDL keeps its own record of a window's size, and that record is not always
// the window: without a window manager a fullscreen request is never
// answered, yet SDL records (and reports in its size events) the screen's
// size while the window keeps its own. The drawable size therefore comes
// from the X server: its geometry and its ConfigureNotify events.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "render/window.h"

namespace orvessa::app {

// Why no window can be opened when the window library could not start: no X
// display is named, or the one named cannot be opened (one phrase, starting
// "there is no display to open a window on"). Empty when a display opens:
// the window library failed for a reason of its own.
std::optional<std::string> missing_display();

// The X11 window of `window` on a display connection of its own for the
// GPU's surface (SDL's where a second one cannot be opened), its client area
// in physical pixels as the X server has it, and a handle that keeps the
// connection and `window` alive and points at `window`. Fails with a
// sentence when the window does not live on an X11 display.
Result<render::WindowHandle> native_window(std::shared_ptr<SDL_Window> window);

// The window's client area on the screen (physical pixels, from the top-left
// corner of the screen) as the X server has it; empty when the window is not
// an X11 window.
std::optional<SDL_Rect> window_rect(SDL_Window* window);

// The socket of the window library's connection to the window's display.
std::optional<int> display_connection(SDL_Window* window);

// The client-area size (physical pixels) that `event` reports for the X11
// window `x_window`: present only for the X server's ConfigureNotify of that
// window, which SDL hands on as a window-manager event.
std::optional<std::array<uint32_t, 2>> configured_size(const SDL_Event& event, uint64_t x_window);

// A window manager that follows the desktop conventions (and so answers a
// fullscreen request) runs on the window's screen: it names itself on the
// root window.
bool window_manager_runs(SDL_Window* window);

// Moves and sizes the window on the screen itself, as a window manager would.
void place_window(SDL_Window* window, const SDL_Rect& rect);

// Has the X server paint what of the window is shown before a frame covers
// it black. A window has no background of its own otherwise, and shows
// whatever was on the screen there (the desktop, other windows) until its
// first frame, and where it grows until the next.
void paint_background_black(SDL_Window* window);

}  // namespace orvessa::app
