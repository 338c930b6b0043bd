#pragma once
// The Export tab's jobs: save the science CSV to a new file on a detached
// worker, or copy it through the long-lived clipboard worker. The main thread
// builds the whole document; each job answers with exactly one
// `ExportReply`, which the window polls once per frame while it is open.
// One job at a time.
#include <string>

#include "base/channel.h"
#include "base/clipboard_bridge.h"
#include "science/workbench.h"

namespace orvessa {

inline constexpr std::string_view EXPORT_WORKER_STOPPED =
    "Export worker stopped before completing. Check the destination and try again.";

// Refuses while a job runs, or with the chosen kind's reason, or (saving) an
// empty path; otherwise starts the job and says so on the status line. A
// copy hands the document to the clipboard worker, which is started by the
// first copy and reaches the clipboard through `clipboard`; a save ignores
// `clipboard`. Starting a job ends typing.
void start_science_export(ScienceWorkbench& wb, bool to_clipboard, const ClipboardClient& clipboard);

// The save worker's body: writes the document under a new name through a
// temporary file, never over an existing one, and answers.
void write_csv_file(Sender<ExportReply> reply, std::string path, std::string csv);

// The clipboard worker's body: serves one job after another until every
// sender of `jobs` is gone.
void run_clipboard_worker(Receiver<ClipboardJob> jobs, ClipboardClient clipboard);

// Takes the running job's answer, if it has come, without waiting: its text
// becomes the status line; a worker that ended without answering is
// reported as such.
void poll_science_export(ScienceWorkbench& wb);

}  // namespace orvessa
