/*
 * Reads spectrum CSV text into a checked Spectrum and writes one back in the same format. The
 * parser makes one pass over the lines: comment lines fill Comments, the first other line becomes
 * the Header, and later lines become samples checked against it. Sample count, target, order and
 * duplicates are settled after the pass, when all lines are known. Until the Spectrum is built,
 * fields and comments are views into the caller's text.
 */
#include "science/spectrum_csv.h"

#include <array>
#include <cmath>
#include <optional>
#include <span>

#include <fmt/format.h>

#include "base/text.h"
#include "data/sort_orders.h"
#include "science/csv_text.h"

namespace orvessa {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::string_view INTERPRETATION = "Band overlap is not a molecular detection or abundance retrieval.";

// The columns of the header line.
struct Header {
  // Set by the header line; every data line must then have exactly this many fields.
  size_t columns = 0;  // 2 or 3
  double wavelength_factor = 1.0;  // to micrometres
  SpectrumQuantity quantity = SpectrumQuantity::NormalizedFlux;
};

// Splits a line at every comma into at most `fields.size()` trimmed fields;
// returns the number of fields the line has, which may be more.
size_t split_fields(std::string_view line, std::span<std::string_view> fields) {
  // There is no quoting, so each comma separates. "0.5,1," has three fields, the last one empty.
  size_t count = 0;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    const std::string_view field = line.substr(start, comma == std::string_view::npos ? line.npos : comma - start);
    // Fields past the span are counted but not stored: four fields with room for three return 4,
    // which lets the callers refuse the line.
    if (count < fields.size()) fields[count] = trim(field);
    ++count;
    if (comma == std::string_view::npos) return count;
    start = comma + 1;
  }
}

Result<Header> parse_header(std::string_view line) {
  std::array<std::string_view, 3> names{};
  const size_t count = split_fields(line, names);
  if (count < 2 || count > 3) return fail("Expected wavelength and quantity headers, with optional uncertainty");
  Header h;
  h.columns = count;
  if (names[0] == "wavelength_um") h.wavelength_factor = 1.0;
  else if (names[0] == "wavelength_nm") h.wavelength_factor = 0.001;
  else return fail("First header must be wavelength_um or wavelength_nm (explicit units required)");
  if (names[1] == "normalized_flux") h.quantity = SpectrumQuantity::NormalizedFlux;
  else if (names[1] == "transmission") h.quantity = SpectrumQuantity::Transmission;
  else if (names[1] == "transit_depth_ppm") h.quantity = SpectrumQuantity::TransitDepthPpm;
  else return fail("Second header must be normalized_flux, transmission or transit_depth_ppm");
  // Header names are compared exactly, including case.
  if (count == 3 && names[2] != "uncertainty")
    return fail("Third header must be uncertainty (one sigma, same units as value)");
  return h;
}

// A finite number of a data field, or the line's sentence for the column word.
Result<double> finite_field(std::string_view field, size_t line_number, std::string_view word) {
  // Parsing and finiteness are tested apart so that infinity or NaN gets its own message.
  const std::optional<double> v = parse_csv_number(field);
  if (!v) return fail(fmt::format("Line {}: invalid {}", line_number, word));
  if (!std::isfinite(*v)) return fail(fmt::format("Line {}: {} must be finite", line_number, word));
  return *v;
}

Result<SpectrumSample> parse_sample(std::span<const std::string_view> fields, const Header& h, size_t line_number) {
  SpectrumSample s;
  Result<double> wavelength = finite_field(fields[0], line_number, "wavelength");
  if (!wavelength) return std::move(wavelength).take_error();
  // Converted before the range check, so the limits apply in micrometres whichever unit the file
  // uses: 500 nm becomes 0.5.
  s.wavelength_um = *wavelength * h.wavelength_factor;
  if (!(s.wavelength_um >= SPECTRUM_WAVELENGTH_MIN_UM && s.wavelength_um <= SPECTRUM_WAVELENGTH_MAX_UM))
    return fail(fmt::format("Line {}: wavelength must be 0.0001-1000 micrometres", line_number));

  Result<double> value = finite_field(fields[1], line_number, "value");
  if (!value) return std::move(value).take_error();
  if (std::fabs(*value) > SPECTRUM_VALUE_LIMIT)
    return fail(fmt::format("Line {}: value exceeds supported plotting range", line_number));
  s.value = *value;

  // An empty third field means that no uncertainty was given, which stays distinct from a number;
  // a written 0 is refused below.
  if (h.columns == 3 && !fields[2].empty()) {
    Result<double> sigma = finite_field(fields[2], line_number, "uncertainty");
    if (!sigma) return std::move(sigma).take_error();
    if (!(*sigma > 0.0 && *sigma <= SPECTRUM_VALUE_LIMIT))
      return fail(fmt::format("Line {}: uncertainty must be positive and at most 1e12", line_number));
    s.uncertainty = *sigma;
  }
  return s;
}

// What the comment lines said; the last line of each key wins.
struct Comments {
  // Optional, so that a file without a target line is told apart from one whose target is empty:
  // the first skips the comparison with the selected body, the second does not.
  std::optional<std::string_view> target;
  std::string_view source;
  bool illustrative = false;
};

