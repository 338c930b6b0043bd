#include "ui/search.h"

namespace orvessa {

void run_search(Sim& /*sim*/) {}

}  // namespace orvessa
