#pragma once
// Small 64-bit vector, quaternion and frame helpers shared by the camera, the
// autopilot and the system builders.
//
// Quaternions are Hamilton unit quaternions stored (x, y, z, w). An
// orientation maps camera-local axes to galactic axes: the camera looks along
// local -Z with +Y up and +X right, so the identity looks along galactic -Z.
// A frame is a 3 x 3 matrix stored row by row whose columns are the images of
// the local x, y and z axes.
#include <array>
#include <cmath>

#include "astro/galactic_axes.h"

namespace orvessa {

using Quat = std::array<double, 4>;                 // x, y, z, w
using Mat3d = std::array<std::array<double, 3>, 3>;  // rows

inline constexpr Quat QUAT_IDENTITY = {0.0, 0.0, 0.0, 1.0};

inline constexpr Vec3d vadd(const Vec3d& a, const Vec3d& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline constexpr Vec3d vsub(const Vec3d& a, const Vec3d& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline constexpr Vec3d vscale(const Vec3d& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline constexpr double vdot(const Vec3d& a, const Vec3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline constexpr Vec3d vcross(const Vec3d& a, const Vec3d& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline constexpr double vlength_sq(const Vec3d& a) { return vdot(a, a); }
inline double vlength(const Vec3d& a) { return std::sqrt(vdot(a, a)); }

// a / |a|, or the zero vector when a has no length (zero-length poles and
// directions give zeros rather than failures).
inline Vec3d vnormalise_or_zero(const Vec3d& a) {
  double l2 = vdot(a, a);
  return l2 > 0.0 ? vscale(a, 1.0 / std::sqrt(l2)) : Vec3d{};
}

// frame x v: a local vector in galactic axes.
inline constexpr Vec3d mat_mul(const Mat3d& m, const Vec3d& v) {
  return {vdot(m[0], v), vdot(m[1], v), vdot(m[2], v)};
}

// R(q) v = v + w t + u x t with u = (x, y, z) and t = 2 (u x v).
inline constexpr Vec3d quat_rotate(const Quat& q, const Vec3d& v) {
  const Vec3d u = {q[0], q[1], q[2]};
  const Vec3d t = vscale(vcross(u, v), 2.0);
  return vadd(vadd(v, vscale(t, q[3])), vcross(u, t));
}

// The Hamilton product a x b: rotating by b, then by a.
inline constexpr Quat quat_mul(const Quat& a, const Quat& b) {
  return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
          a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
          a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
          a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

inline constexpr Quat quat_conjugate(const Quat& q) { return {-q[0], -q[1], -q[2], q[3]}; }

// q / |q|, or the identity when q has no length.
inline Quat quat_normalise(const Quat& q) {
  const double l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  return l > 0.0 ? Quat{q[0] / l, q[1] / l, q[2] / l, q[3] / l} : QUAT_IDENTITY;
}

// The rotation by `angle` radians about the local axis 0 (x), 1 (y) or 2 (z).
inline Quat axis_rotation(int axis, double angle) {
  Quat q{0.0, 0.0, 0.0, std::cos(angle / 2.0)};
  q[axis] = std::sin(angle / 2.0);
  return q;
}

// The axis the fallbacks turn to when two directions are parallel: x, or y
// when the direction is already close to x.
inline constexpr Vec3d fallback_axis(const Vec3d& n) {
  return std::fabs(n[0]) < 0.6 ? Vec3d{1.0, 0.0, 0.0} : Vec3d{0.0, 1.0, 0.0};
}

// The look rotation: local -Z along `forward`, local +Y as close to
// `up_reference` as possible.
Quat rotation_between(const Vec3d& forward, const Vec3d& up_reference);

// R(q)(0, 1, 0): the up axis of an orientation.
Vec3d rotate_axis(const Quat& q);

// Spherical interpolation taking the shorter way; t = 0 gives a, t = 1 gives b or -b.
Quat quat_slerp(const Quat& a, Quat b, double t);

// Columns (e1, e2, e3): e3 the unit pole, e1 the reference made perpendicular
// to it, e2 = e3 x e1.
Mat3d orthonormal_frame(const Vec3d& pole, const Vec3d& reference);

}  // namespace orvessa
