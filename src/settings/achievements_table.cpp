/*
 * Defines the fixed achievement rows that lookups scan by id and from which an unlock takes its
 * title.
 */
#include "settings/achievements.h"

namespace orvessa {

// The file stores ids, so after a rename the parser skips the old line and the user loses that
// unlock; titles and descriptions are not stored. Keep ACHIEVEMENT_COUNT equal to the number of
// rows: a row too many does not compile, while a missing one leaves a blank row whose empty id
// matches a bare "A:" line.
const std::array<AchievementRow, ACHIEVEMENT_COUNT> ACHIEVEMENTS{{
    {"FIRST_FLIGHT", "Liftoff", "Fly to any object with the autopilot."},
    {"ONE_SMALL_STEP", "One Small Step", "Visit the Moon."},
    {"GRAND_TOURIST", "Grand Tourist", "Visit all eight planets of the Solar System."},
    {"BEYOND_NEPTUNE", "Beyond Neptune", "Visit Pluto."},
    {"DIRTY_SNOWBALL", "Dirty Snowball", "Visit a comet."},
    {"SMALL_WORLDS", "Small Worlds", "Visit an asteroid or a dwarf planet other than Pluto."},
    {"PALE_BLUE_DOT", "Pale Blue Dot", "Catch up with Voyager 1."},
    {"NEAREST_NEIGHBOUR", "Nearest Neighbour", "Visit Alpha Centauri or Proxima Centauri."},
    {"NEW_WORLD", "New World", "Visit a planet orbiting another star."},
    {"EVENT_HORIZON", "Event Horizon", "Visit a black hole."},
    {"LIGHTHOUSE", "Cosmic Lighthouse", "Visit a pulsar or magnetar."},
    {"HEART_OF_THE_GALAXY", "Heart of the Galaxy",
     "Reach Sagittarius A*, the black hole at the centre of the Milky Way."},
    {"DEEP_SKY", "Deep-Sky Explorer", "Visit a nebula, star cluster or galaxy."},
    {"INTERGALACTIC", "Intergalactic", "Leave the Milky Way."},
    {"TOUR_GUIDE", "Tour Guide", "Finish a guided tour."},
    {"DIRECTOR", "Director", "Record a flight path."},
}};

}  // namespace orvessa
