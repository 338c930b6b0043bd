#include "sim/nearest_star.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "sim/sim.h"

namespace orvessa {
namespace {

// A set as a batch makes it: positions, and instances holding each less the centre in floats.
struct PackedSet {
  explicit PackedSet(const Vec3d& c) : centre(c) {}
  Vec3d centre;
  std::vector<StarRecord> stars;
  std::vector<render::StarIn> offsets;

  // By value: the copies of a star are added from the list itself, which
  // the first push moves.
  void add(Vec3d position) {
    StarRecord s;
    s.position = position;
    stars.push_back(s);
    offsets.push_back({{static_cast<float>(position[0] - centre[0]), static_cast<float>(position[1] - centre[1]),
                        static_cast<float>(position[2] - centre[2]), 1.5f},
                       {1.0f, 0.8f, 0.6f, 3.0f}});
  }
};

// The answer of a whole pass over the records' own positions.
NearestStar whole_pass(const std::vector<StarRecord>& stars, const Vec3d& camera) {
  size_t best = 0;
  double best_sq = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < stars.size(); ++i) {
    const Vec3d d = {stars[i].position[0] - camera[0], stars[i].position[1] - camera[1],
                     stars[i].position[2] - camera[2]};
    const double sq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (sq < best_sq) {
      best_sq = sq;
      best = i;
    }
  }
  return {best, std::sqrt(best_sq)};
}

void expect_as_whole_pass(const PackedSet& set, const Vec3d& camera) {
  const NearestStar want = whole_pass(set.stars, camera);
  const NearestStar got = nearest_by_offsets(camera, set.centre, set.offsets, set.stars);
  EXPECT_EQ(got.index, want.index);
  EXPECT_EQ(got.distance_ly, want.distance_ly);
}

TEST(NearestStar, StarsTheFloatsOrderWronglyAreMeasuredFromTheirRecords) {
  // 3,000 ly from the centre a float steps by 2^-12 ly. The second star's
  // x rounds down to 3000.0, the first's up to 3000.000244: by the floats the
  // first is the nearer, by the records the second, 0.0000075 ly nearer. The
  // third rounds to the second's floats but lies farther.
  const Vec3d c = {-8123.25, 41.5, 17.75};
  PackedSet set(c);
  set.add({c[0] + 3000.000125, c[1] + 0.05, c[2]});
  set.add({c[0] + 3000.00012, c[1], c[2]});
  set.add({c[0] + 3000.00009, c[1], c[2]});
  set.add({c[0] + 2900.7, c[1] - 3.0, c[2] + 1.5});
  // Copies of the first after them: the list of stars that may be the
  // nearest grows long enough to be thinned while the second is on it.
  for (int k = 0; k < 100; ++k) set.add(set.stars[0].position);
  ASSERT_EQ(set.offsets[1].pos_lum, set.offsets[2].pos_lum);
  const Vec3d camera = {c[0] + 3100.3, c[1], c[2]};
  const NearestStar got = nearest_by_offsets(camera, set.centre, set.offsets, set.stars);
  EXPECT_EQ(got.index, 1u);
  EXPECT_NEAR(got.distance_ly, 100.3 - 0.00012, 1e-9);
  expect_as_whole_pass(set, camera);
}

TEST(NearestStar, TheEarlierOfTwoEquallyNearStarsWins) {
  PackedSet set({2604.5, -13.25, 9.125});
  set.add({2610.75, -11.5, 8.0});
  set.add({2601.375, -12.0, 10.5});
  set.add({2601.375, -12.0, 10.5});
  const NearestStar got = nearest_by_offsets({2603.0, -12.5, 10.0}, set.centre, set.offsets, set.stars);
  EXPECT_EQ(got.index, 1u);
}

TEST(NearestStar, AnEmptySetOrACameraThatIsNotANumberFindsNone) {
  PackedSet set({117.5, -3.25, 40.0});
  NearestStar got = nearest_by_offsets({120.0, -2.0, 41.0}, set.centre, set.offsets, set.stars);
  EXPECT_EQ(got.index, 0u);
  EXPECT_TRUE(std::isinf(got.distance_ly));
  set.add({119.0, -3.0, 40.5});
  got = nearest_by_offsets({std::nan(""), -2.0, 41.0}, set.centre, set.offsets, set.stars);
  EXPECT_EQ(got.index, 0u);
  EXPECT_TRUE(std::isinf(got.distance_ly));
}

// Crowds as the streamer makes them, from close in to the galaxy's centre,
// cameras inside and beside them, and stars that come nearer and nearer in
// the set's order, which keeps the list of those that may be the nearest long.
TEST(NearestStar, CrowdsGiveTheAnswerOfAWholePass) {
  struct Case {
    Vec3d centre;
    double radius;
    size_t stars;
    Vec3d camera_offset;
  };
  const Case cases[] = {
      {{-26000.5, 27.25, 20.75}, 0.6, 30000, {0.013, -0.021, 0.007}},
      {{-26000.5, 27.25, 20.75}, 0.6, 30000, {0.9, 0.3, -0.2}},
      {{-8160.3, 12.7, 20.1}, 48.0, 20000, {-3.1, 4.7, 0.9}},
      {{-1.6e4, 3.3e3, -220.0}, 900.0, 20000, {70.0, -10.5, 33.25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    std::mt19937_64 rng(static_cast<uint64_t>(c.stars) * 7 + static_cast<uint64_t>(c.radius * 100.0));
    std::uniform_real_distribution<double> u(-c.radius, c.radius);
    PackedSet set(c.centre);
    // A star far out in the set, as the black holes always are.
    set.add({c.centre[0] + 24000.0, c.centre[1] - 500.0, c.centre[2] + 80.0});
    for (size_t i = 0; i < c.stars; ++i) set.add({c.centre[0] + u(rng), c.centre[1] + u(rng), c.centre[2] + u(rng)});
    const Vec3d camera = {c.centre[0] + c.camera_offset[0], c.centre[1] + c.camera_offset[1],
                          c.centre[2] + c.camera_offset[2]};
    expect_as_whole_pass(set, camera);
    // Nearer and nearer, on a line through the camera: every star in turn may be the nearest.
    PackedSet line(c.centre);
    for (size_t i = 0; i < 5000; ++i) {
      const double t = c.radius * static_cast<double>(5000 - i) / 5000.0 + 1e-7 * static_cast<double>(i % 3);
      line.add({camera[0] + t, camera[1] - 0.5 * t, camera[2] + 1e-9 * static_cast<double>(i)});
    }
    expect_as_whole_pass(line, camera);
  }
}

}  // namespace
}  // namespace orvessa
