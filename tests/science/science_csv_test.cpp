// The science CSV documents: golden texts of the three kinds, the refusals
// of the Export tab's choice, and every number of real documents read back
// bit for bit.
#include "science/science_csv.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "science/cosmology_tools.h"
#include "science/csv_text.h"
#include "science/workbench_edit.h"
#include "sim/science_snapshot.h"
#include "sim/sim_fixture.h"

namespace orvessa {
namespace {

// Stands for a number that is not there. NaN is unequal even to itself, so the comparisons below
// have to ask isnan.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Builds an expected document from its records. SCIENCE_CSV_HEADER is taken as it is, with its own
// line end, while each record gets CR LF added here.
std::string lines(std::initializer_list<std::string> records) {
  std::string out(SCIENCE_CSV_HEADER);
  for (const std::string& r : records) {
    out += r;
    out += "\r\n";
  }
  return out;
}

// A CSV reader written for these tests: records end with CR LF outside
// quotes, fields are split at commas outside quotes; a quoted field keeps
// its doubled quotes undone.
struct Field {
  std::string text;
  // Tells text from numbers: the documents quote their text fields and leave number fields bare.
  // Without it an empty text field and an empty number field would look alike.
  bool quoted = false;
};
std::vector<std::vector<Field>> read_csv(std::string_view csv) {
  // Starts with one record holding one empty field, so back().back() below is valid from the first
  // character on.
  std::vector<std::vector<Field>> records(1, std::vector<Field>(1));
  bool in_quotes = false;
  for (size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    Field& field = records.back().back();
    if (in_quotes) {
      // The doubled quote has to be tested before the closing one. In """" the first quote opens
      // the field, the next two give one quote character, and the fourth closes it.
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
        field.text += '"';
        ++i;
      } else if (c == '"') {
        in_quotes = false;
      } else {
        // Commas and line breaks land here while the quotes are open, so a note of two lines stays
        // one field.
        field.text += c;
      }
    } else if (c == '"') {
      in_quotes = true;
      field.quoted = true;
    } else if (c == ',') {
      // Adding a field can move the vector's storage and leave the reference field dangling; it is
      // fetched again at the start of the next pass.
      records.back().emplace_back();
    } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
      records.emplace_back(1);
      ++i;
    } else {
      field.text += c;
    }
  }
  // The last CR LF has already opened a new, empty record. This relies on the text ending with CR
  // LF; otherwise the last real record would be dropped.
  records.pop_back();  // after the last CR LF
  return records;
}

// The bare fields of the document's number columns, in order, read back
// with the program's own number reader; an empty field reads as NaN.
std::vector<double> numbers_of(std::string_view csv) {
  std::vector<double> out;
  const auto records = read_csv(csv);
  // Starts at 1 to pass over the header. The count of ten fields is an EXPECT because gtest's
  // ASSERT macros need a function returning void.
  for (size_t r = 1; r < records.size(); ++r) {
    EXPECT_EQ(records[r].size(), 10u) << "record " << r;
    for (const Field& f : records[r]) {
      if (f.quoted) continue;
      // The value -12345 marks a bare field that could not be read. It keeps its place in the
      // list, so the later numbers stay aligned and the failure points at the right position.
      out.push_back(f.text.empty() ? NaN : parse_csv_number(f.text).value_or(-12345.0));
    }
  }
  return out;
}

// Equal bits, or both NaN (a NaN is written as an empty field).
void expect_same_numbers(const std::vector<double>& got, const std::vector<double>& expected) {
  // Fatal because the loop indexes both lists, but it ends just this helper; the calling test goes
  // on.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    if (std::isnan(expected[i])) {
      EXPECT_TRUE(std::isnan(got[i])) << i;
    } else {
      // Comparing bits also separates -0.0 from 0.0, which == treats as equal.
      EXPECT_EQ(std::bit_cast<uint64_t>(got[i]), std::bit_cast<uint64_t>(expected[i]))
          << "number " << i << ": " << got[i] << " for " << expected[i];
    }
  }
}

