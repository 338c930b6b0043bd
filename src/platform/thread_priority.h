#pragma once
// The scheduling priority of the program's threads. The thread that draws and
// presents the frames, and the GPU driver's threads that it made, keep the
// normal priority; workers whose results the user sees later than the next
// frame, or can do without meanwhile (the shader warm-up, the Milky Way's
// full sky, star streaming, planet-map decoding), run below it, so that on a
// machine whose every core is busy the frames get the CPU first. A thread's
// priority passes to the threads it starts afterwards, the threads the GPU
// driver starts for a device made on it included.
#include <functional>

namespace orvessa::platform {

// The nice value of background work. Not the lowest: on a machine where
// other programs keep every core busy the background work still gets a
// share, so the frames that wait for it (Earth waits for the warm-up) come.
inline constexpr int BACKGROUND_NICE = 10;

// Lowers the calling thread to BACKGROUND_NICE; a thread already at that
// priority or lower keeps its own. Lowering needs no privilege and cannot be
// undone by the thread without one. A refusal (a system without per-thread
// priorities) leaves the thread at the priority it has: the work is done all
// the same.
void enter_background_priority();

// Runs `work` on a thread of its own at the background priority, with the
// threads it starts, and waits for it: the calling thread keeps its own
// priority for what it does next. Where no thread can be started, `work`
// runs on the calling thread at its priority.
void run_in_background(const std::function<void()>& work);

// The calling thread's nice value (-20 highest .. 19 lowest).
int this_thread_nice();

}  // namespace orvessa::platform
