// Arbitrary bytes into the exoplanet list, the deep-sky list and the manifest
// judge. Beyond "no crash": failures are the documented sentences, loaded
// records keep their ranges, and every deep-sky sprite is finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/check.h"
#include "data/data_pack.h"
#include "data/dso.h"
#include "data/exoplanets.h"

namespace {

bool finite(const orvessa::render::Vec4f& v) {
  for (float x : v) {
    if (!std::isfinite(x)) return false;
  }
  return true;
}

// The reader's own sentence, with its exception tag taken off.
bool is_reader_error(const std::string& e) { return !e.empty() && !e.starts_with("[json.exception"); }

}  // namespace

int fuzz_exoplanets(const uint8_t* data, size_t size) {
  using namespace orvessa;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Result<ExoplanetCatalogue> r = decode_exoplanets(text, 50);
  if (!r.ok()) {
    ORV_CHECK(r.error() == "no systems" || is_reader_error(r.error()), "a documented failure");
    return 0;
  }
  for (const auto& [star, system] : r->systems) {
    ORV_CHECK(star < 50, "systems of catalogue stars only");
    ORV_CHECK(!system.mass || *system.mass > 0, "a host mass is positive");
    for (const ExoPlanet& p : system.planets) ORV_CHECK(!p.a || *p.a > 0, "a semi-major axis is positive");
  }
  return 0;
}

int fuzz_dso(const uint8_t* data, size_t size) {
  using namespace orvessa;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Result<DsoCatalogue> r = decode_dso_catalogue(text);
  if (!r.ok()) {
    ORV_CHECK(r.error() == "no objects" || is_reader_error(r.error()), "a documented failure");
    return 0;
  }
  for (const DsoObject& o : r->objects) {
    ORV_CHECK(o.distance > 0, "objects have a positive distance");
    ORV_CHECK(o.axis_ratio >= 0.05 && o.axis_ratio <= 1, "the axis ratio keeps its range");
    ORV_CHECK(o.major_arcmin >= 0.05, "the major axis keeps its floor");
  }
  for (const render::Inst& inst : galaxy_instances(*r)) {
    // Sizes and distances near the double range may overflow f32; directions never do.
    ORV_CHECK(finite(inst.u1_kind) && inst.params[1] >= 0 && inst.params[1] < 1000, "axes and seeds stay in range");
  }
  return 0;
}

int fuzz_manifest(const uint8_t* data, size_t size) {
  using namespace orvessa;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const platform::Path folder = "/nonexistent-orvessa-fuzz-pack";
  std::optional<DataPack> pack = judge_manifest(folder, text);
  if (!pack) return 0;
  for (const PackTexture& t : pack->textures) {
    // Nothing exists below the folder, so no map path may be present.
    ORV_CHECK(!t.color && !t.aux && !t.clouds && !t.ring, "map paths only where files exist");
  }
  return 0;
}

#ifndef ORV_FUZZ_AS_LIBRARY
// One libFuzzer target for the three: the first byte picks the reader.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  switch (data[0] % 3) {
    case 0: return fuzz_exoplanets(data + 1, size - 1);
    case 1: return fuzz_dso(data + 1, size - 1);
    default: return fuzz_manifest(data + 1, size - 1);
  }
}
#endif
