/*
 * Keeps one atomic end time, which the frame side only moves later and waiting workers read again
 * after each sleep. Relaxed order is enough, as no other data is published through it.
 */
#include "platform/give_way.h"

#include <algorithm>
#include <thread>

namespace orvessa::platform {

void GiveWay::hold_from(Clock::time_point now) {
  const Clock::rep until = (now + hold_).time_since_epoch().count();
  // Frames come in order on one thread, but keep the later end if two report.
  Clock::rep seen = held_until_.load(std::memory_order_relaxed);
  while (seen < until && !held_until_.compare_exchange_weak(seen, until, std::memory_order_relaxed)) {
  }
}

GiveWay::Clock::time_point GiveWay::start_at(Clock::time_point ready) const {
  const Clock::time_point held_until{Clock::duration(held_until_.load(std::memory_order_relaxed))};
  // With `ready` at 0 ms and a longest wait of 1000, a hold ending at 500 gives 500, one at 1500
  // gives 1000, and one already over gives 0.
  return std::clamp(held_until, ready, ready + longest_wait_);
}

void GiveWay::wait_turn() const {
  // Taken once, so that renewed holds cannot push the limit further away.
  const Clock::time_point ready = Clock::now();
  for (;;) {
    const Clock::time_point start = start_at(ready);
    if (Clock::now() >= start) return;
    std::this_thread::sleep_until(start);
  }
}

GiveWay& frames_give_way() {
  static GiveWay way(GIVE_WAY_HOLD, GIVE_WAY_LONGEST_WAIT);
  return way;
}

}  // namespace orvessa::platform
