#include "data/data_download.h"

namespace orvessa {

bool start_data_download() { return false; }

}  // namespace orvessa
