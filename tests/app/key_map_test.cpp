// The key map, and the window library's keys and events as the handler
// receives them.
#include <gtest/gtest.h>

#include <cstring>

#include "app/key_map.h"
#include "app/sdl_events.h"

namespace orvessa::app {
namespace {

// Runs each row through command_for_key and compares the result with the expected optional, where
// nullopt stands for a key that starts no command. The Control flag decides only some rows: F
// searches only with Control held, F8 plays without it and plays and saves with it, while G gives
// GoTo either way. A new binding needs its row here.
TEST(KeyMap, EveryKeyAndModifierRule) {
  struct Case {
    Key key;
    bool ctrl;
    std::optional<Command> command;
  };
  const Case cases[] = {
      {Key::KeyG, false, Command::GoTo},          {Key::KeyG, true, Command::GoTo},  // Control is ignored
      {Key::Enter, false, Command::GoTo},         {Key::NumpadEnter, false, Command::GoTo},
      {Key::KeyC, false, Command::Centre},        {Key::KeyL, false, Command::Follow},
      {Key::KeyH, false, Command::Home},          {Key::Home, false, Command::Home},
      {Key::KeyN, false, Command::NextBody},      {Key::KeyB, false, Command::PreviousBody},
      {Key::KeyJ, false, Command::RandomStar},    {Key::Escape, false, Command::Back},
      {Key::Space, false, Command::Pause},        {Key::Period, false, Command::Faster},
      {Key::Comma, false, Command::Slower},       {Key::Slash, false, Command::RealTime},
      {Key::KeyT, false, Command::Now},           {Key::BracketRight, false, Command::ExposureUp},
      {Key::BracketLeft, false, Command::ExposureDown},
      {Key::Equal, false, Command::BrighterStars}, {Key::NumpadAdd, false, Command::BrighterStars},
      {Key::Minus, false, Command::FainterStars}, {Key::NumpadSubtract, false, Command::FainterStars},
      {Key::KeyO, false, Command::Orbits},        {Key::KeyK, false, Command::Labels},
      {Key::F1, false, Command::Help},            {Key::F2, false, Command::Hud},
      {Key::F9, false, Command::FrameRate},       {Key::F10, false, Command::Menu},
      {Key::F3, false, Command::Search},          {Key::KeyF, true, Command::Search},
      {Key::KeyF, false, std::nullopt},  // the held key for flying down
      {Key::F4, false, Command::Atmosphere},      {Key::F6, false, Command::Science},
      {Key::F5, false, Command::Bookmark},        {Key::F12, false, Command::Screenshot},
      {Key::Backspace, false, Command::Deselect}, {Key::F11, false, Command::Fullscreen},
      {Key::F7, false, Command::Record},          {Key::F8, false, Command::Play},
      {Key::F8, true, Command::PlayAndSave},
      // Keys without a command.
      {Key::Digit1, false, std::nullopt},         {Key::KeyW, false, std::nullopt},
      {Key::KeyZ, true, std::nullopt},            {Key::Tab, false, std::nullopt},
      {Key::Insert, false, std::nullopt},         {Key::Delete, false, std::nullopt},
      {Key::End, false, std::nullopt},            {Key::PageUp, false, std::nullopt},
      {Key::PageDown, false, std::nullopt},       {Key::Numpad5, false, std::nullopt},
      {Key::ShiftLeft, false, std::nullopt},      {Key::Other, false, std::nullopt},
  };
  for (const Case& c : cases) {
    // An empty optional equals only another empty one, so a command given to an unbound key fails
    // here. EXPECT lets the remaining rows run, and the message names the failed row by the key's
    // number and the Control flag.
    EXPECT_EQ(command_for_key(c.key, c.ctrl), c.command) << int(c.key) << " ctrl " << c.ctrl;
  }
}

// Left and right modifiers, and the main and numpad forms of Enter, plus, minus and the digits,
// must stay distinct. There are two fallbacks: SDL's unknown scancode becomes Unidentified, while
// F20, a real key without an entry of its own, becomes Other.
TEST(SdlKeys, ScancodesNameThePhysicalKey) {
  const std::pair<SDL_Scancode, Key> cases[] = {
      {SDL_SCANCODE_W, Key::KeyW},         {SDL_SCANCODE_A, Key::KeyA},
      {SDL_SCANCODE_Z, Key::KeyZ},         {SDL_SCANCODE_1, Key::Digit1},
      {SDL_SCANCODE_9, Key::Digit9},       {SDL_SCANCODE_0, Key::Digit0},
      {SDL_SCANCODE_F1, Key::F1},          {SDL_SCANCODE_F12, Key::F12},
      {SDL_SCANCODE_UP, Key::ArrowUp},     {SDL_SCANCODE_RIGHT, Key::ArrowRight},
      {SDL_SCANCODE_RETURN, Key::Enter},   {SDL_SCANCODE_KP_ENTER, Key::NumpadEnter},
      {SDL_SCANCODE_RIGHTBRACKET, Key::BracketRight},
      {SDL_SCANCODE_LEFTBRACKET, Key::BracketLeft},
      {SDL_SCANCODE_EQUALS, Key::Equal},   {SDL_SCANCODE_KP_PLUS, Key::NumpadAdd},
      {SDL_SCANCODE_MINUS, Key::Minus},    {SDL_SCANCODE_KP_MINUS, Key::NumpadSubtract},
      {SDL_SCANCODE_PERIOD, Key::Period},  {SDL_SCANCODE_COMMA, Key::Comma},
      {SDL_SCANCODE_SLASH, Key::Slash},    {SDL_SCANCODE_HOME, Key::Home},
      {SDL_SCANCODE_LSHIFT, Key::ShiftLeft}, {SDL_SCANCODE_RSHIFT, Key::ShiftRight},
      {SDL_SCANCODE_LCTRL, Key::ControlLeft}, {SDL_SCANCODE_RCTRL, Key::ControlRight},
      {SDL_SCANCODE_KP_0, Key::Numpad0},   {SDL_SCANCODE_KP_9, Key::Numpad9},
      {SDL_SCANCODE_UNKNOWN, Key::Unidentified}, {SDL_SCANCODE_F20, Key::Other},
  };
  for (const auto& [scancode, key] : cases) EXPECT_EQ(key_from_scancode(scancode), key) << scancode;
}

TEST(SdlEvents, TranslatedForTheHandler) {
  // One translation state serves the whole test, because it remembers between calls whether
  // Control was last reported as held. The translator appends to the vector and doesn't clear it.
  SdlTranslation state;
  std::vector<AppEvent> out;
  SDL_Event e{};

  // Control arrives with the key; a change of it comes first, once.
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_F;
  e.key.keysym.mod = KMOD_LCTRL;
  e.key.repeat = 1;
  translate_sdl_event(e, state, out);
  translate_sdl_event(e, state, out);
  // Two calls give three events: the first reports Control and then the key, the second finds
  // Control already known and adds only the key. ASSERT stops the test before the indexing below
  // could run past the end.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(std::get<ModifiersChanged>(out[0]).ctrl);
  EXPECT_EQ(std::get<KeyEvent>(out[1]).key, Key::KeyF);
  EXPECT_TRUE(std::get<KeyEvent>(out[1]).pressed);
  EXPECT_TRUE(std::get<KeyEvent>(out[1]).repeat);
  e.type = SDL_KEYUP;
  e.key.keysym.mod = KMOD_NONE;
  e.key.repeat = 0;
  // Only the output is emptied. The state still holds Control as down, which is why the release
  // without a modifier reports the change before the key.
  out.clear();
  translate_sdl_event(e, state, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FALSE(std::get<ModifiersChanged>(out[0]).ctrl);
  EXPECT_FALSE(std::get<KeyEvent>(out[1]).pressed);

  out.clear();
  // SDL_Event is a union whose members share storage, so each new kind of event starts from a
  // fresh value.
  e = {};
  e.type = SDL_TEXTINPUT;
  // Two bytes of UTF-8 for one character, which must arrive unchanged as a single text event.
  std::strcpy(e.text.text, "\xc3\xa9");
  translate_sdl_event(e, state, out);
  e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.preciseY = 1.5f;
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling: turned back
  translate_sdl_event(e, state, out);
  e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 10;
  e.motion.y = 20;
  // Set before the call, since the translator scales the pointer's position by it: (10, 20)
  // becomes (20, 40).
  state.pixel_ratio = 2.0f;
  translate_sdl_event(e, state, out);
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_MIDDLE;
  translate_sdl_event(e, state, out);
  e = {};
  e.type = SDL_WINDOWEVENT;
  // Ignored: SDL's record of the size, which the window need not have (the
  // shell takes sizes from the X server), and moves.
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.data1 = 800;
  e.window.data2 = 500;
  translate_sdl_event(e, state, out);
  e.window.event = SDL_WINDOWEVENT_MOVED;
  translate_sdl_event(e, state, out);
  // Still the same window event; only its subtype changes, and of the three tried here this is the
  // one that yields an event.
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  translate_sdl_event(e, state, out);
  e = {};
  e.type = SDL_QUIT;  // a signal asked the program to end
  translate_sdl_event(e, state, out);

  // Eight calls give six events, as the size change and the move add nothing. Control was released
  // earlier and stays so, so no modifier change slips in between to shift the indexes.
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(std::get<TextTyped>(out[0]).text, "\xc3\xa9");
  // The flipped direction reverses the sign of 1.5, a value float holds exactly, so an exact
  // comparison works.
  EXPECT_EQ(std::get<Wheel>(out[1]).amount, -1.5);
  EXPECT_EQ(std::get<PointerMoved>(out[2]).x, 20.0);
  EXPECT_EQ(std::get<PointerMoved>(out[2]).y, 40.0);
  EXPECT_EQ(std::get<MouseButtonEvent>(out[3]).button, MouseButton::Middle);
  EXPECT_TRUE(std::holds_alternative<CloseRequested>(out[4]));
  // The window's close and SDL's quit arrive as the same event, so the handler needs one path for
  // both.
  EXPECT_TRUE(std::holds_alternative<CloseRequested>(out[5]));
}

}  // namespace
}  // namespace orvessa::app
