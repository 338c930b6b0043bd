#pragma once
#include <string>
#include <vector>

#include "app/run.h"

namespace orvessa::app {

// The whole program: chooses the mode, sets up logging and the crash handler,
// runs, and turns a start-up failure into a message, a crash log and exit 1.
int main_entry(const std::vector<std::string>& args);

// "Orvessa failed to start: {}" with the advice that goes with the failure
// (the GPU requirement, how to get a display, or none), ending in one line feed.
std::string fatal_start_message(const StartFailure& failure);

}  // namespace orvessa::app
