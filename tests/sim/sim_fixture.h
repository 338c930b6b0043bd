#pragma once
// A simulation state as the start-up builds it, with the test holding the
// streamer's ends of both channels, and small helpers to drive frames.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "astro/body.h"
#include "astro/builtin_stars.h"
#include "astro/physical_constants.h"
#include "base/units.h"
#include "data/catalogue_state.h"
#include "data/star_physics.h"
#include "sim/frame_update.h"
#include "sim/initial_state.h"
#include "sim/star_set.h"

namespace orvessa::test {

// 2026-03-05 00:00:00 UTC, and the same instant in seconds since J2000.
inline constexpr double START_UNIX_TIME = 1772668800.0;
inline constexpr double START_TIME = START_UNIX_TIME - J2000_UNIX_S;

struct SimFixture {
  Sim sim;
  Receiver<StreamRequest> requests;  // what the simulation asked the streamer
  Sender<StarBatch> batches;         // answers fed by hand

  explicit SimFixture(Settings settings = quiet_settings()) {
    auto [request_tx, request_rx] = make_channel<StreamRequest>();
    auto [batch_tx, batch_rx] = make_channel<StarBatch>();
    SimStart start;
    start.settings = std::move(settings);
    start.star_requests = std::move(request_tx);
    start.star_batches = std::move(batch_rx);
    start.time = START_TIME;
    start.now = std::chrono::steady_clock::now();
    sim = build_initial_sim(std::move(start));
    requests = std::move(request_rx);
    batches = std::move(batch_tx);
    // Catalogue loads of earlier tests in this process are not news to this
    // state: otherwise its first frame rebuilds the active system from the
    // host's real record, replacing a system a test has put in place.
    sim.last_generation = CATALOGUE_GENERATION.load();
  }

  // Settings that reach for no network.
  static Settings quiet_settings() {
    Settings s;
    s.check_updates = false;
    return s;
  }

  void frame(const FrameInput& input = {}, double dt = 1.0 / 60.0, UiLayer ui = {}) {
    update_frame(sim, dt, input, 1280, 720, 1.0f, ui);
  }

  // Every request the simulation has sent since the last call.
  std::vector<StreamRequest> sent() {
    std::vector<StreamRequest> out;
    for (;;) {
      Polled<StreamRequest> p = requests.try_recv();
      if (p.status != Poll::Value) return out;
      out.push_back(*p.value);
    }
  }

  // Answers the newest request with `stars`, centred on the request's camera.
  void answer(std::vector<StarRecord> stars, double radius = 150.0) {
    std::vector<StreamRequest> asked = sent();
    answer(asked.empty() ? StreamRequest{} : asked.back(), std::move(stars), radius);
  }
  // Answers a request already taken from the channel.
  void answer(const StreamRequest& asked, std::vector<StarRecord> stars, double radius) {
    StarBatch batch;
    batch.center = asked.camera;
    batch.generation = asked.generation;
    batch.radius = radius;
    batch.stars = std::move(stars);
    batches.send(std::move(batch));
  }
};

// A system "Test" of a root of radius 1e6 m and one body "Rock" of radius
// `radius`, standing still 1e9 m from the root; nothing selected or
// followed, the identity orientation.
struct OneBody : SimFixture {
  const ObjectId host = ObjectId::builtin(7);
  explicit OneBody(double radius) {
    StarSystem system;
    system.name = "Test";
    system.host = host;
    system.origin = cell_pos_from_light_years({0.0, 0.0, 20000.0});
    BodyRecord root;
    root.name = "Root";
    root.radius_m = 1e6;
    root.surface = SurfaceKind::Star;
    BodyRecord rock;
    rock.name = "Rock";
    rock.parent = 0;
    rock.radius_m = radius;
    rock.motion.kind = MotionKind::Line;
    rock.motion.line_origin = {1e9, 0.0, 0.0};
    system.bodies = {root, rock};
    system.positions = {{}, rock.motion.line_origin};
    sim.system = system;
    sim.selection.reset();
    sim.follow_target.reset();
    sim.orientation = QUAT_IDENTITY;
  }
  Target rock() const { return BodyTarget{host, 1}; }
  CellPos rock_position() const {
    CellPos p = sim.system->origin;
    add_metres(p, sim.system->positions[1]);
    return p;
  }
  // The camera at `from_rock` metres from the rock's centre.
  void put_camera(const Vec3d& from_rock) {
    sim.camera = rock_position();
    add_metres(sim.camera, from_rock);
  }
};

// A star at galactic light-year coordinates.
inline StarRecord star_at(const Vec3d& ly, uint16_t number = 1, double radius = 1.0) {
  StarRecord s;
  s.id = ObjectId::procedural(ObjectKind::Procedural, number, {1, 2, 3});
  s.position = ly;
  s.radius = radius;
  s.mass = 1.0;
  s.luminosity = 1.0;
  s.visual_luminosity = 1.0;
  s.temperature = 5800.0;
  s.color = {1.0f, 0.9f, 0.8f};
  return s;
}

// The row of the built-in star table named `name`; 0 (and a failure) when none is.
inline uint16_t builtin_row(std::string_view name) {
  for (size_t i = 0; i < BUILTIN_STARS.size(); ++i)
    if (BUILTIN_STARS[i].name == name) return static_cast<uint16_t>(i);
  ADD_FAILURE() << "no built-in star " << name;
  return 0;
}

inline StarRecord the_sun() { return place_star(BUILTIN_STARS[0], 0); }

}  // namespace orvessa::test
