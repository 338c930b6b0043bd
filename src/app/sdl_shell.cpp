#include "app/sdl_shell.h"

#include <SDL.h>

#include "app/native_window.h"
#include "platform/display_loss.h"
#include "platform/quit_signal.h"

namespace orvessa::app {

namespace {

std::string sdl_error() {
  const char* e = SDL_GetError();
  return e && *e ? std::string(e) : std::string("unknown error");
}

// SDL surface over the caller's pixels; the pixels must outlive it.
SDL_Surface* icon_surface(const WindowAttributes& a) {
  if (a.icon_size == 0 || a.icon_rgba.size() != size_t{a.icon_size} * a.icon_size * 4) return nullptr;
  return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(a.icon_rgba.data()), static_cast<int>(a.icon_size),
                                            static_cast<int>(a.icon_size), 32, static_cast<int>(a.icon_size) * 4,
                                            SDL_PIXELFORMAT_RGBA32);
}

}  // namespace

Result<std::unique_ptr<SdlShell>> SdlShell::create() {
  // The GPU layer draws into X11 windows only.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  SDL_SetHint(SDL_HINT_APP_NAME, "Orvessa");
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", "Orvessa", 1);
  // Closing the window is the handler's decision, not SDL's.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Termination signals are the program's own (platform/quit_signal.h).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Before SDL's connection exists: a display gone from here on is a close.
  auto display_loss = std::make_unique<platform::DisplayLossGuard>();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(sdl_error());
  // The X server's own events, for the window's real size.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  std::unique_ptr<SdlShell> shell(new SdlShell());
  shell->display_loss_ = std::move(display_loss);
  return shell;
}

SdlShell::~SdlShell() {
  key_text_.reset();
  platform::DisplayLossGuard::watch_connection(-1);  // SDL closes it
  SDL_Quit();
}

void SdlShell::dispatch(App& app, const AppEvent& event) {
  if (!exit_requested_) dispatch_app_event(app, *this, event);
}

void SdlShell::run(App& app) {
  take_quit_signal(app);
  dispatch(app, Resumed{});
  while (!exit_requested_) pass(app);
}

void SdlShell::take_quit_signal(App& app) {
  if (quit_signal_taken_ || !platform::quit_signalled()) return;
  quit_signal_taken_ = true;
  dispatch(app, CloseRequested{true});
}

