// Writes a data pack of the size and shape of the real one, for runs of the
// program that need a full pack where none can be fetched: 127,793 stars of
// a magnitude-limited sky with names, 3,222 exoplanet systems, 67,806
// deep-sky objects (the Andromeda Galaxy among them, so a search finds it)
// and block-compressed planet maps for the Solar System's large bodies.
// Every byte is generated; it stands in for the real pack, whose stars and
// objects are not these.
//
//   synthetic_pack <folder>
//   ORVESSA_DATA=<folder> orvessa
//
// A tool for measuring by hand; nothing of the program or the tests runs it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/splitmix.h"
#include "support/pack_builder.h"

namespace {

using namespace orvessa;
using namespace orvessa::test;

constexpr uint32_t STARS = 127'793;
constexpr uint32_t SYSTEMS = 3'222;
constexpr uint32_t DEEP_SKY = 67'806;
constexpr uint32_t MAP_WIDTH = 4096, MAP_HEIGHT = 2048;  // the largest a default texture quality loads

std::vector<StarRow> stars(uint64_t& s) {
  std::vector<StarRow> rows(STARS);
  for (uint32_t i = 0; i < STARS; ++i) {
    StarRow r = sky_star(s);
    const double abs_mag = r.magnitude / 1000.0;
    r.temperature = static_cast<uint16_t>(std::clamp(5772.0 * std::pow(10.0, -0.1 * (abs_mag - 4.83)), 2500.0, 40000.0));
    r.cls = abs_mag < 0 ? 1 : 0;
    const double ly = std::sqrt(double{r.x} * r.x + double{r.y} * r.y + double{r.z} * r.z);
    const double app_mag = abs_mag + 5.0 * std::log10(std::max(ly, 1.0) / 32.616);
    r.flags = app_mag < 6.5 ? 4 : 0;  // the naked-eye stars may get a label
    r.tyc1 = static_cast<uint16_t>(1 + i % 9536);
    r.tyc2 = static_cast<uint16_t>(1 + i % 12120);
    r.tyc3 = 1;
    rows[i] = r;
  }
  return rows;
}

// Every star has a catalogue number; one in twelve a second name.
std::vector<NameEntry> names() {
  std::vector<NameEntry> out(STARS);
  for (uint32_t i = 0; i < STARS; ++i) {
    out[i].star = i;
    out[i].names.push_back("HD " + std::to_string(1000 + i));
    if (i % 12 == 0) out[i].names.push_back("Gliese " + std::to_string(i / 12) + " A");
  }
  return out;
}

std::string exoplanets(uint64_t& s, std::vector<StarRow>& rows) {
  std::string json = "{\"systems\":[";
  for (uint32_t k = 0; k < SYSTEMS; ++k) {
    const uint32_t star = static_cast<uint32_t>((uint64_t{k} * 39 + 7) % STARS);
    rows[star].flags |= 8;
    if (k) json += ',';
    char head[96];
    std::snprintf(head, sizeof head, "{\"star\":%u,\"mass\":%.3f,\"radius\":%.3f,\"planets\":[", star,
                  0.4 + 1.2 * splitmix_unit(s), 0.5 + splitmix_unit(s));
    json += head;
    const int planets = 1 + static_cast<int>(splitmix_unit(s) * 3);
    for (int p = 0; p < planets; ++p) {
      char planet[256];
      const double a = 0.02 + 3.0 * std::pow(splitmix_unit(s), 2.0);
      std::snprintf(planet, sizeof planet,
                    "%s{\"name\":\"HD %u %c\",\"a\":%.4f,\"p\":%.3f,\"e\":%.3f,\"m\":%.3f,\"r\":%.3f,"
                    "\"y\":%d,\"method\":\"%s\"}",
                    p ? "," : "", 1000 + star, 'b' + p, a, 365.25 * std::pow(a, 1.5), 0.3 * splitmix_unit(s),
                    0.01 + 5 * splitmix_unit(s), 0.1 + 1.5 * splitmix_unit(s), 1995 + static_cast<int>(k % 30),
                    k % 3 ? "Transit" : "Radial Velocity");
      json += planet;
    }
    json += "]}";
  }
  return json + "]}";
}

std::string deep_sky(uint64_t& s) {
  std::string json =
      R"({"objects":[{"ra":10.68,"de":41.27,"d":2500000,"a":190,"b":60,"pa":35,"n":["Andromeda Galaxy","M31"],"k":0,"v":3.4,"h":"SA(s)b"})";
  for (uint32_t k = 1; k < DEEP_SKY; ++k) {
    const uint32_t kind = k % 9;
    const bool galaxy = kind < 3;
    const double distance = galaxy ? 2e6 + 3e8 * splitmix_unit(s) : 500 + 30000 * splitmix_unit(s);
    char object[256];
    std::snprintf(object, sizeof object,
                  ",{\"ra\":%.3f,\"de\":%.3f,\"d\":%.0f,\"a\":%.2f,\"b\":%.2f,\"pa\":%.0f,\"n\":[\"%s %u\"],\"k\":%u,"
                  "\"v\":%.2f}",
                  360 * splitmix_unit(s), std::asin(2 * splitmix_unit(s) - 1) * 57.29577951308232, distance,
                  0.2 + 8 * splitmix_unit(s), 0.1 + 4 * splitmix_unit(s), 180 * splitmix_unit(s),
                  galaxy ? "PGC" : "NGC", k, kind, 8 + 8 * splitmix_unit(s));
    json += object;
  }
  return json + "]}";
}

// A BC1 map: bands of the body's colour with a little noise per block, and
// its whole mip chain.
std::string bc1_map(uint32_t width, uint32_t height, float r, float g, float b, uint64_t& s) {
  std::vector<std::string> levels;
  for (uint32_t w = width, h = height;; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) {
    const uint32_t bw = (w + 3) / 4, bh = (h + 3) / 4;
    std::string level(size_t{bw} * bh * 8, '\0');
    for (uint32_t y = 0; y < bh; ++y) {
      const float band = 0.75f + 0.25f * static_cast<float>(std::sin(y * 37.0 / bh));
      for (uint32_t x = 0; x < bw; ++x) {
        const float n = band * static_cast<float>(0.85 + 0.3 * splitmix_unit(s));
        auto pack = [&](float f) {
          const auto c = [&](float v, int bits) {
            return static_cast<uint16_t>(std::clamp(v * f, 0.0f, 1.0f) * ((1 << bits) - 1) + 0.5f);
          };
          return static_cast<uint16_t>(c(r, 5) << 11 | c(g, 6) << 5 | c(b, 5));
        };
        const uint16_t c0 = pack(n * 1.1f), c1 = pack(n * 0.8f);
        char* block = level.data() + (size_t{y} * bw + x) * 8;
        std::memcpy(block, &c0, 2);
        std::memcpy(block + 2, &c1, 2);
        const uint32_t bits = static_cast<uint32_t>(splitmix_next(s));
        std::memcpy(block + 4, &bits, 4);
      }
    }
    levels.push_back(std::move(level));
    if (w == 1 && h == 1) break;
  }
  return encode_texture(1, width, height, levels);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: synthetic_pack <folder>\n");
    return 2;
  }
  uint64_t s = 20261001;
  PackContents p;
  p.stars = stars(s);
  p.names = names();
  p.exoplanets_json = exoplanets(s, p.stars);
  p.dso_json = deep_sky(s);
  struct Body {
    const char* name;
    float r, g, b;
    bool clouds, ring;
  };
  const Body bodies[] = {{"Mercury", 0.55f, 0.52f, 0.5f, false, false}, {"Venus", 0.9f, 0.8f, 0.6f, false, false},
                         {"Earth", 0.25f, 0.4f, 0.6f, true, false},     {"Moon", 0.6f, 0.6f, 0.58f, false, false},
                         {"Mars", 0.75f, 0.45f, 0.3f, false, false},    {"Jupiter", 0.85f, 0.75f, 0.6f, false, false},
                         {"Saturn", 0.9f, 0.82f, 0.62f, false, true},   {"Uranus", 0.6f, 0.85f, 0.9f, false, false},
                         {"Neptune", 0.35f, 0.5f, 0.9f, false, false},  {"Pluto", 0.8f, 0.7f, 0.6f, false, false},
                         {"Io", 0.9f, 0.85f, 0.4f, false, false},       {"Titan", 0.85f, 0.65f, 0.35f, false, false}};
  std::string textures = "{";
  for (const Body& body : bodies) {
    std::string key = body.name, files;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    p.files.push_back({"maps/" + key + ".ovtx", bc1_map(MAP_WIDTH, MAP_HEIGHT, body.r, body.g, body.b, s)});
    files = "\"color\":\"maps/" + key + ".ovtx\"";
    if (body.clouds) {
      p.files.push_back({"maps/" + key + "_clouds.ovtx", bc1_map(MAP_WIDTH, MAP_HEIGHT, 0.9f, 0.9f, 0.9f, s)});
      files += ",\"clouds\":\"maps/" + key + "_clouds.ovtx\"";
    }
    if (body.ring) {
      p.files.push_back({"maps/" + key + "_ring.ovtx", bc1_map(2048, 64, 0.8f, 0.75f, 0.65f, s)});
      files += ",\"ring\":\"maps/" + key + "_ring.ovtx\"";
    }
    char entry[96];
    std::snprintf(entry, sizeof entry, "\"mean\":[%.2f,%.2f,%.2f],\"gain\":1,", body.r, body.g, body.b);
    textures += std::string(textures.size() > 1 ? "," : "") + "\"" + body.name + "\":{" + entry + "\"files\":{" +
                files + "},\"credit\":\"synthetic\"}";
  }
  p.textures_json = textures + "}";
  write_pack(argv[1], p);
  std::printf("%u stars, %u exoplanet systems, %u deep-sky objects, %zu map files in %s\n", STARS, SYSTEMS, DEEP_SKY,
              p.files.size(), argv[1]);
  return 0;
}
