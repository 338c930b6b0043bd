/*
 * Translates a pressed key into a command and runs it on the simulation. The look-up is a pure
 * switch that touches no state, while key_to_command supplies the App's Control state and passes
 * on what it finds. A key without a command changes nothing.
 */
#include "app/key_map.h"

#include "app/app.h"
#include "sim/commands.h"

namespace orvessa::app {

// Control is ignored outside the two cases that test it, so Control with G still gives GoTo.
// Several keys may share a command, but a key can have only one case.
std::optional<Command> command_for_key(Key key, bool ctrl) {
  switch (key) {
    case Key::KeyG:
    case Key::Enter:
    case Key::NumpadEnter: return Command::GoTo;
    case Key::KeyC: return Command::Centre;
    case Key::KeyL: return Command::Follow;
    case Key::KeyH:
    case Key::Home: return Command::Home;
    case Key::KeyN: return Command::NextBody;
    case Key::KeyB: return Command::PreviousBody;
    case Key::KeyJ: return Command::RandomStar;
    case Key::Escape: return Command::Back;
    case Key::Space: return Command::Pause;
    case Key::Period: return Command::Faster;
    case Key::Comma: return Command::Slower;
    case Key::Slash: return Command::RealTime;
    case Key::KeyT: return Command::Now;
    case Key::BracketRight: return Command::ExposureUp;
    case Key::BracketLeft: return Command::ExposureDown;
    case Key::Equal:
    case Key::NumpadAdd: return Command::BrighterStars;
    case Key::Minus:
    case Key::NumpadSubtract: return Command::FainterStars;
    case Key::KeyO: return Command::Orbits;
    case Key::KeyK: return Command::Labels;
    case Key::F1: return Command::Help;
    case Key::F2: return Command::Hud;
    case Key::F9: return Command::FrameRate;
    case Key::F10: return Command::Menu;
    case Key::F3: return Command::Search;
    // Without Control, F is the held key for flying down.
    case Key::KeyF: return ctrl ? std::optional(Command::Search) : std::nullopt;
    case Key::F4: return Command::Atmosphere;
    case Key::F6: return Command::Science;
    case Key::F5: return Command::Bookmark;
    case Key::F12: return Command::Screenshot;
    case Key::Backspace: return Command::Deselect;
    case Key::F11: return Command::Fullscreen;
    case Key::F7: return Command::Record;
    // F8 gives a command with or without Control, unlike F, which gives none without it.
    case Key::F8: return ctrl ? Command::PlayAndSave : Command::Play;
    // Keys not listed end here, and the empty result tells the caller to do nothing.
    default: return std::nullopt;
  }
}

void key_to_command(App& app, Key key) {
  if (const std::optional<Command> command = command_for_key(key, app.ctrl))
    handle_command_key(app.sim, *command, false, {0.0, 0.0});
}

}  // namespace orvessa::app
