#pragma once
// The text of key presses, read from the X server as they happen.
//
// SDL turns an X key press into text when the program reads its events,
// which is between frames, with the keyboard mapping of that moment. A tool
// that types a character the keyboard layout lacks (xdotool, an on-screen
// keyboard, a remote desktop) binds the character to a spare key for the
// press and unbinds it right after; when a slow frame ends, the key has no
// character any more and SDL types nothing (an o with diaeresis or a Greek
// letter went missing from what was typed).
//
// The watch reads the same presses over a connection of its own, on a worker
// that wakes for each one, turns them into text with the mapping of their
// moment and sends it over a channel. The shell asks for a press's text only
// when SDL reported neither a key nor text for it (key_text_watch.cpp keeps
// Xlib's macros to itself, as native_window.cpp does).
//
// The same worker is the first to hear that the display is gone: its
// connection breaks when the X server ends, and it hears of the window's
// destruction. It then ends the program as a close (platform/display_loss.h).
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "base/channel.h"

namespace orvessa::app {

// An X key press: the server's time stamp and the key code.
struct KeyStroke {
  uint32_t time = 0;
  uint32_t keycode = 0;
  bool operator==(const KeyStroke&) const = default;
};

// What the watch saw a press type.
struct KeyText {
  KeyStroke press;
  std::string text;  // UTF-8, one character, never a control character
};

// The texts the watch received that the shell may still ask for, oldest
// first. The shell meets the presses in the order the watch does and asks
// only about the one it met last, so once a press is taken or passed, it and
// every press before it are dropped, and a text the watch hears of only after
// the shell met its press (or a later one) is not kept. At most KEPT_PRESSES
// are kept whatever happens.
class PressTexts {
 public:
  static constexpr size_t KEPT_PRESSES = 64;

  // A press the watch saw type `text`, in the order of the presses; dropped
  // when the shell has met that press or a later one.
  void add(KeyText text);
  // The text the press typed, once; nothing when none was seen for it.
  std::optional<std::string> take(const KeyStroke& press);
  // The press typed through SDL: its text is not wanted.
  void passed(const KeyStroke& press);
  size_t size() const { return kept_.size(); }

 private:
  // Whether press `a` came before press `b`, by the server's time stamps.
  static bool earlier(const KeyStroke& a, const KeyStroke& b);
  // The shell has met `press`: it asks for nothing before it from now on.
  void met(const KeyStroke& press);
  // The press's place in the list, or the end.
  std::deque<KeyText>::iterator find(const KeyStroke& press);
  std::deque<KeyText> kept_;
  std::optional<KeyStroke> met_;  // the latest press the shell took or passed
};

// The key press that one of SDL's window-manager events carries; nothing for
// every other event.
std::optional<KeyStroke> x_key_press(const SDL_Event& event);

// Whether an event is one of SDL's window-manager events (an X event).
bool is_x_event(const SDL_Event& event);

class KeyTextWatch {
 public:
  // Watches the key presses of the X11 window of `window`. Nothing when it is
  // no X11 window, the display cannot be opened a second time or the worker
  // cannot start; SDL's own text then is all there is. `closing` is set
  // before the program destroys the window itself.
  static std::unique_ptr<KeyTextWatch> start(SDL_Window* window, std::shared_ptr<const std::atomic<bool>> closing);
  // Tells the worker to end (it closes its connection itself).
  ~KeyTextWatch();
  KeyTextWatch(const KeyTextWatch&) = delete;
  KeyTextWatch& operator=(const KeyTextWatch&) = delete;

  // The text the press typed, once; nothing when the watch saw no text for
  // it. Presses the watch saw before it are forgotten: the shell asks in the
  // order of the presses.
  std::optional<std::string> take(const KeyStroke& press);
  // SDL typed the press itself: neither it nor any press before it will be
  // asked for. The shell tells the watch of every such press, so texts never
  // pile up while SDL types them all.
  void passed(const KeyStroke& press);
  // The texts kept for presses the shell may still ask about.
  size_t kept();

 private:
  KeyTextWatch(Receiver<KeyText> texts, int stop_fd) : texts_(std::move(texts)), stop_fd_(stop_fd) {}
  // Moves what the worker sent into `seen_`.
  void receive();

  Receiver<KeyText> texts_;
  PressTexts seen_;
  int stop_fd_ = -1;  // the write end of the worker's stop pipe; closing it ends the worker
};

}  // namespace orvessa::app
