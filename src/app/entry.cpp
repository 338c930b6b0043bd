#include "app/entry.h"

#include <cstdio>

#include <fmt/format.h>

#include "app/command_line.h"
#include "app/render_test.h"
#include "app/renderer_setup.h"
#include "app/run.h"
#include "app/self_test.h"
#include "base/log.h"
#include "platform/crash_log.h"
#include "platform/display_loss.h"
#include "platform/helper_process.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/quit_signal.h"
#include "render/shader_warmup.h"
#include "render/shader_warmup_helper.h"
#include "render/sky_worker.h"
#include "settings/settings_store.h"

namespace orvessa::app {

std::string fatal_start_message(const StartFailure& failure) {
  const std::string first = fmt::format("Orvessa failed to start: {}\n", failure.error);
  switch (failure.advice) {
    case StartAdvice::Gpu:
      return first +
             "\nA GPU with Vulkan (Linux/Windows) or DirectX 12 (Windows) support and up-to-date drivers is "
             "required.\n";
    case StartAdvice::Display:
      return first + "\nStart it with scripts/run.sh, which starts a virtual display (Xvfb) when DISPLAY is not set.\n";
    case StartAdvice::None: break;
  }
  return first;
}

void report_start_failure(const StartFailure& failure) {
  const std::string message = fatal_start_message(failure);
  std::fputs(message.c_str(), stderr);
  std::fputs("\n", stderr);
  platform::write_error_log(message);
}

platform::QuitDeadlineEnd quit_deadline_end(bool render_test) {
  if (render_test) return {1, [] {
                             // The same end serves a display that went away (platform/display_loss.h).
                             report_start_failure({platform::display_found_gone() ? RENDER_TEST_DISPLAY_LOST
                                                                                 : RENDER_TEST_STOPPED,
                                                   StartAdvice::None});
                             return 1;
                           }};
  return {1, [] {
            const Status saved = save_closing_snapshot();
            if (saved) return 0;
            log_settings_save_failure(saved.error());
            // Refused on purpose: the file that failed to load is kept for
            // repair, as the start-up said.
            if (saved.error() == SETTINGS_LOAD_FAILED_TEXT) return 0;
            platform::write_error_log(
                fmt::format("Orvessa ended on a termination signal without saving its settings: {}\n", saved.error()));
            return 1;
          }};
}

int main_entry(const std::vector<std::string>& args) {
  // A helper that this program started for its shader warm-up does only that.
  if (const std::optional<int> helper = render::serve_shader_warmup()) return *helper;
  // Read the executable's path before anything can rename it.
  (void)platform::executable_path();
  // The shader warm-up's helpers (above) run this image, not whatever file
  // holds its path by the time they start.
  render::offer_warmup_helper(platform::running_image());
  platform::ignore_file_size_signal();
  platform::keep_freed_memory();

  const CommandLine cl = parse_command_line(args);
  if (cl.self_test) return run_self_test(cl.report, cl.require_data);
  platform::catch_quit_signals(quit_deadline_end(cl.render_test));

  log::configure_from_environment();
  platform::install_panic_hook();

  std::optional<std::string> render_test_report;
  if (cl.render_test) {
    if (!cl.report) {
      std::fputs("--render-test requires --report <path>\n", stderr);
      return 1;
    }
    render_test_report = cl.report;
  }

  const std::optional<StartFailure> failure = run(render_test_report);
  int status = 0;
  if (failure) {
    platform::claim_the_end();
    report_start_failure(*failure);
    status = 1;
  }
  // A shader warm-up worker still inside the driver's compiler (a set-up that
  // failed after starting it), a sky worker whose release outlasted its wait,
  // or a set-up let go by a quit, is not waited for: the process ends around
  // it, without the libraries' exit handlers running under it.
  if (renderer_setup_let_go() || !render::warmup_workers_ended(render::WARMUP_END_GRACE) ||
      !render::sky_workers_ended(render::WARMUP_END_GRACE))
    platform::end_process_now(status);
  return status;
}

}  // namespace orvessa::app
