#pragma once
// Running the real program as a user would, apart from the machine's own
// per-user folders, and finding its window on the X server. Include it last:
// it brings Xlib's macros (x11_last.h).
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "support/test_support.h"
#include "support/x11_last.h"
#include <X11/Xatom.h>

namespace orvessa::test {

// Per-user folders inside `dir` (the driver's shader cache too), the log at
// info level, no data pack, no Wayland session.
inline std::map<std::string, std::optional<std::string>> private_env(const TempDir& dir) {
  return {{"APPDATA", (dir / "appdata").string()},
          {"XDG_RUNTIME_DIR", std::nullopt},
          {"WAYLAND_DISPLAY", std::nullopt},
          {"LOCALAPPDATA", (dir / "local").string()},
          {"USERPROFILE", (dir / "home").string()},
          {"HOME", (dir / "home").string()},
          {"XDG_CACHE_HOME", std::nullopt},
          {"MESA_SHADER_CACHE_DIR", (dir / "driver cache").string()},
          {"ORVESSA_DATA", std::nullopt},
          {"ORVESSA_LOG", "warn,orvessa=info"},
          {"ORVESSA_LOG_STYLE", "never"}};
}

// A press and release of key `keycode` in `window`, as the X server sends
// them (stamped `time` and one later).
inline void send_key(Display* d, Window window, unsigned keycode, unsigned long time) {
  for (const int type : {KeyPress, KeyRelease}) {
    XEvent e{};
    e.xkey.type = type;
    e.xkey.display = d;
    e.xkey.window = window;
    e.xkey.root = DefaultRootWindow(d);
    e.xkey.time = time++;
    e.xkey.keycode = keycode;
    e.xkey.same_screen = 1;
    XSendEvent(d, window, 0, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    XSync(d, 0);
  }
}

// The program's window as the X server has it, found by the process that
// owns it, over the test's own connection (to DISPLAY, or to `display`).
class ProgramWindow {
 public:
  explicit ProgramWindow(const char* display = nullptr) : display_(XOpenDisplay(display), XCloseDisplay) {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }

  // The top-level window of process `pid` that is on the screen (or, with
  // `hidden_too`, not yet shown), or 0.
  Window find(int pid, bool hidden_too = false) const {
    Display* d = display_.get();
    const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", 0);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(d, children[i], pid_atom, 0, 1, 0, XA_CARDINAL, &type, &format, &items, &after,
                             &data) == 0 &&
          data && items == 1 && *reinterpret_cast<const unsigned long*>(data) == static_cast<unsigned long>(pid) &&
          (hidden_too || viewable(children[i])))
        found = children[i];
      if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
  }
  bool viewable(Window w) const {
    XWindowAttributes a{};
    return XGetWindowAttributes(display_.get(), w, &a) != 0 && a.map_state == IsViewable;
  }
  // What the window manager's close button sends.
  void request_close(Window w) const {
    Display* d = display_.get();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", 0);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", 0));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, 0, NoEventMask, &e);
    XFlush(d);
  }
  // A press and release of the key that types `key`, as the X server would
  // send them to the window.
  void press(Window w, KeySym key) const { send_key(display_.get(), w, XKeysymToKeycode(display_.get(), key), CurrentTime); }
  // What another program can do to any window.
  void destroy(Window w) const {
    XDestroyWindow(display_.get(), w);
    XSync(display_.get(), 0);
  }
  bool connected() const { return display_ != nullptr; }

 private:
  std::unique_ptr<Display, int (*)(Display*)> display_;
};

}  // namespace orvessa::test
