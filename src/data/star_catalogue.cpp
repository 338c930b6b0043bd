// Loading stars.bin and names.bin, and the naming rules of catalogue stars.
//   - file layout and decoding (stars, then names)
//   - display names, name lists, designation fields
#include "data/star_catalogue.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>

#include <fmt/format.h>

#include "base/parallel.h"
#include "data/builtin_stand_ins.h"
#include "platform/usable_cpus.h"
#include "base/search_key.h"
#include "base/text.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace orvessa {

static_assert(std::endian::native == std::endian::little, "the catalogue files are read as little-endian");

namespace {

constexpr size_t STARS_HEADER = 16;
constexpr size_t STAR_RECORD = 24;
constexpr size_t NAMES_HEADER = 12;
constexpr size_t MIN_PIECE = 32768;  // records per decoding thread; below this threads cost more than they save

// Sizes a list that is about to be filled, with huge pages asked for first:
// the catalogue's lists run to tens of megabytes.
template <class V>
void reserve_large(V& v, size_t n) {
  v.reserve(n);
  platform::advise_huge_pages(v.data(), v.capacity() * sizeof(typename V::value_type));
}
template <class V>
void resize_large(V& v, size_t n) {
  reserve_large(v, n);
  v.resize(n);
}

template <class T>
T read_le(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Visual luminosity by stored magnitude: 0.796 x 10^(-0.4 (M - 4.83)) for all
// 65536 values of the i16 field, so decoding needs no power per star. Never
// destroyed: a detached loader may still decode while the process ends.
const std::vector<float>& luminosity_by_magnitude() {
  static const std::vector<float>& table = *[] {
    auto* t = new std::vector<float>(65536);
    for (int m = -32768; m <= 32767; ++m) {
      (*t)[static_cast<uint16_t>(m)] = static_cast<float>(0.796 * std::pow(10.0, -0.4 * (m / 1000.0 - 4.83)));
    }
    return t;
  }();
  return table;
}

// Whether a record's position (equatorial light-years) and absolute
// magnitude (thousandths) are those of a star.
bool within_bounds(const Vec3d& e, int16_t magnitude) {
  const StarRecordBounds& b = STAR_RECORD_BOUNDS;
  const double m = magnitude / 1000.0;
  // Written so that a NaN fails every test.
  const double d2 = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
  return d2 <= b.max_distance_ly * b.max_distance_ly && m >= b.min_magnitude && m <= b.max_magnitude;
}

void decode_stars(const char* records, size_t begin, size_t end, StarCatalogue& c) {
  const std::vector<float>& lum = luminosity_by_magnitude();
  constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
  for (size_t k = begin; k < end; ++k) {
    const char* r = records + k * STAR_RECORD;
    const Vec3d e = {read_le<float>(r), read_le<float>(r + 4), read_le<float>(r + 8)};
    const int16_t magnitude = read_le<int16_t>(r + 14);
    c.temperatures[k] = read_le<uint16_t>(r + 12);
    c.abs_magnitudes[k] = magnitude;
    c.classes[k] = static_cast<uint8_t>(r[16]);
    c.flags[k] = static_cast<uint8_t>(r[17]);
    if (!within_bounds(e, magnitude)) {
      c.positions[k] = {NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER};
      c.luminosities[k] = 0.0f;
      c.tycho_ids[k] = {0, 0, 0};
      continue;
    }
    const Vec3d g = equatorial_to_galactic(e);
    c.positions[k] = {static_cast<float>(g[0]), static_cast<float>(g[1]), static_cast<float>(g[2])};
    c.luminosities[k] = lum[static_cast<uint16_t>(magnitude)];
    c.tycho_ids[k] = {read_le<uint16_t>(r + 18), read_le<uint16_t>(r + 20), static_cast<uint8_t>(r[22])};
  }
}

// One walk over names.bin. With `out` null it only counts what a second walk
// will keep, so that the lists are allocated once at their final size.
struct NameCounts {
  size_t entries = 0, names = 0, text_bytes = 0;
};

NameCounts walk_names(std::string_view file, uint32_t star_count, std::span<const uint32_t> left_out,
                      StarCatalogue* out) {
  NameCounts n;
  const uint32_t entry_limit = read_le<uint32_t>(file.data() + 8);
  size_t pos = NAMES_HEADER;
  for (uint32_t e = 0; e < entry_limit && file.size() - pos >= 5; ++e) {
    const uint32_t star = read_le<uint32_t>(file.data() + pos);
    const uint8_t count = static_cast<uint8_t>(file[pos + 4]);
    pos += 5;
    // Names of stars the catalogue does not hold would point past its lists.
    const bool keep = star < star_count && !std::binary_search(left_out.begin(), left_out.end(), star);
    if (keep) {
      ++n.entries;
      if (out) {
        out->name_stars.push_back(star);
        out->name_first.push_back(static_cast<uint32_t>(out->name_offsets.size()));
      }
    }
    for (uint8_t k = 0; k < count && pos < file.size(); ++k) {
      const size_t len = static_cast<uint8_t>(file[pos]);
      const std::string_view name = file.substr(pos + 1, len);  // cut at the end of the file
      pos += 1 + name.size();
      if (!keep) continue;
      // Offsets are 32-bit; a repaired name may triple in size. Only a file of
      // more than a gigabyte of names could reach this.
      if (3 * (n.text_bytes + name.size()) > UINT32_MAX) return n;
      ++n.names;
      n.text_bytes += name.size();
      if (out) {
        out->name_offsets.push_back(static_cast<uint32_t>(out->name_text.size()));
        out->name_owners.push_back(star);
        utf8_append_lossy(out->name_text, name);
      }
    }
  }
  return n;
}

void decode_names(std::string_view file, StarCatalogue& c) {
  if (file.size() < NAMES_HEADER || file.substr(0, 4) != "OVNM") return;
  const auto star_count = static_cast<uint32_t>(c.star_count());
  const NameCounts n = walk_names(file, star_count, c.left_out, nullptr);
  reserve_large(c.name_stars, n.entries);
  reserve_large(c.name_first, n.entries + 1);
  reserve_large(c.name_offsets, n.names + 1);
  reserve_large(c.name_owners, n.names);
  reserve_large(c.name_text, n.text_bytes);
  walk_names(file, star_count, c.left_out, &c);
  c.name_offsets.push_back(static_cast<uint32_t>(c.name_text.size()));
  c.name_first.push_back(static_cast<uint32_t>(n.names));
  resize_large(c.name_keys, n.names);
  ORV_CHECK(c.name_owners.size() == n.names, "names.bin walks disagree");
  parallel_ranges(n.names, MIN_PIECE, platform::usable_cpus(), [&c](size_t begin, size_t end) {
    for (size_t j = begin; j < end; ++j) c.name_keys[j] = normalize_query(star_name_at(c, static_cast<uint32_t>(j)));
  });
}

// The entry of a star in name_stars, by binary search; -1 when it has none.
// Written out rather than std::lower_bound: a file out of order must not be
// undefined behaviour, only a missed name.
int64_t find_entry(const StarCatalogue& c, uint32_t index) {
  size_t lo = 0, hi = c.name_stars.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (c.name_stars[mid] < index) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return (lo < c.name_stars.size() && c.name_stars[lo] == index) ? static_cast<int64_t>(lo) : -1;
}

std::optional<std::string> tycho_designation(const StarCatalogue& c, uint32_t index) {
  if (index >= c.star_count() || c.tycho_ids[index][0] == 0) return std::nullopt;
  const auto& t = c.tycho_ids[index];
  return fmt::format("TYC {}-{}-{}", t[0], t[1], t[2]);
}

}  // namespace

Result<StarCatalogue> decode_star_catalogue(std::string_view stars, std::string_view names) {
  if (stars.size() < STARS_HEADER || stars.substr(0, 4) != "OVST") return fail("stars.bin: not a star catalogue");
  const uint32_t count = read_le<uint32_t>(stars.data() + 8);
  const uint32_t record_size = read_le<uint32_t>(stars.data() + 12);
  if (record_size != STAR_RECORD || stars.size() < STARS_HEADER + uint64_t{STAR_RECORD} * count) {
    return fail("stars.bin: unsupported or truncated");
  }
  StarCatalogue c;
  resize_large(c.positions, count);
  resize_large(c.luminosities, count);
  resize_large(c.temperatures, count);
  resize_large(c.abs_magnitudes, count);
  resize_large(c.classes, count);
  resize_large(c.flags, count);
  resize_large(c.tycho_ids, count);
  const char* records = stars.data() + STARS_HEADER;
  parallel_ranges(count, MIN_PIECE, platform::usable_cpus(), [records, &c](size_t begin, size_t end) { decode_stars(records, begin, end, c); });
  for (uint32_t k = 0; k < count; ++k) {
    if (std::isnan(c.positions[k][0])) c.left_out.push_back(k);
  }
  decode_names(names, c);
  c.builtin_stand_ins = find_builtin_stand_ins(c);
  return c;
}

Result<StarCatalogue> load_star_catalogue(const platform::Path& folder) {
  platform::ReadResult stars = platform::read_file(platform::join_path(folder, "stars.bin"));
  if (stars.error) return fail(fmt::format("stars.bin: {}", stars.error.message()));
  platform::ReadResult names = platform::read_file(platform::join_path(folder, "names.bin"));
  if (names.error) names.bytes.clear();
  return decode_star_catalogue(stars.bytes, names.bytes);
}

bool StarCatalogue::is_left_out(uint32_t index) const {
  return std::binary_search(left_out.begin(), left_out.end(), index);
}

std::string_view star_name_at(const StarCatalogue& c, uint32_t j) {
  return std::string_view(c.name_text).substr(c.name_offsets[j], c.name_offsets[j + 1] - c.name_offsets[j]);
}

std::string star_display_name(const StarCatalogue& c, uint32_t index) {
  const int64_t n = find_entry(c, index);
  if (n >= 0 && c.name_first[n] < c.name_first[n + 1]) return std::string(star_name_at(c, c.name_first[n]));
  if (auto tyc = tycho_designation(c, index)) return *tyc;
  return fmt::format("Star {}", index);
}

std::vector<std::string> star_names(const StarCatalogue& c, uint32_t index) {
  std::vector<std::string> out;
  const int64_t n = find_entry(c, index);
  if (n >= 0) {
    for (uint32_t j = c.name_first[n]; j < c.name_first[n + 1]; ++j) out.emplace_back(star_name_at(c, j));
  }
  if (auto tyc = tycho_designation(c, index)) out.push_back(std::move(*tyc));
  return out;
}

std::optional<uint16_t> parse_u16_field(std::string_view field) {
  if (!field.empty() && field[0] == '+') field.remove_prefix(1);
  if (field.empty()) return std::nullopt;
  uint32_t value = 0;
  for (char ch : field) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(ch - '0');
    if (value > 65535) return std::nullopt;
  }
  return static_cast<uint16_t>(value);
}

}  // namespace orvessa
