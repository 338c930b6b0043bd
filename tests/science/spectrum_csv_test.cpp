// The spectrum CSV reader, one table of texts and what each gives, and the
// export text, which reads back to the same spectrum bit for bit.
#include "science/spectrum_csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "base/text.h"
#include "science/atmosphere_model.h"

namespace orvessa {
namespace {

// Handed to the reader beside the text and expected back in the source; the tests here parse
// strings and open no file.
constexpr const char* PATH = "/data/obs.csv";

// Takes the arguments in the order of the CSV columns, whereas the struct's first member is the
// uncertainty. Leaving the last argument out gives a sample without uncertainty, which is not the
// same as zero.
SpectrumSample sample(double wavelength, double value, std::optional<double> uncertainty = std::nullopt) {
  return SpectrumSample{uncertainty, wavelength, value};
}

// Three good data lines for a two-column header.
const std::string ROWS = "1,0.5\n2,0.6\n3,0.7\n";
// What ROWS gives when the wavelengths are in micrometres, in ascending order. The cases with
// shuffled rows expect this same list.
const std::vector<SpectrumSample> ROW_SAMPLES = {sample(1, 0.5), sample(2, 0.6), sample(3, 0.7)};
const std::string TRANSMISSION = "wavelength_um,transmission\n";

// One text with either the exact error sentence or the spectrum it gives. The cases fill the
// members by position, so one that changes a late member has to spell out those before it; the
// defaults describe a plain import for Earth.
struct Case {
  const char* what;
  std::string text;
  std::string error;  // empty: the text is read
  std::vector<SpectrumSample> samples = {};
  // The selected body as passed to the reader, blanks included; the expected target is derived
  // from it by trimming.
  std::string body = "Earth";
  std::string source = PATH;
  SpectrumOrigin origin = SpectrumOrigin::Imported;
  SpectrumQuantity quantity = SpectrumQuantity::Transmission;
};

// The size must be at least two bytes more than the text, for the # and the line end, or the
// unsigned subtraction wraps round. The text should end with a line end so that the # opens a line
// of its own.
std::string padded_to(std::string text, size_t size) {
  // A comment line fills the text up to the size exactly.
  text += "#";
  // The # is already counted in text.size() and the 1 is for the final line end: 10 bytes padded
  // to 15 become 11 with the #, then take 3 fillers and the line end.
  text += std::string(size - text.size() - 1, 'x');
  text += "\n";
  return text;
}

// The wavelengths are distinct, ascending and in range even for 100,001 rows, where the last is
// 100.001, so only the number of samples can cause a refusal.
std::string many_rows(size_t n) {
  std::string t = TRANSMISSION;
  for (size_t i = 1; i <= n; ++i) t += std::to_string(i) + "e-3,0.5\n";  // 0.001 to 100 micrometres
  return t;
}

TEST(SpectrumCsvReader, EachTextGivesItsSamplesOrItsSentence) {
  const Case cases[] = {
      // Size: the limit is on bytes, before any line is looked at.
      {"exactly 8 MiB", padded_to(TRANSMISSION + ROWS, 8'388'608), "", ROW_SAMPLES},
      {"one byte more", std::string(8'388'609, 'x'), "Spectrum exceeds the 8 MiB import limit"},
      {"100,001 samples", many_rows(100'001), "Spectrum exceeds the 100,000 sample import limit"},

      // Headers.
      {"names are case-sensitive", "Wavelength_um,transmission\n" + ROWS,
       "First header must be wavelength_um or wavelength_nm (explicit units required)"},
      {"one column", "wavelength_um\n" + ROWS, "Expected wavelength and quantity headers, with optional uncertainty"},
      {"four columns", "wavelength_um,transmission,uncertainty,note\n" + ROWS,
       "Expected wavelength and quantity headers, with optional uncertainty"},
      {"unknown quantity", "wavelength_um,flux\n" + ROWS,
       "Second header must be normalized_flux, transmission or transit_depth_ppm"},
      {"empty quantity", "wavelength_um,\n" + ROWS,
       "Second header must be normalized_flux, transmission or transit_depth_ppm"},
      {"unknown third column", "wavelength_um,transmission,sigma\n" + ROWS,
       "Third header must be uncertainty (one sigma, same units as value)"},
      {"flux", "wavelength_um,normalized_flux\n" + ROWS, "", ROW_SAMPLES, "Earth", PATH, SpectrumOrigin::Imported,
       SpectrumQuantity::NormalizedFlux},
      {"transit depth", "wavelength_um,transit_depth_ppm\n" + ROWS, "", ROW_SAMPLES, "Earth", PATH,
       SpectrumOrigin::Imported, SpectrumQuantity::TransitDepthPpm},

      // Fields and columns.
      {"blanks around fields", " wavelength_um , transmission \n1, 0.5\n 2 ,0.6\n3 ,\t0.7\n", "", ROW_SAMPLES},
      {"decimal comma, two columns", TRANSMISSION + "1,0,5\n2,0.6\n3,0.7\n", "Line 2: wrong number of columns"},
      {"decimal comma, three columns", "wavelength_um,transmission,uncertainty\n1,0,5\n2,0,5\n3,0,5\n", "",
       {sample(1, 0, 5), sample(2, 0, 5), sample(3, 0, 5)}},
      {"empty uncertainty", "wavelength_um,transmission,uncertainty\n1,0.5,\n2,0.6,0.01\n3,0.7,\n", "",
       {sample(1, 0.5), sample(2, 0.6, 0.01), sample(3, 0.7)}},
      {"uncertainty column missing", "wavelength_um,transmission,uncertainty\n1,0.5\n2,0.6,\n3,0.7,\n",
       "Line 2: wrong number of columns"},

      // Units and ranges.
      {"nanometres", "wavelength_nm,transmission\n700,0.7\n500,0.5\n600,0.6\n", "",
       {sample(0.5, 0.5), sample(0.6, 0.6), sample(0.7000000000000001, 0.7)}},  // 700 x 0.001
      {"0.05 nm is too short", "wavelength_nm,transmission\n0.05,1\n" + ROWS,
       "Line 2: wavelength must be 0.0001-1000 micrometres"},
      {"range ends", TRANSMISSION + "0.0001,1\n1000,2\n5,3\n", "", {sample(0.0001, 1), sample(5, 3), sample(1000, 2)}},
      {"past the long end", TRANSMISSION + "1000.0000001,1\n" + ROWS,
       "Line 2: wavelength must be 0.0001-1000 micrometres"},
      {"zero wavelength", TRANSMISSION + "0,1\n" + ROWS, "Line 2: wavelength must be 0.0001-1000 micrometres"},
      {"negative wavelength", TRANSMISSION + "-1,1\n" + ROWS, "Line 2: wavelength must be 0.0001-1000 micrometres"},
      {"value limits", "wavelength_um,transmission,uncertainty\n1,-1e12,1e12\n2,1e12,1e-30\n3,+0.5,\n", "",
       {sample(1, -1e12, 1e12), sample(2, 1e12, 1e-30), sample(3, 0.5)}},
      {"value too large", TRANSMISSION + "1,-1.0000001e12\n" + ROWS, "Line 2: value exceeds supported plotting range"},
      {"uncertainty of zero", "wavelength_um,transmission,uncertainty\n1,1,0\n" + ROWS,
       "Line 2: uncertainty must be positive and at most 1e12"},
      {"negative uncertainty", "wavelength_um,transmission,uncertainty\n1,1,-0.1\n" + ROWS,
       "Line 2: uncertainty must be positive and at most 1e12"},
      {"uncertainty too large", "wavelength_um,transmission,uncertainty\n1,1,1.1e12\n" + ROWS,
       "Line 2: uncertainty must be positive and at most 1e12"},

      // Number syntax.
      {"word wavelength", TRANSMISSION + "one,1\n" + ROWS, "Line 2: invalid wavelength"},
      {"infinite wavelength", TRANSMISSION + "inf,1\n" + ROWS, "Line 2: wavelength must be finite"},
      {"empty value", TRANSMISSION + "4,\n" + ROWS, "Line 2: invalid value"},
      {"NaN value", TRANSMISSION + "4,NaN\n" + ROWS, "Line 2: value must be finite"},
      {"overflowing value", TRANSMISSION + "4,1e400\n" + ROWS, "Line 2: value must be finite"},
      {"two points", TRANSMISSION + "4,1.5.2\n" + ROWS, "Line 2: invalid value"},
      {"word uncertainty", "wavelength_um,transmission,uncertainty\n1,1,some\n" + ROWS, "Line 2: invalid uncertainty"},
      {"infinite uncertainty", "wavelength_um,transmission,uncertainty\n1,1,-INF\n" + ROWS,
       "Line 2: uncertainty must be finite"},

      // Order and duplicates.
      {"descending", TRANSMISSION + "3,0.7\n2,0.6\n1,0.5\n", "", ROW_SAMPLES},
      {"mixed", TRANSMISSION + "2,0.6\n3,0.7\n1,0.5\n", "", ROW_SAMPLES},
      {"1.0 and 1.000", TRANSMISSION + "1.0,1\n2,2\n1.000,3\n",
       "Duplicate wavelengths are ambiguous; combine repeated measurements before import"},
      {"0.5 um twice through nm", "wavelength_nm,transmission\n500,1\n0.5e3,2\n600,3\n",
       "Duplicate wavelengths are ambiguous; combine repeated measurements before import"},

      // Comments.
      {"target without ASCII case", "# target: eArTh\n" + TRANSMISSION + ROWS, "", ROW_SAMPLES},
      {"target of another body", "# target: Mars\n" + TRANSMISSION + ROWS,
       "CSV target 'Mars' does not match selected body 'Earth'"},
      {"the last target wins", "# target: Mars\n" + TRANSMISSION + ROWS + "# target: EARTH\n", "", ROW_SAMPLES},
      {"empty target, named body", "# target:\n" + TRANSMISSION + ROWS,
       "CSV target '' does not match selected body 'Earth'"},
      {"empty target, unnamed body", "# target:\n" + TRANSMISSION + ROWS, "", ROW_SAMPLES, ""},
      {"target against the trimmed body", "# target: Io\n" + TRANSMISSION + ROWS, "", ROW_SAMPLES, " Io ", PATH},
      {"case matters only for ASCII", "# target: \xC3\xA9toile\n" + TRANSMISSION + ROWS,
       "CSV target '\xC3\xA9toile' does not match selected body '\xC3\x89toile'", {}, "\xC3\x89toile"},
      {"origin in capitals", "# origin: Imported\n" + TRANSMISSION + ROWS,
       "Line 1: origin must be imported or illustrative"},
      {"illustrative anywhere", TRANSMISSION + "# origin: illustrative\n" + ROWS + "# origin: imported\n", "",
       ROW_SAMPLES, "Earth", PATH, SpectrumOrigin::Illustrative},
      {"key in capitals is ignored", "# Source: Lab\n# Origin: nonsense\n" + TRANSMISSION + ROWS, "", ROW_SAMPLES},
      {"source comment", "#source:Lab A\n# source:  Lab B  \n" + TRANSMISSION + ROWS, "", ROW_SAMPLES, "Earth",
       std::string("Lab B (imported from ") + PATH + ")"},
      {"empty source comment", "# source: Lab\n# source:\n" + TRANSMISSION + ROWS, "", ROW_SAMPLES},
      {"comments without colon, indented ones", "  # just a note\n" + TRANSMISSION + "\t# origin illustrative\n" + ROWS,
       "", ROW_SAMPLES},
      {"only comments and a header", "# target: Earth\n" + TRANSMISSION + "# end\n",
       "A spectrum needs a header and at least three samples"},
      {"nothing at all", "", "A spectrum needs a header and at least three samples"},
      {"two samples", TRANSMISSION + "1,1\n2,2\n", "A spectrum needs a header and at least three samples"},

      // Lines.
      {"line 7 after comments and a blank", "# a\n# b\n\n" + TRANSMISSION + "1,1\n2,2\nx,3\n",
       "Line 7: invalid wavelength"},
      {"blank lines of white space count", "\n \t\n\xE3\x80\x80\n" + TRANSMISSION + "1,1\n2,,\n",
       "Line 6: wrong number of columns"},
      {"CR LF", "wavelength_um,transmission\r\n1,0.5\r\n2,0.6\r\n3,0.7\r\n", "", ROW_SAMPLES},
      {"no final line end", TRANSMISSION + "1,0.5\n2,0.6\n3,0.7", "", ROW_SAMPLES},
      {"a lone CR ends no line", TRANSMISSION + "1,0.5\r2,0.6\n3,0.7\n", "Line 2: wrong number of columns"},
      {"byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + TRANSMISSION + ROWS, "", ROW_SAMPLES},
      {"a mark after the start", "# c\n\xEF\xBB\xBF" + TRANSMISSION + ROWS,
       "First header must be wavelength_um or wavelength_nm (explicit units required)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result<Spectrum> r = parse_spectrum_csv(c.text, c.body, PATH);
    if (!c.error.empty()) {
      // An ASSERT ends the whole test, not just this case, so the cases after a wrong outcome are
      // not run. Here it also keeps error() from being asked of a successful result.
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), c.error);
      continue;
    }
    ASSERT_TRUE(r) << r.error();
    // The target comes from the selected body, not from the comment in the text: "# target: eArTh"
    // with the body "Earth" gives "Earth", and the body " Io " gives "Io".
    EXPECT_EQ(r->target, std::string(trim(c.body)));
    // Without a source comment, or with an empty last one, the source is just the path; otherwise
    // it is the last comment's text followed by the path in brackets.
    EXPECT_EQ(r->source, c.source);
    EXPECT_EQ(r->origin, c.origin);
    EXPECT_EQ(r->quantity, c.quantity);
    if (c.samples.empty()) continue;
    // Checked first because the loop below indexes both lists by the expected size.
    ASSERT_EQ(r->samples.size(), c.samples.size());
    for (size_t i = 0; i < c.samples.size(); ++i) {
      // Exact equality on purpose, with no tolerance: 700 nm times 0.001 gives 0.7000000000000001,
      // and the table expects that very double. Comparing by index also checks that the samples
      // come back sorted by wavelength.
      EXPECT_EQ(r->samples[i].wavelength_um, c.samples[i].wavelength_um) << i;
      EXPECT_EQ(r->samples[i].value, c.samples[i].value) << i;
      // Compares the optionals, so a missing uncertainty does not pass for a number.
      EXPECT_EQ(r->samples[i].uncertainty, c.samples[i].uncertainty) << i;
    }
  }
}

TEST(SpectrumCsvReader, TakesUpTo100000Samples) {
  // The accepted side of the limit; the table above has the refusal with one sample more.
  const Result<Spectrum> r = parse_spectrum_csv(many_rows(100'000), "Earth", PATH);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->samples.size(), 100'000u);
  EXPECT_EQ(r->samples.front().wavelength_um, 0.001);
  EXPECT_EQ(r->samples.back().wavelength_um, 100.0);
}

TEST(SpectrumCsvText, CommentsHeaderAndOneLineASample) {
  Spectrum s;
  s.target = "Kepler-22 b";
  // Each CR and each LF becomes one space, hence the two spaces after "Lab" in the expected text.
  // A line break left in would put "run 2" on a line without a #, which the reader would take for
  // the header.
  s.source = "Lab\r\nrun 2\nfinal";
  s.origin = SpectrumOrigin::Imported;
  s.quantity = SpectrumQuantity::TransitDepthPpm;
  // The samples cover both number forms. 17 fixed decimals are enough for 0.5 and -0.1, but would
  // turn 6.62607015e-34 into zeros, so that one is written with an exponent.
  s.samples = {sample(0.5, 120.25, 3.5), sample(1.25, -0.1), sample(2, 6.62607015e-34, 1e-30)};
  // The whole text is compared, which fixes the order of the comments as well. A missing
  // uncertainty still leaves its comma, because the reader demands as many columns as there are
  // headers.
  EXPECT_EQ(spectrum_csv_text(s),
            "# target: Kepler-22 b\n"
            "# source: Lab  run 2 final\n"
            "# origin: imported\n"
            "# interpretation: Band overlap is not a molecular detection or abundance retrieval.\n"
            "wavelength_um,transit_depth_ppm,uncertainty\n"
            "0.50000000000000000,120.25000000000000000,3.50000000000000000\n"
            "1.25000000000000000,-0.10000000000000001,\n"
            "2.00000000000000000,6.62607015e-34,1e-30\n");
  s.origin = SpectrumOrigin::Illustrative;
  s.quantity = SpectrumQuantity::NormalizedFlux;
  // A lone CR is replaced too, although the reader does not take it for a line end.
  s.target = "A\rB";
  const std::string text = spectrum_csv_text(s);
  EXPECT_NE(text.find("# target: A B\n"), std::string::npos);
  EXPECT_NE(text.find("\n# origin: illustrative\n"), std::string::npos);
  EXPECT_NE(text.find("\nwavelength_um,normalized_flux,uncertainty\n"), std::string::npos);
}

// The samples are matched by index, so the expected list must be in ascending wavelength order, as
// the reader returns it. A failed ASSERT leaves only this helper.
void expect_same_samples(const std::vector<SpectrumSample>& got, const std::vector<SpectrumSample>& want) {
  ASSERT_EQ(got.size(), want.size());
  // Comparing the bits is stricter than ==, which takes 0.0 and -0.0 for equal.
  auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(bits(got[i].wavelength_um), bits(want[i].wavelength_um)) << i;
    EXPECT_EQ(bits(got[i].value), bits(want[i].value)) << i;
    // Must stop here on a mismatch: the comparison below dereferences both optionals after testing
    // only the expected one.
    ASSERT_EQ(got[i].uncertainty.has_value(), want[i].uncertainty.has_value()) << i;
    if (want[i].uncertainty) {
      EXPECT_EQ(bits(*got[i].uncertainty), bits(*want[i].uncertainty)) << i;
    }
  }
}

TEST(SpectrumCsvText, TheExportReadsBackBitForBit) {
  // The synthetic Earth spectrum: illustrative transmission.
  const Spectrum earth = build_synthetic_spectrum(atmosphere_reference("Earth", true), "Earth");
  Result<Spectrum> back = parse_spectrum_csv(spectrum_csv_text(earth), "Earth", "/tmp/earth.csv");
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->origin, SpectrumOrigin::Illustrative);
  EXPECT_EQ(back->quantity, SpectrumQuantity::Transmission);
  // The source is the one part that does not come back unchanged: every import adds where the text
  // was read from.
  EXPECT_EQ(back->source, earth.source + " (imported from /tmp/earth.csv)");
  expect_same_samples(back->samples, earth.samples);

  // Observations with uncertainties over the whole allowed range: close
  // wavelengths from 0.0001 micrometres and values from 1e-30 to 1e12, which
  // 17 fixed decimals alone would have turned into duplicates and zeros.
  Spectrum obs;
  obs.target = "Earth";
  obs.source = "Survey";
  // The origin is left at its default, which is expected to read back as imported.
  obs.quantity = SpectrumQuantity::NormalizedFlux;
  double wavelength = 0.0001;
  for (int e = -30; e <= 12; ++e) {
    // Odd exponents, negative ones included, give a negative value with a full set of digits; even
    // ones give a plain power of ten. So e = 11 gives about -1.23e11 and e = 12 gives 1e12.
    const double value = std::pow(10.0, e) * (e % 2 ? -1.2345678901234567 : 1.0);
    // The clamp keeps a rounding error of pow at e = 12 from passing the reader's limit. Dividing
    // by 3 gives uncertainties that need all their digits, from about 3.3e-16 at e = -30 to about
    // 333,333 at e = 12, all positive as the reader requires.
    obs.samples.push_back(sample(wavelength, std::clamp(value, -1e12, 1e12), std::pow(10.0, e / 2.0) / 3.0));
    // The next wavelength is the very next double, so a text that lost even the last bit could
    // make two of them equal, and the reader would refuse the spectrum for duplicates.
    wavelength = std::nextafter(wavelength, 1.0);
  }
  // The upper ends of the wavelength and value ranges, without an uncertainty. Added last, it
  // keeps the list ascending.
  obs.samples.push_back(sample(1000.0, 1e12));
  // The body is spelt in lower case while the text names "Earth": the target comment has to match
  // without regard to ASCII case.
  back = parse_spectrum_csv(spectrum_csv_text(obs), "earth", "clipboard");
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->origin, SpectrumOrigin::Imported);
  EXPECT_EQ(back->quantity, SpectrumQuantity::NormalizedFlux);
  EXPECT_EQ(back->source, "Survey (imported from clipboard)");
  expect_same_samples(back->samples, obs.samples);
}

TEST(SpectrumCsvText, TheLargestSpectrumsExportReadsBackWithinTheLimit) {
  // 100,000 samples whose values 17 fixed decimals would stretch to 31
  // characters each (2.4 MB read, 8.5 MB written that way), and the longest
  // lines the writer can produce: 22-character wavelengths and 28-character
  // values and uncertainties.
  struct Case {
    const char* what;
    double value, uncertainty;
  };
  // The first pair has 12 digits before the point, which fixed decimals would make too long, so it
  // needs the shorter form. The second pair stays fixed at 28 characters each: with a 22-character
  // wavelength, two commas and the line end, a line has 81 bytes, and 100,000 of them take 8.1
  // million, just below the reader's 8,388,608.
  const Case cases[] = {
      {"large values", -9.5e11, 9.5e11},
      {"longest fixed texts", -123456789.12345679, 9876543210.1234567},
  };
  for (const Case& c : cases) {
    Spectrum s;
    s.target = "Earth";
    s.source = "Survey";
    s.quantity = SpectrumQuantity::TransitDepthPpm;
    // As many samples as the reader accepts. The factor grows from 1 to 10.9999, so the
    // wavelengths rise from about 0.000123 to 0.00136 micrometres, distinct and in range.
    for (int i = 0; i < 100'000; ++i) {
      // 0.00012345678901234567 and on: every wavelength needs 17 digits.
      s.samples.push_back(sample(1.2345678901234567e-4 * (1.0 + i * 1e-4), c.value, c.uncertainty));
    }
    const std::string text = spectrum_csv_text(s);
    // Equality is allowed because the reader still accepts a text of exactly the limit. As an
    // EXPECT it lets the test go on, so a text that is too long also shows the reader's own
    // message.
    EXPECT_LE(text.size(), SPECTRUM_TEXT_LIMIT) << c.what;
    const Result<Spectrum> back = parse_spectrum_csv(text, "Earth", "/tmp/big.csv");
    ASSERT_TRUE(back) << c.what << ": " << back.error();
    expect_same_samples(back->samples, s.samples);
  }
}

}  // namespace
}  // namespace orvessa
