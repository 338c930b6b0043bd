// A stand-in for the program in the tests of the quit watcher
// (tests/app/quit_deadline_test.cpp). It catches the quit signals with the
// program's own end, reads settings.cfg of $APPDATA/Orvessa as the start-up
// reads it, publishes what a close would save (fov 60.5; then fov 61 with the
// kept line "# probe" and the bookmark "First mark"; then that bookmark
// renamed "Probe mark"), and goes on as
//   quit_deadline_probe frame        the main thread is held inside a frame:
//       writes "inside a frame" to standard error and blocks without looking
//       at the quit flag, as the GPU driver holds it, for at most 20 s; then
//       writes "the frame ended" and ends with status 3.
//   quit_deadline_probe render-test  the same with the render test's end.
//   quit_deadline_probe slow-writer  as frame, while a save of the settings
//       writer's holds the save lock for 1.5 s from before "inside a frame",
//       as a slow disk holds it.
//   quit_deadline_probe stuck-writer  the same with a save that never ends.
//   quit_deadline_probe late-claim   the render test's end, whose watcher
//       waits once it has begun until the main thread, held in a frame till
//       then, comes to claim the end, and gives it half a second more; the
//       main thread then writes "the main thread wrote its report" and ends
//       with status 3.
//   quit_deadline_probe close        the main thread has begun a close's
//       end: claims it, writes "closing", and waits for the quit signal (at
//       most 20 s; a close may wait for pictures still being written), then
//       saves the settings with fov 62 through the settings writer, gives
//       the watcher four times its grace to do wrong, writes "ended by the
//       main thread" and ends with status 0.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string_view>
#include <thread>

#include "app/entry.h"
#include "base/log.h"
#include "platform/process.h"
#include "platform/quit_signal.h"
#include "settings/settings_store.h"

namespace {

using namespace orvessa;
using namespace std::chrono_literals;

// What save_settings takes: the simulation's fields it reads.
struct State {
  Settings settings;
  SharedList<Bookmark> bookmarks;
  double autosave_countdown = 0.0;
  SettingsSaves settings_saves;
  StatusMessage status;
};

constexpr auto HELD_AT_MOST = 20s;

// A save of the writer's that the disk holds up for `held`: started once it
// holds the save lock.
void hold_save_lock(std::chrono::milliseconds held) {
  const auto holding = std::make_shared<std::atomic<bool>>(false);
  std::thread([holding, held] {
    std::lock_guard lock(settings_save_lock());
    *holding = true;
    std::this_thread::sleep_for(held);
  }).detach();
  while (!*holding) std::this_thread::sleep_for(1ms);
}

std::atomic<bool> WATCHER_BEGAN{false};
std::atomic<bool> MAIN_CLAIMS{false};

// The render test's end, begun while the main thread still runs.
platform::QuitDeadlineEnd end_met_by_a_late_claim() {
  platform::QuitDeadlineEnd end = app::quit_deadline_end(true);
  end.act = [act = std::move(end.act)] {
    WATCHER_BEGAN = true;
    const auto until = std::chrono::steady_clock::now() + HELD_AT_MOST;
    while (!MAIN_CLAIMS && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(500ms);
    return act();
  };
  return end;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc == 2 ? argv[1] : "";
  const bool render_test = mode == "render-test" || mode == "late-claim";
  if (!render_test && mode != "frame" && mode != "close" && mode != "slow-writer" && mode != "stuck-writer") {
    std::fputs("usage: quit_deadline_probe frame|render-test|close|slow-writer|stuck-writer|late-claim\n", stderr);
    return 2;
  }
  log::configure_from_environment();
  platform::catch_quit_signals(mode == "late-claim" ? end_met_by_a_late_claim() : app::quit_deadline_end(render_test));

  State state;
  SettingsFile read = load_settings();
  state.settings = std::move(read.settings);
  state.bookmarks = std::move(read.bookmarks);
  state.settings.fov = 60.5;
  publish_closing_save(state);
  // Changed after a first publish, in place as the menu's sliders and the
  // bookmark command change them; last a bookmark alone.
  state.settings.fov = 61.0;
  state.settings.kept_lines.push_back("# probe");
  state.bookmarks.push_back(Bookmark{"First mark", {}, {0.0, 0.0, 0.0, 1.0}, 0.0});
  publish_closing_save(state);
  state.bookmarks.edit().back().name = "Probe mark";
  publish_closing_save(state);

  const auto until = std::chrono::steady_clock::now() + HELD_AT_MOST;
  if (mode == "slow-writer") hold_save_lock(1500ms);
  if (mode == "stuck-writer") hold_save_lock(2 * HELD_AT_MOST);
  if (mode == "late-claim") {
    std::fputs("inside a frame\n", stderr);
    while (!WATCHER_BEGAN && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    MAIN_CLAIMS = true;
    platform::claim_the_end();
    std::fputs("the main thread wrote its report\n", stderr);
    return 3;
  }
  if (mode != "close") {
    std::fputs("inside a frame\n", stderr);
    while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
    std::fputs("the frame ended\n", stderr);
    return 3;
  }
  state.settings.fov = 62.0;
  platform::claim_the_end();
  std::fputs("closing\n", stderr);
  while (!platform::quit_signalled() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
  if (!save_settings(state)) std::fputs("the close's save failed\n", stderr);
  std::this_thread::sleep_for(4 * platform::QUIT_GRACE);
  std::fputs("ended by the main thread\n", stderr);
  platform::end_process_now(0);
}
