#pragma once
// The window and event-loop shell on SDL: one X11 window, the event loop in
// polling mode, and the translation of SDL's events for the event handler.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/app.h"
#include "app/key_text_watch.h"
#include "app/sdl_events.h"
#include "base/result.h"
#include "platform/display_loss.h"

struct SDL_Window;

namespace orvessa::app {

class SdlShell final : public Shell {
 public:
  // Names the program for the window system ("Orvessa" as its window class
  // and application name) and starts SDL's video on the main thread. Fails
  // with SDL's own text when there is no display to open.
  static Result<std::unique_ptr<SdlShell>> create();
  ~SdlShell() override;
  SdlShell(const SdlShell&) = delete;
  SdlShell& operator=(const SdlShell&) = delete;

  // Delivers the first resume (after the close of a termination signal that
  // came during the start-up's preparation, which the resume then does not
  // follow), then passes until the handler ends the loop.
  void run(App& app);
  // One pass of the loop: a termination signal's close, all pending events,
  // a requested redraw and the idle tick. A redraw is delivered only to a shown window, as window systems
  // paint only what is on screen: a hidden window (before its first frame,
  // and always in the render test) takes its frames from the idle tick
  // alone, so every pass draws one frame. Resizes are the X server's own
  // reports of the window's size, not SDL's record of it (native_window.h).
  // A key press that SDL read too late to find its character types the text
  // that the key-text watch saw (key_text_watch.h).
  void pass(App& app);
  bool exit_requested() const { return exit_requested_; }
  // The texts the key-text watch keeps for presses SDL may not type.
  size_t key_texts_kept() { return key_text_ ? key_text_->kept() : 0; }

  Result<render::WindowHandle> create_window(const WindowAttributes& attributes) override;
  // The size as the X server has it once the window is placed, also taken as
  // the size the handler has heard of, so that the X server's report of it
  // that follows is no change. The server's answers to the showing (the
  // exposure, the focus) are taken in before it returns.
  std::optional<std::array<uint32_t, 2>> show_window() override;
  void hide_window() override;
  void raise_window() override;
  void request_redraw() override { redraw_requested_ = true; }
  void set_fullscreen(bool on) override;
  Result<std::string> clipboard_text() override;
  Status set_clipboard_text(std::string_view text) override;
  float scale_factor() override;
  void exit() override { exit_requested_ = true; }
  // A termination signal, or a close of the window or a quit waiting in
  // SDL's queue; the events stay there for the loop.
  std::optional<CloseRequested> quit_asked() override;

 private:
  SdlShell() = default;
  void dispatch(App& app, const AppEvent& event);
  bool window_shown() const;
  // For a window no window manager places; the callers have asked the X server.
  void place_without_window_manager(SDL_Window* window);
  // Where the window is shown: its display's whole screen when fullscreen,
  // else its windowed place; none when the display is unknown.
  std::optional<SDL_Rect> shown_rect(SDL_Window* window) const;
  // Follows SDL's reports of each X key press (key_text_watch.h).
  void follow_key_press(App& app, const SDL_Event& event);
  void type_lost_text(App& app);
  // A termination signal that the handler has not heard of yet comes to it
  // as a close of the window.
  void take_quit_signal(App& app);

  // First made, last gone: SDL's connection and the window live inside it.
  std::unique_ptr<platform::DisplayLossGuard> display_loss_;
  // The renderer owns the window; the shell only looks at it.
  std::weak_ptr<SDL_Window> window_;
  uint64_t x_window_ = 0;
  std::array<uint32_t, 2> reported_size_{};  // the client-area size the handler last heard of
  SDL_Rect windowed_{};                      // where the window goes back to when fullscreen ends
  // Fullscreen as asked. Without a window manager SDL is not told (its flag
  // stays clear) and the shell covers the screen itself.
  bool fullscreen_ = false;
  SdlTranslation translation_;
  std::unique_ptr<KeyTextWatch> key_text_;  // absent when the watch could not start
  std::optional<KeyStroke> untyped_press_;   // the last X key press, while SDL has reported no key or text for it
  bool redraw_requested_ = false;
  bool exit_requested_ = false;
  bool quit_signal_taken_ = false;  // the handler has had the signal's close
};

}  // namespace orvessa::app
