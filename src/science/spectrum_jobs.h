#pragma once
// The workspace's data jobs: import a spectrum from a file, paste one from the
// clipboard, export the shown one to a new file. Each runs on its own detached
// worker that owns copies of its inputs and answers with exactly one
// `SpectrumJobResult`; the workspace keeps the receiving end in `data_job`
// and polls it once per frame. One job at a time.
#include <string>

#include "base/channel.h"
#include "base/clipboard_bridge.h"
#include "science/atmosphere_workspace.h"

namespace orvessa {

inline constexpr std::string_view PASTE_DEFAULT_SOURCE = "User-supplied clipboard CSV; instrument/source unverified";

// The typed path as the jobs use it: white space, then double quotes, removed
// at both ends (a path copied from a file manager comes quoted).
std::string job_path(std::string_view typed);

// Each does nothing while a job runs; otherwise it either refuses on the
// status line (an empty path, nothing to export) or starts its worker and
// says so there. Starting a job ends typing in the text fields.
void start_spectrum_import(SpectroscopyWorkspace& workspace);
void start_spectrum_export(SpectroscopyWorkspace& workspace);
// The paste reads the clipboard through the main thread; its provenance is
// the source field, or a line saying the data are unverified.
void start_spectrum_paste(SpectroscopyWorkspace& workspace, const ClipboardClient& clipboard);

// The workers' bodies, which tests may also run on their own thread.
// `source_text` (trimmed) goes in front of the imported spectrum's source.
void import_spectrum_csv(Sender<SpectrumJobResult> reply, std::string path, std::string body_name,
                         std::string source_text);
void paste_spectrum_csv(Sender<SpectrumJobResult> reply, ClipboardClient clipboard, std::string body_name,
                        std::string provenance);
void export_spectrum_csv(Sender<SpectrumJobResult> reply, Spectrum spectrum, std::string path);

// Takes the running job's answer, if it has come, without waiting: a loaded
// spectrum replaces `imported` and is shown on the Spectrum tab at full zoom;
// a failure only sets the error status, so both spectra, the zoom and the tab
// stay; a worker that ended without answering is reported as such.
void poll_spectrum_job(SpectroscopyWorkspace& workspace);

}  // namespace orvessa
