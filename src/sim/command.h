#pragma once
// The numbered commands of the key map, the HUD buttons and the mouse pick.
#include <cstdint>

namespace orvessa {

enum class Command : uint8_t {
  GoTo = 0,
  Centre = 1,
  Follow = 2,
  Home = 3,
  NextBody = 4,
  PreviousBody = 5,
  RandomStar = 6,
  Back = 7,  // Esc
  Pause = 8,
  Faster = 9,
  Slower = 10,
  RealTime = 11,
  Now = 12,
  ExposureUp = 13,
  ExposureDown = 14,
  BrighterStars = 15,
  FainterStars = 16,
  Orbits = 17,
  Labels = 18,
  Help = 19,
  Hud = 20,
  FrameRate = 21,
  Menu = 22,
  Search = 23,
  Atmosphere = 24,
  Science = 25,
  Bookmark = 26,
  Screenshot = 27,
  Deselect = 28,
  Fullscreen = 29,
  Record = 30,
  Play = 31,
  PlayAndSave = 32,
  Pick = 33,  // carries the pointer position and a double-click flag
};

}  // namespace orvessa
