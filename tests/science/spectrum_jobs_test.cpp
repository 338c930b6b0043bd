// The workspace's data jobs against real files in a temporary folder, with a
// clipboard that the test serves as the event loop would.
#include "science/spectrum_jobs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "science/atmosphere_model.h"
#include "science/spectrum_csv.h"
#include "support/fake_clipboard.h"
#include "support/test_support.h"

namespace orvessa {
namespace {

using test::FakeClipboard;
using test::read_text;
using test::TempDir;
using test::write_text;

// The sentence a successful load of GOOD_CSV leaves on the status line, by import or by paste. Its
// count is that text's three data rows and its body is the workspace's, so it has to change along
// with either.
constexpr const char* LOADED_EARTH_3 =
    "Imported 3 samples for Earth. Check origin and source in the spectrum view; no molecule detection is inferred.";

// Three rows are enough and two are not, as the paste test shows. The "# source: Lab" line comes
// back in the imported spectrum's source. Tests add lines before and after this text, so it has to
// end in a newline.
const std::string GOOD_CSV = "# source: Lab\nwavelength_um,transmission\n1,0.5\n2,0.6\n3,0.7\n";

// The workspace of Earth as F4 leaves it: the synthetic spectrum, nothing imported.
SpectroscopyWorkspace earth_workspace() {
  SpectroscopyWorkspace ws;
  ws.body_name = "Earth";
  ws.in_solar_system = true;
  ws.reference = atmosphere_reference("Earth", true);
  // Built from the reference, so the reference has to be set first.
  ws.synthetic = build_synthetic_spectrum(ws.reference, "Earth");
  return ws;
}

// Polls once a "frame" (serving the clipboard first) until the job has been taken.
void finish_job(SpectroscopyWorkspace& ws, ClipboardBridge* bridge = nullptr, Clipboard* clipboard = nullptr) {
  // Turns a job that hangs into a failed test. The assertion returns only from this helper, so the
  // calling test goes on with data_job still set.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ws.data_job) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the job never answered";
    // A paste cannot finish until serve hands over the clipboard text, so a paste test has to pass
    // the bridge. A clipboard must come with it, since the pointer is dereferenced without a check
    // of its own.
    if (bridge) bridge->serve(*clipboard);
    poll_spectrum_job(ws);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Runs a job body on this thread and returns its one message.
template <class Body>
SpectrumJobResult run_body(Body body) {
  // The body runs to its end before anything is received, so the channel has to hold its message.
  // That is also why one try_recv without waiting is enough.
  auto [tx, rx] = make_channel<SpectrumJobResult>();
  body(std::move(tx));
  Polled<SpectrumJobResult> p = rx.try_recv();
  EXPECT_EQ(p.status, Poll::Value);
  // EXPECT_EQ does not stop the test, so an absent message still needs a result here; reading the
  // empty optional would be undefined.
  return p.value ? std::move(*p.value) : SpectrumJobResult{SpectrumFailed{"no message"}};
}

// Calls the import body directly, with no workspace and no trimming of the path. A load that
// succeeds gives "(loaded)", which equals none of the expected sentences, so the comparison fails
// and shows it.
std::string failure_of(const std::string& path, const std::string& body = "Earth") {
  SpectrumJobResult r = run_body([&](Sender<SpectrumJobResult> tx) { import_spectrum_csv(std::move(tx), path, body, ""); });
  if (auto* f = std::get_if<SpectrumFailed>(&r)) return f->message;
  return "(loaded)";
}

TEST(SpectrumImport, AQuotedPathIsReadAndTheSpectrumShown) {
  TempDir dir;
  const std::string path = (dir / "obs.csv").string();
  write_text(path, GOOD_CSV);
  SpectroscopyWorkspace ws = earth_workspace();
  // Blanks lie outside the quotes on both sides. The bare path has to be what is opened, and it is
  // also what the source below names.
  ws.import_path = "  \"" + path + "\"\t";
  ws.source_text = "  JWST NIRSpec ";
  ws.active_field = WORKSPACE_FIELD_IMPORT_PATH;
  // A zoom is set beforehand so that its removal by the load can be seen.
  ws.view = std::array<double, 2>{2.0, 3.0};
  start_spectrum_import(ws);
  // Nothing has polled yet, so these values come from the start alone: the field is released when
  // the job begins, not when it answers.
  EXPECT_TRUE(ws.data_job);
  EXPECT_EQ(ws.status, "Reading observed spectrum...");
  EXPECT_FALSE(ws.status_is_error);
  EXPECT_EQ(ws.active_field, WORKSPACE_FIELD_NONE);

  finish_job(ws);
  ASSERT_TRUE(ws.imported);
  EXPECT_EQ(ws.imported->samples.size(), 3u);
  // Three parts join here: the typed source without its blanks, the file's own source line, and
  // the path without its quotes.
  EXPECT_EQ(ws.imported->source, "JWST NIRSpec; Lab (imported from " + path + ")");
  EXPECT_TRUE(ws.show_imported);
  EXPECT_FALSE(ws.view);
  EXPECT_EQ(ws.tab, WORKSPACE_TAB_SPECTRUM);
  EXPECT_EQ(ws.status, LOADED_EARTH_3);
  EXPECT_FALSE(ws.status_is_error);
  EXPECT_TRUE(ws.synthetic);
}

TEST(SpectrumImport, AnEmptyPathIsRefusedOnTheStatusLine) {
  // The third text is empty only after both steps: the outer blanks go, leaving two quotes, and
  // then the quotes go.
  for (const char* typed : {"", "   ", " \"\" "}) {
    SpectroscopyWorkspace ws = earth_workspace();
    ws.import_path = typed;
    start_spectrum_import(ws);
    EXPECT_FALSE(ws.data_job);
    EXPECT_EQ(ws.status, "Enter the path to an observed spectrum CSV first.");
    EXPECT_TRUE(ws.status_is_error);
  }
}

TEST(SpectrumImport, FilesThatCannotBeUsedGiveTheirSentence) {
  TempDir dir;
  const std::string fifo = (dir / "pipe.csv").string();
  // Opening a pipe for reading normally blocks until a writer appears. The import runs on this
  // thread with no deadline, so it has to turn the pipe down without waiting for one.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The rows are valid and the padding is a comment line, so only the size can be at fault: 9 MiB
  // is 9,437,184 bytes against a limit of 8,388,608.
  write_text(dir / "9mib.csv", GOOD_CSV + "#" + std::string(9u << 20, 'x') + "\n");
  // "wavelength..." in UTF-16 LE with its byte-order mark, as some editors save it.
  std::string utf16 = "\xFF\xFE";
  // The braces make a string of two characters, the letter and a zero byte. Parentheses would
  // instead ask for c copies of the zero byte.
  for (char c : GOOD_CSV) utf16 += std::string{c, '\0'};
  write_text(dir / "utf16.csv", utf16);
  write_text(dir / "bad.csv", "wavelength_um,transmission\n1,0.5\n2,x\n");
  write_text(dir / "mars.csv", "# target: Mars\n" + GOOD_CSV);

  struct Case {
    std::string path;
    std::string sentence;
  };
  // /dev/zero has no end, and it is refused for its kind, not for passing the size limit.
  const Case cases[] = {
      {(dir / "missing.csv").string(), "Cannot open spectrum: No such file or directory (os error 2)"},
      {fifo, "Cannot open spectrum: not a regular file"},
      {"/dev/zero", "Cannot open spectrum: not a regular file"},
      {dir.path().string(), "Cannot open spectrum: not a regular file"},
      {(dir / "9mib.csv").string(), "Spectrum exceeds the 8 MiB import limit"},
      {(dir / "utf16.csv").string(), "Spectrum must be UTF-8 CSV"},
      {(dir / "bad.csv").string(), "Line 3: invalid value"},
      {(dir / "mars.csv").string(), "CSV target 'Mars' does not match selected body 'Earth'"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure_of(c.path), c.sentence) << c.path;
}

TEST(SpectrumImport, AFailureKeepsBothSpectraTheZoomAndTheTab) {
  TempDir dir;
  write_text(dir / "good.csv", GOOD_CSV);
  // "1" and "1.0" differ as text but are the same number, so duplicates have to be found by value.
  // With three rows present, the minimum count is not what fails.
  write_text(dir / "bad.csv", "wavelength_um,transmission\n1,0.5\n1.0,0.6\n3,0.7\n");
  SpectroscopyWorkspace ws = earth_workspace();
  ws.import_path = (dir / "good.csv").string();
  start_spectrum_import(ws);
  finish_job(ws);
  ASSERT_TRUE(ws.imported);
  const std::string imported_source = ws.imported->source;
  // Set after the good import, because a successful one clears the zoom and shows the spectrum
  // tab.
  ws.view = std::array<double, 2>{1.5, 2.5};
  ws.tab = WORKSPACE_TAB_DATA;

  ws.import_path = (dir / "bad.csv").string();
  start_spectrum_import(ws);
  finish_job(ws);
  EXPECT_EQ(ws.status, "Duplicate wavelengths are ambiguous; combine repeated measurements before import");
  EXPECT_TRUE(ws.status_is_error);
  ASSERT_TRUE(ws.imported);
  EXPECT_EQ(ws.imported->source, imported_source);
  EXPECT_EQ(ws.imported->samples.size(), 3u);
  ASSERT_TRUE(ws.synthetic);
  EXPECT_EQ(ws.synthetic->samples.size(), 1000u);
  EXPECT_EQ(ws.view, (std::array<double, 2>{1.5, 2.5}));
  EXPECT_EQ(ws.tab, WORKSPACE_TAB_DATA);
  EXPECT_TRUE(ws.show_imported);
}

TEST(SpectrumExport, TheShownSpectrumIsWrittenToANewFileOnly) {
  TempDir dir;
  SpectroscopyWorkspace ws = earth_workspace();
  const std::string path = (dir / "earth.csv").string();
  // The export path loses its blanks and quotes as well: the status names the bare path.
  ws.export_path = " \"" + path + "\" ";
  ws.active_field = WORKSPACE_FIELD_EXPORT_PATH;
  start_spectrum_export(ws);
  EXPECT_EQ(ws.status, "Exporting spectrum with source and model/observation metadata...");
  EXPECT_EQ(ws.active_field, WORKSPACE_FIELD_NONE);
  finish_job(ws);
  EXPECT_EQ(ws.status, "Saved " + path);
  EXPECT_FALSE(ws.status_is_error);
  // Nothing is imported, so the synthetic spectrum is the one shown and exported.
  EXPECT_EQ(read_text(path), spectrum_csv_text(*ws.synthetic));

  // Again onto the same name: refused, and the file stays byte for byte.
  write_text(path, "precious");
  // export_path still holds the name, so this start differs from the first only in that the file
  // now exists.
  start_spectrum_export(ws);
  finish_job(ws);
  EXPECT_EQ(ws.status, "Cannot create " + path + ": File exists (os error 17). Choose a new file name.");
  EXPECT_TRUE(ws.status_is_error);
  EXPECT_EQ(read_text(path), "precious");
}

TEST(SpectrumExport, AWriteFailureLeavesNoFile) {
  TempDir dir;
  const std::string path = (dir / "big.csv").string();
  const Spectrum earth = earth_workspace().synthetic.value();
  // The lambda confines the size limit to the export. run_body keeps the write on this thread, and
  // the checks run after the limit object is gone.
  SpectrumJobResult r = [&] {
    test::ScopedFileSizeLimit limit(4096);  // the spectrum is about 45 kB
    return run_body([&](Sender<SpectrumJobResult> tx) { export_spectrum_csv(std::move(tx), earth, path); });
  }();
  // A failed write is still answered with SpectrumExported, marked by is_error, and not with
  // SpectrumFailed.
  const auto* done = std::get_if<SpectrumExported>(&r);
  ASSERT_TRUE(done);
  EXPECT_TRUE(done->is_error);
  EXPECT_EQ(done->message, "Export failed: File too large (os error 27)");
  // The limit is hit partway through the text, when the file already exists, so the export has to
  // remove what it began.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(SpectrumExport, RefusalsComeBeforeAnyJob) {
  SpectroscopyWorkspace ws;  // nothing to export
  // Both refusals apply here, a blank path and no spectrum, so the sentence shows which check runs
  // first.
  ws.export_path = "  ";
  start_spectrum_export(ws);
  EXPECT_EQ(ws.status, "Enter a new CSV file path for export first.");  // the path is checked first
  EXPECT_TRUE(ws.status_is_error);

  // An imported spectrum exists but the synthetic one, absent, is shown.
  ws = SpectroscopyWorkspace{};
  // show_imported keeps its default, so the imported spectrum does not stand in for the missing
  // one.
  ws.imported = Spectrum{};
  ws.export_path = "/tmp/never-written.csv";
  start_spectrum_export(ws);
  EXPECT_FALSE(ws.data_job);
  EXPECT_EQ(ws.status, "There is no spectrum to export. Import observations first.");
  EXPECT_TRUE(ws.status_is_error);
}

TEST(SpectrumPaste, ReadsTheClipboardThroughTheMainThread) {
  ClipboardBridge bridge;
  FakeClipboard clipboard;
  clipboard.text = GOOD_CSV;
  SpectroscopyWorkspace ws = earth_workspace();
  // A source of blanks counts as none typed, which brings in the default wording below.
  ws.source_text = " \t ";
  start_spectrum_paste(ws, bridge.client());
  EXPECT_EQ(ws.status, "Reading clipboard spectrum...");
  finish_job(ws, &bridge, &clipboard);
  ASSERT_TRUE(ws.imported);
  EXPECT_EQ(ws.imported->source,
            "Lab (imported from User-supplied clipboard CSV; instrument/source unverified)");
  EXPECT_EQ(ws.status, LOADED_EARTH_3);

  // A typed source is the provenance itself, with no prefix in front.
  ws.source_text = " Keck/NIRSPEC ";
  start_spectrum_paste(ws, bridge.client());
  finish_job(ws, &bridge, &clipboard);
  EXPECT_EQ(ws.imported->source, "Lab (imported from Keck/NIRSPEC)");
}

TEST(SpectrumPaste, AFailedPasteKeepsBothSpectraTheZoomAndTheTab) {
  ClipboardBridge bridge;
  FakeClipboard clipboard;
  clipboard.text = GOOD_CSV;
  SpectroscopyWorkspace ws = earth_workspace();
  start_spectrum_paste(ws, bridge.client());
  finish_job(ws, &bridge, &clipboard);
  ASSERT_TRUE(ws.imported);
  ws.view = std::array<double, 2>{1.0, 2.0};
  ws.tab = WORKSPACE_TAB_COMPOSITION;

  struct Case {
    std::optional<std::string> clipboard;  // none: no text (an image, say)
    const char* sentence;
  };
  // The cases share one workspace with no reset between them, so each failure must leave the state
  // that the next one checks.
  const Case cases[] = {
      {std::nullopt, "No clipboard text: the clipboard holds no text"},
      {"wavelength_um,transmission\n1,0.5\n2,0.6\n", "A spectrum needs a header and at least three samples"},
      {"# target: Mars\n" + GOOD_CSV, "CSV target 'Mars' does not match selected body 'Earth'"},
  };
  for (const Case& c : cases) {
    clipboard.text = c.clipboard;
    start_spectrum_paste(ws, bridge.client());
    finish_job(ws, &bridge, &clipboard);
    EXPECT_EQ(ws.status, c.sentence);
    EXPECT_TRUE(ws.status_is_error);
    ASSERT_TRUE(ws.synthetic && ws.imported);
    EXPECT_EQ(ws.imported->samples.size(), 3u);
    EXPECT_TRUE(ws.show_imported);
    EXPECT_EQ(ws.view, (std::array<double, 2>{1.0, 2.0}));
    EXPECT_EQ(ws.tab, WORKSPACE_TAB_COMPOSITION);
  }
}

TEST(SpectrumJobs, OnlyOneJobRunsAtATime) {
  TempDir dir;
  write_text(dir / "obs.csv", GOOD_CSV);
  ClipboardBridge bridge;  // not served yet: the paste waits for the main thread
  FakeClipboard clipboard;
  clipboard.text = GOOD_CSV;
  SpectroscopyWorkspace ws = earth_workspace();
  ws.import_path = (dir / "obs.csv").string();
  ws.export_path = (dir / "out.csv").string();
  start_spectrum_paste(ws, bridge.client());
  // A started import would set this to none, so its survival shows that the refused one touched
  // nothing.
  ws.active_field = WORKSPACE_FIELD_IMPORT_PATH;

  start_spectrum_import(ws);  // Enter in the import field
  start_spectrum_export(ws);
  start_spectrum_paste(ws, bridge.client());
  EXPECT_EQ(ws.status, "Reading clipboard spectrum...");
  EXPECT_EQ(ws.active_field, WORKSPACE_FIELD_IMPORT_PATH);
  // With the clipboard unserved there is no answer yet, and a poll that finds none must leave the
  // job in place.
  poll_spectrum_job(ws);
  EXPECT_TRUE(ws.data_job);

  finish_job(ws, &bridge, &clipboard);
  EXPECT_EQ(ws.status, LOADED_EARTH_3);
  // The refused export was dropped, not queued to run after the paste.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.csv"));
}

TEST(SpectrumJobs, AWorkerThatEndsWithoutAnAnswerIsReported) {
  SpectroscopyWorkspace ws = earth_workspace();
  ws.imported = Spectrum{};
  {
    // Only the receiver outlives this block. The sender is destroyed without a message, so the
    // poll meets a closed channel, which must end the job and not look like one still at work.
    auto [tx, rx] = make_channel<SpectrumJobResult>();
    ws.data_job = std::move(rx);
  }  // the worker's end is gone, unused
  poll_spectrum_job(ws);
  EXPECT_FALSE(ws.data_job);
  EXPECT_EQ(ws.status, "The data task ended unexpectedly. Your previous spectrum is preserved.");
  EXPECT_TRUE(ws.status_is_error);
  EXPECT_TRUE(ws.synthetic && ws.imported);
}

}  // namespace
}  // namespace orvessa
