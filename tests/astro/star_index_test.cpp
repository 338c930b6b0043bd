#include "astro/star_index.h"

#include <gtest/gtest.h>

#include "astro/star_record.h"

namespace orvessa {
namespace {

StarRecord star(ObjectId id) {
  StarRecord s;
  s.id = id;
  return s;
}

TEST(StarIndex, FindsEveryStarAtItsPositionAndTheLaterOfTwins) {
  std::vector<StarRecord> stars;
  for (uint16_t row = 0; row < 60; ++row) stars.push_back(star(ObjectId::builtin(row)));
  for (uint32_t i = 0; i < 5000; ++i) stars.push_back(star(ObjectId::catalogue(i * 7)));
  for (int32_t x = -10; x < 10; ++x) {
    for (uint16_t n = 0; n < 50; ++n) {
      stars.push_back(star(ObjectId::procedural(ObjectKind::Procedural, n, {x, -x, 3})));
      stars.push_back(star(ObjectId::procedural(ObjectKind::Luminous, n, {x, -x, 3})));
    }
  }
  const size_t unique = stars.size();
  // A twin of the Sun and of a catalogue star further down the list.
  stars.push_back(star(ObjectId::builtin(0)));
  stars.push_back(star(ObjectId::catalogue(14)));

  const StarIndex index = build_star_index(stars);
  EXPECT_EQ(index.size(), unique);
  for (size_t i = 1; i < unique; ++i) {
    if (i == 62) continue;  // catalogue star 14, whose twin comes later
    ASSERT_EQ(index.find(stars, stars[i].id), i) << i;
  }
  EXPECT_EQ(index.find(stars, ObjectId::builtin(0)), unique);
  EXPECT_EQ(index.find(stars, ObjectId::catalogue(14)), unique + 1);

  // Absent identities, including ones that differ only in a field their kind uses.
  EXPECT_FALSE(index.find(stars, ObjectId::catalogue(15)).has_value());
  EXPECT_FALSE(index.find(stars, ObjectId::procedural(ObjectKind::Procedural, 50, {0, 0, 3})).has_value());
  EXPECT_FALSE(index.find(stars, ObjectId::procedural(ObjectKind::Luminous, 0, {0, 0, 4})).has_value());
  EXPECT_FALSE(StarIndex{}.find(stars, ObjectId::builtin(0)).has_value());
  EXPECT_TRUE(build_star_index({}).empty());
}

}  // namespace
}  // namespace orvessa
