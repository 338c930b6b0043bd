/*
 * Turns SDL's keyboard, text, mouse and window events into the application's own event values.
 * SdlShell::pass hands over the events it polls one at a time, with a translation state that
 * outlives the call and a list it empties beforehand, then dispatches what was appended in order.
 * Keys are mapped by physical position, not by the character they type; characters arrive
 * separately as text events. The only state changed here is the last reported Control state, while
 * the pixel ratio is kept up to date by the shell.
 */
#include "app/sdl_events.h"

namespace orvessa::app {

// The ranges are mapped by offset, so Key must list its letters, Digit1 to Digit9, F1 to F12 and
// Numpad1 to Numpad9 consecutively in SDL's order. SDL_SCANCODE_C, for example, lies 2 after
// SDL_SCANCODE_A and becomes KeyA + 2. Reordering those enumerators would silently remap keys.
Key key_from_scancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::KeyA) + (s - SDL_SCANCODE_A));
  // SDL numbers the digit row 1..9, then 0.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (s - SDL_SCANCODE_1));
  // F13 and above are not consecutive with F12 in SDL's numbering; they fall through to
  // Key::Other.
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
  // SDL puts the keypad's 0 after its 9, so the switch below handles it, as it does the digit
  // row's 0.
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9)
    return static_cast<Key>(static_cast<int>(Key::Numpad1) + (s - SDL_SCANCODE_KP_1));
  switch (s) {
    case SDL_SCANCODE_UNKNOWN: return Key::Unidentified;
    case SDL_SCANCODE_0: return Key::Digit0;
    case SDL_SCANCODE_KP_0: return Key::Numpad0;
    case SDL_SCANCODE_UP: return Key::ArrowUp;
    case SDL_SCANCODE_DOWN: return Key::ArrowDown;
    case SDL_SCANCODE_LEFT: return Key::ArrowLeft;
    case SDL_SCANCODE_RIGHT: return Key::ArrowRight;
    case SDL_SCANCODE_RETURN: return Key::Enter;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_MINUS: return Key::Minus;
    case SDL_SCANCODE_EQUALS: return Key::Equal;
    case SDL_SCANCODE_LEFTBRACKET: return Key::BracketLeft;
    case SDL_SCANCODE_RIGHTBRACKET: return Key::BracketRight;
    case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
    case SDL_SCANCODE_NONUSHASH: return Key::Backslash;  // the same position on ISO keyboards
    case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
    case SDL_SCANCODE_APOSTROPHE: return Key::Quote;
    case SDL_SCANCODE_GRAVE: return Key::Backquote;
    case SDL_SCANCODE_COMMA: return Key::Comma;
    case SDL_SCANCODE_PERIOD: return Key::Period;
    case SDL_SCANCODE_SLASH: return Key::Slash;
    case SDL_SCANCODE_NONUSBACKSLASH: return Key::IntlBackslash;
    case SDL_SCANCODE_INSERT: return Key::Insert;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_PAGEUP: return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
    case SDL_SCANCODE_CAPSLOCK: return Key::CapsLock;
    case SDL_SCANCODE_LSHIFT: return Key::ShiftLeft;
    case SDL_SCANCODE_RSHIFT: return Key::ShiftRight;
    case SDL_SCANCODE_LCTRL: return Key::ControlLeft;
    case SDL_SCANCODE_RCTRL: return Key::ControlRight;
    case SDL_SCANCODE_LALT: return Key::AltLeft;
    case SDL_SCANCODE_RALT: return Key::AltRight;
    case SDL_SCANCODE_LGUI: return Key::MetaLeft;
    case SDL_SCANCODE_RGUI: return Key::MetaRight;
    case SDL_SCANCODE_APPLICATION: return Key::ContextMenu;
    case SDL_SCANCODE_KP_PLUS: return Key::NumpadAdd;
    case SDL_SCANCODE_KP_MINUS: return Key::NumpadSubtract;
    case SDL_SCANCODE_KP_MULTIPLY: return Key::NumpadMultiply;
    case SDL_SCANCODE_KP_DIVIDE: return Key::NumpadDivide;
    case SDL_SCANCODE_KP_PERIOD: return Key::NumpadDecimal;
    case SDL_SCANCODE_KP_ENTER: return Key::NumpadEnter;
    case SDL_SCANCODE_NUMLOCKCLEAR: return Key::NumLock;
    default: return Key::Other;
  }
}

namespace {

// Extra buttons, such as the side buttons, still produce events, but all share Other and cannot be
// told apart afterwards.
MouseButton button_of(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    default: return MouseButton::Other;
  }
}

// Size changes are not taken from here: SDL reports its own record of the
// size, which can differ from the window (native_window.h). The shell takes
// them from the X server.
void translate_window_event(const SDL_WindowEvent& w, std::vector<AppEvent>& out) {
  switch (w.event) {
    case SDL_WINDOWEVENT_EXPOSED: out.push_back(RedrawRequested{}); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back(FocusGained{}); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back(FocusLost{}); break;
    // SdlShell::create turns off SDL's quit on the last window's close, so one close does not also
    // arrive as SDL_QUIT.
    case SDL_WINDOWEVENT_CLOSE: out.push_back(CloseRequested{}); break;
    default: break;
  }
}

}  // namespace

void translate_sdl_event(const SDL_Event& e, SdlTranslation& state, std::vector<AppEvent>& out) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // SDL reports modifiers with each key rather than as events of their own.
      const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
      // KMOD_CTRL covers both Control keys, so releasing one while the other is held reports no
      // change. The change goes out before the key, so that a handler of Ctrl+C already knows
      // Control is down when C arrives.
      if (ctrl != state.ctrl) {
        state.ctrl = ctrl;
        out.push_back(ModifiersChanged{ctrl});
      }
      // Held keys repeat as further presses, marked by the last field.
      out.push_back(KeyEvent{key_from_scancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN, e.key.repeat != 0});
      break;
    }
    case SDL_TEXTINPUT: out.push_back(TextTyped{e.text.text}); break;
    case SDL_MOUSEMOTION:
      // SDL gives window coordinates; the application gets physical pixels. With a ratio of 1.5, x
      // = 400 becomes 600.
      out.push_back(PointerMoved{e.motion.x * double{state.pixel_ratio}, e.motion.y * double{state.pixel_ratio}});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.push_back(MouseButtonEvent{button_of(e.button.button), e.type == SDL_MOUSEBUTTONDOWN});
      break;
    case SDL_MOUSEWHEEL: {
      // The precise value keeps the fractions of a line that smooth-scrolling devices report. A
      // flipped direction means SDL's sign is reversed, so 1.5 becomes -1.5 and scrolling has one
      // sign convention. Horizontal scrolling is not passed on.
      const double lines = e.wheel.preciseY;
      out.push_back(Wheel{Wheel::Unit::Lines, e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -lines : lines});
      break;
    }
    case SDL_WINDOWEVENT: translate_window_event(e.window, out); break;
    // The process was asked to end (a signal): as if the window were closed.
    case SDL_QUIT: out.push_back(CloseRequested{}); break;
    default: break;
  }
}

}  // namespace orvessa::app
