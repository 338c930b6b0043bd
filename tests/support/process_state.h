#pragma once
// The state that a test can change for the whole process and must put back:
// the environment, the working folder, the file-creation mask, the resource
// limits, the signal dispositions, the main thread's signal mask, priority
// and processors, the locale, the terminate handler, the log filter and the
// program's shared slots. The test executables' main compares it around
// every test, so a test that leaves any of it changed fails itself, in any
// order and also when it runs alone in its process.
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace orvessa::test {

// Each part by name ("environment HOME", "umask", "slot DATA_PACK"), its
// value as text. Read on the thread that runs the tests.
using ProcessState = std::map<std::string, std::string>;
ProcessState process_state();

// One "{part}: was {value}, now {value}" line for each part that differs
// between two readings; empty when nothing changed.
std::string state_changes(const ProcessState& before, const ProcessState& after);

// The processes that this process started and that have not ended (ended
// ones not yet waited for are left out).
std::vector<pid_t> living_children();

}  // namespace orvessa::test
