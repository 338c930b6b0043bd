#include "support/pack_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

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
  double g = -6;
  for (int k = 0; k < 12; ++k) g += splitmix_unit(s);
  const double abs_mag = std::clamp(4.0 + 2.5 * g, -8.0, 15.0);
  const double app_mag = 12.0 + std::log10(1.0 - splitmix_unit(s)) / 0.6;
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
  const uint32_t entries = stars == 0 ? 0 : static_cast<uint32_t>((uint64_t{names} * 5 + 5) / 6);
  uint32_t written = 0;
  for (uint32_t k = 0; k < entries && written < names; ++k) {
    NameEntry e{static_cast<uint32_t>(uint64_t{k} * stars / entries), {"HD " + std::to_string(100000 + k)}};
    if (k % 5 == 0 && written + 1 < names) e.names.push_back("Gliese " + std::to_string(k) + " A");
    written += static_cast<uint32_t>(e.names.size());
    p.names.push_back(std::move(e));
  }
  return p;
}

namespace {

// A BC1 map of width x height with its whole mip chain: bands of colour by
// latitude, broken by longitude, so that each level holds other bytes.
std::string bc1_map(uint32_t width, uint32_t height, uint64_t seed) {
  std::vector<std::string> levels;
  for (uint32_t w = width, h = height;; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) {
    const uint32_t bw = (w + 3) / 4, bh = (h + 3) / 4;
    std::string level;
    level.reserve(size_t{bw} * bh * 8);
    for (uint32_t y = 0; y < bh; ++y) {
      for (uint32_t x = 0; x < bw; ++x) {
        const uint64_t r = next(seed);
        put<uint16_t>(level, static_cast<uint16_t>(((y * 31 / bh) << 11) | ((x * 63 / bw) << 5) | (r & 31)));
        put<uint16_t>(level, static_cast<uint16_t>(r >> 16));
        put<uint32_t>(level, static_cast<uint32_t>(r >> 32));
      }
    }
    levels.push_back(std::move(level));
    if (w == 1 && h == 1) break;
  }
  return encode_texture(1, width, height, levels);
}

}  // namespace

PackContents real_size_pack(uint32_t stars) {
  PackContents p = generated_pack(stars, 120'000, 20261001);
  p.digests = true;
  uint64_t s = 3222;
  std::string exo = "{\"systems\":[";
  for (uint32_t k = 0; k < 3222; ++k) {
    const uint64_t r = next(s);
    exo += fmt::format("{}{{\"star\":{},\"mass\":{:.2f},\"radius\":{:.2f},\"planets\":[", k ? "," : "",
                       uint64_t{k} * 37 % stars, 0.3 + (r % 150) / 100.0, 0.2 + (r >> 8) % 200 / 100.0);
    const uint32_t planets = 1 + (r >> 16) % 3;
    for (uint32_t i = 0; i < planets; ++i) {
      exo += fmt::format("{}{{\"name\":\"Gen-{} {}\",\"a\":{:.4f},\"p\":{:.3f},\"e\":0.0{},\"m\":{:.3f},"
                         "\"y\":{},\"method\":\"Transit\"}}",
                         i ? "," : "", k, static_cast<char>('b' + i), 0.02 + 0.3 * i, 1.5 + 40.0 * i, i,
                         0.01 + (r >> (24 + i)) % 500 / 100.0, 1995 + (r >> 40) % 30);
    }
    exo += "]}";
  }
  p.exoplanets_json = exo + "]}";
  std::string dso = "{\"objects\":[";
  for (uint32_t k = 0; k < 67'806; ++k) {
    const uint64_t r = next(s);
    dso += fmt::format("{}{{\"ra\":{:.3f},\"de\":{:.3f},\"d\":{},\"a\":{:.1f},\"b\":{:.1f},\"pa\":{},"
                       "\"n\":[\"NGC {}\",\"PGC {}\"],\"k\":{},\"v\":{:.1f}}}",
                       k ? "," : "", (r % 36000) / 100.0, static_cast<double>((r >> 16) % 18000) / 100.0 - 90.0,
                       1000 + (r >> 32) % 90'000'000, 0.1 + (r >> 8) % 300 / 10.0, 0.1 + (r >> 12) % 100 / 10.0,
                       (r >> 20) % 180, k + 1, 100000 + k, (r >> 40) % 6, 8.0 + (r >> 44) % 80 / 10.0);
  }
  p.dso_json = dso + "]}";
  const char* bodies[] = {"Mercury", "Venus", "Earth", "Moon", "Mars", "Jupiter",
                          "Io", "Europa", "Saturn", "Uranus", "Neptune", "Pluto"};
  std::string textures = "{";
  for (const char* body : bodies) {
    std::string name = body;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string files = fmt::format("\"color\":\"maps/{}.ovtx\"", name);
    p.files.push_back({"maps/" + name + ".ovtx", bc1_map(4096, 2048, next(s))});
    if (name == "earth" || name == "saturn") {
      const std::string extra = name == "earth" ? "clouds" : "ring";
      files += fmt::format(",\"{}\":\"maps/{}_{}.ovtx\"", extra, name, extra);
      p.files.push_back({fmt::format("maps/{}_{}.ovtx", name, extra), bc1_map(4096, 2048, next(s))});
    }
    textures += fmt::format("{}\"{}\":{{\"mean\":[0.5,0.45,0.4],\"files\":{{{}}},\"credit\":\"generated\"}}",
                            textures.size() > 1 ? "," : "", body, files);
  }
  p.textures_json = textures + "}";
  return p;
}

}  // namespace orvessa::test
