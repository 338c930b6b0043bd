#pragma once
// Physical keys: where a key sits on the keyboard, not what it types under
// the current layout. The enumerators carry the code names of the UI Events
// standard ("KeyW", "ArrowUp", "NumpadEnter"), so the key map reads like the
// keyboard. Only the window shell turns a window system's key numbers into
// these.
#include <bitset>
#include <cstddef>
#include <cstdint>

namespace orvessa::app {

// Every key the program has a use for, and a few neighbours that matter for
// what they do not do (Tab, Insert, the keypad digits...).
#define ORV_KEYS(X)                                                                                                  \
  X(KeyA) X(KeyB) X(KeyC) X(KeyD) X(KeyE) X(KeyF) X(KeyG) X(KeyH) X(KeyI) X(KeyJ) X(KeyK) X(KeyL) X(KeyM) X(KeyN)    \
  X(KeyO) X(KeyP) X(KeyQ) X(KeyR) X(KeyS) X(KeyT) X(KeyU) X(KeyV) X(KeyW) X(KeyX) X(KeyY) X(KeyZ)                    \
  X(Digit0) X(Digit1) X(Digit2) X(Digit3) X(Digit4) X(Digit5) X(Digit6) X(Digit7) X(Digit8) X(Digit9)                 \
  X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10) X(F11) X(F12)                                          \
  X(ArrowUp) X(ArrowDown) X(ArrowLeft) X(ArrowRight)                                                                  \
  X(Enter) X(Escape) X(Backspace) X(Tab) X(Space)                                                                     \
  X(Minus) X(Equal) X(BracketLeft) X(BracketRight) X(Backslash) X(Semicolon) X(Quote) X(Backquote)                   \
  X(Comma) X(Period) X(Slash) X(IntlBackslash)                                                                        \
  X(Insert) X(Delete) X(Home) X(End) X(PageUp) X(PageDown)                                                            \
  X(CapsLock) X(ShiftLeft) X(ShiftRight) X(ControlLeft) X(ControlRight) X(AltLeft) X(AltRight) X(MetaLeft)           \
  X(MetaRight) X(ContextMenu)                                                                                         \
  X(Numpad0) X(Numpad1) X(Numpad2) X(Numpad3) X(Numpad4) X(Numpad5) X(Numpad6) X(Numpad7) X(Numpad8) X(Numpad9)     \
  X(NumpadAdd) X(NumpadSubtract) X(NumpadMultiply) X(NumpadDivide) X(NumpadDecimal) X(NumpadEnter) X(NumLock)

#define ORV_KEY_ENUMERATOR(name) name,

enum class Key : uint8_t {
  // The window system reported a key but could not say which one.
  Unidentified,
  ORV_KEYS(ORV_KEY_ENUMERATOR)
  // A key the window system knows that has no name here; it does nothing
  // but counts as a key event.
  Other,
};

#undef ORV_KEY_ENUMERATOR

inline constexpr size_t KEY_COUNT = static_cast<size_t>(Key::Other) + 1;

// The set of held keys: a fixed bit set, so probing it costs nothing.
class KeySet {
 public:
  bool contains(Key k) const { return bits_.test(static_cast<size_t>(k)); }
  void insert(Key k) { bits_.set(static_cast<size_t>(k)); }
  void erase(Key k) { bits_.reset(static_cast<size_t>(k)); }
  void clear() { bits_.reset(); }
  bool empty() const { return bits_.none(); }

 private:
  std::bitset<KEY_COUNT> bits_;
};

}  // namespace orvessa::app
