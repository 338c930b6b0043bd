#pragma once
// One frame of flight input, built by the redraw driver from the held keys and
// the pointer movement gathered since the previous frame, and read by the
// frame update.
#include <array>

namespace orvessa {

struct FrameInput {
  double forward = 0.0;  // (W) - (S) + (ArrowUp) - (ArrowDown), each held key 1; -2..2
  double right = 0.0;    // (D) - (A) + (ArrowRight) - (ArrowLeft); -2..2
  double up = 0.0;       // (R) - (F)
  double roll = 0.0;     // (E) - (Q)
  std::array<double, 2> look_delta{};   // left-button drag, pixels (x right, y down)
  std::array<double, 2> orbit_delta{};  // right-button drag, pixels
  std::array<double, 2> pan_delta{};    // middle-button or Shift+left drag, pixels
  double wheel = 0.0;                   // lines; positive away from the user
  bool fast = false;                    // a Shift key is held: thrust x 8
  bool slow = false;                    // a Control key is held: thrust x 0.1
  bool wheel_speed = false;             // a Control key is held: the wheel sets the cruise factor
};

}  // namespace orvessa
