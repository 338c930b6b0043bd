#pragma once
// The events of the window and event-loop shell, as the application sees
// them: small records without any window-library type, so the event handling
// can be driven by hand in tests. The shell (sdl_shell.cpp) is the one place
// that turns the window library's events into these.
#include <string>
#include <variant>

#include "app/keys.h"

namespace orvessa::app {

// The loop has started (or come back): time to open the window.
struct Resumed {};

struct KeyEvent {
  Key key = Key::Unidentified;
  bool pressed = false;
  bool repeat = false;  // the key is held and the system repeats it
};

// Text typed by the last key (after the layout and any input method). The
// window library reports it apart from the key itself, and never for control
// characters, so Enter, Backspace, Escape and Control combinations type nothing.
struct TextTyped {
  std::string text;  // UTF-8
};

struct ModifiersChanged {
  bool ctrl = false;  // a Control key is down
};

// Positions are physical pixels of the client area from its top-left corner.
struct PointerMoved {
  double x = 0.0;
  double y = 0.0;
};

enum class MouseButton : uint8_t { Left, Right, Middle, Other };

struct MouseButtonEvent {
  MouseButton button = MouseButton::Left;
  bool pressed = false;
};

// Vertical wheel travel, positive away from the user.
struct Wheel {
  enum class Unit : uint8_t { Lines, Pixels };
  Unit unit = Unit::Lines;
  double amount = 0.0;
};

// The client area's new size in physical pixels.
struct Resized {
  uint32_t width = 0;
  uint32_t height = 0;
};

struct FocusGained {};
struct FocusLost {};
// The window's close, or the program asked to end from outside.
struct CloseRequested {
  bool signalled = false;  // a termination signal (SIGTERM, SIGINT), not the window, asked for it
};
struct RedrawRequested {};
// The loop has handled every pending event (the loop polls, so this comes
// after every pass).
struct IdleTick {};

using AppEvent = std::variant<Resumed, KeyEvent, TextTyped, ModifiersChanged, PointerMoved, MouseButtonEvent, Wheel,
                              Resized, FocusGained, FocusLost, CloseRequested, RedrawRequested, IdleTick>;

}  // namespace orvessa::app