std::optional<CloseRequested> SdlShell::quit_asked() {
  if (platform::quit_signalled()) return CloseRequested{true};
  SDL_PumpEvents();
  std::array<SDL_Event, 64> peeked;
  if (SDL_PeepEvents(peeked.data(), 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return CloseRequested{};
  const int n = SDL_PeepEvents(peeked.data(), static_cast<int>(peeked.size()), SDL_PEEKEVENT, SDL_WINDOWEVENT,
                               SDL_WINDOWEVENT);
  for (int i = 0; i < n; ++i) {
    if (peeked[static_cast<size_t>(i)].window.event == SDL_WINDOWEVENT_CLOSE) return CloseRequested{};
  }
  return std::nullopt;
}

void SdlShell::pass(App& app) {
  take_quit_signal(app);
  std::vector<AppEvent> events;
  SDL_Event e;
  while (!exit_requested_ && SDL_PollEvent(&e)) {
    follow_key_press(app, e);
    if (const std::optional<std::array<uint32_t, 2>> size = configured_size(e, x_window_)) {
      // Moves report the size too; only a change is a resize.
      if (*size != reported_size_) {
        reported_size_ = *size;
        dispatch(app, Resized{(*size)[0], (*size)[1]});
      }
      continue;
    }
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) translation_.pixel_ratio = scale_factor();
    events.clear();
    translate_sdl_event(e, translation_, events);
    for (const AppEvent& event : events) {
      if (std::holds_alternative<RedrawRequested>(event)) redraw_requested_ = true;  // one per pass
      else dispatch(app, event);
    }
  }
  type_lost_text(app);
  // A hidden window's request waits until it is shown.
  if (redraw_requested_ && !exit_requested_ && window_shown()) {
    redraw_requested_ = false;
    dispatch(app, RedrawRequested{});
  }
  dispatch(app, IdleTick{});
}

// SDL reports an X key press first as an X event, then, in the same read of
// the X server, as a key and its text when it knows them. A press without
// either lost its character on the way.
void SdlShell::follow_key_press(App& app, const SDL_Event& e) {
  if (is_x_event(e)) {
    type_lost_text(app);
    untyped_press_ = x_key_press(e);
  } else if ((e.type == SDL_KEYDOWN || e.type == SDL_TEXTINPUT) && untyped_press_) {
    if (key_text_) key_text_->passed(*untyped_press_);
    untyped_press_.reset();
  }
}

void SdlShell::type_lost_text(App& app) {
  if (!untyped_press_) return;
  const KeyStroke press = *untyped_press_;
  untyped_press_.reset();
  if (!key_text_) return;
  if (std::optional<std::string> text = key_text_->take(press)) dispatch(app, TextTyped{std::move(*text)});
}

bool SdlShell::window_shown() const {
  const std::shared_ptr<SDL_Window> w = window_.lock();
  return w && (SDL_GetWindowFlags(w.get()) & SDL_WINDOW_SHOWN) != 0;
}

Result<render::WindowHandle> SdlShell::create_window(const WindowAttributes& a) {
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
  if (a.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  fullscreen_ = a.fullscreen;
  SDL_Window* raw = SDL_CreateWindow(a.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                     static_cast<int>(a.width), static_cast<int>(a.height), flags);
  if (!raw) return fail(sdl_error());
  // The window that the program destroys itself was not destroyed by
  // another. It stays watched: should another have destroyed it first (a
  // renderer set-up that failed for it lets it go at once), our destruction
  // fails for want of the window, which says so.
  auto closing = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<SDL_Window> window(raw, [closing](SDL_Window* w) {
    closing->store(true);
    SDL_DestroyWindow(w);
  });
  paint_background_black(raw);
  SDL_SetWindowMinimumSize(raw, static_cast<int>(a.min_width), static_cast<int>(a.min_height));
  // One icon serves the window and the task bar on X11.
  if (SDL_Surface* icon = icon_surface(a)) {
    SDL_SetWindowIcon(raw, icon);
    SDL_FreeSurface(icon);
  }
  window_ = window;
  key_text_ = KeyTextWatch::start(raw, closing);
  translation_.pixel_ratio = scale_factor();
  windowed_ = window_rect(raw).value_or(SDL_Rect{0, 0, static_cast<int>(a.width), static_cast<int>(a.height)});
  // Hidden, the window already takes the size it is shown at. Its first
  // frame is drawn while it is hidden, through the surface's own X
  // connection, and on a busy machine the X server took that frame in after
  // the showing: drawn at the size of creation (1600 x 900), it showed in a
  // corner of the full screen, the rest black, until the next frame, seconds
  // later.
  if (fullscreen_) {
    if (const std::optional<SDL_Rect> rect = shown_rect(raw)) place_window(raw, *rect);
  }
  Result<render::WindowHandle> handle = native_window(std::move(window));
  if (handle.ok()) {
    x_window_ = handle->xlib.window;
    platform::DisplayLossGuard::watch_window(x_window_);
    if (const std::optional<int> connection = display_connection(raw))
      platform::DisplayLossGuard::watch_connection(*connection);
    reported_size_ = {handle->width, handle->height};
  }
  return handle;
}

std::optional<std::array<uint32_t, 2>> SdlShell::show_window() {
  std::shared_ptr<SDL_Window> w = window_.lock();
  if (!w) return std::nullopt;
  // SDL shows a fullscreen window by asking the window manager for it, then
  // waits at least 100 ms, in round trips to the X server, for an answer.
  // Without a window manager none comes and the shell places the window
  // itself, so SDL is not asked: while the window is hidden, clearing its
  // flag only changes SDL's record.
  const bool managed = window_manager_runs(w.get());
  if (!managed) SDL_SetWindowFullscreen(w.get(), 0);
  SDL_ShowWindow(w.get());
  if (!managed) place_without_window_manager(w.get());
  // SDL answers the map and the focus that showing brings with round trips
  // to the X server (two for the focus alone), hundreds of ms on a loaded
  // machine whose server is also reading our frames. Taken here they come
  // before the first frame the window shows, not between it and the next;
  // the SDL events they make wait in SDL's queue for the next pass.
  SDL_PumpEvents();
  // SDL waits for the window to be mapped, and a window manager sizes a
  // fullscreen window before it maps it; without one the window was just
  // placed. Either way the X server already has the size the first frame
  // shown must be drawn at, while its ConfigureNotify is still queued.
  const std::optional<SDL_Rect> rect = window_rect(w.get());
  if (!rect || rect->w <= 0 || rect->h <= 0) return std::nullopt;
  reported_size_ = {static_cast<uint32_t>(rect->w), static_cast<uint32_t>(rect->h)};
  return reported_size_;
}

// A window manager gives a fullscreen window the screen and a windowed one
// its size back. Without one nobody does and the window would keep its
// size: do what the window manager would have done.
void SdlShell::place_without_window_manager(SDL_Window* window) {
  if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN)) return;
  if (const std::optional<SDL_Rect> target = shown_rect(window)) place_window(window, *target);
}

