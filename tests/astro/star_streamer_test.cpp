#include "astro/star_streamer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>

#include "astro/builtin_stars.h"
#include "astro/star_index.h"
#include "astro/universe_guard.h"
#include "base/splitmix.h"
#include "data/catalogue_state.h"
#include "data/exoplanets.h"
#include "data/star_catalogue.h"
#include "data/star_physics.h"
#include "platform/process.h"
#include "platform/thread_priority.h"
#include "platform/worker_pool.h"
#include "support/pack_builder.h"
#include "support/system_faults.h"
#include "support/test_support.h"

namespace orvessa {
namespace {

constexpr Vec3d SUN = {0, 65, 26000};

const LuminousClassStats& stats() {
  static const LuminousClassStats s = build_luminous_class_stats();
  return s;
}

StreamRequest request_at(Vec3d camera, uint64_t seed, double star_count = 20000, uint64_t generation = 0) {
  return {camera, star_count, seed, generation};
}

// Field by field: the padding bytes of a record are not part of it.
bool same_star(const StarRecord& a, const StarRecord& b) {
  return a.id == b.id && a.id.number == b.id.number && a.id.cell == b.id.cell && a.mass == b.mass &&
         a.radius == b.radius && a.luminosity == b.luminosity && a.temperature == b.temperature &&
         a.kind == b.kind && a.position == b.position && a.visual_luminosity == b.visual_luminosity &&
         a.color == b.color;
}

::testing::AssertionResult same_batch(const StarBatch& a, const StarBatch& b) {
  if (a.center != b.center || a.radius != b.radius || a.generation != b.generation) {
    return ::testing::AssertionFailure() << "centre, radius or generation differ";
  }
  if (a.stars.size() != b.stars.size()) {
    return ::testing::AssertionFailure() << a.stars.size() << " stars against " << b.stars.size();
  }
  for (size_t i = 0; i < a.stars.size(); ++i) {
    if (!same_star(a.stars[i], b.stars[i])) return ::testing::AssertionFailure() << "star " << i << " differs";
  }
  return ::testing::AssertionSuccess();
}

double distance(const Vec3d& a, const Vec3d& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Four stars around the Sun: 0 and 3 inside any bubble, 1 far and faint, 2
// far but bright enough to be resolved at any distance.
std::shared_ptr<StarCatalogue> small_catalogue() {
  auto c = std::make_shared<StarCatalogue>();
  c->positions = {{1, 0, 0}, {5000, 0, 0}, {3000, 0, 0}, {0, 0, 100}};
  c->luminosities = {0.5f, 0.001f, 1e6f, 1.0f};
  c->temperatures = {4000, 3000, 20000, 5800};
  c->abs_magnitudes = {5500, 12000, -10000, 4830};
  c->classes = {0, 0, 2, 0};
  c->flags = {0, 0, 0, 0};
  c->tycho_ids = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  return c;
}

// The position of a procedural star in the batch order: layer, cell, number.
auto procedural_key(const StarRecord& s) {
  return std::make_tuple(static_cast<int>(s.id.kind), s.id.cell[0], s.id.cell[1], s.id.cell[2], s.id.number);
}

// Checks a batch against the rules of its four parts and their order.
void expect_well_formed(const StarBatch& batch, const StarCatalogue* catalogue) {
  const auto& stars = batch.stars;
  // The batch comes prepared for the main thread: every star is found where
  // it is, and has its instance relative to the centre.
  ASSERT_TRUE(batch.prepared);
  ASSERT_EQ(batch.index.size(), stars.size());
  ASSERT_EQ(batch.instances.size(), stars.size());
  // Every instance carries how crowded the set is: its stars brighter than
  // magnitude 8 seen from the centre (flux above 0.064 x 10^-3.2) per steradian.
  uint64_t bright = 0;
  for (const StarRecord& s : stars) {
    double d2 = 0.0;
    for (int a = 0; a < 3; ++a) d2 += (s.position[a] - batch.center[a]) * (s.position[a] - batch.center[a]);
    bright += d2 > 0.0 && s.visual_luminosity / d2 > 0.064 * std::pow(10.0, -8.0 / 2.5) ? 1 : 0;
  }
  const float density = static_cast<float>(static_cast<double>(bright) / (4.0 * std::numbers::pi));
  for (size_t k = 0; k < stars.size(); ++k) {
    ASSERT_EQ(batch.index.find(stars, stars[k].id), k);
    const render::StarIn& in = batch.instances[k];
    for (int a = 0; a < 3; ++a) ASSERT_EQ(in.pos_lum[a], static_cast<float>(stars[k].position[a] - batch.center[a]));
    ASSERT_EQ(in.pos_lum[3], static_cast<float>(stars[k].visual_luminosity));
    ASSERT_EQ(in.color[3], density);
    ASSERT_EQ(in.color, (render::Vec4f{stars[k].color[0], stars[k].color[1], stars[k].color[2], density}));
  }
  size_t i = 0;

  // Built-in stars in row order; with a catalogue only the Sun, the black
  // holes and the neutron stars.
  for (size_t row = 0; row < BUILTIN_STAR_COUNT; ++row) {
    if (catalogue && row != 0 && BUILTIN_STARS[row].kind < 4) continue;
    ASSERT_LT(i, stars.size());
    EXPECT_TRUE(same_star(stars[i], place_star(BUILTIN_STARS[row], static_cast<uint16_t>(row)))) << row;
    ++i;
  }
  EXPECT_EQ(i, catalogue ? 24u : 60u);

  // Catalogue stars in catalogue order: those inside the bubble or brighter
  // than the resolving limit.
  if (catalogue) {
    for (uint32_t k = 0; k < catalogue->star_count(); ++k) {
      const Vec3d p = star_galactic_position(catalogue->positions, k);
      const double d = distance(p, batch.center);
      const bool wanted = d < batch.radius || catalogue->luminosities[k] > d * d * 2.5478859e-5;
      if (!wanted) continue;
      ASSERT_LT(i, stars.size());
      EXPECT_TRUE(same_star(stars[i], star_physics(*catalogue, k))) << "catalogue star " << k;
      ++i;
    }
  }

  // Procedural stars: near layer, then luminous layer, each cell by cell in
  // ascending x, y, z and by number within a cell.
  for (size_t k = i; k < stars.size(); ++k) {
    const StarRecord& s = stars[k];
    const bool near = s.id.kind == ObjectKind::Procedural;
    ASSERT_TRUE(near || s.id.kind == ObjectKind::Luminous) << k;
    if (k > i) {
      ASSERT_LT(procedural_key(stars[k - 1]), procedural_key(s)) << k;
    }
    const double edge = near ? 5.0 : 100.0;
    for (int a = 0; a < 3; ++a) {
      EXPECT_GE(s.position[a], s.id.cell[a] * edge) << k;
      EXPECT_LE(s.position[a], (s.id.cell[a] + 1) * edge) << k;
    }
    EXPECT_LE(distance(s.position, batch.center), near ? batch.radius : 1500.0) << k;
    if (near) {
      EXPECT_LT(s.luminosity, 300) << k;
    } else {
      EXPECT_GE(s.luminosity, 300) << k;
    }
    EXPECT_EQ(s.visual_luminosity, s.luminosity);
    EXPECT_EQ(s.color, star_colour(s.temperature));
    if (catalogue) {
      // Near the Sun the catalogue stands in for the bright and the close.
      const double d_sun = distance(s.position, SUN);
      EXPECT_GE(d_sun, 15.0) << k;
      const double m = 4.83 - 2.5 * std::log10(s.luminosity / 0.796) + 5 * std::log10(d_sun / 32.615638);
      EXPECT_GE(m, 10.5) << k;
    }
  }
}

TEST(StarBatch, FollowsTheOrderAndRulesOfItsParts) {
  const auto catalogue = small_catalogue();
  const StarBatch with_catalogue = build_star_batch(request_at(SUN, 0), stats(), catalogue.get());
  EXPECT_EQ(with_catalogue.center, SUN);
  EXPECT_NEAR(with_catalogue.radius, 132.42, 0.01);
  expect_well_formed(with_catalogue, catalogue.get());
  EXPECT_EQ(with_catalogue.stars[24].id, ObjectId::catalogue(0));
  EXPECT_EQ(with_catalogue.stars[25].id, ObjectId::catalogue(2));
  EXPECT_EQ(with_catalogue.stars[26].id, ObjectId::catalogue(3));

  // Only the reference galaxy has catalogue stars.
  expect_well_formed(build_star_batch(request_at(SUN, 4), stats(), catalogue.get()), nullptr);

  const StarBatch without = build_star_batch(request_at(SUN, 0), stats(), nullptr);
  expect_well_formed(without, nullptr);
  // Without the catalogue nothing near the Sun is held back.
  size_t near_sun = 0, near_layer = 0, luminous_layer = 0;
  for (const StarRecord& s : without.stars) {
    if (s.id.kind == ObjectKind::Procedural) {
      ++near_layer;
      if (distance(s.position, SUN) < 15) ++near_sun;
    }
    if (s.id.kind == ObjectKind::Luminous) ++luminous_layer;
  }
  EXPECT_GT(near_sun, 0u);
  // The bubble is sized to hold the wanted number of stars.
  EXPECT_NEAR(static_cast<double>(near_layer), 20000, 1500);
  EXPECT_GT(luminous_layer, 0u);
}

// A record with a magnitude at its field's end drew a glare over the whole
// screen from a few light-years away: the catalogue leaves such records out
// and they are never streamed, while their neighbours are.
TEST(StarBatch, RecordsTheCatalogueLeftOutAreNeverStreamed) {
  std::vector<test::StarRow> rows(4);
  rows[0].x = 2.5f, rows[0].y = -1.25f;
  rows[1].x = -3.0f, rows[1].z = 2.0f, rows[1].magnitude = -32767;
  rows[2].y = std::numeric_limits<float>::quiet_NaN(), rows[2].z = 4.0f;
  rows[3].z = -6.5f, rows[3].magnitude = 1250;
  Result<StarCatalogue> c = decode_star_catalogue(test::encode_stars(rows), {});
  ASSERT_TRUE(c.ok()) << c.error();
  const StarBatch batch = build_star_batch(request_at(SUN, 0), stats(), &*c);
  std::vector<uint32_t> streamed;
  for (const StarRecord& s : batch.stars) {
    if (s.id.kind == ObjectKind::Catalogue) streamed.push_back(s.id.catalogue_index());
  }
  EXPECT_EQ(streamed, (std::vector<uint32_t>{0, 3}));
}

TEST(StarBatch, IsTheSameForTheSameRequestWhateverElseHappened) {
  test::UniverseGuard guard;
  const StreamRequest request = request_at({120.5, 40, 25800}, 5, 20000, 9);
  set_universe_seed(99);  // the process-wide seed plays no part: the request's does
  const StarBatch one_thread = build_star_batch(request, stats(), nullptr);
  set_universe_seed(5);
  platform::WorkerPool seven("test-cells", 7);
  ASSERT_EQ(seven.threads(), 8u);
  const StarBatch many_threads = build_star_batch(request, stats(), nullptr, &seven);
  EXPECT_TRUE(same_batch(one_thread, many_threads));
  // The same pool serves the next batch the same way.
  EXPECT_TRUE(same_batch(one_thread, build_star_batch(request, stats(), nullptr, &seven)));
  // A pool whose threads the system refused works on the calling thread.
  std::optional<platform::WorkerPool> refused;
  {
    test::RefusedThreads no_threads;
    refused.emplace("test-cells", 3);
  }
  EXPECT_EQ(refused->threads(), 1u);
  EXPECT_TRUE(same_batch(one_thread, build_star_batch(request, stats(), nullptr, &*refused)));
  EXPECT_EQ(one_thread.generation, 9u);
  expect_well_formed(one_thread, nullptr);

  // Another seed is another universe.
  const StarBatch other = build_star_batch(request_at({120.5, 40, 25800}, 6, 20000, 9), stats(), nullptr);
  EXPECT_FALSE(same_batch(one_thread, other));
}

TEST(StarBatch, KeepsEveryProceduralStarWhenTheCameraMovesALittle) {
  const StarBatch a = build_star_batch(request_at(SUN, 3), stats(), nullptr);
  const Vec3d moved = {SUN[0] + 1.3, SUN[1] - 0.7, SUN[2] + 2.1};
  const StarBatch b = build_star_batch(request_at(moved, 3), stats(), nullptr);
  const StarIndex index_b = build_star_index(b.stars);
  size_t checked = 0;
  for (const StarRecord& s : a.stars) {
    if (s.id.kind != ObjectKind::Procedural && s.id.kind != ObjectKind::Luminous) continue;
    const double extent = s.id.kind == ObjectKind::Procedural ? b.radius : 1500.0;
    if (distance(s.position, moved) > extent * (1 - 1e-12)) continue;
    const auto at = index_b.find(b.stars, s.id);
    ASSERT_TRUE(at.has_value()) << "a star within range of both cameras vanished";
    EXPECT_TRUE(same_star(s, b.stars[*at]));
    ++checked;
  }
  EXPECT_GT(checked, 10000u);
}

TEST(StarBatch, FinishesForCamerasAtTheEdgesOfTheCellRange) {
  const double big = 5.0 * std::numeric_limits<int32_t>::max();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Vec3d cameras[] = {{big, 0, 0}, {0, -big - 5.0, 0}, {0, 0, 1e300}, {nan, 0, 0}};
  for (const Vec3d& camera : cameras) {
    const StarBatch batch = build_star_batch(request_at(camera, 0), stats(), nullptr);
    // Nothing lives that far out; only the built-in stars remain.
    EXPECT_EQ(batch.stars.size(), 60u) << camera[0] << " " << camera[1] << " " << camera[2];
  }
}

TEST(CellStarCount, SwitchesMethodAboveFortyAndCapsTheCount) {
  uint64_t state = 11;
  EXPECT_EQ(cell_star_count(0.0, state), 0u);
  EXPECT_EQ(cell_star_count(-3.0, state), 0u);
  EXPECT_EQ(state, 11u) << "an empty cell draws nothing";

  // Knuth's method at exactly 40 draws one more number than the count.
  for (uint64_t start : {1ULL, 2ULL, 3ULL}) {
    state = start;
    const uint32_t n = cell_star_count(40.0, state);
    EXPECT_EQ(state, start + (uint64_t{n} + 1) * SPLITMIX_GAMMA);
    // Just above 40 the normal approximation always draws two.
    state = start;
    cell_star_count(40.000001, state);
    EXPECT_EQ(state, start + 2 * SPLITMIX_GAMMA);
  }
  state = 5;
  EXPECT_EQ(cell_star_count(1e9, state), 60000u);
  state = 5;
  EXPECT_EQ(cell_star_count(std::numeric_limits<double>::quiet_NaN(), state), 0u);

  // Both methods have the wanted mean.
  for (double lambda : {0.3, 3.0, 39.0, 120.0}) {
    double sum = 0;
    state = 77;
    for (int i = 0; i < 20000; ++i) sum += cell_star_count(lambda, state);
    EXPECT_NEAR(sum / 20000, lambda, 4 * std::sqrt(lambda / 20000)) << lambda;
  }
}

// Runs the streamer on its own thread with channels made by the test.
void start_worker(Receiver<StreamRequest> requests, Sender<StarBatch> batches) {
  auto holder = std::make_shared<Receiver<StreamRequest>>(std::move(requests));
  auto shared_stats = std::make_shared<const LuminousClassStats>(stats());
  platform::spawn_named_thread(
      "star-streamer",
      [shared_stats, holder, batches]() mutable {
        Sender<StarBatch> tx = std::move(batches);
        galaxy_worker(shared_stats, std::move(*holder), std::move(tx));
      },
      "spawn star streaming thread");
}

TEST(StarStreamer, AnswersOnlyTheNewestWaitingRequestAndEndsWithItsChannels) {
  test::UniverseGuard guard;
  auto [request_tx, request_rx] = make_channel<StreamRequest>();
  auto [batch_tx, batch_rx] = make_channel<StarBatch>();
  for (uint64_t g = 1; g <= 3; ++g) request_tx.send(request_at(SUN, 100 + g, 20000, g));
  start_worker(std::move(request_rx), std::move(batch_tx));
  request_tx.reset();  // the thread ends once it has answered what it found

  std::optional<StarBatch> batch = batch_rx.recv();
  ASSERT_TRUE(batch.has_value());
  EXPECT_EQ(batch->generation, 3u);
  EXPECT_TRUE(same_batch(*batch, build_star_batch(request_at(SUN, 103, 20000, 3), stats(), nullptr)));
  EXPECT_EQ(universe_seed(), 103u) << "the served seed is published";
  EXPECT_FALSE(batch_rx.recv().has_value()) << "one batch for three queued requests, then the end";
}

TEST(StarStreamer, ServesRequestsOnRealChannelsUntilTheBatchesAreNoLongerWanted) {
  test::UniverseGuard guard;
  const auto catalogue = small_catalogue();
  STAR_CATALOGUE.store(catalogue);
  // The first catalogue star hosts planets, with its mass and radius measured.
  auto hosts = std::make_shared<ExoplanetCatalogue>();
  hosts->systems[0].mass = 0.43;
  hosts->systems[0].radius = 0.39;
  EXOPLANET_CATALOGUE.store(hosts);
  StarStreamerEnds ends = start_star_streamer(std::make_shared<const LuminousClassStats>(stats()));

  // The same request gives the same batch whatever came between.
  const StreamRequest a = request_at(SUN, 0, 20000, 1);
  const StreamRequest b = request_at({900, -40, 25000}, 0, 20000, 2);
  std::vector<StarBatch> answers;
  for (const StreamRequest& r : {a, b, a}) {
    ASSERT_TRUE(ends.requests.send(r));
    std::optional<StarBatch> batch = ends.batches.recv();
    ASSERT_TRUE(batch.has_value());
    answers.push_back(std::move(*batch));
  }
  EXPECT_TRUE(same_batch(answers[0], build_star_batch(a, stats(), catalogue.get(), nullptr, hosts.get())));
  const std::optional<uint32_t> host = answers[0].index.find(answers[0].stars, ObjectId::catalogue(0));
  ASSERT_TRUE(host);
  EXPECT_EQ(answers[0].stars[*host].mass, 0.43);
  EXPECT_EQ(answers[0].stars[*host].radius, 0.39);
  EXPECT_EQ(answers[2].generation, 1u);
  // It and its pool work below the frames (streamers of other tests may still be ending).
  auto background = [](const std::vector<int>& nices) {
    return static_cast<unsigned>(std::count(nices.begin(), nices.end(), platform::BACKGROUND_NICE));
  };
  EXPECT_GE(background(test::nice_of_threads("star-streamer")), 1u);
  EXPECT_GE(background(test::nice_of_threads("star-cells", star_worker_count())), star_worker_count());
  EXPECT_TRUE(same_batch(answers[0], answers[2]));
  expect_well_formed(answers[1], catalogue.get());

  // Only the reference galaxy has catalogue stars, loaded or not.
  ASSERT_TRUE(ends.requests.send(request_at(SUN, 8, 20000, 4)));
  std::optional<StarBatch> other = ends.batches.recv();
  ASSERT_TRUE(other.has_value());
  expect_well_formed(*other, nullptr);

  // With the batch end gone, the next request is the thread's last.
  ends.batches.reset();
  ASSERT_TRUE(ends.requests.send(request_at(SUN, 8, 20000, 5)));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!ends.requests.receiver_closed() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(ends.requests.receiver_closed());
}

}  // namespace
}  // namespace orvessa

namespace orvessa {
namespace {

// The workers' buffers are reserved far beyond what they fill; a system that
// refuses such a reserve still gets the batch, the same one. Run in a child
// process whose address space is then capped below the reserve.
TEST(StarBatchDeathTest, ARefusedReserveStillGivesTheSameBatch) {
#if defined(ORV_TEST_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the address sanitizer ends the process on a failed allocation instead of throwing";
#else
  EXPECT_EXIT(
      {
        const StreamRequest request = request_at({120.5, 40, 25800}, 5, 20000, 3);
        const StarBatch free_run = build_star_batch(request, stats(), nullptr);
        bool same = false;
        {
          test::ScopedAddressSpaceLimit cap(size_t{160} << 20);
          const StarBatch capped = build_star_batch(request, stats(), nullptr);
          same = same_batch(free_run, capped) && capped.stars.size() > 1000;
        }
        std::_Exit(same ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace orvessa
