// The event handler: opening the window and the renderer on the first resume,
// the keyboard (commands, held keys, or the open text panel), mouse drags,
// clicks and the wheel gathered for the next frame, resizes, focus loss,
// closing, and the frames driven from redraw requests and idle ticks.
#include <cmath>
#include <thread>

#include <fmt/format.h>

#include "app/app.h"
#include "app/key_map.h"
#include "app/redraw.h"
#include "app/render_test.h"
#include "app/renderer_setup.h"
#include "base/text.h"
#include "platform/quit_signal.h"
#include "platform/startup_mark.h"
#include "render/galaxy_sprite.h"
#include "render/post.h"
#include "settings/settings_store.h"
#include "sim/commands.h"
#include "ui/panel_input.h"

namespace orvessa::app {

namespace {

// A left press that travels this far (path length, pixels) is a drag, not a click.
constexpr double DRAG_THRESHOLD_PX = 5.0;
constexpr double DOUBLE_CLICK_S = 0.4;
constexpr double DOUBLE_CLICK_PX = 8.0;
// A hidden window is shown at the latest this long after the renderer is ready.
constexpr std::chrono::seconds SHOW_AT_THE_LATEST{5};
// Pixel wheels report this many pixels per line.
constexpr double WHEEL_PIXELS_PER_LINE = 60.0;

// How often a quit is looked for while the renderer's set-up runs.
constexpr std::chrono::milliseconds SETUP_QUIT_CHECK{10};

double length(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// The interface owns the pointer: a panel is open or the pointer is over one.
bool pointer_captured(const Sim& sim) {
  return sim.menu_open || sim.workbench_open || sim.workspace_open || sim.search_text.has_value() ||
         sim.pointer_over_ui;
}

WindowAttributes window_attributes(const App& app) {
  WindowAttributes a;
  a.title = fmt::format("Orvessa {}", ORV_VERSION);
  const bool test = app.render_test_report.has_value();
  a.width = test ? 320 : 1600;
  a.height = test ? 180 : 900;
  a.min_width = test ? 1 : 800;
  a.min_height = test ? 1 : 500;
  a.fullscreen = app.sim.settings.fullscreen;
  const render::GalaxySprite icon = render::make_galaxy_sprite();
  a.icon_rgba.assign(icon.begin(), icon.end());
  a.icon_size = render::GALAXY_SPRITE_SIZE;
  return a;
}

void on_close(App& app, Shell& shell, const CloseRequested& close);

void on_resumed(App& app, Shell& shell) {
  if (app.renderer) return;
  Result<render::WindowHandle> window = shell.create_window(window_attributes(app));
  if (!window.ok()) {
    app.error = "window: " + window.error();
    shell.exit();
    return;
  }
  platform::startup_mark("window");
  if (!app.render_test_report) publish_closing_save(app.sim);
  // Nothing is handled while the set-up runs, but a quit: it ends the
  // program as a close does, without waiting for the set-up.
  RendererSetup setup(app.services.make_renderer, std::move(*window));
  std::optional<Result<render::Renderer>> outcome;
  while (!(outcome = setup.take())) {
    if (const std::optional<CloseRequested> close = shell.quit_asked()) {
      RendererSetup::let_go(std::move(setup));
      on_close(app, shell, *close);
      return;
    }
    std::this_thread::sleep_for(SETUP_QUIT_CHECK);
  }
  Result<render::Renderer>& made = *outcome;
  if (!made.ok()) {
    // The window goes with the failed set-up, never shown.
    app.error = made.error();
    shell.exit();
    return;
  }
  app.sim.gpu_name = made->adapter_description;
  shell.request_redraw();
  app.renderer.emplace(std::move(*made));
  app.last_frame = app.services.now();
  app.renderer_ready_at = app.last_frame;
  platform::startup_mark("renderer ready");
}

void run_unless_repeat(App& app, const KeyEvent& e) {
  if (!e.repeat) key_to_command(app, e.key);
}

// A key press while a text panel has the keyboard.
void panel_key(App& app, Shell& shell, const KeyEvent& e) {
  switch (e.key) {
    case Key::F3:
    case Key::F4:
    case Key::F6: run_unless_repeat(app, e); return;
    case Key::KeyF:
      if (app.ctrl) run_unless_repeat(app, e);
      return;  // without Control its letter comes as typed text
    case Key::KeyV:
      if (app.ctrl) {
        if (Result<std::string> text = shell.clipboard_text()) handle_text_input(app.sim, *text);
      }
      return;
    case Key::KeyA:
      if (app.ctrl) handle_panel_input(app.sim, KEY_SELECT_ALL);
      return;
    case Key::Backspace: handle_panel_input(app.sim, KEY_BACKSPACE); return;
    case Key::Enter:
    case Key::NumpadEnter: handle_panel_input(app.sim, KEY_ENTER); return;
    case Key::Escape: handle_panel_input(app.sim, KEY_ESCAPE); return;
    case Key::ArrowUp: handle_panel_input(app.sim, KEY_UP); return;
    case Key::ArrowDown: handle_panel_input(app.sim, KEY_DOWN); return;
    default: return;  // other keys type their text, which comes as TextTyped
  }
}

void on_key(App& app, Shell& shell, const KeyEvent& e) {
  if (e.key == Key::Unidentified) return;
  if (e.key == Key::ControlLeft || e.key == Key::ControlRight) app.ctrl = e.pressed;
  if (e.key == Key::F11) {
    // Works in text panels too, and is never a held key.
    if (e.pressed && !e.repeat) handle_command_key(app.sim, Command::Fullscreen, false, {0.0, 0.0});
    app.pressed_keys.erase(Key::F11);
    return;
  }
  if (!text_focus(app.sim)) {
    if (!e.pressed) {
      app.pressed_keys.erase(e.key);
      return;
    }
    run_unless_repeat(app, e);
    app.pressed_keys.insert(e.key);
    return;
  }
  if (e.pressed) panel_key(app, shell, e);
  // No movement key stays held while a panel takes the keyboard.
  app.pressed_keys.clear();
}

void on_text(App& app, const TextTyped& e) {
  if (!text_focus(app.sim)) return;
  for (size_t i = 0; i < e.text.size();) {
    char32_t c = 0;
    i += utf8_decode(e.text, i, c);
    handle_panel_input(app.sim, static_cast<uint32_t>(c));
  }
}

void on_pointer(App& app, const PointerMoved& e) {
  const double dx = e.x - app.mouse[0], dy = e.y - app.mouse[1];
  app.mouse = {e.x, e.y};
  if (app.left_down && !app.left_captured) {
    const double before = app.drag_distance;
    app.drag_distance += length(dx, dy);
    if (app.drag_distance >= DRAG_THRESHOLD_PX) {
      std::array<double, 2>& target = app.left_pans ? app.pan_delta : app.look_delta;
      // The move that crosses the threshold carries everything since the press,
      // so nothing is lost to it.
      if (before < DRAG_THRESHOLD_PX) {
        target[0] += e.x - app.press_pos[0];
        target[1] += e.y - app.press_pos[1];
      } else {
        target[0] += dx;
        target[1] += dy;
      }
    }
  }
  if (app.right_down && !app.right_captured) {
    app.orbit_delta[0] += dx;
    app.orbit_delta[1] += dy;
  }
  if (app.middle_down && !app.middle_captured) {
    app.pan_delta[0] += dx;
    app.pan_delta[1] += dy;
  }
}

void on_button(App& app, const MouseButtonEvent& e) {
  const bool captured = pointer_captured(app.sim);
  switch (e.button) {
    case MouseButton::Right:
      app.right_down = e.pressed;
      app.right_captured = e.pressed && captured;
      return;
    case MouseButton::Middle:
      app.middle_down = e.pressed;
      app.middle_captured = e.pressed && captured;
      return;
    case MouseButton::Other: return;
    case MouseButton::Left: break;
  }
  if (e.pressed) {
    app.left_down = true;
    app.left_pans = app.pressed_keys.contains(Key::ShiftLeft) || app.pressed_keys.contains(Key::ShiftRight);
    app.new_left_press = true;
    app.left_captured = captured;
    app.drag_distance = 0.0;
    app.press_pos = app.mouse;
    return;
  }
  app.left_down = false;
  if (app.drag_distance < DRAG_THRESHOLD_PX && !app.left_pans && !app.left_captured && !captured) {
    const Instant now = app.services.now();
    const bool double_click = is_double_click(app.last_click, now, app.mouse);
    // A double click is used up: a third click starts afresh.
    if (double_click) app.last_click.reset();
    else app.last_click = Click{now, app.mouse};
    app.pending_pick = PendingPick{app.press_pos, double_click};
  }
  app.left_captured = false;
}

void on_resized(App& app, const Resized& e) {
  // A minimised window reports zero; its surface keeps its size.
  if (!app.renderer || e.width == 0 || e.height == 0) return;
  render::Renderer& r = *app.renderer;
  r.surface_config.width = e.width;
  r.surface_config.height = e.height;
  r.configure_surface();
  render::resize_post_targets(r);
}

// The surface takes the window's size unless it has it already (a
// reconfiguration rebuilds every size-dependent target).
void fit_surface(App& app, const std::array<uint32_t, 2>& size) {
  if (!app.renderer) return;
  const render::Renderer& r = *app.renderer;
  if (r.surface_config.width != size[0] || r.surface_config.height != size[1]) on_resized(app, {size[0], size[1]});
}

void on_focus_lost(App& app) {
  app.pressed_keys.clear();
  app.new_left_press = false;
  app.drag_distance = 0.0;
  app.last_click.reset();
  app.look_delta = {};
  app.orbit_delta = {};
  app.pan_delta = {};
  app.wheel = 0.0;
  app.ctrl = false;
  app.left_down = app.right_down = app.middle_down = false;
  app.left_pans = false;
  app.left_captured = app.right_captured = app.middle_captured = false;
  app.pending_pick.reset();
}

void on_close(App& app, Shell& shell, const CloseRequested& close) {
  app.quit_signalled = close.signalled;
  // A display gone during the close's last touches of the window ends the
  // program with this close's save (platform/display_loss.h).
  if (!app.render_test_report) publish_closing_save(app.sim);
  // A screenshot asked for just before the close (F12, then the close a
  // moment later) is taken from one more frame while the window is still
  // there to draw it.
  if (app.sim.screenshot_requested && app.renderer && !app.render_test_report) handle_redraw(app, shell);
  // The window goes at once; what follows (saving, releasing the GPU) must
  // not leave it on the screen, frozen.
  shell.hide_window();
  if (!app.render_test_report) {
    platform::claim_the_end();  // or the quit watcher's end saves in its place, and this one waits
    (void)save_settings(app.sim);  // a failure reports itself
    // The writers are detached: the end of the process would stop them half-way.
    (void)finish_screenshot_writes(app, SCREENSHOT_WRITE_GRACE);
  } else if (!app.render_test_finished) {
    app.error = close.signalled ? RENDER_TEST_STOPPED : RENDER_TEST_CLOSED;
  }
  shell.exit();
}

// Looked at before a frame begins: a quit asked since the loop's last look
// is closed at once, and the frame is not drawn. On the software driver a
// frame is a second or more of drawing (the first one longest), which the
// end would otherwise wait for.
bool closed_for_quit(App& app, Shell& shell) {
  const std::optional<CloseRequested> close = shell.quit_asked();
  if (close) on_close(app, shell, *close);
  return close.has_value();
}

void on_idle(App& app, Shell& shell) {
  if (app.render_test_report) {
    if (!closed_for_quit(app, shell)) handle_redraw(app, shell);
    return;
  }
  if (app.window_shown) {
    if (app.renderer) shell.request_redraw();
    return;
  }
  if (!app.renderer) return;
  // A quit asked by now closes before the window is shown, too.
  if (closed_for_quit(app, shell)) return;
  // Frames come from here while the window is hidden. It is shown once one
  // has been presented (or at the latest 5 s after the renderer), and the
  // frame of the same tick is drawn into it at once: what was drawn into the
  // hidden window a window system drops, or on a busy machine shows only
  // after the showing (which is why the hidden window has its shown size).
  const bool show = !app.renderer_ready_at || app.renderer->frames_presented > 0 ||
                    app.services.now() - *app.renderer_ready_at >= SHOW_AT_THE_LATEST;
  if (show) {
    // The frame below is the first one seen: it is drawn at the size the
    // window is shown at, not the size it was created hidden at.
    if (const std::optional<std::array<uint32_t, 2>> size = shell.show_window()) fit_surface(app, *size);
    platform::startup_mark("window shown");
    shell.raise_window();
  }
  // A frame whose time began while the window was hidden does not count
  // toward the frame rate: the window counts as shown from the next.
  handle_redraw(app, shell);
  if (!show) return;
  app.window_shown = true;
  if (app.renderer) shell.request_redraw();
}

}  // namespace

App::App(Sim s, std::optional<platform::Path> report, AppServices svc)
    : sim(std::move(s)), render_test_report(std::move(report)), services(std::move(svc)) {
  last_frame = services.now();
  advanced_at = last_frame;
  fullscreen_applied = sim.settings.fullscreen;
  auto [tx, rx] = make_channel<ScreenshotWritten>();
  screenshot_sender = std::move(tx);
  screenshot_replies = std::move(rx);
}

UiInput take_ui_input(App& app) {
  // Released unseen: the frame never saw the button down.
  const bool released_unseen = app.new_left_press && !app.left_down;
  const std::array<double, 2> at = released_unseen ? app.press_pos : app.mouse;
  const UiInput in{static_cast<float>(at[0]), static_cast<float>(at[1]), static_cast<float>(app.wheel),
                   app.new_left_press, app.left_down || app.new_left_press};
  app.new_left_press = false;
  app.wheel = 0.0;
  return in;
}

bool text_focus(const Sim& sim) { return sim.search_text.has_value() || sim.workbench_open || sim.workspace_open; }

bool is_double_click(const std::optional<Click>& last_click, Instant now, std::array<double, 2> position) {
  if (!last_click) return false;
  const double seconds =
      now < last_click->at ? 0.0 : std::chrono::duration<double>(now - last_click->at).count();
  const double distance = length(position[0] - last_click->position[0], position[1] - last_click->position[1]);
  return seconds < DOUBLE_CLICK_S && distance < DOUBLE_CLICK_PX;
}

void dispatch_app_event(App& app, Shell& shell, const AppEvent& event) {
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, Resumed>) on_resumed(app, shell);
        else if constexpr (std::is_same_v<E, KeyEvent>) on_key(app, shell, e);
        else if constexpr (std::is_same_v<E, TextTyped>) on_text(app, e);
        else if constexpr (std::is_same_v<E, ModifiersChanged>) app.ctrl = e.ctrl;
        else if constexpr (std::is_same_v<E, PointerMoved>) on_pointer(app, e);
        else if constexpr (std::is_same_v<E, MouseButtonEvent>) on_button(app, e);
        else if constexpr (std::is_same_v<E, Wheel>)
          app.wheel += e.unit == Wheel::Unit::Lines ? e.amount : e.amount / WHEEL_PIXELS_PER_LINE;
        else if constexpr (std::is_same_v<E, Resized>) on_resized(app, e);
        else if constexpr (std::is_same_v<E, FocusGained>) {}
        else if constexpr (std::is_same_v<E, FocusLost>) on_focus_lost(app);
        else if constexpr (std::is_same_v<E, CloseRequested>) on_close(app, shell, e);
        else if constexpr (std::is_same_v<E, RedrawRequested>) {
          if (closed_for_quit(app, shell)) return;
          handle_redraw(app, shell);
          if (app.renderer) shell.request_redraw();
        } else if constexpr (std::is_same_v<E, IdleTick>) on_idle(app, shell);
      },
      event);
}

}  // namespace orvessa::app
