// The network tasks' speed goals, against a local HTTPS server:
// - SHA-256 of a 1 GiB file already on disk (in the page cache): under 1 s;
// - the data-pack download when the 200 MB pack is already present (the
//   manifest fetched, every file digested and reused by a hard link, the
//   staged pack exchanged): under 0.5 s;
// - a 100 MiB update downloaded, verified and swapped in: under 2 s.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "base/json.h"
#include "base/sha256.h"
#include "base/splitmix.h"
#include "data/data_download.h"
#include "platform/files.h"
#include "support/https_server.h"
#include "support/test_support.h"
#include "update/http_agent.h"
#include "update/installer_download.h"

namespace orvessa {
namespace {

namespace fs = std::filesystem;

// Writes `bytes` of pseudo-random data; returns its digest.
std::string write_random_file(const fs::path& path, uint64_t bytes, uint64_t seed, std::string_view head = {}) {
  platform::File out(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  Sha256 sha;
  std::string block(1 << 20, '\0');
  uint64_t rng = seed;
  for (uint64_t written = 0; written < bytes;) {
    for (size_t i = 0; i < block.size(); i += 8) {
      const uint64_t v = splitmix_next(rng);
      std::memcpy(block.data() + i, &v, 8);
    }
    if (written == 0) block.replace(0, head.size(), head);
    const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), bytes - written));
    (void)out.write_all(std::string_view(block.data(), n));
    sha.update(std::string_view(block.data(), n));
    written += n;
  }
  return sha.finish_hex();
}

void BM_Sha256OfAPresentGibibyteFile(benchmark::State& st) {
  test::TempDir dir;
  const fs::path file = dir / "big.bin";
  const std::string expected = write_random_file(file, 1ull << 30, 1);
  (void)file_sha256_hex(file);  // into the page cache
  for (auto _ : st) {
    const std::optional<std::string> digest = file_sha256_hex(file);
    if (digest != expected) st.SkipWithError("wrong digest");
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * (1ll << 30));
}
BENCHMARK(BM_Sha256OfAPresentGibibyteFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A local update host with its test authority.
struct Host {
  test::TempDir dir;
  fs::path www = dir / "www";
  test::TestCa ca{dir / "ca", "Orvessa Bench Root"};
  test::HttpsServer server{ca.issue({"localhost"}), (fs::create_directories(www), www), dir / "server"};
  UpdateConfig config() const {
    UpdateConfig c = test::test_update_config(ca);
    c.resolve = {server.pin()};
    c.feed_url = server.url("/orvessa/latest.json");
    return c;
  }
};

void BM_RedownloadOfAPresent200MBPack(benchmark::State& st) {
  Host h;
  const fs::path served = h.www / "orvessa" / "data" / "2026.10.1";
  fs::create_directories(served);
  Json files = Json::array();
  for (int i = 0; i < 8; ++i) {
    const std::string name = "part" + std::to_string(i) + ".bin";
    const std::string digest = write_random_file(served / name, 25'000'000, 10 + i);
    files.push_back({{"path", name}, {"size", 25'000'000}, {"sha256", digest}});
  }
  test::write_text(served / "manifest.json", Json{{"version", "2026.10.1"}, {"files", files}}.dump());
  HttpAgent agent(std::make_shared<const UpdateConfig>(h.config()));
  const std::string url = data_pack_url(h.config().feed_url, "2026.10.1");
  const fs::path root = h.dir / "local" / "Orvessa" / "data";
  if (Status first = fetch_data_pack(agent, url, root, "2026.10.1"); !first.ok()) {
    st.SkipWithError(first.error().c_str());
    return;
  }
  for (auto _ : st) {
    const Status again = fetch_data_pack(agent, url, root, "2026.10.1");
    if (!again.ok()) st.SkipWithError(again.error().c_str());
  }
}
BENCHMARK(BM_RedownloadOfAPresent200MBPack)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_UpdateOf100MiBDownloadedVerifiedAndSwapped(benchmark::State& st) {
  Host h;
  // A program's header in front, so that the check for an x86-64 program passes.
  const std::string head = test::read_text("/bin/true").substr(0, 64);
  const std::string digest = write_random_file(h.www / "orvessa-0.9.0", 100ull << 20, 99, head);
  const fs::path exe = h.dir / "app" / "orvessa";
  fs::create_directories(exe.parent_path());
  fs::copy_file("/bin/true", exe);
  const UpdateConfig config = h.config();
  const UpdateInfo release{"0.9.0", h.server.url("/orvessa-0.9.0"), digest, "", 0};
  for (auto _ : st) {
    const Status s = install_update(exe, release, config, [](float) {});
    if (!s.ok()) st.SkipWithError(s.error().c_str());
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * (100ll << 20));
}
BENCHMARK(BM_UpdateOf100MiBDownloadedVerifiedAndSwapped)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace orvessa