TEST(ScienceCsvRow, TextFieldsAreQuotedAndGuardedNumberFieldsAreBare) {
  struct Case {
    std::array<std::string_view, 10> fields;
    // Indexes, from 0, of the fields written without quotes. An empty one leaves nothing between
    // its commas.
    std::vector<size_t> numbers;
    std::string_view line;
  };
  // Text that begins with =, +, -, @, a tab or a carriage return gets an apostrophe in front, also
  // when blanks come first, because spreadsheets may take such text for a formula. Other control
  // characters, the bell and U+0085, turn into a space, while tabs and line breaks inside the text
  // stay. The -1.5 in a number column gets no apostrophe.
  const std::vector<Case> cases = {
      {{"a", "", "b,c", "say \"hi\"", "\"", "", "", "", "", ""}, {},
       R"csv("a","","b,c","say ""hi""","""","","","","","")csv"},
      {{"=1+2", "  -3", "+x", "@SUM(A1)", "\tx", "\rx", "\nx", "a\tb\nc\rd", "bell\x07", "next\xC2\x85line"}, {},
       "\"'=1+2\",\"'  -3\",\"'+x\",\"'@SUM(A1)\",\"'\tx\",\"'\rx\",\"\nx\",\"a\tb\nc\rd\",\"bell \",\"next line\""},
      {{"input", "k", "n", "-1.50000000000000000", "u", "", "", "", "", ""}, {3},
       R"csv("input","k","n",-1.50000000000000000,"u","","","","","")csv"},
      {{"series", "k", "n", "", "", "", "", "", "", "0.5"}, {8, 9}, R"csv("series","k","n","","","","","",,0.5)csv"},  // a NaN x
  };
  for (const Case& c : cases) {
    std::string out;
    write_csv_row(out, c.fields, c.numbers);
    EXPECT_EQ(out, std::string(c.line) + "\r\n");
  }
}

