#pragma once
#include <string>
#include <vector>

#include "app/run.h"
#include "platform/quit_signal.h"

namespace orvessa::app {

// The whole program: chooses the mode, sets up logging and the crash handler,
// runs, and turns a start-up failure into a message, a crash log and exit 1.
int main_entry(const std::vector<std::string>& args);

// "Orvessa failed to start: {}" with the advice that goes with the failure
// (the GPU requirement, how to get a display, or none), ending in one line feed.
std::string fatal_start_message(const StartFailure& failure);

// The failure's message and an empty line on standard error, and the message
// in the error log.
void report_start_failure(const StartFailure& failure);

// How the quit watcher ends the program when the main thread is held up
// (platform/quit_signal.h): in normal mode with the settings that a close
// would save (the closing save of settings_writer.h) and status 0, or, when
// they could not be saved, the reason in the error log and status 1; in
// render-test mode with the stopped test's message and status 1.
platform::QuitDeadlineEnd quit_deadline_end(bool render_test);

}  // namespace orvessa::app
