#include "science/workspace_window.h"

namespace orvessa {

bool update_spectroscopy_workspace(SpectroscopyWorkspace& /*workspace*/, UiContext& /*ctx*/, float /*W*/,
                                   float /*H*/) {
  return false;
}

}  // namespace orvessa
