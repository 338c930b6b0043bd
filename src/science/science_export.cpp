/*
 * Builds the chosen CSV on the calling thread and leaves the slow delivery to a worker.
 * start_science_export moves the document and the sending end of a new channel to a save thread or
 * to the clipboard worker, and keeps the receiving end in `export_results`. That receiver doubles
 * as the busy mark: while it is held, a new export is refused, and poll_science_export clears it
 * once an answer or a closed channel is seen. The workers do not touch the workbench, so its
 * status changes only in the start and poll functions.
 */
#include "science/science_export.h"

#include <fmt/format.h>

#include "base/text.h"
#include "platform/create_new_file.h"
#include "platform/io_error.h"
#include "platform/process.h"
#include "science/science_csv.h"

namespace orvessa {

namespace {

// Sets text and flag together, so that an earlier error mark cannot stay on a later message.
void set_status(ScienceWorkbench& wb, std::string text, bool is_error) {
  wb.status = std::move(text);
  wb.status_is_error = is_error;
}

// An empty optional means success. Only a failure in the Create step advises another name; a
// failure in a later step reports just its reason.
ExportReply save_document(const std::string& path, const std::string& csv) {
  const std::optional<platform::CreateNewError> error = platform::create_new_file(path, csv);
  if (!error) return {false, fmt::format("Saved {}", path)};
  const std::string reason = platform::io_error_text(error->code);
  if (error->step == platform::CreateNewStep::Create)
    return {true, fmt::format("Cannot create {}: {}. Choose a new file name.", path, reason)};
  return {true, fmt::format("CSV export failed: {}", reason)};
}

}  // namespace

void start_science_export(ScienceWorkbench& wb, bool to_clipboard, const ClipboardClient& clipboard) {
  if (wb.export_results) {
    set_status(wb, "An export is already running.", false);
    return;
  }
  // Built before the path is looked at, so the document's own refusal is shown ahead of a missing
  // path. The refusals up to the path check leave the busy mark unset.
  Result<std::string> document = science_export_document(wb);
  if (!document) {
    set_status(wb, document.error(), true);
    return;
  }
  // A path pasted from a file manager may come quoted.
  std::string path(trim_quotes(trim(wb.export_path)));
  if (path.empty() && !to_clipboard) {
    set_status(wb, "Enter a new .csv file path. Existing files are preserved.", true);
    return;
  }

  std::pair<Sender<ExportReply>, Receiver<ExportReply>> channel = make_channel<ExportReply>();
  Sender<ExportReply> reply = std::move(channel.first);
  wb.export_results = std::move(channel.second);
  wb.active_field.reset();
  if (!to_clipboard) {
    set_status(wb, "Saving CSV snapshot...", false);
    // The lambda is mutable because its captures are moved on into the worker's body.
    platform::spawn_worker_thread([reply = std::move(reply), path = std::move(path),
                                   csv = std::move(document).value()]() mutable {
      write_csv_file(std::move(reply), std::move(path), std::move(csv));
    });
    return;
  }

  set_status(wb, "Copying CSV...", false);
  // The kept sender shows that a worker was started. Later copies reuse that worker and the
  // clipboard client it captured at the first copy.
  if (!wb.clipboard_jobs) {
    std::pair<Sender<ClipboardJob>, Receiver<ClipboardJob>> jobs_channel = make_channel<ClipboardJob>();
    wb.clipboard_jobs = std::move(jobs_channel.first);
    // The thread body must be copyable; the receiving end is not, so it travels in a box.
    auto jobs = std::make_shared<Receiver<ClipboardJob>>(std::move(jobs_channel.second));
    platform::spawn_worker_thread([jobs, clipboard]() mutable {
      run_clipboard_worker(std::move(*jobs), std::move(clipboard));
    });
  }
  // A failed send drops the job and with it the reply's only sender.
  if (!wb.clipboard_jobs->send(ClipboardJob{std::move(document).value(), std::move(reply)})) {
    // Dropping the sender makes the next copy start a new worker; dropping the receiver ends the
    // busy state, since no answer can come.
    wb.clipboard_jobs.reset();
    wb.export_results.reset();
    set_status(wb, "Clipboard worker stopped. Try Copy CSV again.", true);
  }
}

void write_csv_file(Sender<ExportReply> reply, std::string path, std::string csv) {
  // A workbench that is gone has dropped the receiver; the answer then goes nowhere.
  reply.send(save_document(path, csv));
}

void run_clipboard_worker(Receiver<ClipboardJob> jobs, ClipboardClient clipboard) {
  while (std::optional<ClipboardJob> job = jobs.recv()) {
    Status copied = clipboard.set_text(std::move(job->csv));
    if (copied) job->reply.send(ExportReply{false, "CSV copied with values, units, assumptions and sources."});
    else job->reply.send(ExportReply{true, fmt::format("Cannot copy CSV: {}", copied.error())});
  }
}

void poll_science_export(ScienceWorkbench& wb) {
  if (!wb.export_results) return;
  Polled<ExportReply> p = wb.export_results->try_recv();
  if (p.status == Poll::Empty) return;
  // An answer or a closed channel ends the job either way, and `p` already owns the reply. Only an
  // empty channel leaves the receiver in place for the next poll.
  wb.export_results.reset();
  if (p.status == Poll::Closed) set_status(wb, std::string(EXPORT_WORKER_STOPPED), true);
  else set_status(wb, std::move(p.value->text), p.value->failed);
}

}  // namespace orvessa
