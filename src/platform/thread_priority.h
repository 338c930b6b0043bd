#pragma once
// Work the user does not watch as it happens, kept behind the frames: a
// thread that lowers its own scheduling priority runs on what the threads at
// the normal priority leave of the CPUs, and every thread it starts from then
// on (a GPU driver's, say) inherits the lower priority.
#include <system_error>

namespace orvessa::platform {

// Raises the calling thread's nice value by `steps` (1 to 19; the lowest
// priority at most). A thread may always lower its own priority; an error
// says why it could not.
std::error_code lower_this_thread_priority(int steps);

// The calling thread's nice value.
int this_thread_nice();

}  // namespace orvessa::platform
