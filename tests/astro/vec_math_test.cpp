#include "astro/vec_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvessa {
namespace {

constexpr double S = 0.70710678118654752;

void expect_quat_near(const Quat& got, const Quat& want, double tol, const char* what) {
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], tol) << what << " component " << k;
}

void expect_vec_near(const Vec3d& got, const Vec3d& want, double tol, const char* what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tol) << what << " component " << k;
}

double qlen(const Quat& q) { return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]); }

TEST(RotationBetween, KnownLookRotations) {
  struct Case {
    Vec3d forward, up;
    Quat want;
    const char* what;
  };
  const Case cases[] = {
      {{0, 0, -1}, {0, 1, 0}, {0, 0, 0, 1}, "identity"},
      {{1, 0, 0}, {0, 1, 0}, {0, -S, 0, S}, "turn onto +x"},
      {{0, 0, 1}, {0, 1, 0}, {0, 1, 0, 0}, "half turn (y branch)"},
      {{0, 0, -5}, {0, 3, 0}, {0, 0, 0, 1}, "lengths do not matter"},
  };
  for (const auto& c : cases) expect_quat_near(rotation_between(c.forward, c.up), c.want, 1e-12, c.what);
}

TEST(RotationBetween, LooksAlongForwardWithUpClosestToTheReference) {
  const Vec3d forward = vnormalise_or_zero({0.3, -0.5, 0.8});
  const Vec3d up_ref = {0.1, 1.0, 0.2};
  const Quat q = rotation_between(forward, up_ref);
  EXPECT_NEAR(qlen(q), 1.0, 1e-14);
  expect_vec_near(quat_rotate(q, {0, 0, -1}), forward, 1e-12, "local -Z");
  const Vec3d up = rotate_axis(q);
  EXPECT_NEAR(vdot(up, forward), 0.0, 1e-12);
  // The up axis lies in the plane of forward and the reference, on its side.
  EXPECT_NEAR(vdot(up, vcross(forward, up_ref)), 0.0, 1e-12);
  EXPECT_GT(vdot(up, up_ref), 0.0);
}

TEST(RotationBetween, ParallelUpReferenceFallsBackToAnAxis) {
  // Straight up with up reference up: falls back to the x axis.
  const Quat a = rotation_between({0, 1, 0}, {0, 1, 0});
  EXPECT_NEAR(qlen(a), 1.0, 1e-14);
  expect_vec_near(quat_rotate(a, {0, 0, -1}), {0, 1, 0}, 1e-12, "forward up");
  expect_vec_near(quat_rotate(a, {1, 0, 0}), vnormalise_or_zero(vcross({0, 1, 0}, {1, 0, 0})), 1e-12, "right");
  // |F.x| = 1 is not below 0.6: the y axis.
  const Quat b = rotation_between({1, 0, 0}, {1, 0, 0});
  EXPECT_NEAR(qlen(b), 1.0, 1e-14);
  expect_vec_near(quat_rotate(b, {1, 0, 0}), vnormalise_or_zero(vcross({1, 0, 0}, {0, 1, 0})), 1e-12, "right");
  // A zero forward still gives a unit quaternion.
  EXPECT_NEAR(qlen(rotation_between({0, 0, 0}, {0, 1, 0})), 1.0, 1e-14);
}

TEST(QuatSlerp, EndsMidpointAndShorterWay) {
  const Quat a = QUAT_IDENTITY;
  const Quat b = rotation_between({1, 0, 0}, {0, 1, 0});  // 90 degrees about y
  expect_quat_near(quat_slerp(a, b, 0.0), a, 1e-15, "t = 0");
  expect_quat_near(quat_slerp(a, b, 1.0), b, 1e-15, "t = 1");
  const double s = std::sin(std::numbers::pi / 8), c = std::cos(std::numbers::pi / 8);
  expect_quat_near(quat_slerp(a, b, 0.5), {0, -s, 0, c}, 1e-15, "halfway is 45 degrees");
  // q and -q are the same orientation: every t gives q.
  const Quat q = {0.1, 0.2, 0.3, std::sqrt(1 - 0.14)};
  const Quat neg = {-q[0], -q[1], -q[2], -q[3]};
  for (double t : {0.0, 0.3, 1.0}) expect_quat_near(quat_slerp(q, neg, t), q, 1e-15, "q to -q");
}

TEST(QuatSlerp, NearlyEqualInputsBlendLinearlyAndStayUnit) {
  const Quat a = QUAT_IDENTITY;
  const double h = 1e-4;
  const Quat b = {std::sin(h), 0, 0, std::cos(h)};  // dot above 0.9995
  const Quat r = quat_slerp(a, b, 0.25);
  EXPECT_NEAR(qlen(r), 1.0, 1e-15);
  Quat lin = {0.25 * b[0], 0, 0, 0.75 + 0.25 * b[3]};
  const double l = qlen(lin);
  for (double& x : lin) x /= l;
  expect_quat_near(r, lin, 1e-16, "normalised blend");
}

TEST(OrthonormalFrame, ColumnsArePerpendicularReferencePoleAndTheirCross) {
  const Mat3d f = orthonormal_frame({0, 0, 2}, {1, 0, 1});
  // Columns: e1 = x, e2 = y, e3 = z.
  const Mat3d identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(f[r][c], identity[r][c], 1e-15) << r << "," << c;
  // A local vector is a x column 0 + b x column 1 + c x column 2.
  const Mat3d g = orthonormal_frame({1, 0, 0}, {0, 0, 1});
  expect_vec_near(mat_mul(g, {1, 0, 0}), {0, 0, 1}, 1e-15, "e1");
  expect_vec_near(mat_mul(g, {0, 1, 0}), {0, -1, 0}, 1e-15, "e2 = e3 x e1");
  expect_vec_near(mat_mul(g, {0, 0, 1}), {1, 0, 0}, 1e-15, "e3");
}

TEST(OrthonormalFrame, ReferenceParallelToThePoleFallsBack) {
  // |n.x| below 0.6: e1 from n x (1, 0, 0).
  const Mat3d a = orthonormal_frame({0, 1, 0}, {0, 3, 0});
  expect_vec_near(mat_mul(a, {0, 0, 1}), {0, 1, 0}, 1e-15, "e3 the unit pole");
  expect_vec_near(mat_mul(a, {1, 0, 0}), {0, 0, -1}, 1e-15, "e1 = y x x");
  // |n.x| at least 0.6: n x (0, 1, 0).
  const Mat3d b = orthonormal_frame({1, 0, 0}, {-2, 0, 0});
  expect_vec_near(mat_mul(b, {0, 0, 1}), {1, 0, 0}, 1e-15, "e3 the unit pole");
  expect_vec_near(mat_mul(b, {1, 0, 0}), {0, 0, 1}, 1e-15, "e1 = x x y");
}

}  // namespace
}  // namespace orvessa
