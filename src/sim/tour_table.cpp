/*
 * Holds the text and timing of the guided tours as constant data: one array of steps per tour,
 * gathered by TOURS into the table that start_tour and tour_step use by default. tour_step walks a
 * tour's steps in array order, so the order here is the route. Each query goes to the search, and
 * its best hit becomes the autopilot's target. TOURS keeps spans into the arrays, which stay valid
 * because constants at namespace scope live as long as the program.
 */
#include "sim/tour_table.h"

namespace orvessa {

namespace {

// The dwells add up to 112 s, flights not included. Every one is above the 3 s caption minimum, so
// on arrival the caption is shown for the step's own dwell: max(8, 3) = 8 s for the Sun.
constexpr TourStep SOLAR_SYSTEM[] = {
    {"Sun", "The Sun - a G2V star holding 99.86% of the Solar System's mass.", 8},
    {"Mercury", "Mercury - the smallest planet, scorched by day and frozen by night.", 7},
    {"Venus", "Venus - crushed under a carbon-dioxide atmosphere 92 times thicker than Earth's.", 7},
    {"Earth", "Earth - the only world known to carry life.", 8},
    {"Moon", "The Moon - visited by twelve astronauts between 1969 and 1972.", 7},
    {"Mars", "Mars - home to Olympus Mons, the tallest volcano in the Solar System.", 7},
    {"Ceres", "Ceres - the largest object in the asteroid belt, a dwarf planet with a briny interior.", 7},
    {"Jupiter", "Jupiter - more than twice as massive as all other planets combined.", 8},
    {"Europa", "Europa - an ice shell over a global ocean, one of the best places to look for life.", 7},
    {"Saturn", "Saturn - its rings are mostly water ice, yet only tens of metres thick.", 9},
    {"Titan", "Titan - the only moon with a thick atmosphere, and lakes of liquid methane.", 7},
    {"Uranus", "Uranus - an ice giant that orbits the Sun lying on its side.", 7},
    {"Neptune", "Neptune - the windiest planet, with storms faster than 2,000 km/h.", 7},
    {"Pluto", "Pluto - a dwarf planet with nitrogen glaciers, visited by New Horizons in 2015.", 8},
    {"Eris", "Eris - nearly Pluto's size; its discovery in 2005 led to the definition of a planet.", 8},
};

// Starting at Earth makes the journey leave from home wherever the camera was when the tour began.
// The last step has the longest dwell, 12 of 59 s.
constexpr TourStep GALACTIC_CENTRE[] = {
    {"Earth", "Home. Everything you have ever known is on this world.", 6},
    {"Alpha Centauri A", "Alpha Centauri - the nearest star system, 4.3 light years away.", 8},
    {"Sirius", "Sirius - the brightest star in Earth's night sky.", 7},
    {"Betelgeuse", "Betelgeuse - a red supergiant that would swallow the orbit of Mars.", 8},
    {"Orion Nebula", "The Orion Nebula - a stellar nursery 1,300 light years away.", 9},
    {"Cygnus X-1", "Cygnus X-1 - the first black hole ever identified, feeding on a blue supergiant.", 9},
    {"Sagittarius A*", "Sagittarius A* - four million solar masses at the centre of our galaxy.", 12},
};

// A query has to match a name the search finds, while the caption is free text. If a query has no
// hit and no trip is under way, the dwell is 0: the next tour_step call moves on and the one after
// begins the following step.
constexpr TourStep EXTREME_STARS[] = {
    {"Gaia BH1", "Gaia BH1 - the nearest known black hole, silently orbited by a Sun-like star.", 9},
    {"Gaia BH3", "Gaia BH3 - 33 solar masses, the heaviest stellar black hole in the Milky Way.", 9},
    {"Crab Pulsar",
     "The Crab Pulsar - the remnant of a supernova seen from Earth in 1054, spinning 30 times a second.", 9},
    {"Vela Pulsar", "The Vela Pulsar - a city-sized neutron star born 11,000 years ago.", 8},
    {"PSR B1919+21", "PSR B1919+21 - the first pulsar ever discovered, by Jocelyn Bell Burnell in 1967.", 8},
    {"SGR 1806-20", "SGR 1806-20 - a magnetar whose 2004 flare briefly outshone the full Moon in X-rays.", 9},
    {"V404 Cygni", "V404 Cygni - a black hole that erupted in 2015, feeding on its companion.", 8},
    {"Sagittarius A*", "Sagittarius A* - the supermassive black hole at the heart of the Milky Way.", 10},
};

// The steps only view string literals; tour_step makes a std::string of the caption when it shows
// it.
constexpr TourStep SPACECRAFT[] = {
    {"International Space Station",
     "The International Space Station - continuously crewed since November 2000.", 8},
    {"Hubble Space Telescope", "The Hubble Space Telescope - in orbit since 1990.", 7},
    {"James Webb Space Telescope", "JWST - observing the infrared universe from 1.5 million km beyond Earth.", 8},
    {"Parker Solar Probe", "Parker Solar Probe - the fastest object ever built, diving through the Sun's corona.", 8},
    {"New Horizons", "New Horizons - flew past Pluto in 2015 and Arrokoth in 2019.", 8},
    {"Voyager 2", "Voyager 2 - the only spacecraft to have visited Uranus and Neptune.", 8},
    {"Voyager 1", "Voyager 1 - the most distant human-made object, in interstellar space since 2012.", 10},
};

// The array length comes from the initialiser, so a step can be added or removed without touching
// a count: the span in TOURS takes the new length.
constexpr TourStep SMALL_WORLDS[] = {
    {"Vesta", "Vesta - a protoplanet with a giant impact basin at its south pole.", 7},
    {"Bennu", "Bennu - OSIRIS-REx brought a sample of it back to Earth in 2023.", 7},
    {"Ryugu", "Ryugu - a spinning-top asteroid sampled by Hayabusa2.", 7},
    {"Apophis", "Apophis - will pass closer to Earth than geostationary satellites on 13 April 2029.", 8},
    {"1P/Halley", "Halley's Comet - returns every 76 years; next perihelion in 2061.", 8},
    {"67P/Churyumov-Gerasimenko", "67P - the comet the Rosetta mission orbited and landed on.", 7},
    {"Haumea", "Haumea - an egg-shaped dwarf planet that spins in under four hours.", 7},
    {"Sedna", "Sedna - its 11,000-year orbit takes it nearly 1,000 AU from the Sun.", 9},
};

}  // namespace

// StartTour carries a position in this table, so moving an entry changes which tour an index
// starts. A sixth entry does not compile until TOUR_COUNT is raised; with fewer than five the rest
// would be tours without steps, which tour_step finishes at once.
const std::array<Tour, TOUR_COUNT> TOURS = {{
    {"Grand tour of the Solar System",
     "From the Sun to the Kuiper belt, with the most remarkable worlds on the way.", SOLAR_SYSTEM},
    {"Journey to the heart of the Milky Way",
     "Leave the Solar System and fly 26,000 light years to the supermassive black hole.", GALACTIC_CENTRE},
    {"Extreme stars", "Black holes, pulsars and magnetars - matter at its most extreme.", EXTREME_STARS},
    {"Robotic explorers", "The spacecraft that carry humanity's eyes across the Solar System.", SPACECRAFT},
    {"Small worlds",
     "Dwarf planets, asteroids and comets - the building blocks left over from the Solar System's birth.",
     SMALL_WORLDS},
}};

}  // namespace orvessa
