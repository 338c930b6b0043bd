/*
 * Builds data packs in memory and writes them to a folder as binary files, JSON texts and a
 * manifest. The encoders turn rows, names and texture levels into bytes; the pack functions fill a
 * PackContents, from three hand-written stars up to a whole sky with planet maps; write_pack
 * encodes and stores one. A star index, in the names and the exoplanet list alike, is a position
 * in the star list, so these lists have to agree. The generated packs draw from a seeded state, so
 * equal arguments give equal packs.
 */
#include "support/pack_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>

#include "base/sha256.h"
#include "base/splitmix.h"

namespace orvessa::test {
namespace {

template <class T>
void put(std::string& out, T v) {
  char b[sizeof v];
  std::memcpy(b, &v, sizeof v);  // the test machines are little-endian, as the files are
  out.append(b, sizeof v);
}

void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + p.string());
}

uint64_t next(uint64_t& s) {
  uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

// A count of 0 or more goes into the header as given, even if it differs from the number of rows;
// a negative one stands for that number. record_size likewise changes only the header, not the
// bytes written for a row.
std::string encode_stars(const std::vector<StarRow>& rows, uint32_t record_size, int64_t count) {
  std::string out = "OVST";
  put<uint32_t>(out, 1);
  put<uint32_t>(out, count >= 0 ? static_cast<uint32_t>(count) : static_cast<uint32_t>(rows.size()));
  put<uint32_t>(out, record_size);
  out.reserve(out.size() + rows.size() * 24);
  for (const StarRow& r : rows) {
    put(out, r.x);
    put(out, r.y);
    put(out, r.z);
    put(out, r.temperature);
    put(out, r.magnitude);
    put(out, r.cls);
    put(out, r.flags);
    put(out, r.tyc1);
    put(out, r.tyc2);
    put(out, r.tyc3);
    put<uint8_t>(out, 0);
  }
  return out;
}

// The number of names and each length are stored in one byte, so an entry holds at most 255 names
// of at most 255 bytes. Lengths count UTF-8 bytes: "α Lyrae" is 8, not 7.
std::string encode_names(const std::vector<NameEntry>& entries) {
  std::string out = "OVNM";
  put<uint32_t>(out, 1);
  put<uint32_t>(out, static_cast<uint32_t>(entries.size()));
  for (const NameEntry& e : entries) {
    put(out, e.star);
    put(out, static_cast<uint8_t>(e.names.size()));
    for (const std::string& n : e.names) {
      put(out, static_cast<uint8_t>(n.size()));
      out += n;
    }
  }
  return out;
}

// The header takes 32 bytes, and each level follows with its own length before it. As with the
// stars' count, a mip_count of 0 or more is written even when it differs from the number of
// levels.
std::string encode_texture(uint32_t format, uint32_t width, uint32_t height, const std::vector<std::string>& levels,
                           int64_t mip_count) {
  std::string out = "OVTX";
  put<uint32_t>(out, 0);
  put<uint32_t>(out, format);
  put<uint32_t>(out, width);
  put<uint32_t>(out, height);
  put<uint32_t>(out, mip_count >= 0 ? static_cast<uint32_t>(mip_count) : static_cast<uint32_t>(levels.size()));
  put<uint64_t>(out, 0);
  for (const std::string& level : levels) {
    put<uint32_t>(out, static_cast<uint32_t>(level.size()));
    out += level;
  }
  return out;
}

PackContents small_pack() {
  PackContents p;
  p.stars = {
      {0, 0, 0, 5772, 4830, 0, 6, 0, 0, 0},
      {4.0f, 1.0f, -2.0f, 3500, 9000, 0, 0, 12, 345, 1},
      {-300.0f, 50.0f, 700.0f, 20000, -5000, 2, 8, 0, 0, 0},
  };
  p.names = {{0, {"Sol", "Sun"}}, {2, {"Rigel", "HIP 24436"}}};
  p.exoplanets_json =
      R"({"systems":[{"star":1,"mass":0.8,"planets":[{"name":"Test b","a":0.05,"p":3.2,"m":0.7,"y":2001,"method":"Transit"}]}]})";
  p.dso_json =
      R"({"objects":[{"ra":10.68,"de":41.27,"d":2500000,"a":190,"b":60,"pa":35,"n":["Andromeda Galaxy","M31"],"k":0,"v":3.4,"h":"SA(s)b"},)"
      R"({"ra":56.75,"de":24.12,"d":444,"a":110,"n":["Pleiades"],"k":3,"v":1.6}]})";
  return p;
}

// Right ascension goes from hours to degrees (15 to the hour) to radians; z points to the north
// celestial pole. The magnitude is absolute, in thousandths: a luminosity of 0.796 gives 4830, and
// 100 times as much gives -170. The logarithm needs a luminosity above 0.
StarRow star_at(double ra_hours, double dec_degrees, double distance_ly, double luminosity) {
  const double ra = ra_hours * 15.0 * 0.017453292519943295, dec = dec_degrees * 0.017453292519943295;
  StarRow r;
  r.x = static_cast<float>(distance_ly * std::cos(dec) * std::cos(ra));
  r.y = static_cast<float>(distance_ly * std::cos(dec) * std::sin(ra));
  r.z = static_cast<float>(distance_ly * std::sin(dec));
  // Visual luminosity 0.796 x 10^(-0.4 (M - 4.83)).
  r.magnitude = static_cast<int16_t>(std::lround(1000.0 * (4.83 - 2.5 * std::log10(luminosity / 0.796))));
  return r;
}

PackContents named_sky_pack() {
  struct Star {
    double ra, dec, ly, luminosity;
    uint16_t temperature;
    std::vector<std::string> names;
  };
  // Positions and distances as a catalogue gives them, which are not quite
  // the program's own: Alpha Centauri's pair 20 arcseconds from where the
  // program puts it, both at one distance.
  const Star stars[] = {
      {14.66, -60.834 + 20.0 / 3600, 4.37, 1.3, 5790, {"Rigil Kentaurus", "α¹ Centauri", "Alpha Centauri"}},
      {14.6599, -60.8375 + 20.0 / 3600, 4.37, 0.45, 5260, {"Toliman", "α² Centauri"}},
      {14.4953, -62.6795, 4.24, 0.00005, 3042, {"Proxima Centauri", "α Centauri C"}},
      {6.7525, -16.7161, 8.6, 22.0, 9940, {"Sirius", "α Canis Majoris"}},
      {5.9195, 7.4071, 500.0, 15000.0, 3600, {"Betelgeuse", "α Orionis"}},
      {13.7873, 17.4567, 51.0, 3.0, 6400, {"Tau Boötis", "τ Boötis"}},
      {14.261, 19.1824, 36.7, 110.0, 4286, {"Arcturus", "α Boötis"}},
      {18.6156, 38.7837, 25.04, 50.0, 9602, {"Vega", "α Lyrae"}},
  };
  PackContents p;
  // The index ties a row, its names and its planets together: Tau Boötis is 5 in the flags below
  // and in the exoplanet list, so a star inserted before it needs both changed.
  for (uint32_t i = 0; i < std::size(stars); ++i) {
    const Star& s = stars[i];
    StarRow row = star_at(s.ra, s.dec, s.ly, s.luminosity);
    row.temperature = s.temperature;
    row.flags = i == 5 ? 6 : 4;  // all may get a label; Tau Boötis has planets
    p.stars.push_back(row);
    p.names.push_back({i, s.names});
  }
  p.exoplanets_json = R"({"systems":[{"star":5,"mass":1.3,"planets":[{"name":"Tau Boötis b","a":0.046,"p":3.31}]}]})";
  p.dso_json =
      R"({"objects":[{"ra":83.82,"de":-5.39,"d":1344,"a":65,"b":60,"n":["Orion Nebula","M42","NGC 1976"],"k":5,"v":4.0},)"
      R"({"ra":34.75,"de":57.13,"d":7500,"a":30,"n":["Double Cluster","h Persei","NGC 869"],"k":3,"v":5.3},)"
      R"({"ra":35.6,"de":57.15,"d":7600,"a":30,"n":["Double Cluster","χ Persei","NGC 884"],"k":3,"v":6.1}]})";
  return p;
}

void write_pack(const std::filesystem::path& folder, const PackContents& contents) {
  std::filesystem::create_directories(folder);
  // The views point into stars, names and contents, which therefore have to live until the
  // manifest is finished.
  std::vector<std::pair<std::string, std::string_view>> files;
  auto add = [&](const std::string& name, std::string_view bytes) {
    write_bytes(folder / name, std::string(bytes));
    files.emplace_back(name, bytes);
  };
  const std::string stars = encode_stars(contents.stars);
  const std::string names = contents.write_names ? encode_names(contents.names) : std::string();
  add("stars.bin", stars);
  if (contents.write_names) add("names.bin", names);
  add("exoplanets.json", contents.exoplanets_json);
  add("dso.json", contents.dso_json);
  for (const PackFile& f : contents.files) {
    std::filesystem::create_directories((folder / f.path).parent_path());
    add(f.path, f.bytes);
  }
  // Made last, from the same bytes that were written. Paths and the version go in without JSON
  // escaping and textures_json as it stands, so they must already be valid there. The manifest
  // does not list itself.
  std::string manifest = "{\"version\":\"" + contents.version + "\",\"files\":[";
  for (size_t i = 0; i < files.size(); ++i) {
    if (i) manifest += ',';
    manifest += "{\"path\":\"" + files[i].first + "\",\"size\":" + std::to_string(files[i].second.size());
    if (contents.digests) manifest += ",\"sha256\":\"" + sha256_hex(files[i].second) + "\"";
    manifest += "}";
  }
  manifest += "],\"textures\":" + contents.textures_json + "}";
  write_bytes(folder / "manifest.json", manifest);
}

StarRow sky_star(uint64_t& s) {
  // Twelve uniform numbers from 0 to 1 have a sum of mean 6 and variance 1, so g is close to a
  // standard normal number. Absolute magnitudes thus centre on 4 with a spread of 2.5 before the
  // clamp.
  double g = -6;
  for (int k = 0; k < 12; ++k) g += splitmix_unit(s);
  const double abs_mag = std::clamp(4.0 + 2.5 * g, -8.0, 15.0);
  // In evenly filled space the number of stars brighter than magnitude m grows as 10^(0.6 m); this
  // inverts that law up to a limit of 12. An argument of 0.001 gives 12 - 5 = 7, so about one star
  // in a thousand is brighter than 7. Subtracting from 1 keeps the argument above 0.
  const double app_mag = 12.0 + std::log10(1.0 - splitmix_unit(s)) / 0.6;
  // Equal magnitudes put a star at 10 parsecs, 32.616 light-years. The cap at 30000 brings the
  // farthest ones closer, so those look brighter than app_mag.
  const double ly = std::min(3.2616 * std::pow(10.0, (app_mag - abs_mag + 5.0) / 5.0), 30000.0);
  const double z = 2 * splitmix_unit(s) - 1, phi = 6.283185307179586 * splitmix_unit(s);
  const double rho = std::sqrt(1 - z * z);
  StarRow r;
  r.x = static_cast<float>(ly * rho * std::cos(phi));
  r.y = static_cast<float>(ly * z);
  r.z = static_cast<float>(ly * rho * std::sin(phi));
  r.magnitude = static_cast<int16_t>(std::lround(abs_mag * 1000));
  return r;
}

PackContents generated_pack(uint32_t stars, uint32_t names, uint64_t seed) {
  PackContents p = small_pack();
  p.stars.resize(stars);
  for (StarRow& r : p.stars) {
    const uint64_t a = next(seed), b = next(seed);
    // Each coordinate takes its own 20 bits of a: 0 to 1048575, less 524288, over 64 is -8192 to
    // just under 8192, which a float holds exactly.
    r.x = static_cast<float>(static_cast<int32_t>(a & 0xFFFFF) - 0x80000) / 64.0f;
    r.y = static_cast<float>(static_cast<int32_t>((a >> 20) & 0xFFFFF) - 0x80000) / 64.0f;
    r.z = static_cast<float>(static_cast<int32_t>((a >> 40) & 0xFFFFF) - 0x80000) / 64.0f;
    r.temperature = static_cast<uint16_t>(2500 + b % 30000);
    r.magnitude = static_cast<int16_t>(static_cast<int64_t>((b >> 16) % 20000) - 5000);
    r.cls = static_cast<uint8_t>((b >> 32) % 4);
    r.flags = static_cast<uint8_t>(b >> 40);
    r.tyc1 = static_cast<uint16_t>((b >> 48) % 9537);
    r.tyc2 = static_cast<uint16_t>(b % 12121);
    r.tyc3 = 1;
  }
  // Every fifth entry has a second name; entries spread evenly over the
  // stars, in ascending order as the file requires.
  p.names.clear();
  // Five entries carry six names. For 12 names this gives 65 / 6 = 10 entries, of which numbers 0
  // and 5 have two names, 12 in all. Without stars there are no entries, as none could refer to a
  // star.
  const uint32_t entries = stars == 0 ? 0 : static_cast<uint32_t>((uint64_t{names} * 5 + 5) / 6);
  uint32_t written = 0;
  for (uint32_t k = 0; k < entries && written < names; ++k) {
    // The product is taken in 64 bits so that it cannot overflow. 100 stars and 10 entries give 0,
    // 10, 20 and so on; with more entries than stars, neighbours share a star.
    NameEntry e{static_cast<uint32_t>(uint64_t{k} * stars / entries), {"HD " + std::to_string(100000 + k)}};
    if (k % 5 == 0 && written + 1 < names) e.names.push_back("Gliese " + std::to_string(k) + " A");
    written += static_cast<uint32_t>(e.names.size());
    p.names.push_back(std::move(e));
  }
  return p;
}

namespace {

// Stars of a magnitude-limited sky with temperatures, classes and Tycho
// numbers that follow from their magnitudes and indices.
std::vector<StarRow> synthetic_stars(uint32_t count, uint64_t& s) {
  std::vector<StarRow> rows(count);
  for (uint32_t i = 0; i < count; ++i) {
    StarRow r = sky_star(s);
    const double abs_mag = r.magnitude / 1000.0;
    // Brighter stars are hotter: magnitude 4.83 gives 5772, and five magnitudes brighter gives
    // 5772 x 10^0.5, about 18250.
    r.temperature = static_cast<uint16_t>(std::clamp(5772.0 * std::pow(10.0, -0.1 * (abs_mag - 4.83)), 2500.0, 40000.0));
    r.cls = abs_mag < 0 ? 1 : 0;
    const double ly = std::sqrt(double{r.x} * r.x + double{r.y} * r.y + double{r.z} * r.z);
    const double app_mag = abs_mag + 5.0 * std::log10(std::max(ly, 1.0) / 32.616);
    r.flags = app_mag < 6.5 ? 4 : 0;  // the naked-eye stars may get a label
    // The pair of numbers repeats only after 14,447,040 stars, the least common multiple of 9536
    // and 12120.
    r.tyc1 = static_cast<uint16_t>(1 + i % 9536);
    r.tyc2 = static_cast<uint16_t>(1 + i % 12120);
    r.tyc3 = 1;
    rows[i] = r;
  }
  return rows;
}

// Every star has a catalogue number; one in twelve a second name.
std::vector<NameEntry> synthetic_names(uint32_t count) {
  std::vector<NameEntry> out(count);
  for (uint32_t i = 0; i < count; ++i) {
    out[i].star = i;
    out[i].names.push_back("HD " + std::to_string(1000 + i));
    if (i % 12 == 0) out[i].names.push_back("Gliese " + std::to_string(i / 12) + " A");
  }
  return out;
}

// Also changes the rows it is given, so it has to run before they are encoded. The rows must not
// be empty, because the star index is taken modulo their number.
std::string synthetic_exoplanets(uint64_t& s, std::vector<StarRow>& rows) {
  const uint32_t count = static_cast<uint32_t>(rows.size());
  std::string json = "{\"systems\":[";
  for (uint32_t k = 0; k < SYNTHETIC_SYSTEMS; ++k) {
    // Systems 0, 1 and 2 go to stars 7, 46 and 85. Past the last star the index wraps around, so
    // in a short list one star can get several systems.
    const uint32_t star = static_cast<uint32_t>((uint64_t{k} * 39 + 7) % count);
    rows[star].flags |= 8;
    const double mass = 0.4 + 1.2 * splitmix_unit(s), radius = 0.5 + splitmix_unit(s);
    json += fmt::format("{}{{\"star\":{},\"mass\":{:.3f},\"radius\":{:.3f},\"planets\":[", k ? "," : "", star,
                        mass, radius);
    const int planets = 1 + static_cast<int>(splitmix_unit(s) * 3);
    for (int p = 0; p < planets; ++p) {
      const double a = 0.02 + 3.0 * std::pow(splitmix_unit(s), 2.0);
      const double e = 0.3 * splitmix_unit(s), m = 0.01 + 5 * splitmix_unit(s), r = 0.1 + 1.5 * splitmix_unit(s);
      // 1000 + star is the number synthetic_names gives the same star, so the first planet of star
      // 7 is HD 1007 b. The period is Kepler's third law for one solar mass, in days, whatever
      // mass the system drew.
      json += fmt::format(
          "{}{{\"name\":\"HD {} {}\",\"a\":{:.4f},\"p\":{:.3f},\"e\":{:.3f},\"m\":{:.3f},\"r\":{:.3f},"
          "\"y\":{},\"method\":\"{}\"}}",
          p ? "," : "", 1000 + star, static_cast<char>('b' + p), a, 365.25 * std::pow(a, 1.5), e, m, r,
          1995 + static_cast<int>(k % 30), k % 3 ? "Transit" : "Radial Velocity");
    }
    json += "]}";
  }
  return json + "]}";
}

// A few well-known galaxies first, so a search finds them, with types in the
// forms the real pack holds (a lenticular, an elliptical, spirals with
// brackets, "pec"); then galaxies, clusters and nebulae scattered over the
// sky.
std::string synthetic_deep_sky(uint64_t& s) {
  constexpr std::string_view KNOWN[] = {
      R"({"ra":10.68,"de":41.27,"d":2500000,"a":190,"b":60,"pa":35,"n":["Andromeda Galaxy","M31"],"k":0,"v":3.4,"h":"SA(s)b"})",
      R"({"ra":201.365,"de":-43.019,"d":12400000,"a":25.7,"b":20,"pa":35,"n":["Centaurus A","NGC 5128","Caldwell 77"],"k":1,"v":6.8,"h":"S0 pec"})",
      R"({"ra":187.706,"de":12.391,"d":53500000,"a":7.2,"b":6.8,"pa":0,"n":["M87","NGC 4486","Virgo A"],"k":1,"v":8.6,"h":"E0"})",
      R"({"ra":202.470,"de":47.195,"d":23000000,"a":13.7,"b":11.7,"pa":163,"n":["Whirlpool Galaxy","M51","NGC 5194"],"k":0,"v":8.4,"h":"SA(s)bc pec"})",
      R"({"ra":80.894,"de":-69.756,"d":160000,"a":645,"b":550,"pa":170,"n":["Large Magellanic Cloud","LMC"],"k":2,"v":0.9,"h":"SB(s)m"})",
  };
  std::string json = R"({"objects":[)";
  for (const std::string_view known : KNOWN) {
    if (json.back() != '[') json += ',';
    json += known;
  }
  for (uint32_t k = static_cast<uint32_t>(std::size(KNOWN)); k < SYNTHETIC_DEEP_SKY; ++k) {
    const uint32_t kind = k % 9;
    const bool galaxy = kind < 3;
    const double distance = galaxy ? 2e6 + 3e8 * splitmix_unit(s) : 500 + 30000 * splitmix_unit(s);
    // The arcsine of a uniform number spreads the objects evenly over the sphere: a draw of 0.75
    // gives asin(0.5), 30 degrees. Uniform declinations would crowd the poles.
    const double ra = 360 * splitmix_unit(s), de = std::asin(2 * splitmix_unit(s) - 1) * 57.29577951308232;
    const double a = 0.2 + 8 * splitmix_unit(s), b = 0.1 + 4 * splitmix_unit(s), pa = 180 * splitmix_unit(s);
    // Only one argument draws a random number. C++ leaves the order of evaluating arguments open,
    // so with a second draw in the list the pack could differ between builds.
    json += fmt::format(
        ",{{\"ra\":{:.3f},\"de\":{:.3f},\"d\":{:.0f},\"a\":{:.2f},\"b\":{:.2f},\"pa\":{:.0f},\"n\":[\"{} {}\"],"
        "\"k\":{},\"v\":{:.2f}}}",
        ra, de, distance, a, b, pa, galaxy ? "PGC" : "NGC", k, kind, 8 + 8 * splitmix_unit(s));
  }
  return json + "]}";
}

// A BC1 map: bands of the body's colour with a little noise per block, and
// its whole mip chain.
std::string bc1_map(uint32_t width, uint32_t height, float r, float g, float b, uint64_t& s) {
  std::vector<std::string> levels;
  // Each side halves down to 1 on its own, and the chain ends at 1 x 1: 4096 x 2048 gives 13
  // levels, the last two with a height of 1.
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
        // c0 has to be the larger number: BC1 then blends two more colours between the pair, and
        // otherwise only one, with black or transparent as the fourth.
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

// One state runs through the generators in this order, so a changed draw in one alters everything
// after it. The stars must exist before the exoplanets mark their hosts. The thirteen full-size
// maps take about 73 MB, all held in memory.
PackContents synthetic_pack(uint32_t stars) {
  constexpr uint32_t MAP_WIDTH = 4096, MAP_HEIGHT = 2048;  // the largest a default texture quality loads
  uint64_t s = 20261001;
  PackContents p;
  p.digests = true;
  p.stars = synthetic_stars(stars, s);
  p.names = synthetic_names(stars);
  p.exoplanets_json = synthetic_exoplanets(s, p.stars);
  p.dso_json = synthetic_deep_sky(s);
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
    std::string key = body.name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    p.files.push_back({"maps/" + key + ".ovtx", bc1_map(MAP_WIDTH, MAP_HEIGHT, body.r, body.g, body.b, s)});
    std::string files = "\"color\":\"maps/" + key + ".ovtx\"";
    if (body.clouds) {
      p.files.push_back({"maps/" + key + "_clouds.ovtx", bc1_map(MAP_WIDTH, MAP_HEIGHT, 0.9f, 0.9f, 0.9f, s)});
      files += ",\"clouds\":\"maps/" + key + "_clouds.ovtx\"";
    }
    if (body.ring) {
      p.files.push_back({"maps/" + key + "_ring.ovtx", bc1_map(2048, 64, 0.8f, 0.75f, 0.65f, s)});
      files += ",\"ring\":\"maps/" + key + "_ring.ovtx\"";
    }
    // The key keeps the body's capital while its file names are lower case: Earth refers to
    // maps/earth.ovtx. The text starts as a lone brace, so a size above 1 means a comma is due.
    textures += fmt::format("{}\"{}\":{{\"mean\":[{:.2f},{:.2f},{:.2f}],\"gain\":1,\"files\":{{{}}},\"credit\":\"synthetic\"}}",
                            textures.size() > 1 ? "," : "", body.name, body.r, body.g, body.b, files);
  }
  p.textures_json = textures + "}";
  return p;
}

}  // namespace orvessa::test
