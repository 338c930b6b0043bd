// All 33 calculators on random input texts: each run either fails with one
// of the sentences its family and its own checks define, or stores only
// finite rows and plot points. No NaN or infinity ever reaches the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include <fmt/format.h>

#include "base/format.h"
#include "base/splitmix.h"
#include "science/calc_expect.h"

namespace orvessa {
namespace {

// These sentences are matched character by character, so a change of wording in a calculator has
// to be made here too. The constants must stay above OWN: objects at namespace scope in one source
// are initialised in order of definition, and OWN copies their text while it is built.
const std::string GUARD =
    "This Newtonian approximation requires distances greater than 100 Schwarzschild radii. Use a relativistic model "
    "for compact objects.";
const std::string RA_DEC = "Right ascension must be 0-360 degrees and declination -90 to 90 degrees.";
const std::string OBSERVER = "Observer latitude must be -90 to 90 degrees and east longitude -180 to 180 degrees.";
const std::string SIDEREAL = "The mean sidereal approximation supports JD 2300000-2700000.";
const std::vector<std::string> MODEL = {
    "Cosmological parameters must be finite.",
    "Supported model range: H0 10-200 km/s/Mpc; Omega_m and Omega_L 0-2; Omega_r 0-0.1.",
    "This model has no finite Big-Bang age. Supply positive matter/radiation or an expanding Milne branch.",
    "This model has a non-expanding or nearly singular past branch; its Big-Bang age is not supported.",
    "Redshift must be finite and between 0 and 10,000.",
    "Expansion becomes nonpositive or undefined for this model.",
    "Numerical integration did not converge; choose parameters farther from a singular expansion branch.",
    "Closed-model distance reaches the first antipode; a unique angular distance is no longer supported.",
    "The supplied model produces an undefined cosmological result.",
};

// Each calculator's own sentences, as its description lists them.
const std::map<std::string_view, std::vector<std::string>> OWN = {
    {"planet_physics", {GUARD}},
    {"kepler_orbit", {GUARD}},
    {"kepler_inverse", {GUARD}},
    {"vis_viva", {GUARD, "The distance must lie between this ellipse's periapsis and apoapsis."}},
    {"hohmann", {GUARD, "Choose two different circular orbit radii; identical orbits need no Hohmann transfer."}},
    {"hill_sphere", {GUARD, "The Hill approximation requires a secondary-to-primary mass ratio below 0.01."}},
    {"roche_limit", {GUARD}},
    {"equilibrium_temperature", {}},
    {"blackbody", {"Observer distance must exceed the stellar radius for an external flux calculation."}},
    {"transit_geometry",
     {"This planet-transit tool requires a planet smaller than its host star.",
      "The orbital radius must exceed the combined stellar and planetary radii.",
      "This nonrelativistic circular transit model requires an orbital speed below 0.1c; check period and semimajor "
      "axis."}},
    {"radial_velocity", {GUARD}},
    {"parallax_distance", {}},
    {"distance_modulus", {}},
    {"magnitude_ratio", {}},
    {"angular_diameter", {"Observer distance must exceed the spherical object's radius."}},
    {"telescope_optics",
     {"The small-angle diffraction approximation requires wavelength much smaller than aperture.",
      "Pixel pitch must be much smaller than focal length for this small-angle plate scale."}},
    {"schwarzschild", {"A static observer must be outside the event horizon."}},
    {"light_travel", {}},
    {"relativistic_travel", {}},
    {"doppler_shift", {"Radial speed must be strictly below the vacuum speed of light."}},
    {"observing_altaz", {RA_DEC, OBSERVER, SIDEREAL}},
    {"observing_galactic", {RA_DEC}},
    {"observing_ecliptic", {RA_DEC}},
    {"observing_julian",
     {"Year and month must be whole numbers.", "Use a valid Gregorian date in years 1600-2600.",
      "The day is outside this Gregorian month; check leap years and the day fraction.", SIDEREAL}},
    {"observing_airmass", {"Optical air mass requires an altitude strictly above 0 and at most 90 degrees."}},
    {"observing_synodic", {"Equal periods have no finite synodic interval."}},
    {"observing_separation", {RA_DEC}},
    {"cosmology.flrw", MODEL},
    {"cosmology.angular_scale", MODEL},
    {"cosmology.spectral_redshift", {"Both wavelengths must be positive."}},
    {"cosmology.hubble_law",
     {"Supply a nonnegative distance and H0 from 10 to 200 km/s/Mpc.",
      "The linear Hubble-law estimate is restricted to H0*d/c <= 0.1. Use the FLRW distance calculator for larger "
      "distances."}},
    {"cosmology.density_budget",
     {"H0 must be 10-200 km/s/Mpc; density fractions must be nonnegative and Omega_b cannot exceed total Omega_m."}},
    {"cosmology.cmb", {"Supply a nonnegative redshift up to 10,000 and a positive present CMB temperature."}},
};

// Builds the full set of errors a tool may answer with: its row in OWN, the sentences common to
// every tool, two sentences per input and one for its family. OWN.at throws for an id without a
// row, so a new calculator needs an entry even when it has no refusals of its own, as
// equilibrium_temperature has with its empty list.
std::set<std::string> allowed_sentences(const CalculatorSpec& tool) {
  std::set<std::string> out(OWN.at(tool.id).begin(), OWN.at(tool.id).end());
  out.insert("Fill every input field.");
  out.insert("These inputs produce an undefined or overflowing result.");
  for (const InputSpec& in : tool.inputs) {
    out.insert(fmt::format("{}: enter a number such as 1.25 or 1.25e6 ({}).", in.label, in.unit));
    // An empty unit drops its leading space as well, giving "between 0 and 0.999." for the
    // eccentricity. The bounds go through the round-trip formatter, since six-digit rounding would
    // turn 31.999999999 into 32.
    out.insert(fmt::format("{} must be finite and between {} and {}{}{}.", in.label, format_value_round_trip(in.min),
                           format_value_round_trip(in.max), in.unit.empty() ? "" : " ", in.unit));
  }
  // The family is read off the id prefix, which ends in a dot for cosmology and an underscore for
  // observing; an id with neither prefix counts as a general tool.
  if (tool.id.starts_with("cosmology.")) {
    out.insert("Every cosmology input must be present and finite.");
  } else if (tool.id.starts_with("observing_")) {
    out.insert("Fill every observing input field.");
  } else {
    out.insert("The supplied values exceed the finite range of this model.");
  }
  return out;
}

// Makes one input text: half the draws are numbers inside the range, 15 percent an exact bound, 10
// percent just outside, and the last quarter comes from the odd list. rng is advanced in place, so
// each text depends on all the draws before it.
std::string random_text(const InputSpec& in, uint64_t& rng) {
  const double u = splitmix_unit(rng);
  // pick is drawn before the branches, so a text costs two draws, or three when it lies inside the
  // range. Adding a draw shifts every later text of the run.
  const uint64_t pick = splitmix_next(rng);
  if (u < 0.5) {
    // Inside the range: log-uniform where it spans decades of positive values.
    double v = 0.0;
    // A uniform draw over 1e-12 to 1e12 would land above 1e10 about 99 times in 100, so such
    // ranges are drawn evenly in the logarithm. The test for a positive minimum also keeps log(0)
    // out.
    if (in.min > 0 && in.max / in.min > 100) {
      v = std::exp(std::log(in.min) + splitmix_unit(rng) * (std::log(in.max) - std::log(in.min)));
    } else {
      v = in.min + splitmix_unit(rng) * (in.max - in.min);
    }
    // exp(log(x)) can round to just outside the bounds, which would turn an in-range text into a
    // refused one; the clamp prevents this. The bare {} of fmt writes the shortest text that reads
    // back as the same double.
    return fmt::format("{}", std::clamp(v, in.min, in.max));
  }
  if (u < 0.65) return fmt::format("{}", pick % 2 ? in.min : in.max);
  if (u < 0.75) {
    // Using the magnitude of the bound moves outward for either sign: -90 becomes -90.901. The
    // added 1e-3 and 1 still leave the range when the bound is 0, and a maximum of 0.999 becomes
    // 2.00899.
    return fmt::format("{}", pick % 2 ? in.min - std::fabs(in.min) * 0.01 - 1e-3 : in.max + std::fabs(in.max) * 0.01 + 1);
  }
  static const char* const odd[] = {"",     "  ",   "abc",      "1,5",   "0x10",  "nan",   "NaN",   "inf",
                                    "-inf", "Infinity", "1e400", "-1e400", "1e-400", "0", "-0", "+1",
                                    "1e308", "-1e308", " 2.5e3 ", "1e-320"};
  return odd[pick % std::size(odd)];
}

TEST(CalculatorProperty, RandomTextsNeverShowNonFiniteResults) {
  // One generator with a fixed seed feeds all tools in turn, so a failure repeats exactly, but
  // adding or reordering a tool or an input changes the texts of those after it.
  uint64_t rng = 20260311;
  using List = std::span<const CalculatorSpec>;
  for (List list : {List(ASTRO_TOOLS), List(OBSERVING_TOOLS), List(COSMOLOGY_TOOLS)}) {
    for (const CalculatorSpec& tool : list) {
      const std::set<std::string> allowed = allowed_sentences(tool);
      const int runs = tool.id.starts_with("cosmology.") ? 150 : 400;
      int successes = 0;
      for (int run = 0; run < runs; ++run) {
        CalculatorState s = new_calculator_state(tool.inputs);
        for (size_t i = 0; i < tool.inputs.size(); ++i) s.input_texts[i] = random_text(tool.inputs[i], rng);
        // Now and then a run that follows a success, so a failure must clear it.
        if (run % 7 == 0) {
          // Runs 0, 7, 14 and so on start from a state that already holds the output of the
          // defaults. Only the texts are then replaced, so a stale output would still be there if
          // the failing run did not clear it.
          CalculatorState fresh = new_calculator_state(tool.inputs);
          ASSERT_TRUE(run_calculator(fresh, tool).ok());
          fresh.input_texts = s.input_texts;
          s = std::move(fresh);
        }
        Status st = run_calculator(s, tool);
        // Inputs inside their ranges are inside the models' domains: they may
        // meet a tool's own refusal, never an undefined result.
        bool in_range = true;
        for (size_t i = 0; i < tool.inputs.size(); ++i) {
          // The texts are read again here, apart from the run itself. The && chain stops before *v
          // when a text is refused, and a NaN fails both comparisons, so it counts as out of
          // range.
          const std::optional<double> v = parse_calculator_number(s.input_texts[i]);
          in_range = in_range && v && *v >= tool.inputs[i].min && *v <= tool.inputs[i].max;
        }
        if (!st.ok() && in_range) {
          EXPECT_NE(st.error(), "These inputs produce an undefined or overflowing result.")
              << tool.id << " " << ::testing::PrintToString(s.input_texts);
        }
        if (!st.ok()) {
          EXPECT_TRUE(allowed.count(st.error())) << tool.id << ": unexpected sentence \"" << st.error() << "\" for "
                                                 << ::testing::PrintToString(s.input_texts);
          EXPECT_FALSE(s.output.has_value()) << tool.id;
          continue;
        }
        ++successes;
        ASSERT_TRUE(s.output.has_value());
        EXPECT_TRUE(output_is_finite(*s.output)) << tool.id << " " << ::testing::PrintToString(s.input_texts);
        for (const ResultRow& r : s.output->rows) ASSERT_TRUE(std::isfinite(r.value)) << tool.id << " " << r.label;
        for (const CalcPlot& p : s.output->plots) {
          for (const PlotPoint& q : p.points) ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << tool.id;
        }
      }
      // The generator must reach the compute step, not only the input checks.
      EXPECT_GT(successes, 0) << tool.id;
    }
  }
}

// One input at a time swept over the part of its range where the model is
// defined for the other inputs' defaults: every run succeeds with finite rows.
// The parts are the ranges less what the tools' own checks refuse (the
// Newtonian guard, the Hill mass ratio, the apsides, the disc sizes).
TEST(CalculatorProperty, EveryInputSweptInsideTheDomainSucceeds) {
  // A replacement range for one input, which is named by its index in the tool's input list.
  struct Domain {
    std::string_view id;
    size_t input;
    double lo, hi;
  };
  // Each row holds only while the tool's other inputs stand at their defaults, so changing a
  // default can invalidate it. The vis_viva row for input 3, for example, runs from 1 - 0.0167 to
  // 1 + 0.0167, the apsides of an ellipse with semimajor axis 1 and eccentricity 0.0167.
  const Domain narrowed[] = {
      {"planet_physics", 0, 1e-12, 1e6},    // the guard at 6371 km
      {"kepler_orbit", 0, 1e-12, 1e5},      // the guard at 0.98 AU
      {"kepler_orbit", 1, 1e-5, 1e12},      // the guard for one Sun mass
      {"kepler_inverse", 0, 1e-12, 1e5},
      {"kepler_inverse", 1, 1e-5, 1e14},
      {"vis_viva", 0, 1e-12, 1e5},
      {"vis_viva", 1, 0.99, 1.01},          // the distance of 1 AU within the apsides
      {"vis_viva", 3, 0.9833, 1.0167},
      {"hohmann", 0, 1e-12, 1e5},
      {"hohmann", 1, 1e-5, 1.5},            // different radii
      {"hohmann", 2, 1e-5, 0.99},
      {"hill_sphere", 0, 1e-12, 3000},      // mass ratio below 0.01
      {"hill_sphere", 1, 0.01, 1e5},
      {"hill_sphere", 2, 1e-5, 1e12},
      {"roche_limit", 0, 0.001, 1e7},
      {"roche_limit", 1, 0.001, 1e10},
      {"blackbody", 2, 1e-6, 1e12},         // outside the star
      {"transit_geometry", 0, 1e-6, 100},   // a planet smaller than its star, inside the orbit
      {"transit_geometry", 1, 0.01, 200},
      {"transit_geometry", 2, 0.005, 1000},  // outside both discs, slower than c / 10
      {"transit_geometry", 3, 0.5, 1e14},
      {"radial_velocity", 0, 1e-3, 1e9},
      {"radial_velocity", 2, 1e-3, 1e14},
      {"angular_diameter", 0, 1e-6, 1e8},   // the observer outside the sphere
      {"angular_diameter", 1, 0.005, 1e16},
      {"telescope_optics", 2, 0.01, 1e6},
      {"observing_julian", 2, 1, 31.999999999},
      {"observing_synodic", 0, 1e-6, 686},  // periods that differ
      {"observing_synodic", 1, 366, 1e9},
  };
  using List = std::span<const CalculatorSpec>;
  for (List list : {List(ASTRO_TOOLS), List(OBSERVING_TOOLS)}) {
    for (const CalculatorSpec& tool : list) {
      for (size_t i = 0; i < tool.inputs.size(); ++i) {
        double lo = tool.inputs[i].min, hi = tool.inputs[i].max;
        for (const Domain& d : narrowed) {
          if (d.id == tool.id && d.input == i) lo = d.lo, hi = d.hi;
        }
        const bool logarithmic = lo > 0 && hi / lo > 100;
        // 41 points with both ends included. From 1e-12 to 1e6 the step is 0.45 of a decade, and k
        // = 20 gives 1e-3; from 0.99 to 1.01 it is 0.0005. Dividing by 40.0 matters, as k / 40
        // would be 0 until the last step.
        for (int k = 0; k <= 40; ++k) {
          std::vector<double> values = testing::defaults_of(tool);
          values[i] = logarithmic ? std::exp(std::log(lo) + k / 40.0 * (std::log(hi) - std::log(lo)))
                                  : lo + k / 40.0 * (hi - lo);
          values[i] = std::clamp(values[i], lo, hi);
          const std::string_view key = tool.inputs[i].key;
          // Fractional years and months are refused by the tool itself, so the swept value is
          // rounded to a whole one.
          if (key == "calendar_year" || key == "calendar_month") values[i] = std::round(values[i]);
          // Calling run_fn directly skips the text parsing and the pipeline's refusal of
          // non-finite output, so finiteness has to be checked here.
          const Result<CalcOutput> out = tool.run_fn(values);
          ASSERT_TRUE(out.ok()) << tool.id << " " << tool.inputs[i].key << " = " << values[i] << ": " << out.error();
          EXPECT_TRUE(output_is_finite(*out)) << tool.id << " " << tool.inputs[i].key << " = " << values[i];
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvessa
