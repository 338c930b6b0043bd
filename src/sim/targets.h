#pragma once
// What every user of a target asks: where it is now, what it is called, and a
// one-line description of where the camera is.
#include <optional>
#include <string>

#include "sim/sim.h"

namespace orvessa {

struct TargetPosition {
  CellPos position;
  double radius_m = 0.0;
};

// The centre and radius of a target now; nothing when it does not resolve (a
// body of a system that is not active, a star outside the resolved set and
// the catalogues, a deep-sky object beyond the loaded catalogue).
std::optional<TargetPosition> target_position(const Sim& sim, const Target& target);

// Metres from where the camera is now to `point`.
double distance_from_camera_m(const Sim& sim, const CellPos& point);

// The display name; "?" when the target does not resolve.
std::string target_name(const Sim& sim, const Target& target);

// A length as the settings want it shown: metric, or with `imperial` feet
// and miles below a hundredth of an astronomical unit.
std::string distance_text(const Sim& sim, double metres);

// Where the camera is: near a body of the active system, in it, between the
// stars or beyond the galaxy.
std::string location_name(const Sim& sim);

// True for a body target, the only kind that stops resolving when the active
// system changes.
inline bool is_body_target(const std::optional<Target>& t) {
  return t && std::holds_alternative<BodyTarget>(*t);
}

}  // namespace orvessa
