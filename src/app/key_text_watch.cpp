#include "app/key_text_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>

#include "base/log.h"
#include "base/text.h"
#include "platform/display_loss.h"
#include "platform/process.h"

// Last: Xlib's macros (Status among them) would break the declarations above.
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>

namespace orvessa::app {

namespace {

const XEvent* x_event(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return nullptr;
  return &event.syswm.msg->msg.x11.event;
}

// The character a press types with the mapping of now; empty for none, for a
// control character and for a press with Control held (SDL types nothing for
// those either).
std::string press_text(XKeyEvent& key) {
  if (key.state & ControlMask) return {};
  std::array<char, 32> latin1{};
  KeySym keysym = NoSymbol;
  XLookupString(&key, latin1.data(), static_cast<int>(latin1.size()), &keysym, nullptr);
  if (keysym == NoSymbol) return {};
  std::array<char, 8> utf8{};
  if (xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(keysym), utf8.data(), utf8.size()) <= 1) return {};
  const std::string text(utf8.data());
  char32_t c = 0;
  utf8_decode(text, 0, c);
  return is_control_char(c) ? std::string() : text;
}

// The worker: every key press of the window as it arrives, until the stop
// pipe closes. A connection that breaks, or the window destroyed while the
// program did not close it, is the display gone: the worker ends the program
// from here and never touches the connection again.
void watch(Display* display, Window window, int stop_fd, const Sender<KeyText>& out,
           const std::shared_ptr<const std::atomic<bool>>& closing) {
  for (;;) {
    while (XPending(display) > 0) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == MappingNotify) {
        // The next look-up asks the server for the new mapping.
        XRefreshKeyboardMapping(&e.xmapping);
      } else if (e.type == DestroyNotify && e.xdestroywindow.window == window && !closing->load()) {
        platform::display_gone(platform::WINDOW_DESTROYED);
      } else if (e.type == KeyPress) {
        std::string text = press_text(e.xkey);
        if (!text.empty() &&
            !out.send({{static_cast<uint32_t>(e.xkey.time), static_cast<uint32_t>(e.xkey.keycode)}, std::move(text)}))
          return;
      }
    }
    std::array<pollfd, 2> fds{pollfd{ConnectionNumber(display), POLLIN, 0}, pollfd{stop_fd, POLLIN, 0}};
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;  // the shell closed its end
    if (fds[0].revents & (POLLERR | POLLHUP)) platform::display_gone(platform::DISPLAY_LOST);
    if (fds[0].revents & POLLNVAL) return;
  }
}

}  // namespace

std::optional<KeyStroke> x_key_press(const SDL_Event& event) {
  const XEvent* x = x_event(event);
  if (!x || x->type != KeyPress) return std::nullopt;
  return KeyStroke{static_cast<uint32_t>(x->xkey.time), static_cast<uint32_t>(x->xkey.keycode)};
}

bool is_x_event(const SDL_Event& event) { return x_event(event) != nullptr; }

std::unique_ptr<KeyTextWatch> KeyTextWatch::start(SDL_Window* window,
                                                 std::shared_ptr<const std::atomic<bool>> closing) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!window || !SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* display = XOpenDisplay(DisplayString(wm.info.x11.display));
  if (!display) {
    log::warn("orvessa::platform", "typed text: the display does not open a second time");
    return nullptr;
  }
  // Xlib reads the keymap only at the first look-up and only from then on
  // hears of its changes. Left to the first press, a spare key bound while
  // the map is being read would not be heard of, and the next press on it
  // would type nothing; read it now, before the window can be typed into.
  int first_keycode = 0, last_keycode = 0;
  XDisplayKeycodes(display, &first_keycode, &last_keycode);
  XkbKeycodeToKeysym(display, static_cast<KeyCode>(first_keycode), 0, 0);
  XSelectInput(display, wm.info.x11.window, KeyPressMask | StructureNotifyMask);
  XFlush(display);
  std::array<int, 2> stop{-1, -1};
  if (pipe2(stop.data(), O_CLOEXEC) != 0) {
    XCloseDisplay(display);
    return nullptr;
  }
  auto [sender, receiver] = make_channel<KeyText>();
  const int read_end = stop[0];
  const Window x_window = wm.info.x11.window;
  const auto started = platform::try_spawn_named_thread("key-text", [display, x_window, read_end, closing,
                                                                     out = std::move(sender)] {
    watch(display, x_window, read_end, out, closing);
    XCloseDisplay(display);
    close(read_end);
  });
  if (!started.ok()) {
    log::warn("orvessa::platform", "typed text: {}", started.error());
    XCloseDisplay(display);
    close(stop[0]);
    close(stop[1]);
    return nullptr;
  }
  return std::unique_ptr<KeyTextWatch>(new KeyTextWatch(std::move(receiver), stop[1]));
}

KeyTextWatch::~KeyTextWatch() {
  if (stop_fd_ >= 0) close(stop_fd_);
}

void PressTexts::add(KeyText text) {
  if (met_ && (text.press == *met_ || earlier(text.press, *met_))) return;  // the shell is past it
  kept_.push_back(std::move(text));
  if (kept_.size() > KEPT_PRESSES) kept_.pop_front();
}

bool PressTexts::earlier(const KeyStroke& a, const KeyStroke& b) {
  // The server's milliseconds wrap after 49 days: the difference tells.
  return static_cast<int32_t>(a.time - b.time) < 0;
}

void PressTexts::met(const KeyStroke& press) {
  if (!met_ || !earlier(press, *met_)) met_ = press;
}

std::deque<KeyText>::iterator PressTexts::find(const KeyStroke& press) {
  return std::find_if(kept_.begin(), kept_.end(), [&](const KeyText& k) { return k.press == press; });
}

std::optional<std::string> PressTexts::take(const KeyStroke& press) {
  met(press);
  const auto found = find(press);
  if (found == kept_.end()) return std::nullopt;
  std::string text = std::move(found->text);
  kept_.erase(kept_.begin(), found + 1);
  return text;
}

void PressTexts::passed(const KeyStroke& press) {
  met(press);
  const auto found = find(press);
  if (found != kept_.end()) kept_.erase(kept_.begin(), found + 1);
}

void KeyTextWatch::receive() {
  for (Polled<KeyText> p = texts_.try_recv(); p.value; p = texts_.try_recv()) seen_.add(std::move(*p.value));
}

std::optional<std::string> KeyTextWatch::take(const KeyStroke& press) {
  receive();
  return seen_.take(press);
}

void KeyTextWatch::passed(const KeyStroke& press) {
  receive();
  seen_.passed(press);
}

size_t KeyTextWatch::kept() {
  receive();
  return seen_.size();
}

}  // namespace orvessa::app
