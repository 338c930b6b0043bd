#pragma once
// The application: the one simulation state, the renderer once the window
// exists, and the input gathered between frames; and the window shell as the
// event handling sees it. Everything here lives on the main thread.
//
// Sections: the shell interface; the services the program takes from the
// platform (replaced in tests); App; the event handler.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_event.h"
#include "app/keys.h"
#include "app/view_pose.h"
#include "base/channel.h"
#include "base/clipboard_bridge.h"
#include "base/result.h"
#include "platform/paths.h"
#include "render/renderer.h"
#include "sim/frame_update.h"
#include "sim/sim.h"

namespace orvessa::app {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

// ---- The shell ---------------------------------------------------------------------

// The window as it is created. Sizes are logical pixels.
struct WindowAttributes {
  std::string title;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t min_width = 0;
  uint32_t min_height = 0;
  bool fullscreen = false;           // borderless, on the monitor it opens on
  std::vector<uint8_t> icon_rgba;    // icon_size x icon_size RGBA, rows from the top; empty: no icon
  uint32_t icon_size = 0;
};

// The window and event-loop shell: the loop that delivers events, the one
// window it opens and the clipboard. The window is created hidden.
class Shell : public Clipboard {
 public:
  virtual ~Shell() = default;
  // Opens the window; its handle keeps it alive (the renderer holds it).
  virtual Result<render::WindowHandle> create_window(const WindowAttributes& attributes) = 0;
  // Shows the window and returns its client-area size (physical pixels) as
  // the window system has it now that it is shown; empty when that cannot be
  // read. A window shown fullscreen can have its screen's size at once, long
  // before the resize event that reports it arrives.
  virtual std::optional<std::array<uint32_t, 2>> show_window() = 0;
  // Takes the window off the screen at once; it still exists until the
  // renderer that holds it is released.
  virtual void hide_window() = 0;
  // Brings the window to the front when it is visible, not minimised and not
  // already the focused window.
  virtual void raise_window() = 0;
  virtual void request_redraw() = 0;
  virtual void set_fullscreen(bool on) = 0;
  // Physical pixels per logical pixel of the window.
  virtual float scale_factor() = 0;
  // Ends the loop after the event being handled.
  virtual void exit() = 0;
  // Whether the program has been asked to end (a termination signal, a close
  // of the window) while the handler is busy with something long, such as
  // the renderer's set-up, or is about to begin a frame: the close to handle
  // (empty when none was asked). Handles no event: the loop still delivers
  // them all, the close among them.
  virtual std::optional<CloseRequested> quit_asked() = 0;
};

// ---- Platform services ---------------------------------------------------------------

// What the application takes from the platform and the GPU, gathered so a test
// can step the clock or hand in an offscreen renderer.
struct AppServices {
  std::function<Result<render::Renderer>(render::WindowHandle)> make_renderer = render::Renderer::create;
  std::function<Instant()> now = [] { return Clock::now(); };
  std::function<void(Clock::duration)> sleep;  // the frame-rate limit's pause; empty: the thread sleeps
  std::function<void()> relaunch;              // empty: platform::relaunch, which does not return
  UiLayer ui = {};                             // the interface pass; run() hands in ui_layer()
};

// ---- App ---------------------------------------------------------------------------

struct Click {
  Instant at;
  std::array<double, 2> position{};  // where the button went up
};

// A left click waiting for the next frame to become a pick.
struct PendingPick {
  std::array<double, 2> position{};  // where the button went down
  bool double_click = false;
};

// What a screenshot writer thread reports once its file is written or has failed.
struct ScreenshotWritten {
  platform::Path path;
  bool video_frame = false;
  std::optional<std::string> error;  // absent: the file is in place
  uint64_t video_session = 0;        // the playback a video frame belongs to
  uint32_t video_frame_number = 0;   // from 1
  bool removed = false;              // written, then removed: an earlier video frame failed
};

struct App {
  App(Sim sim, std::optional<platform::Path> render_test_report, AppServices services = {});
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Sim sim;
  std::optional<render::Renderer> renderer;  // it holds the window
  std::optional<std::string> error;          // the failure that ended the loop
  bool quit_signalled = false;               // a termination signal ended the loop
  std::optional<platform::Path> render_test_report;  // present: render-test mode
  Instant last_frame;
  // Where the simulation's clock stands: the start of the last frame that
  // advanced it, or when the App was built (just after the start-up read the
  // date from the wall clock).
  Instant advanced_at;
  std::optional<Click> last_click;
  std::optional<Instant> renderer_ready_at;
  std::optional<PendingPick> pending_pick;

  // Input gathered between frames. Positions are physical pixels.
  KeySet pressed_keys;  // held while no text panel has the keyboard
  std::array<double, 2> mouse{};
  double drag_distance = 0.0;  // path length since the left button went down
  std::array<double, 2> press_pos{};
  std::array<double, 2> look_delta{};   // left drag
  std::array<double, 2> orbit_delta{};  // right drag
  std::array<double, 2> pan_delta{};    // middle drag or Shift + left drag
  double wheel = 0.0;                   // lines
  bool ctrl = false;
  bool left_down = false;
  bool right_down = false;
  bool middle_down = false;
  bool left_pans = false;  // Shift was held when the left button went down
  // The press belongs to the interface: it neither moves the camera nor picks.
  bool left_captured = false;
  bool right_captured = false;
  bool middle_captured = false;
  bool new_left_press = false;  // the interface's click edge, handed on once

  // The view after the last frame's update, and since when it has not moved.
  std::optional<ViewPose> view;
  Instant still_since;

  bool fullscreen_applied = false;
  bool window_shown = false;
  bool sky_complete_logged = false;
  bool render_test_finished = false;  // the read-back was judged

  AppServices services;
  // Screenshot writers answer here; the redraw driver polls it.
  Sender<ScreenshotWritten> screenshot_sender;
  Receiver<ScreenshotWritten> screenshot_replies;
  uint32_t screenshot_writers = 0;  // writers started and not yet answered
};

// ---- The event handler ---------------------------------------------------------------

// The loop's handler: called once per event on the main thread.
void dispatch_app_event(App& app, Shell& shell, const AppEvent& event);

// A release at `position` completes a double click: the last click was less
// than 0.4 s ago and less than 8 px away.
bool is_double_click(const std::optional<Click>& last_click, Instant now, std::array<double, 2> position);

// The pointer for this frame's interface pass, taken once per frame: the
// click edge and the wheel are handed on and cleared. A press released before
// the frame came still reaches the interface as a press held at the place it
// went down, so that a quick click acts on every widget as a held one does.
UiInput take_ui_input(App& app);

// A search window, the science workbench or the spectroscopy workspace is
// open: the keyboard belongs to that panel.
bool text_focus(const Sim& sim);

}  // namespace orvessa::app