std::optional<SDL_Rect> SdlShell::shown_rect(SDL_Window* window) const {
  if (!fullscreen_) return windowed_;
  SDL_Rect bounds;
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return std::nullopt;
  return bounds;
}

void SdlShell::hide_window() {
  if (const std::shared_ptr<SDL_Window> w = window_.lock()) SDL_HideWindow(w.get());
}

void SdlShell::raise_window() {
  std::shared_ptr<SDL_Window> w = window_.lock();
  if (!w) return;
  const Uint32 flags = SDL_GetWindowFlags(w.get());
  if ((flags & SDL_WINDOW_SHOWN) && !(flags & SDL_WINDOW_MINIMIZED) && !(flags & SDL_WINDOW_INPUT_FOCUS))
    SDL_RaiseWindow(w.get());
}

void SdlShell::set_fullscreen(bool on) {
  std::shared_ptr<SDL_Window> w = window_.lock();
  if (!w) return;
  const bool windowed = !fullscreen_ && (SDL_GetWindowFlags(w.get()) & SDL_WINDOW_FULLSCREEN) == 0;
  if (on && windowed && (SDL_GetWindowFlags(w.get()) & SDL_WINDOW_SHOWN)) {
    if (const std::optional<SDL_Rect> rect = window_rect(w.get())) windowed_ = *rect;
  }
  fullscreen_ = on;
  const bool managed = window_manager_runs(w.get());
  SDL_SetWindowFullscreen(w.get(), on && managed ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!managed) place_without_window_manager(w.get());
}

Result<std::string> SdlShell::clipboard_text() {
  if (!SDL_HasClipboardText()) return fail("the clipboard holds no text");
  SDL_ClearError();  // so that an error seen below is this read's own
  char* text = SDL_GetClipboardText();
  if (!text) return fail(sdl_error());
  std::string copy(text);
  SDL_free(text);
  // SDL gives "" both for no text and for a failed read; only the latter sets an error.
  if (copy.empty()) return fail(*SDL_GetError() ? sdl_error() : std::string("the clipboard holds no text"));
  return copy;
}

Status SdlShell::set_clipboard_text(std::string_view text) {
  if (SDL_SetClipboardText(std::string(text).c_str()) != 0) return fail(sdl_error());
  return {};
}

float SdlShell::scale_factor() {
  std::shared_ptr<SDL_Window> w = window_.lock();
  if (!w) return 1.0f;
  int points_w = 0, points_h = 0, pixels_w = 0, pixels_h = 0;
  SDL_GetWindowSize(w.get(), &points_w, &points_h);
  SDL_GetWindowSizeInPixels(w.get(), &pixels_w, &pixels_h);
  if (points_w <= 0 || pixels_w <= 0) return 1.0f;
  return static_cast<float>(pixels_w) / static_cast<float>(points_w);
}

}  // namespace orvessa::app
