#include "app/native_window.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <fmt/format.h>

#include "platform/paths.h"

namespace orvessa::app {

namespace {

struct X11Window {
  Display* display = nullptr;
  Window window = 0;
};

std::optional<X11Window> x11_window(SDL_Window* window) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!window || !SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return std::nullopt;
  return X11Window{wm.info.x11.display, wm.info.x11.window};
}

// The X connection the GPU's surface draws through, and the window it draws
// into. A driver that renders on the CPU and finds no shared-memory path to
// the server (Xvfb, a remote display) writes every frame, megabytes of it,
// into the socket of the connection it is given, from a thread of its own.
// On SDL's connection each event poll of the frame loop waited behind that
// write: 30-100 ms a poll on a busy machine. On a connection of its own the
// frames travel apart from the loop's events and requests.
struct SurfaceConnection {
  std::shared_ptr<SDL_Window> window;
  Display* display = nullptr;  // owned; null when the surface uses SDL's
  SurfaceConnection(std::shared_ptr<SDL_Window> w, Display* d) : window(std::move(w)), display(d) {}
  SurfaceConnection(const SurfaceConnection&) = delete;
  SurfaceConnection& operator=(const SurfaceConnection&) = delete;
  // Closed while the window still lives: the renderer releases its surface
  // before the handle, and nothing of the connection may outlive the window.
  ~SurfaceConnection() {
    if (display) XCloseDisplay(display);
  }
};

}  // namespace

std::optional<std::string> missing_display() {
  const char* name = platform::env("DISPLAY");
  if (!name || !*name) return "there is no display to open a window on (DISPLAY is not set)";
  Display* const display = XOpenDisplay(name);
  if (!display) return fmt::format("there is no display to open a window on (DISPLAY \"{}\" cannot be opened)", name);
  XCloseDisplay(display);
  return std::nullopt;
}

Result<render::WindowHandle> native_window(std::shared_ptr<SDL_Window> window) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!window || !SDL_GetWindowWMInfo(window.get(), &wm)) {
    return fail(fmt::format("The window system did not describe the window: {}", SDL_GetError()));
  }
  if (wm.subsystem != SDL_SYSWM_X11) {
    return fail("The window is not on an X11 display, the only kind this build can draw into.");
  }
  const std::optional<SDL_Rect> rect = window_rect(window.get());
  render::WindowHandle handle;
  // Where the server cannot be reached again the way SDL did, the surface
  // shares SDL's connection, as it would have anyway.
  Display* const own = XOpenDisplay(DisplayString(wm.info.x11.display));
  handle.xlib.display = own ? own : wm.info.x11.display;
  handle.xlib.window = static_cast<uint64_t>(wm.info.x11.window);
  handle.width = rect ? static_cast<uint32_t>(rect->w) : 0;
  handle.height = rect ? static_cast<uint32_t>(rect->h) : 0;
  SDL_Window* const raw = window.get();
  // The handle points at the SDL window and keeps both alive.
  handle.keep_alive = std::shared_ptr<void>(std::make_shared<SurfaceConnection>(std::move(window), own), raw);
  return handle;
}

std::optional<SDL_Rect> window_rect(SDL_Window* window) {
  const std::optional<X11Window> x = x11_window(window);
  if (!x) return std::nullopt;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x->display, x->window, &attributes)) return std::nullopt;
  // The attributes place the window in its parent, which a window manager
  // makes a frame of its own.
  int left = 0, top = 0;
  Window child = 0;
  XTranslateCoordinates(x->display, x->window, attributes.root, 0, 0, &left, &top, &child);
  return SDL_Rect{left, top, attributes.width, attributes.height};
}

std::optional<int> display_connection(SDL_Window* window) {
  const std::optional<X11Window> x = x11_window(window);
  if (!x) return std::nullopt;
  return ConnectionNumber(x->display);
}

std::optional<std::array<uint32_t, 2>> configured_size(const SDL_Event& event, uint64_t x_window) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type != ConfigureNotify || x.xconfigure.window != static_cast<Window>(x_window)) return std::nullopt;
  return std::array<uint32_t, 2>{static_cast<uint32_t>(x.xconfigure.width),
                                 static_cast<uint32_t>(x.xconfigure.height)};
}

bool window_manager_runs(SDL_Window* window) {
  const std::optional<X11Window> x = x11_window(window);
  if (!x) return true;  // not ours to place
  // Only looked up, never made: a server on which no window manager ever ran
  // does not know the name.
  const Atom check = XInternAtom(x->display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == 0) return false;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  const int read = XGetWindowProperty(x->display, DefaultRootWindow(x->display), check, 0, 1, False, XA_WINDOW,
                                      &type, &format, &items, &left, &data);
  const bool named = read == 0 && type == XA_WINDOW && items == 1 && data && *reinterpret_cast<Window*>(data) != 0;
  if (data) XFree(data);
  return named;
}

void place_window(SDL_Window* window, const SDL_Rect& rect) {
  const std::optional<X11Window> x = x11_window(window);
  if (!x || rect.w <= 0 || rect.h <= 0) return;
  XMoveResizeWindow(x->display, x->window, rect.x, rect.y, static_cast<unsigned>(rect.w),
                    static_cast<unsigned>(rect.h));
  XFlush(x->display);
}

void paint_background_black(SDL_Window* window) {
  const std::optional<X11Window> x = x11_window(window);
  if (!x) return;
  XSetWindowBackground(x->display, x->window, BlackPixel(x->display, DefaultScreen(x->display)));
  XFlush(x->display);
}

}  // namespace orvessa::app
