#pragma once
// Fork-join help for short computations that run often on the main thread
// (a search on every keystroke). Starting threads for each call costs little
// on an idle machine, but on a busy one every started thread must be
// scheduled before the call can return. Here the helpers are started once
// and kept; the calling thread works through the tasks itself and waits only
// for tasks a helper has already taken, so a call never waits for a helper
// that has not come round.
#include <cstddef>
#include <functional>

namespace orvessa {

// Calls task(i) once for every i in [0, count) and returns when all have
// finished. Tasks run on the calling thread and on up to hardware_threads() - 1
// helpers, which are started on the first call and never stopped. One call
// uses the helpers at a time; a call made while another holds them (from
// another thread, or from inside a task) runs all its tasks on its own thread.
// The tasks may use anything the caller owns.
void run_pooled_tasks(size_t count, const std::function<void(size_t task)>& task);

}  // namespace orvessa