TEST(ScienceCsvDocument, TheSnapshot) {
  ScienceSnapshot s;
  s.title = "Io \"moon\"";
  s.classification = "Lava world";
  s.provenance = "Rounded";
  s.epoch = "2000-01-01 12:00:00 UTC (simulation UTC approximation)";
  // Each row tries one thing: a large value, a control character together with a missing value,
  // and a name that needs the apostrophe while its negative value does not.
  s.rows = {{"Mass", "kg", 8.93e22}, {"Bad\x07row", "", NaN}, {"-Offset", "km", -1.5}};
  s.presets = {{"julian_date", 2451545.0}, {"body_density_kg_m3", 3528.0}, {"star_temp_k", 5772.0}};
  s.notes = {"line one\nline two", "\tTabbed"};
  const Result<std::string> doc = snapshot_document(s);
  ASSERT_TRUE(doc);
  const char* PROVENANCE_NOTE =
      "Snapshot of the application's adopted state. Catalogue values, estimates and procedural values must be "
      "distinguished using provenance.";
  // The order is part of the format: object, provenance and epoch, then rows, presets and notes.
  // The missing value of "Bad row" leaves an empty bare field, not a zero.
  EXPECT_EQ(*doc,
            lines({
                R"csv("metadata","simulation_snapshot","Object","Io ""moon""","","","","Lava world","","")csv",
                std::string(R"csv("metadata","simulation_snapshot","Provenance","Rounded","","","",")csv") + PROVENANCE_NOTE +
                    R"csv(","","")csv",
                R"csv("metadata","simulation_snapshot","Simulation epoch","2000-01-01 12:00:00 UTC (simulation UTC approximation)","","","","","","")csv",
                R"csv("object","simulation_snapshot","Mass",8.93e+22,"kg","Rounded","","Adopted application value; not a new measurement","","")csv",
                R"csv("object","simulation_snapshot","Bad row",,"","Rounded","","Adopted application value; not a new measurement","","")csv",
                R"csv("object","simulation_snapshot","'-Offset",-1.50000000000000000,"km","Rounded","","Adopted application value; not a new measurement","","")csv",
                R"csv("preset_si","simulation_snapshot","julian_date",2451545.00000000000000000,"d","Rounded","","Julian date in days; simulation UTC approximation, not elapsed SI seconds","","")csv",
                R"csv("preset_si","simulation_snapshot","body_density_kg_m3",3528.00000000000000000,"","Rounded","","Input available to explicit selected-object presets","","")csv",
                R"csv("preset_si","simulation_snapshot","star_temp_k",5772.00000000000000000,"K","Rounded","","Input available to explicit selected-object presets","","")csv",
                "\"metadata\",\"simulation_snapshot\",\"Interpretation\",\"line one\nline two\",\"\",\"\",\"\",\"\",\"\",\"\"",
                "\"metadata\",\"simulation_snapshot\",\"Interpretation\",\"'\tTabbed\",\"\",\"\",\"\",\"\",\"\",\"\"",
            }));
}

TEST(ScienceCsvDocument, PresetUnitsComeFromTheirKeys) {
  // The unit follows the ending of the key, as in orbit_a_m, while julian_date and eccentricity
  // have units without such an ending. body_density_kg_m3 must stay blank and not pass for kg or
  // m.
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {"body_mass_kg", "kg"},   {"orbit_a_m", "m"},       {"orbit_period_s", "s"}, {"star_temp_k", "K"},
      {"star_lum_w", "W"},      {"ra_rad", "rad"},         {"julian_date", "d"},    {"eccentricity", "1"},
      {"body_density_kg_m3", ""}, {"bond_albedo", ""}};
  for (const auto& [key, unit] : cases) EXPECT_EQ(preset_unit(key), unit) << key;
}

constexpr std::array<InputSpec, 2> TEST_INPUTS{{
    {"body_mass_kg", "Mass", "kg", 1, 0, 10, 1},
    {"orbit_a_m", "Distance", "m", 2, 0, 10, 1},
}};
// Two sources, so that the result and series records show them joined with " | ".
constexpr std::array<SourceRef, 2> TEST_REFS{{{"Ref A", "https://a.example/"}, {"Ref B", "https://b.example/"}}};
// The assumption begins with + and must get the apostrophe; the = in the description stands in
// mid-text and must not.
const CalculatorSpec TEST_TOOL{"test_tool", "Test tool", "Testing", "Adds things, = sums.", TEST_INPUTS, TEST_REFS,
                               "+ flat space", nullptr};

// Fewer stored values than inputs: the "Incomplete" record, and input records
// only for the values there are.
TEST(ScienceCsvDocument, TheCalculatorResult) {
  CalculatorState state = new_calculator_state(TEST_INPUTS);
  // One value for two inputs: the document has to say "Incomplete" and write the Mass record
  // without making up a Distance.
  state.last_values = {0.1};
  state.last_run_note = "Example inputs";
  // The output is stored by hand, so nothing is calculated here. The second curve point has no y,
  // which leaves its record ending in a bare comma.
  state.output = CalcOutput{{{"Sum", "kg", 299792458.0}},
                            {"Note \"one\""},
                            {{"Curve", "x axis", "y axis", {{0.5, -2.0}, {1e-300, NaN}}}}};
  const Result<std::string> doc = calculator_document(TEST_TOOL, state);
  ASSERT_TRUE(doc);
  EXPECT_EQ(*doc,
            lines({
                R"csv("metadata","calculated","Tool","Test tool","","","","Adds things, = sums.","","")csv",
                R"csv("metadata","calculated","Tool identifier","test_tool","","","","Testing","","")csv",
                R"csv("metadata","calculated","Input context","Example inputs","","","","Calculated model results, not new observations. Selected-object presets may contain renderer estimates; retain their provenance.","","")csv",
                R"csv("metadata","assumption","Assumptions","'+ flat space","","","","","","")csv",
                R"csv("source","reference","Ref A","","","Ref A","https://a.example/","","","")csv",
                R"csv("source","reference","Ref B","","","Ref B","https://b.example/","","","")csv",
                R"csv("metadata","unavailable","Input count","Incomplete","","","","The supplied input list does not match the tool definition; missing values were not invented.","","")csv",
                R"csv("input","user_or_preset","Mass",0.10000000000000001,"kg","User-entered or selected-object preset","","Not independently verified","","")csv",
                R"csv("result","calculated","Sum",299792458.00000000000000000,"kg","Ref A | Ref B","https://a.example/ | https://b.example/","'+ flat space","","")csv",
                R"csv("metadata","calculated","Interpretation","Note ""one""","","","","","","")csv",
                R"csv("series","calculated","Curve","","","Ref A | Ref B","https://a.example/ | https://b.example/","x: x axis; y: y axis. Calculated curve, not measured data.",0.50000000000000000,-2.00000000000000000)csv",
                R"csv("series","calculated","Curve","","","Ref A | Ref B","https://a.example/ | https://b.example/","x: x axis; y: y axis. Calculated curve, not measured data.",1e-300,)csv",
            }));

  state.last_values = {0.1, 2.0};
  EXPECT_EQ(calculator_document(TEST_TOOL, state)->find("Incomplete"), std::string::npos);
  // The input values are still there, but without an output the export is refused.
  state.output.reset();
  EXPECT_EQ(calculator_document(TEST_TOOL, state).error(),
            "Inputs changed or no result is available. Calculate the selected tool before export.");
}

