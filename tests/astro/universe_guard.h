#pragma once
// The name the astronomy, simulation and interface tests know the slot guard by.
#include "support/saved_slots.h"

namespace orvessa::test {

using UniverseGuard = SavedSlots;

}  // namespace orvessa::test
