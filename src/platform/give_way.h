#pragma once
// Background work that steps aside while the frames are slow.
//
// A lower priority alone does not keep background work off the CPUs a frame
// needs. The scheduler weighs priorities on each CPU by itself, and a frame
// on a device that renders on the CPU is a few threads that wake and sleep
// many times a frame: woken together on one CPU, they queue there while
// background threads keep another to themselves. On a machine of two CPUs,
// at a trip's arrival (the new sky drawn, the new place's stars made), the
// frames got half the CPU time, and took twice as long.
//
// So the frame thread says when frames need the CPUs (a frame was slow, or
// one is about to draw many more stars than the last), and the sky and star
// workers, between their pieces of work, wait for a while after that. A
// piece waits a bounded time: work whose frames are always slow still goes
// on, at a share of the time.
#include <atomic>
#include <chrono>
#include <cstdint>

namespace orvessa::platform {

class GiveWay {
 public:
  using Clock = std::chrono::steady_clock;

  // `hold`: how long background work waits after frames needed the CPUs;
  // `longest_wait`: the most one piece of work waits.
  GiveWay(Clock::duration hold, Clock::duration longest_wait) : hold_(hold), longest_wait_(longest_wait) {}

  // Frames need the CPUs at `now`: work waits until now + hold.
  void hold_from(Clock::time_point now);

  // When a piece of work that is ready at `ready` may start, as things stand:
  // `ready` itself when no hold lasts past it, else the end of the hold, but
  // no later than `ready` + longest_wait.
  Clock::time_point start_at(Clock::time_point ready) const;

  // Waits until start_at(now), following a hold that later calls extend.
  void wait_turn() const;

 private:
  Clock::duration hold_, longest_wait_;
  // The end of the hold, as the clock's count; zero: none yet.
  std::atomic<Clock::rep> held_until_{0};
};

// The process's own: the frames report to it, the sky and star workers wait
// on it.
GiveWay& frames_give_way();

// How long the workers wait after frames needed the CPUs, and the most one
// piece of their work waits. A band of the sky is 60-70 ms of drawing on two
// CPUs: held without end, the sky still draws a band a little more often
// than once a second.
inline constexpr std::chrono::milliseconds GIVE_WAY_HOLD{500};
inline constexpr std::chrono::milliseconds GIVE_WAY_LONGEST_WAIT{1000};

}  // namespace orvessa::platform
