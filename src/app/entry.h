#pragma once
#include <string>
#include <vector>

namespace orvessa::app {

// The whole program: chooses the mode, sets up logging and the crash handler,
// runs, and turns a start-up failure into a message, a crash log and exit 1.
int main_entry(const std::vector<std::string>& args);

// "Orvessa failed to start: {}" with the GPU requirement, ending in one line feed.
std::string fatal_start_message(const std::string& error);

}  // namespace orvessa::app
