/*
 * Checks the one-line text that reports how the real-universe data stands, first during and after
 * a download, then with a data pack published. That text is drawn from shared slots: the download
 * status, the pack and the star, exoplanet and deep-sky catalogues. The two tests that compare it
 * therefore begin with test::EmptySlots, fill slots and read data_status_line() back. The last
 * test breaks the status slot itself, in a child process.
 */
#include "data/download_status.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "data/catalogue_state.h"
#include "data/data_pack.h"
#include "data/dso.h"
#include "data/exoplanets.h"
#include "data/star_catalogue.h"
#include "support/saved_slots.h"
#include "support/system_faults.h"

namespace orvessa {
namespace {

TEST(DataStatusLine, DownloadProgressAndFailure) {
  const test::EmptySlots slots;
  using S = DownloadStatus;
  struct Case {
    DownloadStatus status;
    std::string line;
  };
  // A total of 0 gives the bare text, with no percentage to work out. Received bytes beyond the
  // total are not clamped, so 3,000,000 of 2,000,000 reads 150%. Done and Idle fall through to the
  // pack's own line, which here finds no pack.
  const Case cases[] = {
      {{S::Downloading{"manifest.json", 0, 0}}, "Downloading real-universe data..."},
      {{S::Downloading{"stars.bin", 52'428'800, 104'857'600}},
       "Downloading real-universe data: 50% of 105 MB (stars.bin)"},
      {{S::Downloading{"dso.json", 3'000'000, 2'000'000}}, "Downloading real-universe data: 150% of 2 MB (dso.json)"},
      // Exact halves go to the even neighbour: 2.5 MB, 12.5 %.
      {{S::Downloading{"a", 312'500, 2'500'000}}, "Downloading real-universe data: 12% of 2 MB (a)"},
      {{S::Downloading{"a", 1'312'500, 3'500'000}}, "Downloading real-universe data: 38% of 4 MB (a)"},
      {{S::Failed{"bad manifest entry"}}, "bad manifest entry"},
      {{S::Done{}}, "Real-universe data not installed - running with built-in stars only."},
      {{S::Idle{}}, "Real-universe data not installed - running with built-in stars only."},
  };
  for (const Case& c : cases) {
    set_download_status(c.status);
    EXPECT_EQ(data_status_line(), c.line);
  }
  set_download_status({S::Failed{"x"}});
  EXPECT_EQ(std::get<S::Failed>(download_status().state).text, "x");
}

TEST(DataStatusLine, SummaryOfThePublishedPack) {
  const test::EmptySlots slots;
  auto pack = std::make_shared<DataPack>();
  pack->version = "2026.10.1";
  pack->total_bytes = 2'000'000'000;
  pack->textures.resize(12);
  DATA_PACK.store(pack);
  // With the star slot still empty the line says "loading stars", while empty exoplanet and
  // deep-sky slots count as 0.
  EXPECT_EQ(data_status_line(),
            "Real-universe data 2026.10.1 (2000 MB): loading stars, 0 exoplanet systems, 0 deep-sky objects, 12 planet maps");

  auto stars = std::make_shared<StarCatalogue>();
  stars->positions.resize(1'234'567);
  STAR_CATALOGUE.store(stars);
  auto exoplanets = std::make_shared<ExoplanetCatalogue>();
  // Indexing inserts a system without planets; the line counts systems, so two keys give 2.
  exoplanets->systems[1];
  exoplanets->systems[2];
  EXOPLANET_CATALOGUE.store(exoplanets);
  auto dso = std::make_shared<DsoCatalogue>();
  dso->objects.resize(3);
  DSO_CATALOGUE.store(dso);
  EXPECT_EQ(data_status_line(),
            "Real-universe data 2026.10.1 (2000 MB): 1,234,567 stars, 2 exoplanet systems, 3 deep-sky objects, 12 planet maps");
  set_download_status({DownloadStatus::Done{}});
  EXPECT_NE(data_status_line().find("1,234,567 stars"), std::string::npos);
}

TEST(DataStatusLine, ThousandsGroups) {
  EXPECT_EQ(group_thousands(0), "0");
  EXPECT_EQ(group_thousands(999), "999");
  EXPECT_EQ(group_thousands(1000), "1,000");
  EXPECT_EQ(group_thousands(1234567), "1,234,567");
  EXPECT_EQ(group_thousands(18446744073709551615ull), "18,446,744,073,709,551,615");
}

// A copy that cannot be made (out of memory) breaks the slot: the read
// gives Idle instead of throwing, and so do later reads; writes are dropped.
// Run in a child process whose address space is then capped.

TEST(DownloadStatusDeathTest, ACopyThatFailsBreaksTheSlotAndReadsAsIdle) {
#if defined(ORV_TEST_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the address sanitizer ends the process on a failed allocation instead of throwing";
#else
  // The 256 MiB message must be stored before the 64 MiB cap, so that the copy made by the read is
  // what fails. Had the later write of "y" been accepted, the second read would hold Failed and
  // the child would exit with 1.
  EXPECT_EXIT(
      {
        using S = DownloadStatus;
        set_download_status({S::Failed{std::string(size_t{256} << 20, 'x')}});
        test::ScopedAddressSpaceLimit cap(size_t{64} << 20);
        const bool idle = std::holds_alternative<S::Idle>(download_status().state);
        set_download_status({S::Failed{"y"}});
        const bool still_idle = std::holds_alternative<S::Idle>(download_status().state);
        std::_Exit(idle && still_idle ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace orvessa
