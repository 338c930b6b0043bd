#pragma once
// The loaded catalogues and the chosen data pack, shared process-wide. Every
// reader takes a shared handle out of a slot and then works without a lock;
// a published object is never changed. CATALOGUE_GENERATION rises once at
// the end of every loader run, so the frame update knows when to rebuild.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/slot.h"
#include "platform/paths.h"

namespace orvessa {

struct StarCatalogue;
struct ExoplanetCatalogue;
struct DsoCatalogue;
struct DataPack;

// A file of the pack that the last loader run could not use whole, or whose
// bytes the check after it found to differ from the manifest's digest.
struct PackProblem {
  std::string file;     // "stars.bin", "exoplanets.json", "maps/earth.ovtx", ...
  std::string reason;   // what is wrong with it, for the user
  std::string outcome;  // what the program shows instead
  friend bool operator==(const PackProblem&, const PackProblem&) = default;
};

// What the last loader run found wrong with its pack: nothing when every
// file loaded whole. Stored at the end of each run, before the generation
// rises, and again with the files the digest check found to differ.
struct PackReport {
  platform::Path folder;  // the pack's
  std::vector<PackProblem> problems;
};

// A candidate folder whose manifest.json is there but cannot be read, so the
// pack there is not used.
struct UnreadableManifest {
  platform::Path folder;
  std::string reason;  // "not a regular file", the JSON reader's message, ...
};
using UnreadableManifests = std::vector<UnreadableManifest>;

ORV_SLOT(StarCatalogue, STAR_CATALOGUE);
ORV_SLOT(ExoplanetCatalogue, EXOPLANET_CATALOGUE);
ORV_SLOT(DsoCatalogue, DSO_CATALOGUE);
ORV_SLOT(DataPack, DATA_PACK);
ORV_SLOT(PackReport, PACK_REPORT);
// Of the last choice of a pack.
ORV_SLOT(UnreadableManifests, UNREADABLE_MANIFESTS);

// Raised by one (wrapping) after each loader run; readers compare for inequality.
inline std::atomic<uint32_t>& CATALOGUE_GENERATION = *new std::atomic<uint32_t>(0);

// Raised by one (wrapping) whenever there is something new to tell about the
// data pack (a loader run or the digest check found damage, a manifest cannot
// be read), after what is to be told was stored; the frame update then shows
// pack_notice() on the status line. Raised by the thread that chose the pack,
// the "data-loader" and the "pack-check" threads; read by the main thread.
inline std::atomic<uint32_t>& PACK_NOTICE_GENERATION = *new std::atomic<uint32_t>(0);

// The universe shown: 0 is the reference Milky Way, the only one with catalogue
// stars. Written by the main thread and the star streamer, read by both.
inline std::atomic<uint64_t>& UNIVERSE_SEED = *new std::atomic<uint64_t>(0);

inline uint64_t universe_seed() { return UNIVERSE_SEED.load(std::memory_order_relaxed); }
inline void set_universe_seed(uint64_t seed) { UNIVERSE_SEED.store(seed, std::memory_order_relaxed); }

// The data-pack version this build expects, trimmed ("2026.10.1").
std::string_view builtin_data_version();

inline std::shared_ptr<const StarCatalogue> star_catalogue() { return STAR_CATALOGUE.get(); }
inline std::shared_ptr<const ExoplanetCatalogue> exoplanet_catalogue() { return EXOPLANET_CATALOGUE.get(); }
inline std::shared_ptr<const DsoCatalogue> dso_catalogue() { return DSO_CATALOGUE.get(); }
inline std::shared_ptr<const DataPack> current_data_pack() { return DATA_PACK.get(); }
inline std::shared_ptr<const PackReport> pack_report() { return PACK_REPORT.get(); }
inline std::shared_ptr<const UnreadableManifests> unreadable_manifests() { return UNREADABLE_MANIFESTS.get(); }

// Stores the report and, when it names problems, raises PACK_NOTICE_GENERATION.
void publish_pack_report(std::shared_ptr<const PackReport> report);

// "{file} is damaged - {outcome} ({reason})." for one problem; for more,
// "{file} is damaged - {outcome}; {file} is damaged - {outcome} ({file}:
// {reason}; {file}: {reason})." Empty text for a report without problems.
std::string pack_problems_sentence(const PackReport& report);
// The status line after a loader run that found problems: the files and
// what is shown instead, without the reasons (the Esc menu gives those).
std::string pack_problems_notice(const PackReport& report);
// What the status line says about the data pack as things stand: the damage
// that the last loader run and the check found in the published pack, else
// the manifests that cannot be read; empty when there is nothing to say.
std::string pack_notice();
// "manifest.json in {folder} cannot be read ({reason})" for each, joined by "; ".
std::string unreadable_manifests_text(const UnreadableManifests& manifests);

// The active pack is complete and of the version this build expects: there is
// nothing to download.
bool builtin_pack_complete();

}  // namespace orvessa