// The mended fault: a value below 1e-3 keeps its digits where 17 decimals would lose them.
TEST(ScienceCsvDocument, TheReferenceRecordsKeepTheirDigits) {
  ScienceWorkbench wb;
  wb.reference_category = 1;  // Constants
  // Together with the category this leaves row 2 alone; the text by itself would also match rows
  // 81 to 93.
  wb.reference_filter = "planck";
  const Result<std::string> doc = reference_document(constants_reference_rows(wb));
  ASSERT_TRUE(doc);
  // With 17 decimals 6.62607015e-34 would come out as zero, so the exponent form is needed. The
  // symbol h is put in front of the note. The first record carries the bundle revision, so a new
  // revision has to be entered here too.
  EXPECT_EQ(*doc,
            lines({
                R"csv("metadata","reference","Reference bundle revision","2026-10-20","","","","Offline reference snapshot; values can be rounded, nominal, conventional, measured, or model fits as stated. Not live telemetry.","","")csv",
                R"csv("Constants","reference","Planck constant",6.62607015e-34,"J s","NIST CODATA 2022 / SI defining constants","https://physics.nist.gov/cuu/Constants/","h: Exact SI defining constant.","","")csv",
            }));
  // The commas on both sides make sure that the whole field is matched.
  wb.reference_filter = "speed of light";
  EXPECT_NE(reference_document(constants_reference_rows(wb))->find(",299792458.00000000000000000,\"m/s\","),
            std::string::npos);
  EXPECT_EQ(reference_document({}).error(), "The reference filter has no records to export.");
}

