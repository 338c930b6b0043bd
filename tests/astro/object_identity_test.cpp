#include "astro/object_identity.h"

#include <gtest/gtest.h>

#include <memory>

#include "astro/universe_guard.h"
#include "data/catalogue_state.h"
#include "data/star_catalogue.h"

namespace orvessa {
namespace {

StarRecord star_with(ObjectId id, StarKind kind = StarKind::MainSequence) {
  StarRecord s;
  s.id = id;
  s.kind = kind;
  return s;
}

const ObjectId SUN = ObjectId::builtin(0);
const ObjectId NEAR_ORIGIN = ObjectId::procedural(ObjectKind::Procedural, 0, {0, 0, 0});
const ObjectId LUMINOUS_ORIGIN = ObjectId::procedural(ObjectKind::Luminous, 0, {0, 0, 0});

TEST(ObjectSeedHash, MatchesTheWorkedValues) {
  struct Case {
    ObjectId id;
    uint64_t expected;
  };
  const Case cases[] = {
      {SUN, 0x71129F916BE576AAULL},
      {ObjectId::catalogue(1), 0x18FC40527877EDE7ULL},
      {NEAR_ORIGIN, 0x95986FDAADBD2F13ULL},
      {ObjectId::procedural(ObjectKind::Luminous, 1, {1, -2, 3}), 0xA47B18B02CCAB7A9ULL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(object_seed_hash(c.id, 0), c.expected) << "kind " << static_cast<int>(c.id.kind);
  }
}

TEST(ObjectSeedHash, OnlyProceduralStarsFollowTheUniverseSeed) {
  for (ObjectId id : {SUN, ObjectId::catalogue(12345)}) {
    EXPECT_EQ(object_seed_hash(id, 0), object_seed_hash(id, 42));
  }
  for (ObjectId id : {NEAR_ORIGIN, LUMINOUS_ORIGIN}) {
    EXPECT_NE(object_seed_hash(id, 0), object_seed_hash(id, 42));
  }
  // The same number and cell in the two layers are different stars.
  EXPECT_NE(object_seed_hash(NEAR_ORIGIN, 0), object_seed_hash(LUMINOUS_ORIGIN, 0));
  // Without an explicit seed the process-wide one is used.
  test::UniverseGuard guard;
  set_universe_seed(42);
  EXPECT_EQ(object_seed_hash(NEAR_ORIGIN), object_seed_hash(NEAR_ORIGIN, 42));
}

TEST(ProceduralStarName, MatchesTheWorkedNames) {
  struct Case {
    ObjectId id;
    StarKind kind;
    uint64_t seed;
    const char* expected;
  };
  const Case cases[] = {
      {NEAR_ORIGIN, StarKind::MainSequence, 0, "OVC 19442-000"},
      {ObjectId::procedural(ObjectKind::Procedural, 3, {1, -2, 3}), StarKind::MainSequence, 0, "OVC 74705-003"},
      {LUMINOUS_ORIGIN, StarKind::Supergiant, 0, "Cerus 889"},
      {ObjectId::procedural(ObjectKind::Luminous, 2, {1, -2, 3}), StarKind::Giant, 0, "Oriumn 985-2"},
      {LUMINOUS_ORIGIN, StarKind::Supergiant, 42, "Zanenth 447"},
      // Black holes of the near layer are told apart; neutron stars are not,
      // and the luminous layer ignores the kind.
      {NEAR_ORIGIN, StarKind::BlackHole, 0, "OVX 19442-000"},
      {NEAR_ORIGIN, StarKind::NeutronStar, 0, "OVC 19442-000"},
      {LUMINOUS_ORIGIN, StarKind::BlackHole, 0, "Cerus 889"},
      {ObjectId::procedural(ObjectKind::Procedural, 1234, {0, 0, 0}), StarKind::MainSequence, 0, "OVC 19442-1234"},
      {ObjectId::procedural(ObjectKind::Luminous, 12, {0, 0, 0}), StarKind::Giant, 0, "Cerus 889-12"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(procedural_star_name(c.id, c.kind, c.seed), c.expected);
  }
  // One namer through the same stars, several in a row from one cell: the
  // cell's part of the name is made once and must follow layer, kind and
  // cell changes.
  for (uint64_t seed : {0, 42}) {
    ProceduralNamer namer(seed);
    for (const Case& c : cases) {
      EXPECT_EQ(namer.name(c.id, c.kind).view(), procedural_star_name(c.id, c.kind, seed));
    }
  }
}

TEST(ObjectDisplayName, NamesEachKindFromItsSource) {
  test::UniverseGuard guard;
  STAR_CATALOGUE.clear();
  set_universe_seed(42);
  EXPECT_EQ(object_display_name(star_with(SUN)), "Sun");
  EXPECT_EQ(object_display_name(star_with(ObjectId::builtin(37))), "Sagittarius A*");
  EXPECT_EQ(object_display_name(star_with(LUMINOUS_ORIGIN)), "Zanenth 447");

  // A catalogue star before and after the catalogue is loaded.
  EXPECT_EQ(object_display_name(star_with(ObjectId::catalogue(1))), "Star 1");
  auto catalogue = std::make_shared<StarCatalogue>();
  catalogue->positions.resize(2);
  catalogue->tycho_ids = {{0, 0, 0}, {12, 345, 1}};
  STAR_CATALOGUE.store(catalogue);
  EXPECT_EQ(object_display_name(star_with(ObjectId::catalogue(1))), "TYC 12-345-1");
}

TEST(StarDisplayName, TakesTheFirstNameThenTheDesignationThenTheIndex) {
  // Star 0 has two names, star 1 an entry without names and a designation,
  // star 2 only a designation whose first number is 0, star 3 nothing.
  StarCatalogue c;
  c.positions.resize(4);
  c.tycho_ids = {{1, 2, 3}, {12, 345, 1}, {0, 5, 1}, {0, 0, 0}};
  c.name_stars = {0, 1};
  c.name_first = {0, 2, 2};
  c.name_text = "VegaAlpha Lyrae";
  c.name_offsets = {0, 4, 15};
  c.name_owners = {0, 0};
  const char* expected[] = {"Vega", "TYC 12-345-1", "Star 2", "Star 3"};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(star_display_name(c, i), expected[i]) << i;
  // An index past the catalogue is named by its number.
  EXPECT_EQ(star_display_name(c, 99), "Star 99");
}

TEST(ObjectIdEquality, IgnoresTheFieldsAKindDoesNotUse) {
  ObjectId sun_with_cell = SUN;
  sun_with_cell.cell = {5, 6, 7};
  EXPECT_EQ(sun_with_cell, SUN);
  EXPECT_EQ(ObjectIdHash{}(sun_with_cell), ObjectIdHash{}(SUN));
  ObjectId catalogue_with_number = ObjectId::catalogue(9);
  catalogue_with_number.number = 4;
  catalogue_with_number.cell[2] = 1;
  EXPECT_EQ(catalogue_with_number, ObjectId::catalogue(9));
  EXPECT_EQ(ObjectIdHash{}(catalogue_with_number), ObjectIdHash{}(ObjectId::catalogue(9)));
  // The kind always counts, and procedural stars compare number and cell.
  EXPECT_NE(NEAR_ORIGIN, LUMINOUS_ORIGIN);
  EXPECT_NE(NEAR_ORIGIN, ObjectId::procedural(ObjectKind::Procedural, 1, {0, 0, 0}));
  EXPECT_NE(NEAR_ORIGIN, ObjectId::procedural(ObjectKind::Procedural, 0, {0, 0, -1}));
}

}  // namespace
}  // namespace orvessa