// A comment line (trimmed, starting with "#"); fails only for an unknown origin.
Status read_comment(std::string_view line, size_t line_number, Comments& comments) {
  const std::string_view body = trim(line.substr(1));
  // Only the first colon separates, so "# source: survey: run 2" keeps "survey: run 2" as its
  // value. A comment without a colon is ignored, and so is an unknown key, such as the
  // "interpretation" line the writer adds.
  const size_t colon = body.find(':');
  if (colon == std::string_view::npos) return {};
  const std::string_view key = trim(body.substr(0, colon));
  const std::string_view value = trim(body.substr(colon + 1));
  if (key == "target") {
    comments.target = value;
  } else if (key == "source") {
    comments.source = value;
  } else if (key == "origin") {
    if (value == "illustrative") comments.illustrative = true;
    else if (value != "imported") return fail(fmt::format("Line {}: origin must be imported or illustrative", line_number));
  }
  return {};
}

}  // namespace

Result<Spectrum> parse_spectrum_csv(std::string_view text, std::string_view body_name, std::string_view provenance) {
  if (text.size() > SPECTRUM_TEXT_LIMIT) return fail("Spectrum exceeds the 8 MiB import limit");
  while (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());

  Comments comments;
  std::optional<Header> header;
  std::vector<SpectrumSample> samples;
  size_t line_number = 0;
  // Runs until start passes the end. For "a\nb", 3 bytes long, start goes 0, 2, 4. A text that
  // ends in a line feed yields one last empty line, which is skipped.
  for (size_t start = 0; start <= text.size();) {
    const size_t lf = text.find('\n', start);
    std::string_view raw = text.substr(start, lf == std::string_view::npos ? text.npos : lf - start);
    start = lf == std::string_view::npos ? text.size() + 1 : lf + 1;
    // Blank and comment lines count too, so the numbers in messages match those of a text editor.
    ++line_number;
    if (raw.ends_with('\r')) raw.remove_suffix(1);
    const std::string_view line = trim(raw);
    if (line.empty()) continue;
    if (line.front() == '#') {
      if (Status s = read_comment(line, line_number, comments); !s) return std::move(s).take_error();
      continue;
    }
    if (!header) {
      Result<Header> h = parse_header(line);
      if (!h) return std::move(h).take_error();
      header = *h;
      continue;
    }
    std::array<std::string_view, 3> fields{};
    if (split_fields(line, fields) != header->columns)
      return fail(fmt::format("Line {}: wrong number of columns", line_number));
    // Tested before the line is parsed, so the list does not grow past the limit.
    if (samples.size() >= SPECTRUM_SAMPLE_LIMIT) return fail("Spectrum exceeds the 100,000 sample import limit");
    Result<SpectrumSample> sample = parse_sample(fields, *header, line_number);
    if (!sample) return std::move(sample).take_error();
    samples.push_back(*sample);
  }

  // Also catches a missing header, since samples are read only after one. From here on `header`
  // holds a value.
  if (samples.size() < 3) return fail("A spectrum needs a header and at least three samples");
  const std::string_view body = trim(body_name);
  // Letter case is ignored.
  if (comments.target && !eq_bytes_ignore_case(*comments.target, body))
    return fail(fmt::format("CSV target '{}' does not match selected body '{}'", *comments.target, body_name));

  // The file may list its samples in any order; this sets up the ascending order that Spectrum
  // requires.
  sort_spectrum_samples(std::span(samples), [](const SpectrumSample& s) { return s.wavelength_um; });
  // After sorting, equal wavelengths are neighbours, so one pass finds them. They are compared
  // exactly, after conversion to micrometres.
  for (size_t i = 1; i < samples.size(); ++i) {
    if (samples[i].wavelength_um == samples[i - 1].wavelength_um)
      return fail("Duplicate wavelengths are ambiguous; combine repeated measurements before import");
  }

  Spectrum spectrum;
  // Takes the selected body's spelling, not the file's.
  spectrum.target = std::string(body);
  // A source "Survey A" read from "a.csv" becomes "Survey A (imported from a.csv)". Exporting that
  // and importing it again adds a second such note.
  spectrum.source = comments.source.empty() ? std::string(provenance)
                                            : fmt::format("{} (imported from {})", comments.source, provenance);
  spectrum.samples = std::move(samples);
  spectrum.origin = comments.illustrative ? SpectrumOrigin::Illustrative : SpectrumOrigin::Imported;
  spectrum.quantity = header->quantity;
  return spectrum;
}

std::string spectrum_csv_text(const Spectrum& spectrum) {
  std::string out;
  // A sample line is at most about 3 x 30 bytes in the usual ranges.
  out.reserve(512 + spectrum.target.size() + spectrum.source.size() + spectrum.samples.size() * 64);
  out += "# target: ";
  // A line break inside the target or source would end the comment, and the parser would take the
  // rest for a header line.
  out += line_breaks_to_spaces(spectrum.target);
  out += "\n# source: ";
  out += line_breaks_to_spaces(spectrum.source);
  out += "\n# origin: ";
  out += origin_keyword(spectrum.origin);
  out += "\n# interpretation: ";
  out += INTERPRETATION;
  // Samples are held in micrometres, so the file is written in them even if it was imported in
  // nanometres. The uncertainty column is present even when no sample has one.
  out += "\nwavelength_um,";
  out += quantity_keyword(spectrum.quantity);
  out += ",uncertainty\n";
  for (const SpectrumSample& s : spectrum.samples) {
    append_csv_number(out, s.wavelength_um);
    out += ',';
    append_csv_number(out, s.value);
    out += ',';
    // The comma before it is already written, so a missing uncertainty leaves an empty third field
    // and the line keeps the three columns the parser expects.
    if (s.uncertainty) append_csv_number(out, *s.uncertainty);
    out += '\n';
  }
  return out;
}

}  // namespace orvessa
