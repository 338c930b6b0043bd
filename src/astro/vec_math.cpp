/*
 * Builds orientations and frames from pairs of directions, and blends orientations. The builders
 * take the first direction as exact and bend the second to be perpendicular to it, turning to a
 * substitute axis when the two are nearly parallel. Quaternion results are rescaled to unit length
 * at the end to remove rounding drift.
 */
#include "astro/vec_math.h"

namespace orvessa {

Quat rotation_between(const Vec3d& a, const Vec3d& b) {
  const Vec3d f = vnormalise_or_zero(a);
  Vec3d r = vcross(f, b);
  // Looking straight along the up reference leaves no right axis, so one is made from an axis that
  // cannot be parallel to f.
  if (vlength_sq(r) < 1e-12) r = vnormalise_or_zero(vcross(f, fallback_axis(f)));
  const Vec3d u = vnormalise_or_zero(r);  // right
  const Vec3d v = vcross(u, f);           // up
  // Columns U, V, -F.
  const double m00 = u[0], m01 = v[0], m02 = -f[0];
  const double m10 = u[1], m11 = v[1], m12 = -f[1];
  const double m20 = u[2], m21 = v[2], m22 = -f[2];
  const double trace = m00 + m11 + m22;
  Quat q{};
  // Each branch divides by four times a component that is not small, which keeps s away from zero.
  // For the identity the trace is 3, s is 4 and w is 1.
  if (trace > 0.0) {
    double s = 2.0 * std::sqrt(trace + 1.0);
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, s / 4.0};
  } else if (m00 > m11 && m00 > m22) {
    double s = 2.0 * std::sqrt(1.0 + m00 - m11 - m22);
    q = {s / 4.0, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    double s = 2.0 * std::sqrt(1.0 + m11 - m00 - m22);
    q = {(m01 + m10) / s, s / 4.0, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    double s = 2.0 * std::sqrt(1.0 + m22 - m00 - m11);
    q = {(m02 + m20) / s, (m12 + m21) / s, s / 4.0, (m10 - m01) / s};
  }
  const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  for (double& c : q) c /= len;
  return q;
}

Vec3d rotate_axis(const Quat& q) { return quat_rotate(q, {0.0, 1.0, 0.0}); }

Quat quat_slerp(const Quat& a, Quat b, double t) {
  double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  // q and -q are the same rotation; flipping b makes the blend take the shorter arc.
  if (d < 0.0) {
    for (double& c : b) c = -c;
  }
  const double c = std::fabs(d);
  Quat r{};
  // Near 1 the sine below tends to zero, and rounding can push c past 1, where acos gives NaN. A
  // straight blend, rescaled afterwards, is close enough over an angle below about 0.032 rad.
  if (c > 0.9995) {
    for (int k = 0; k < 4; ++k) r[k] = a[k] + (b[k] - a[k]) * t;
  } else {
    const double theta = std::acos(c);
    const double sin_theta = std::sin(theta);
    const double wa = std::sin((1.0 - t) * theta) / sin_theta;
    const double wb = std::sin(t * theta) / sin_theta;
    for (int k = 0; k < 4; ++k) r[k] = a[k] * wa + b[k] * wb;
  }
  const double len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
  for (double& x : r) x /= len;
  return r;
}

Mat3d orthonormal_frame(const Vec3d& p, const Vec3d& v) {
  const Vec3d n = vnormalise_or_zero(p);
  // Takes away the part of v along the pole; what remains gives e1.
  Vec3d u = vsub(v, vscale(n, vdot(v, n)));
  if (vlength_sq(u) < 1e-12) u = vnormalise_or_zero(vcross(n, fallback_axis(n)));
  const Vec3d e1 = vnormalise_or_zero(u);
  const Vec3d e3 = n;
  const Vec3d e2 = vcross(e3, e1);
  return {{{e1[0], e2[0], e3[0]}, {e1[1], e2[1], e3[1]}, {e1[2], e2[2], e3[2]}}};
}

}  // namespace orvessa
