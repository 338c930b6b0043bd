#include "data/catalogue_state.h"

#include "base/text.h"
#include "data/data_pack.h"

namespace orvessa {

namespace {
// Kept as the one-line resource it is shipped as; every use trims it.
constexpr std::string_view BUILTIN_DATA_VERSION_RESOURCE = "2026.10.1\r\n";
}  // namespace

std::string_view builtin_data_version() { return trim(BUILTIN_DATA_VERSION_RESOURCE); }

bool builtin_pack_complete() {
  const std::shared_ptr<const DataPack> pack = current_data_pack();
  return pack && pack->complete && trim(pack->version) == builtin_data_version();
}

}  // namespace orvessa
