/*
 * Runs the workspace's import, paste and export on worker threads and brings their answers back to
 * the workspace. Each start function checks the workspace, copies what the worker needs, opens a
 * channel and spawns a thread whose body sends one `SpectrumJobResult`. The workers touch only
 * their own copies, and `poll_spectrum_job` applies the answer to the workspace. `data_job`
 * doubles as the busy flag: `open_job` sets it, the start functions return early while it is set,
 * and the poll clears it once an answer or a closed channel is seen.
 */
#include "science/spectrum_jobs.h"

#include <fmt/format.h>

#include "base/text.h"
#include "platform/create_new_file.h"
#include "platform/io_error.h"
#include "platform/process.h"
#include "platform/read_prefix.h"
#include "science/spectrum_csv.h"

namespace orvessa {

namespace {

// Hands the job's sending end to the caller's worker and its receiving end to
// the workspace, and ends typing in the text fields.
Sender<SpectrumJobResult> open_job(SpectroscopyWorkspace& ws, std::string status) {
  auto [tx, rx] = make_channel<SpectrumJobResult>();
  // From here on the workspace counts as busy, so the callers make all their refusals before
  // calling this function.
  ws.data_job = std::move(rx);
  ws.active_field = WORKSPACE_FIELD_NONE;
  ws.status = std::move(status);
  ws.status_is_error = false;
  // A structured binding is not moved implicitly on return, so the `std::move` has to be written
  // out.
  return std::move(tx);
}

// Changes only the status line. The start functions use it before a job exists and the poll after
// one has ended, so `data_job` needs no care here.
void refuse(SpectroscopyWorkspace& ws, std::string_view sentence) {
  ws.status = std::string(sentence);
  ws.status_is_error = true;
}

// Each step returns its own failure sentence, and parsing is reached only with a complete,
// size-checked, valid UTF-8 text. The path serves as the parser's provenance.
SpectrumJobResult read_spectrum_file(const std::string& path, const std::string& body_name,
                                     const std::string& source_text) {
  // One byte past the limit tells a file that is too long without reading it all.
  platform::ReadPrefixResult read = platform::read_regular_file_prefix(path, SPECTRUM_TEXT_LIMIT + 1);
  switch (read.step) {
    case platform::ReadPrefixStep::Open:
      return SpectrumFailed{fmt::format("Cannot open spectrum: {}", platform::io_error_text(read.error))};
    case platform::ReadPrefixStep::NotRegular: return SpectrumFailed{"Cannot open spectrum: not a regular file"};
    case platform::ReadPrefixStep::Read:
      return SpectrumFailed{fmt::format("Cannot read spectrum: {}", platform::io_error_text(read.error))};
    case platform::ReadPrefixStep::Done: break;
  }
  // A file of exactly 8,388,608 bytes passes; one more byte in the prefix shows that the file is
  // too long, and a cut-off text must not be parsed.
  if (read.bytes.size() > SPECTRUM_TEXT_LIMIT) return SpectrumFailed{"Spectrum exceeds the 8 MiB import limit"};
  if (!is_valid_utf8(read.bytes)) return SpectrumFailed{"Spectrum must be UTF-8 CSV"};
  Result<Spectrum> parsed = parse_spectrum_csv(read.bytes, body_name, path);
  if (!parsed) return SpectrumFailed{parsed.error()};
  Spectrum spectrum = std::move(parsed).value();
  // The typed source goes in front and the parser's source is kept: "Lab run" and "a.csv" give
  // "Lab run; a.csv".
  if (!source_text.empty()) spectrum.source = fmt::format("{}; {}", source_text, spectrum.source);
  return SpectrumLoaded{std::move(spectrum)};
}

// An empty optional from `create_new_file` means success. The first member of `SpectrumExported`
// is the error flag, which the poll copies to the status line.
SpectrumJobResult write_spectrum_file(const Spectrum& spectrum, const std::string& path) {
  const std::string text = spectrum_csv_text(spectrum);
  const std::optional<platform::CreateNewError> error = platform::create_new_file(path, text);
  if (!error) return SpectrumExported{false, fmt::format("Saved {}", path)};
  const std::string reason = platform::io_error_text(error->code);
  // Only a failure to create the file advises another name; a failure at a later step gives just
  // the reason.
  if (error->step == platform::CreateNewStep::Create)
    return SpectrumExported{true, fmt::format("Cannot create {}: {}. Choose a new file name.", path, reason)};
  return SpectrumExported{true, fmt::format("Export failed: {}", reason)};
}

}  // namespace

// Input of nothing but white space comes out empty, which the start functions refuse.
std::string job_path(std::string_view typed) { return std::string(trim_quotes(trim(typed))); }

void start_spectrum_import(SpectroscopyWorkspace& ws) {
  if (ws.data_job) return;
  std::string path = job_path(ws.import_path);
  if (path.empty()) return refuse(ws, "Enter the path to an observed spectrum CSV first.");
  std::string body = ws.body_name;
  std::string source(trim(ws.source_text));
  Sender<SpectrumJobResult> reply = open_job(ws, "Reading observed spectrum...");
  // The captures are owned by the lambda because the thread may outlive this call. It is `mutable`
  // so that they can be moved on into the worker body; otherwise they would be const and
  // `std::move` would have no effect.
  platform::spawn_worker_thread([reply = std::move(reply), path = std::move(path), body = std::move(body),
                                 source = std::move(source)]() mutable {
    import_spectrum_csv(std::move(reply), std::move(path), std::move(body), std::move(source));
  });
}

void start_spectrum_export(SpectroscopyWorkspace& ws) {
  if (ws.data_job) return;
  std::string path = job_path(ws.export_path);
  if (path.empty()) return refuse(ws, "Enter a new CSV file path for export first.");
  // The spectrum on display decides what is exported, with no fallback to the other one when it is
  // absent.
  const std::optional<Spectrum>& shown = ws.show_imported ? ws.imported : ws.synthetic;
  if (!shown) return refuse(ws, "There is no spectrum to export. Import observations first.");
  // The worker gets its own copy, so it never reads the workspace while the frame loop changes it.
  Spectrum copy = *shown;
  Sender<SpectrumJobResult> reply = open_job(ws, "Exporting spectrum with source and model/observation metadata...");
  platform::spawn_worker_thread(
      [reply = std::move(reply), copy = std::move(copy), path = std::move(path)]() mutable {
        export_spectrum_csv(std::move(reply), std::move(copy), std::move(path));
      });
}

void start_spectrum_paste(SpectroscopyWorkspace& ws, const ClipboardClient& clipboard) {
  if (ws.data_job) return;
  std::string body = ws.body_name;
  const std::string_view typed = trim(ws.source_text);
  // Typed text replaces the default line entirely here, whereas an import joins it to the source
  // it read.
  std::string provenance(typed.empty() ? PASTE_DEFAULT_SOURCE : typed);
  Sender<SpectrumJobResult> reply = open_job(ws, "Reading clipboard spectrum...");
  // `clipboard` is captured by value, since the reference parameter may be gone before the worker
  // runs.
  platform::spawn_worker_thread([reply = std::move(reply), clipboard, body = std::move(body),
                                 provenance = std::move(provenance)]() mutable {
    paste_spectrum_csv(std::move(reply), std::move(clipboard), std::move(body), std::move(provenance));
  });
}

void import_spectrum_csv(Sender<SpectrumJobResult> reply, std::string path, std::string body_name,
                         std::string source_text) {
  // A workspace that has moved on to another body has dropped the receiver;
  // the answer then goes nowhere, silently.
  reply.send(read_spectrum_file(path, body_name, source_text));
}

void paste_spectrum_csv(Sender<SpectrumJobResult> reply, ClipboardClient clipboard, std::string body_name,
                        std::string provenance) {
  Result<std::string> text = clipboard.get_text();
  // The early return keeps to one answer per job: the parse below sends its own.
  if (!text) {
    reply.send(SpectrumFailed{fmt::format("No clipboard text: {}", text.error())});
    return;
  }
  Result<Spectrum> parsed = parse_spectrum_csv(*text, body_name, provenance);
  if (!parsed) reply.send(SpectrumFailed{parsed.error()});
  else reply.send(SpectrumLoaded{std::move(parsed).value()});
}

void export_spectrum_csv(Sender<SpectrumJobResult> reply, Spectrum spectrum, std::string path) {
  reply.send(write_spectrum_file(spectrum, path));
}

void poll_spectrum_job(SpectroscopyWorkspace& ws) {
  if (!ws.data_job) return;
  Polled<SpectrumJobResult> p = ws.data_job->try_recv();
  if (p.status == Poll::Empty) return;
  // Both an answer and a closed channel end the job, so the slot is freed before the outcome is
  // looked at and a new job can start in either case.
  ws.data_job.reset();
  if (p.status == Poll::Closed) {
    refuse(ws, "The data task ended unexpectedly. Your previous spectrum is preserved.");
    return;
  }
  SpectrumJobResult& result = *p.value;
  if (auto* loaded = std::get_if<SpectrumLoaded>(&result)) {
    // The count is taken before the move on the next line empties the samples.
    const size_t count = loaded->spectrum.samples.size();
    ws.imported = std::move(loaded->spectrum);
    ws.show_imported = true;
    ws.view.reset();
    ws.tab = WORKSPACE_TAB_SPECTRUM;
    ws.status = fmt::format(
        "Imported {} samples for {}. Check origin and source in the spectrum view; no molecule detection is "
        "inferred.",
        count, ws.body_name);
    ws.status_is_error = false;
  } else if (auto* failed = std::get_if<SpectrumFailed>(&result)) {
    refuse(ws, failed->message);
  } else {
    // `SpectrumExported` is the alternative left over. Another type added to the variant needs its
    // own branch above, or `std::get` throws here.
    const auto& exported = std::get<SpectrumExported>(result);
    ws.status = exported.message;
    ws.status_is_error = exported.is_error;
  }
}

}  // namespace orvessa
