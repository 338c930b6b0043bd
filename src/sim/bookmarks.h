#pragma once
// Bookmarks: the current view saved under a short name, and the place a
// stored bookmark stands for.
#include <string>

#include "sim/sim.h"

namespace orvessa {

inline constexpr size_t BOOKMARK_NAME_MAX_CHARS = 60;

// "{place} - {date}", cut to 60 characters: the selection's name, else the
// first part of the location text, and the simulation date.
std::string bookmark_name(const Sim& sim);

// Appends the current view (camera, orientation, simulation time) and asks
// for a save of the settings; once the save has ended the status line says
// whether the bookmark will survive a restart. It stays in the list either way.
void add_bookmark(Sim& sim);

// Where a bookmark takes the camera. A file edited by hand can hold a zero or
// unnormalised quaternion and offsets outside their cell; they are repaired
// here, where they are used, and the stored text stays as it was read.
struct BookmarkPlace {
  CellPos position;                   // normalised
  Quat orientation = QUAT_IDENTITY;   // unit; the identity for a zero quaternion
  double time = 0.0;                  // simulation time
};
BookmarkPlace bookmark_place(const Bookmark& bookmark);

}  // namespace orvessa
