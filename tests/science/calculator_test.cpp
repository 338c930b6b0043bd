// The calculator framework: number parsing, the run pipeline and its
// messages, the general tools' runner, the registries, and the defaults of
// all 33 calculators.
#include "science/calculator.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <set>

#include "science/calc_expect.h"

namespace orvessa {
namespace {

using testing::calculator;

TEST(CalculatorNumbers, ParseLikeAPlainDecimalReader) {
  const double inf = INFINITY;
  struct Case {
    const char* text;
    std::optional<double> value;  // nullopt: refused; NaN: a NaN
  };
  // The no-break space and the ideographic space around 7 show that trimming covers more than
  // ASCII blanks. 0.00000001e312 has an exponent beyond the range of double but a value of 1e304,
  // so the exponent alone must not decide; 100000e-330 is 1e-325, below half the smallest double
  // of about 4.9e-324, and becomes zero.
  const Case cases[] = {
      {" 2.5e3 ", 2500},
      {"\u00a07\u3000", 7},
      {"+5", 5},
      {"-5", -5},
      {".5", 0.5},
      {"5.", 5},
      {"-.5E-3", -0.0005},
      {"+inf", inf},
      {"INFINITY", inf},
      {"-Infinity", -inf},
      {"NaN", NAN},
      {"-nan", NAN},
      // Too large reads as infinity (the range check then speaks), too small as zero.
      {"1e400", inf},
      {"-1e400", -inf},
      {"+1e400", inf},
      {"0.00000001e312", 1e304},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"100000e-330", 0.0},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"1,5", std::nullopt},
      {"0x10", std::nullopt},
      {"++5", std::nullopt},
      {"+-5", std::nullopt},
      {"-+5", std::nullopt},
      {"1e", std::nullopt},
      {"e5", std::nullopt},
      {".", std::nullopt},
      {"1 2", std::nullopt},
      {"nan(1)", std::nullopt},
      {"infinit", std::nullopt},
      {"five", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> got = parse_calculator_number(c.text);
    // Both sides must agree on refusal first; this stops the test before *c.value or *got is read
    // from an empty optional.
    ASSERT_EQ(got.has_value(), c.value.has_value()) << "'" << c.text << "'";
    if (!got) continue;
    // NaN equals nothing, itself included, so it needs its own branch.
    if (std::isnan(*c.value)) {
      EXPECT_TRUE(std::isnan(*got)) << c.text;
    } else {
      EXPECT_EQ(*got, *c.value) << c.text;
      // -0.0 == 0.0 holds, so only the sign bit shows that "-1e-400" kept its minus.
      EXPECT_EQ(std::signbit(*got), std::signbit(*c.value)) << c.text;
    }
  }
}

TEST(CalculatorState, NewStateWritesDefaultsAsPlainShortestDecimals) {
  struct Case {
    const char* id;
    std::vector<std::string> texts;
  };
  // The texts must carry no exponent and no trailing .0: the radiation fraction reads 0.000092,
  // not 9.2e-05, and the Julian date reads 2451545.
  const Case cases[] = {
      {"kepler_orbit", {"1", "1", "0.0167"}},
      {"observing_altaz", {"101.287155", "-16.716116", "59.3293", "18.0686", "2451545"}},
      {"cosmology.flrw", {"1", "67.4", "0.315", "0.684908", "0.000092"}},
      {"observing_ecliptic", {"90", "23.439279444444"}},
  };
  for (const Case& c : cases) {
    const CalculatorState s = new_calculator_state(calculator(c.id).inputs);
    EXPECT_EQ(s.input_texts, c.texts) << c.id;
    EXPECT_EQ(s.preset_note, "User-editable example inputs; review assumptions before use.");
    EXPECT_TRUE(s.last_values.empty());
    EXPECT_TRUE(s.last_run_note.empty());
    EXPECT_FALSE(s.output.has_value());
  }
}

// Runs the calculator on the given texts and returns the error, or "" on success.
std::string run_texts(const char* id, std::vector<std::string> texts, CalculatorState* keep = nullptr) {
  CalculatorState local = new_calculator_state(calculator(id).inputs);
  // With keep the run works on the caller's state, whose notes, scroll and earlier output are
  // still in place when the run begins; without it each call starts from fresh defaults.
  CalculatorState& s = keep ? *keep : local;
  s.input_texts = std::move(texts);
  Status st = run_calculator(s, calculator(id));
  return st.ok() ? "" : st.error();
}

TEST(CalculatorPipeline, Messages) {
  struct Case {
    const char* id;
    std::vector<std::string> texts;
    // Empty means that the run must succeed.
    const char* error;
  };
  const Case cases[] = {
      {"planet_physics", {"", "6371"}, "Body mass: enter a number such as 1.25 or 1.25e6 (Earth masses)."},
      {"planet_physics", {" 2.5e3 ", "6371"}, ""},
      {"planet_physics", {"inf", "6371"}, "Body mass must be finite and between 1e-12 and 1e12 Earth masses."},
      {"planet_physics", {"NaN", "6371"}, "Body mass must be finite and between 1e-12 and 1e12 Earth masses."},
      {"planet_physics", {"1e400", "6371"}, "Body mass must be finite and between 1e-12 and 1e12 Earth masses."},
      {"kepler_orbit", {"1", "1", "1"}, "Eccentricity must be finite and between 0 and 0.999."},
      {"kepler_orbit", {"1", "1", "x"}, "Eccentricity: enter a number such as 1.25 or 1.25e6 ()."},
      // Bounds are inclusive.
      {"kepler_orbit", {"1", "1", "0.999"}, ""},
      {"kepler_orbit", {"1e-12", "1e12", "0"}, ""},
      // The first bad input wins, and parsing all inputs comes before any range.
      {"kepler_orbit", {"0", "0", "1"}, "Total system mass must be finite and between 1e-12 and 1e12 Sun masses."},
      {"kepler_orbit", {"0", "1", "1,5"}, "Eccentricity: enter a number such as 1.25 or 1.25e6 ()."},
      {"kepler_orbit", {"1", "1"}, "Fill every input field."},
      {"observing_julian", {"2000", "1", "0x10"}, "Day + UTC fraction: enter a number such as 1.25 or 1.25e6 (day)."},
      {"cosmology.hubble_law", {"-1", "70"}, "Present-day distance must be finite and between 0 and 1000 Mpc."},
      // Bounds are written as themselves, not rounded to six digits.
      {"observing_julian", {"2000", "1", "32"}, "Day + UTC fraction must be finite and between 1 and 31.999999999 day."},
      {"relativistic_travel", {"1", "1"}, "Coasting speed / c must be finite and between 1e-8 and 0.9999999."},
      // Extra texts beyond the inputs are ignored.
      {"light_travel", {"1", "junk"}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(run_texts(c.id, c.texts), c.error) << c.id;
}

// Every input of every calculator, in each family's wording: the bounds in the
// sentence read back as the input's own bounds, and a dimensionless input
// ends the sentence with the bound and the full stop.
TEST(CalculatorPipeline, RangeSentencesNameTheExactBounds) {
  // A sentence is the label, before, the lower bound, between, the upper bound, then the unit and
  // a full stop; before and between are the parts that tell the wordings apart.
  struct Wording {
    RangeWording wording;
    std::string_view before, between;
  };
  const Wording wordings[] = {{RangeWording::Pipeline, " must be finite and between ", " and "},
                              {RangeWording::GeneralTools, " must be a finite value from ", " to "},
                              {RangeWording::OwnFamilies, " must be between ", " and "}};
  // Returns the number only when the whole text is consumed. Otherwise it returns NaN, which
  // equals no bound, so a malformed sentence fails the comparisons below.
  auto read = [](std::string_view text) {
    double v = NAN;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ptr == text.data() + text.size() ? v : NAN;
  };
  using List = std::span<const CalculatorSpec>;
  for (List list : {List(ASTRO_TOOLS), List(OBSERVING_TOOLS), List(COSMOLOGY_TOOLS)}) {
    for (const CalculatorSpec& tool : list) {
      for (size_t i = 0; i < tool.inputs.size(); ++i) {
        const InputSpec& in = tool.inputs[i];
        std::vector<double> values = testing::defaults_of(tool);
        // NaN lies in no range, so the failure must name input i whatever its bounds are, while
        // the defaults keep the other inputs acceptable.
        values[i] = NAN;
        for (const Wording& w : wordings) {
          const std::optional<std::string> got = range_failure(values, tool.inputs, w.wording);
          ASSERT_TRUE(got.has_value()) << tool.id << " " << in.key;
          // The sentence is cut from both ends: "Eccentricity must be finite and between 0 and
          // 0.999." loses its head and the final full stop, leaving "0 and 0.999", which is split
          // at " and ".
          const std::string head = std::string(in.label) + std::string(w.before);
          const std::string tail = in.unit.empty() ? "." : " " + std::string(in.unit) + ".";
          ASSERT_TRUE(got->starts_with(head) && got->ends_with(tail)) << *got;
          const std::string_view bounds = std::string_view(*got).substr(head.size(), got->size() - head.size() - tail.size());
          const size_t cut = bounds.find(w.between);
          ASSERT_NE(cut, std::string_view::npos) << *got;
          // The comparison is exact, so a bound rounded for display would fail by not reading back
          // as the same double.
          EXPECT_EQ(read(bounds.substr(0, cut)), in.min) << *got;
          EXPECT_EQ(read(bounds.substr(cut + w.between.size())), in.max) << *got;
        }
        // The run pipeline speaks in its own wording for a typed NaN.
        CalculatorState s = new_calculator_state(tool.inputs);
        // The same NaN now arrives as text, with the other inputs at their default texts, which
        // ties the pipeline's message to range_failure with the Pipeline wording.
        s.input_texts[i] = "nan";
        EXPECT_EQ(run_calculator(s, tool).error(), *range_failure(values, tool.inputs, RangeWording::Pipeline));
      }
    }
  }
}

TEST(CalculatorPipeline, SuccessStoresAndFailureClears) {
  const CalculatorSpec& tool = calculator("kepler_orbit");
  CalculatorState s = new_calculator_state(tool.inputs);
  // The note is changed and the index and scroll are set away from zero, so that the checks after
  // the run can tell a copied note and reset positions from fields left alone.
  s.preset_note = "From the selected object.";
  s.plot_index = 3;
  s.result_scroll = 7;
  ASSERT_EQ(run_texts("kepler_orbit", {"1", "1", "0.0167"}, &s), "");
  ASSERT_TRUE(s.output.has_value());
  EXPECT_EQ(s.last_values, (std::vector<double>{1, 1, 0.0167}));
  EXPECT_EQ(s.last_run_note, "From the selected object.");
  EXPECT_EQ(s.plot_index, 0u);
  EXPECT_EQ(s.result_scroll, 0u);

  // Scroll is moved off zero again; otherwise the zero left by the successful run would hide a
  // failure that does not reset it.
  s.result_scroll = 4;
  s.plot_index = 0;
  ASSERT_NE(run_texts("kepler_orbit", {"1", "1", "2"}, &s), "");
  EXPECT_FALSE(s.output.has_value());
  EXPECT_TRUE(s.last_values.empty());
  EXPECT_TRUE(s.last_run_note.empty());
  EXPECT_EQ(s.result_scroll, 0u);
  // The texts and the preset note are the user's: a run never changes them.
  EXPECT_EQ(s.input_texts, (std::vector<std::string>{"1", "1", "2"}));
  EXPECT_EQ(s.preset_note, "From the selected object.");
}

// The first of three run functions that ignore their input and return fixed outputs. Here a row is
// NaN, which alone must cause the refusal; the word in the note is text and plays no part.
Result<CalcOutput> nan_row(std::span<const double>) {
  CalcOutput out;
  out.rows.push_back(make_result_row("Broken", NAN, ""));
  out.notes.emplace_back("nan in a note is only text");
  return out;
}
// The row is finite and only the x of the second point is infinite, so a refusal proves that plot
// points are checked as well.
Result<CalcOutput> infinite_point(std::span<const double>) {
  CalcOutput out;
  out.rows.push_back(make_result_row("Fine", 1, ""));
  out.plots.push_back(CalcPlot{"t", "x", "y", {{0, 1}, {INFINITY, 2}}});
  return out;
}
// The counterpart that must pass: its note reads NaN, but all its numbers are finite.
Result<CalcOutput> finite(std::span<const double>) {
  CalcOutput out;
  out.rows.push_back(make_result_row("Fine", 1, ""));
  out.notes.emplace_back("NaN");
  return out;
}

TEST(CalculatorPipeline, NonFiniteOutputIsRefused) {
  // One input whose default passes its range, so the refusals below come from the output check and
  // not from the input.
  constexpr InputSpec one[] = {{"x", "X", "", 1, 0, 2, 1}};
  const CalculatorSpec broken{"t", "T", "C", "S", one, {}, "A", nan_row};
  CalculatorState s = new_calculator_state(one);
  Status st = run_calculator(s, broken);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error(), "These inputs produce an undefined or overflowing result.");
  const CalculatorSpec point{"t", "T", "C", "S", one, {}, "A", infinite_point};
  EXPECT_EQ(run_calculator(s, point).error(), "These inputs produce an undefined or overflowing result.");
  const CalculatorSpec fine{"t", "T", "C", "S", one, {}, "A", finite};
  EXPECT_TRUE(run_calculator(s, fine).ok());

  // The general tools' runner has its own wording for the same checks.
  const double v[] = {1};
  EXPECT_EQ(run_validated_tool(one, v, nan_row).error(), "The supplied values exceed the finite range of this model.");
  EXPECT_EQ(run_validated_tool(one, v, infinite_point).error(),
            "The supplied values exceed the finite range of this model.");
  // An empty value list for one input must be refused, although finite itself would succeed.
  EXPECT_EQ(run_validated_tool(one, {}, finite).error(), "Fill every input field.");
  // 1e-12 is the lower bound of the body mass itself, so this shows that bounds are inclusive here
  // too, while the 0 below is refused. This wording writes the bounds out in full, 0.000000000001,
  // where the pipeline writes 1e-12.
  const double far[] = {1e-12};
  const InputSpec& mass = calculator("planet_physics").inputs[0];
  EXPECT_EQ(run_validated_tool(std::span(&mass, 1), far, finite).ok(), true);
  const double none[] = {0};
  EXPECT_EQ(run_validated_tool(std::span(&mass, 1), none, finite).error(),
            "Body mass must be a finite value from 0.000000000001 to 1000000000000 Earth masses.");
}

TEST(CalculatorRegistry, OrderAndCombinedList) {
  // Order matters because selected_calculator finds a tool by position: a tool inserted in the
  // middle moves every later index.
  const std::vector<std::string> astro = {
      "planet_physics",    "kepler_orbit",     "kepler_inverse",   "vis_viva",         "hohmann",
      "hill_sphere",       "roche_limit",      "blackbody",        "equilibrium_temperature",
      "transit_geometry",  "radial_velocity",  "parallax_distance", "distance_modulus", "magnitude_ratio",
      "angular_diameter",  "telescope_optics", "schwarzschild",    "light_travel",     "relativistic_travel",
      "doppler_shift"};
  const std::vector<std::string> observing = {"observing_altaz",   "observing_galactic", "observing_ecliptic",
                                              "observing_julian",  "observing_airmass",  "observing_synodic",
                                              "observing_separation"};
  const std::vector<std::string> cosmology = {"cosmology.flrw",           "cosmology.angular_scale",
                                              "cosmology.spectral_redshift", "cosmology.hubble_law",
                                              "cosmology.density_budget", "cosmology.cmb"};
  // Indices 0 to 19 are the general tools and 20 to 26 the observing ones, so index 20 is
  // observing_altaz and 27 is the first past the end.
  for (size_t i = 0; i < 27; ++i) {
    const CalculatorSpec* s = selected_calculator(false, i, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->id, i < 20 ? astro[i] : observing[i - 20]);
  }
  EXPECT_EQ(selected_calculator(false, 27, 0), nullptr);
  // With the flag set only the third argument counts; 99 would be past the end of the combined
  // list.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(selected_calculator(true, 99, i)->id, cosmology[i]);
  EXPECT_EQ(selected_calculator(true, 0, 6), nullptr);
}

// Typos in the tables show up as defaults outside their own range, doubled
// ids or keys, or links that are not https.
TEST(CalculatorRegistry, TablesAreConsistent) {
  // Ids must be unique across all three tables, while keys need to be unique only within one tool,
  // which is why that set is made anew per tool.
  std::set<std::string_view> ids;
  using List = std::span<const CalculatorSpec>;
  for (List list : {List(ASTRO_TOOLS), List(OBSERVING_TOOLS), List(COSMOLOGY_TOOLS)}) {
    for (const CalculatorSpec& s : list) {
      EXPECT_TRUE(ids.insert(s.id).second) << s.id;
      EXPECT_FALSE(s.inputs.empty()) << s.id;
      EXPECT_GE(s.references.size(), 1u) << s.id;
      EXPECT_LE(s.references.size(), 2u) << s.id;
      for (const SourceRef& r : s.references) EXPECT_TRUE(r.url.starts_with("https://")) << s.id << " " << r.url;
      std::set<std::string_view> keys;
      for (const InputSpec& in : s.inputs) {
        EXPECT_TRUE(keys.insert(in.key).second) << s.id << " " << in.key;
        // This check and the next together also prove that min does not exceed max.
        EXPECT_LE(in.min, in.default_value) << s.id << " " << in.key;
        EXPECT_GE(in.max, in.default_value) << s.id << " " << in.key;
        EXPECT_GT(in.to_si, 0.0) << s.id << " " << in.key;
      }
    }
  }
  // 20 general, 7 observing and 6 cosmology tools.
  EXPECT_EQ(ids.size(), 33u);
}

TEST(Calculators, AllDefaultsSucceedWithTheirPointCounts) {
  // The plots each calculator draws at its defaults: counts of points per plot.
  const std::vector<std::pair<std::string_view, std::vector<size_t>>> plotted = {
      {"kepler_orbit", {241}},     {"blackbody", {241}},         {"transit_geometry", {241}},
      {"radial_velocity", {241}},  {"observing_altaz", {97}},    {"observing_airmass", {180}},
      {"cosmology.flrw", {97, 97, 97, 97, 97}}};
  using List = std::span<const CalculatorSpec>;
  for (List list : {List(ASTRO_TOOLS), List(OBSERVING_TOOLS), List(COSMOLOGY_TOOLS)}) {
    for (const CalculatorSpec& tool : list) {
      CalculatorState s = new_calculator_state(tool.inputs);
      Status st = run_calculator(s, tool);
      // Success is asserted before s.output is dereferenced below.
      ASSERT_TRUE(st.ok()) << tool.id << ": " << st.error();
      std::vector<size_t> counts;
      for (const CalcPlot& p : s.output->plots) counts.push_back(p.points.size());
      // Stays empty for a tool that plotted does not name, so such a tool must draw no plot at
      // all; a new plot needs a row in that table. Comparing whole vectors checks the number of
      // plots and the length of each.
      std::vector<size_t> expected;
      for (const auto& [id, c] : plotted) {
        if (id == tool.id) expected = c;
      }
      EXPECT_EQ(counts, expected) << tool.id;
      EXPECT_FALSE(s.output->rows.empty()) << tool.id;
    }
  }
}

}  // namespace
}  // namespace orvessa
