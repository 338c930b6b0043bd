// The Export tab's jobs against real files in a temporary folder, and the
// clipboard worker with a clipboard that the test serves as the event loop
// would: every status of the export's table.
#include "science/science_export.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "science/science_csv.h"
#include "support/fake_clipboard.h"
#include "support/test_support.h"

namespace orvessa {
namespace {

using test::FakeClipboard;
using test::read_text;
using test::TempDir;
using test::write_text;

// The tests compare statuses as whole strings, so a change of wording in the export has to be
// repeated here.
constexpr const char* RUNNING = "An export is already running.";
constexpr const char* COPIED = "CSV copied with values, units, assumptions and sources.";

// The Reference tab's whole list, ready to export.
ScienceWorkbench reference_export(std::string path = "") {
  ScienceWorkbench wb;
  wb.export_kind = ExportKind::ReferenceRecords;
  wb.export_path = std::move(path);
  // The field starts out active so that the tests can tell the outcomes apart: a start that is
  // accepted clears it, while a refusal leaves it as it was.
  wb.active_field = WorkbenchField{WorkbenchFieldKind::ExportPath};
  return wb;
}

// Polls once a "frame", serving the clipboard first, until the reply is taken.
void finish_job(ScienceWorkbench& wb, ClipboardBridge* bridge = nullptr, FakeClipboard* clipboard = nullptr) {
  // The deadline turns a lost reply into a failure instead of a hang. The ASSERT leaves only this
  // helper, so the calling test still goes on to its own checks.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The reply channel is present exactly as long as a job is out: poll_science_export clears it
  // once it has taken the answer, so with no job running this returns at once.
  while (wb.export_results) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the job never answered";
    // A copy is answered only after the bridge has been served, so a copy test must pass both
    // pointers; the clipboard is dereferenced whenever a bridge is given.
    if (bridge) bridge->serve(*clipboard);
    poll_science_export(wb);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

size_t entries(const std::filesystem::path& dir) {
  // Counts the direct entries of the folder; the empty braces stand for the end iterator.
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(ScienceExport, SaveWritesTheDocumentUnderTheUnquotedPath) {
  TempDir dir;
  const std::string path = (dir / "constants.csv").string();
  // Blanks, a pair of quotes and a tab surround the path; the status and the file checked below
  // use the bare path, so all of them must have been stripped.
  ScienceWorkbench wb = reference_export("  \"" + path + "\"\t");
  // Built before the start, while the workbench is in the state the job will export.
  const std::string document = *science_export_document(wb);
  start_science_export(wb, false, ClipboardClient());
  EXPECT_EQ(wb.status, "Saving CSV snapshot...");
  EXPECT_FALSE(wb.status_is_error);
  // These checks need no wait for the worker: its answer reaches the workbench only through a
  // poll, and none has happened yet.
  EXPECT_TRUE(wb.export_results);
  EXPECT_FALSE(wb.active_field);
  finish_job(wb);
  EXPECT_EQ(wb.status, "Saved " + path);
  EXPECT_FALSE(wb.status_is_error);
  EXPECT_EQ(read_text(path), document);
  EXPECT_EQ(entries(dir.path()), 1u) << "no temporary file is left";
}

TEST(ScienceExport, AnExistingFileIsNeverOverwritten) {
  TempDir dir;
  const std::string path = (dir / "taken.csv").string();
  write_text(path, "precious\r\n");
  ScienceWorkbench wb = reference_export(path);
  start_science_export(wb, false, ClipboardClient());
  finish_job(wb);
  EXPECT_EQ(wb.status, "Cannot create " + path + ": File exists (os error 17). Choose a new file name.");
  EXPECT_TRUE(wb.status_is_error);
  EXPECT_EQ(read_text(path), "precious\r\n");
  EXPECT_EQ(entries(dir.path()), 1u);

  // The first job's reply has been taken, so the same workbench accepts a second start. The parent
  // folder does not exist, and the export reports that instead of creating it.
  wb.export_path = (dir / "missing" / "x.csv").string();
  start_science_export(wb, false, ClipboardClient());
  finish_job(wb);
  EXPECT_EQ(wb.status,
            "Cannot create " + wb.export_path + ": No such file or directory (os error 2). Choose a new file name.");
}

// A full disk, as a file-size limit in a child process makes it: the write
// fails, and neither the file nor its temporary stays behind.
TEST(ScienceExport, AFailedWriteLeavesNeitherFileBehind) {
  TempDir dir;
  const std::string path = (dir / "big.csv").string();
  // Made in the parent, outside the size limit. It has to be longer than 1000 bytes, or the write
  // below would succeed.
  const std::string document = *science_export_document(reference_export());
  const test::ChildResult child = test::run_in_child([&] {
    // The limit holds for the whole process, which is why it is set in a child: the test program's
    // own output files stay unaffected.
    test::ScopedFileSizeLimit limit(1000);
    std::pair<Sender<ExportReply>, Receiver<ExportReply>> channel = make_channel<ExportReply>();
    // Called directly, without a worker thread, so the reply is already in the channel when
    // try_recv looks once.
    write_csv_file(std::move(channel.first), path, document);
    Polled<ExportReply> reply = channel.second.try_recv();
    // Only text comes back from the child, so the outcome and its message are folded into one
    // string; "none" would mean that no reply was sent.
    return reply.value ? (reply.value->failed ? "failed: " : "success: ") + reply.value->text : std::string("none");
  });
  // Writing past the file-size limit raises SIGXFSZ, which by default kills the process. A normal
  // exit with code 0 shows that the failure arrived as an error code instead.
  EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0);
  const std::string& answer = child.text;
  EXPECT_EQ(answer, "failed: CSV export failed: File too large (os error 27)");
  EXPECT_EQ(entries(dir.path()), 0u);
}

TEST(ScienceExport, ARefusalChangesOnlyTheStatus) {
  struct Case {
    const char* name;
    std::function<void(ScienceWorkbench&)> setup;
    bool copy;
    std::string status;
  };
  // Each setup spoils a workbench that could otherwise be exported. Where two things are wrong at
  // once, the expected sentence also fixes the order of the checks.
  const std::vector<Case> cases = {
      {"empty snapshot", [](ScienceWorkbench& wb) { wb.export_kind = ExportKind::ObjectSnapshot; }, false,
       "Select an object and refresh its snapshot first."},
      {"empty snapshot and empty path: the kind comes first",
       [](ScienceWorkbench& wb) {
         wb.export_kind = ExportKind::ObjectSnapshot;
         wb.export_path = " \"\" ";
       },
       false, "Select an object and refresh its snapshot first."},
      {"no reference records", [](ScienceWorkbench& wb) { wb.reference_filter = "nothing like this"; }, true,
       "The reference filter has no records to export."},
      {"no calculator",
       [](ScienceWorkbench& wb) {
         wb.export_kind = ExportKind::CalculatorResult;
         wb.calculator_index = 99;
       },
       true, "No calculator is selected."},
      {"no calculator state", [](ScienceWorkbench& wb) { wb.export_kind = ExportKind::CalculatorResult; }, false,
       "Calculate the selected tool before exporting its results."},
      {"no current result",
       [](ScienceWorkbench& wb) {
         wb.export_kind = ExportKind::CalculatorResult;
         // Here the tool has a state but nothing was calculated, which gives another sentence than
         // the case above, where the tool has no state at all.
         wb.calculators.emplace(std::string(ASTRO_TOOLS[0].id), new_calculator_state(ASTRO_TOOLS[0].inputs));
       },
       false, "Inputs changed or no result is available. Calculate the selected tool before export."},
      {"a save to an empty path", [](ScienceWorkbench& wb) { wb.export_path = "  \"\"\t"; }, false,
       "Enter a new .csv file path. Existing files are preserved."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScienceWorkbench wb = reference_export("/tmp/never-written.csv");
    c.setup(wb);
    start_science_export(wb, c.copy, ClipboardClient());
    EXPECT_EQ(wb.status, c.status);
    EXPECT_TRUE(wb.status_is_error);
    EXPECT_FALSE(wb.export_results);
    // Holds for the copy cases too: the refusal comes before a clipboard worker is started.
    EXPECT_FALSE(wb.clipboard_jobs);
    EXPECT_EQ(wb.active_field, WorkbenchField{WorkbenchFieldKind::ExportPath});
  }
}

TEST(ScienceExport, CopyGoesThroughTheMainThreadAndASecondExportWaits) {
  ClipboardBridge bridge;
  FakeClipboard clipboard;
  ScienceWorkbench wb = reference_export();
  const std::string document = *science_export_document(wb);
  start_science_export(wb, true, bridge.client());
  EXPECT_EQ(wb.status, "Copying CSV...");
  EXPECT_FALSE(wb.status_is_error);
  ASSERT_TRUE(wb.clipboard_jobs);

  // The clipboard is not served yet, so the job is still out: both buttons wait.
  wb.active_field = WorkbenchField{WorkbenchFieldKind::Lookup};
  for (const bool copy : {true, false}) {
    start_science_export(wb, copy, bridge.client());
    EXPECT_EQ(wb.status, RUNNING);
    EXPECT_FALSE(wb.status_is_error);
    EXPECT_EQ(wb.active_field, WorkbenchField{WorkbenchFieldKind::Lookup}) << "nothing else changes";
  }
  finish_job(wb, &bridge, &clipboard);
  EXPECT_EQ(wb.status, COPIED);
  EXPECT_FALSE(wb.status_is_error);
  EXPECT_EQ(clipboard.text, document);
  // The write must happen on the thread that calls serve, not on the worker that asked for it.
  EXPECT_EQ(clipboard.served_on, std::this_thread::get_id());

  // The same worker serves the next job; a refusing clipboard says why.
  clipboard.write_error = "another program holds the clipboard";
  start_science_export(wb, true, bridge.client());
  finish_job(wb, &bridge, &clipboard);
  EXPECT_EQ(wb.status, "Cannot copy CSV: another program holds the clipboard");
  EXPECT_TRUE(wb.status_is_error);
}

TEST(ScienceExport, AClipboardWorkerFoundGoneIsReplacedByTheNextCopy) {
  ClipboardBridge bridge;
  FakeClipboard clipboard;
  ScienceWorkbench wb = reference_export();
  {
    // Keeping the sender while the receiver dies at the end of the block looks to the workbench
    // just like a worker that has ended.
    std::pair<Sender<ClipboardJob>, Receiver<ClipboardJob>> gone = make_channel<ClipboardJob>();
    wb.clipboard_jobs = std::move(gone.first);
  }  // the worker's end is dropped
  start_science_export(wb, true, bridge.client());
  EXPECT_EQ(wb.status, "Clipboard worker stopped. Try Copy CSV again.");
  EXPECT_TRUE(wb.status_is_error);
  // The failed send must drop the dead channel, since an empty clipboard_jobs is what makes the
  // next copy start a new worker.
  EXPECT_FALSE(wb.clipboard_jobs);
  EXPECT_FALSE(wb.export_results);

  start_science_export(wb, true, bridge.client());
  EXPECT_TRUE(wb.clipboard_jobs);
  finish_job(wb, &bridge, &clipboard);
  EXPECT_EQ(wb.status, COPIED);
}

TEST(ScienceExport, AWorkerThatEndsWithoutAnswerIsReported) {
  ScienceWorkbench wb;
  {
    std::pair<Sender<ExportReply>, Receiver<ExportReply>> job = make_channel<ExportReply>();
    wb.export_results = std::move(job.second);
  }  // the worker's sender is dropped unanswered
  // One poll is enough, because the channel is already closed. It must also clear export_results,
  // or later exports would be refused as still running.
  poll_science_export(wb);
  EXPECT_EQ(wb.status, "Export worker stopped before completing. Check the destination and try again.");
  EXPECT_TRUE(wb.status_is_error);
  EXPECT_FALSE(wb.export_results);
}

// While the workbench is closed nothing polls: the answer waits and is shown
// when it opens again.
TEST(ScienceExport, TheReplyWaitsWhileTheWorkbenchIsClosed) {
  TempDir dir;
  const std::string path = (dir / "later.csv").string();
  ScienceWorkbench wb = reference_export(path);
  start_science_export(wb, false, ClipboardClient());
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(path)) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The file can appear shortly before the reply is sent, so this gives the worker time to answer.
  // The status check holds either way.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(wb.status, "Saving CSV snapshot...");
  finish_job(wb);
  EXPECT_EQ(wb.status, "Saved " + path);
}

TEST(ScienceExport, TheClipboardWorkerEndsWithItsLastSender) {
  ClipboardBridge bridge;
  std::pair<Sender<ClipboardJob>, Receiver<ClipboardJob>> jobs = make_channel<ClipboardJob>();
  std::thread worker(run_clipboard_worker, std::move(jobs.second), bridge.client());
  // This is the only sender, and it must go before the join; otherwise the worker would keep
  // waiting for jobs and the join would never return.
  jobs.first.reset();
  worker.join();  // returns: the worker saw every sender gone
}

}  // namespace
}  // namespace orvessa