TEST(ScienceCsvDocument, TheExportTabsChoiceAndItsRefusals) {
  ScienceWorkbench wb;
  wb.export_kind = ExportKind::ObjectSnapshot;
  EXPECT_EQ(science_export_document(wb).error(), "Select an object and refresh its snapshot first.");
  // A title is enough for the snapshot to count as taken.
  wb.snapshot.title = "Earth";
  EXPECT_TRUE(science_export_document(wb)->find("\"Earth\"") != std::string::npos);

  wb.export_kind = ExportKind::ReferenceRecords;
  wb.reference_filter = "no such record";
  EXPECT_EQ(science_export_document(wb).error(), "The reference filter has no records to export.");
  wb.reference_filter.clear();
  // The header, the revision record and the 110 reference records.
  EXPECT_EQ(read_csv(*science_export_document(wb)).size(), 1u + 1u + 110u);

  // A kind outside the named ones has to take the same path as CalculatorResult.
  for (const ExportKind kind : {ExportKind::CalculatorResult, ExportKind{7}}) {
    wb.export_kind = kind;
    wb.calculator_index = 27;
    EXPECT_EQ(science_export_document(wb).error(), "No calculator is selected.");
    wb.calculator_index = 1;
    // Without this the second pass would find the state and result stored by the first, and the
    // refusal below would not appear.
    wb.calculators.clear();
    EXPECT_EQ(science_export_document(wb).error(), "Calculate the selected tool before exporting its results.");
    // Creates a state that has no result yet, which changes the refusal from a missing state to a
    // missing result.
    calculator_state(wb, ASTRO_TOOLS[1]);
    EXPECT_EQ(science_export_document(wb).error(),
              "Inputs changed or no result is available. Calculate the selected tool before export.");
    press_calculate(wb, ASTRO_TOOLS[1]);
    EXPECT_TRUE(science_export_document(wb)->find("\"Kepler orbit and speeds\"") != std::string::npos);
  }
}

// Every number of real documents reads back to the same double.
TEST(ScienceCsvDocument, EveryNumberReadsBackBitForBit) {
  // The FLRW result, the largest document.
  ScienceWorkbench wb;
  // Makes the export look in COSMOLOGY_TOOLS. The export kind and calculator index keep their
  // initial values, which have to select the calculator result and tool 0.
  wb.cosmology_list = true;
  press_calculate(wb, COSMOLOGY_TOOLS[0]);
  const CalculatorState& flrw = wb.calculators.at(std::string(COSMOLOGY_TOOLS[0].id));
  // expected is filled in the order the document writes its numbers: inputs, result rows, then x
  // and y of each curve point.
  std::vector<double> expected = flrw.last_values;
  for (const ResultRow& r : flrw.output->rows) expected.push_back(r.value);
  for (const CalcPlot& p : flrw.output->plots)
    for (const PlotPoint& pt : p.points) {
      expected.push_back(pt.x);
      expected.push_back(pt.y);
    }
  const std::string calculation = *science_export_document(wb);
  // Makes sure that the curves are really in the document, so the comparison does not pass on a
  // handful of numbers.
  EXPECT_GT(read_csv(calculation).size(), 450u);
  expect_same_numbers(numbers_of(calculation), expected);

  // Every reference record.
  wb.export_kind = ExportKind::ReferenceRecords;
  expected.clear();
  for (const ReferenceRecord& r : REFERENCE_RECORDS) expected.push_back(r.value);
  // Filter and category were left alone, so the whole table is exported. The revision record is
  // all quoted and adds no number.
  expect_same_numbers(numbers_of(*science_export_document(wb)), expected);

  // The Moon's snapshot, with its Earth geometry.
  test::SimFixture f;
  // The selection has to be set before the capture, which reads it from the simulation.
  f.sim.selection = BodyTarget{ObjectId::builtin(0), 10};
  wb.snapshot = capture_science_snapshot(f.sim);
  wb.export_kind = ExportKind::ObjectSnapshot;
  expected.clear();
  for (const ResultRow& r : wb.snapshot.rows) expected.push_back(r.value);
  for (const SnapshotPreset& p : wb.snapshot.presets) expected.push_back(p.value);
  // Guards against a nearly empty snapshot, which would read back correctly and prove little.
  EXPECT_GT(expected.size(), 20u);
  expect_same_numbers(numbers_of(*science_export_document(wb)), expected);
}

}  // namespace
}  // namespace orvessa
